/*
 * Checks the HTTP client from URL parsing up to whole requests against a local test server. The
 * server answers from a table of routes given as JSON, which can also make it stall, trickle bytes
 * or present an untrusted certificate. A request goes out when its answer is first asked for, and
 * later calls on the same connection use that answer. Failures are compared by exception type and,
 * apart from one TLS case, by exact text.
 */
#include "game/net/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "NetTestSupport.h"
#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/net/Api.h"
#include "game/net/NetErrors.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using test::TestServer;

using ::test::failure;

TEST(HttpUrl, SplitsHttpAndHttpsUrlsAndRefusesOthers) {
  HttpURLConnection a("https://h");
  // Without a port in the URL the scheme decides it, and an empty path becomes "/" in the request.
  // The target below keeps its query.
  EXPECT_EQ(a.port(), 443);
  EXPECT_EQ(a.target(), "/");
  EXPECT_TRUE(a.secure());
  HttpURLConnection b("http://h:8080/a?b=1");
  EXPECT_EQ(b.port(), 8080);
  EXPECT_EQ(b.target(), "/a?b=1");
  EXPECT_EQ(b.host(), "h");
  EXPECT_FALSE(b.secure());
  for (const std::string bad : {"ftp://x", "not a url", "", "file:///etc/passwd"}) {
    EXPECT_EQ(failure<droid::IOException>([&] { HttpURLConnection c(bad); }),
              "URL inválida: " + bad);
  }
}

// Names are compared without regard to case. Setting "accept" after "Accept" replaces the value in
// place, so there are two entries and not three, and "Accept" remains first.
TEST(HttpUrl, PropertiesKeepFirstSpellingAndPosition) {
  HttpURLConnection c("https://h/");
  c.setRequestProperty("Accept", "a");
  c.setRequestProperty("X", "1");
  c.setRequestProperty("accept", "b");
  ASSERT_EQ(c.requestProperties().size(), 2u);
  EXPECT_EQ(c.requestProperties()[0].first, "Accept");
  EXPECT_EQ(c.requestProperties()[0].second, "b");
}

// The scheme keeps the case it was written in, so a caller that compares it must allow for
// "HTTPS". Path excludes query and fragment, and a bare path has neither scheme nor authority.
TEST(HttpUrl, ParseUri) {
  auto u = parseUri("https://h:443/api/login?x#y");
  EXPECT_EQ(u.scheme, "https");
  EXPECT_EQ(u.host, "h");
  EXPECT_EQ(u.path, "/api/login");
  EXPECT_TRUE(u.hasAuthority);
  EXPECT_EQ(parseUri("https://user:pw@h:1/p").host, "h");
  auto p = parseUri("/api/x");
  EXPECT_EQ(p.scheme, "");
  EXPECT_FALSE(p.hasAuthority);
  EXPECT_EQ(p.path, "/api/x");
  EXPECT_EQ(parseUri("HTTPS://h").scheme, "HTTPS");
  EXPECT_EQ(parseUri("https://[::1]:8443/p").host, "::1");
  EXPECT_EQ(parseUri("").path, "");
}

// The numbers are libcurl result codes. Connect, time-out, name lookup and TLS failures get their
// own exception types; a code without a special text, such as 3 here, ends as a plain
// `IOException` that names the number.
TEST(HttpTransport, ErrorTranslation) {
  EXPECT_EQ(failure<SocketException>([] { detail::throwTransportError(7, "h"); }),
            "Failed to connect to h");
  EXPECT_EQ(failure<droid::SocketTimeoutException>([] { detail::throwTransportError(28, "h"); }),
            "timeout");
  EXPECT_EQ(failure<UnknownHostException>([] { detail::throwTransportError(6, "h"); }),
            "Unable to resolve host \"h\"");
  EXPECT_EQ(failure<SSLException>([] { detail::throwTransportError(60, "h"); }),
            "TLS handshake failed (libcurl 60)");
  EXPECT_EQ(failure<droid::IOException>([] { detail::throwTransportError(52, "h"); }),
            "unexpected end of stream on h");
  EXPECT_EQ(failure<droid::IOException>([] { detail::throwTransportError(3, "h"); }),
            "libcurl error 3");
}

TEST(HttpTransport, RefusedConnection) {
  test::RefusingPort refusing;
  const int port = refusing.port;
  HttpURLConnection c("http://127.0.0.1:" + std::to_string(port) + "/");
  c.setConnectTimeout(5000);
  EXPECT_EQ(failure<SocketException>([&] { c.getResponseCode(); }),
            "Failed to connect to 127.0.0.1");
}

TEST(HttpTransport, StatusHeadersBodyAndErrorStreams) {
  // A route is a list of answers, and here the list holds one. The headers are an array of pairs
  // instead of an object because `Set-Cookie` has to appear twice.
  droid::JSONArray hello;
  hello.put(Json::obj("status", 200, "body", "hello", "headers",
                      droid::JSONArray("[[\"Set-Cookie\",\"a=1\"],[\"Set-Cookie\",\"b=2\"]]")));
  droid::JSONObject routes;
  routes.put("/hello", hello);
  routes.put("/missing", droid::JSONArray("[{\"status\":404,\"body\":\"\"}]"));
  routes.put("/broken", droid::JSONArray("[{\"status\":500,\"body\":\"oops\"}]"));
  routes.put("/empty", droid::JSONArray("[{\"status\":503}]"));
  TestServer server(Json::obj("routes", routes));

  HttpURLConnection c(server.base() + "/hello");
  // libcurl drops a header written as a name and a colon with nothing after it, so an empty value
  // needs a different form to reach the server.
  c.setRequestProperty("X-Empty", "");
  EXPECT_EQ(c.getResponseCode(), 200);
  EXPECT_EQ(c.getResponseCode(), 200);
  // For a repeated header the single getter gives the last value, while the list getter keeps them
  // in the order they arrived. Both ignore the case of the name.
  EXPECT_EQ(c.getHeaderField("set-cookie").value_or(""), "b=2");
  EXPECT_EQ(c.getHeaderFields("Set-Cookie"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_FALSE(c.getHeaderField("X-None").has_value());
  EXPECT_EQ(c.getErrorStream(), nullptr);
  auto in = c.getInputStream();
  uint8_t buf[16];
  // A read of length zero gives 0 and consumes nothing, which differs from the -1 at the end of
  // the body. That -1 then repeats for further reads.
  EXPECT_EQ(in->read(buf, 0, 0), 0);
  EXPECT_EQ(in->read(buf, 0, 16), 5);
  EXPECT_EQ(std::string(buf, buf + 5), "hello");
  EXPECT_EQ(in->read(buf, 0, 16), -1);
  EXPECT_EQ(in->read(buf, 0, 16), -1);
  c.disconnect();
  // After `disconnect` even the status that was already read is no longer given out.
  EXPECT_EQ(failure<droid::IOException>([&] { c.getResponseCode(); }), "Conexão encerrada.");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);  // sent once
  EXPECT_EQ(TestServer::header(requests[0], "X-Empty"), "");
  EXPECT_EQ(TestServer::header(requests[0], "User-Agent"), "OrvekDevizu-Linux/1.0.74");

  HttpURLConnection missing(server.base() + "/missing");
  EXPECT_EQ(failure<droid::FileNotFoundException>([&] { missing.getInputStream(); }),
            server.base() + "/missing");
  EXPECT_EQ(missing.getErrorStream(), nullptr);  // 404 without body
  HttpURLConnection broken(server.base() + "/broken");
  EXPECT_EQ(failure<droid::IOException>([&] { broken.getInputStream(); }),
            "Server returned HTTP response code: 500 for URL: " + server.base() + "/broken");
  // The body of a failed request stays readable after `getInputStream` has thrown, so a caller can
  // still show the server's message.
  ASSERT_NE(broken.getErrorStream(), nullptr);
  EXPECT_EQ(droid::jstr::fromUtf8Bytes(Api::read(broken.getErrorStream(), 100)), "oops");

  HttpURLConnection before(server.base() + "/empty");
  EXPECT_EQ(before.getErrorStream(), nullptr);  // never sends
  // The requests so far are /hello, /missing and /broken. Asking for the error stream of /empty
  // started none, otherwise there would be four.
  EXPECT_EQ(server.requests().size(), 3u);
}

TEST(HttpTransport, UntrustedCertificateIsATlsFailure) {
  TestServer server(Json::obj("untrusted", true));
  HttpURLConnection c(server.base() + "/");
  c.setConnectTimeout(5000);
  c.setReadTimeout(5000);
  try {
    c.getResponseCode();
    FAIL() << "no failure";
  } catch (const SSLException& e) {
    // Just the start of the text is compared, since the libcurl code that follows may depend on
    // the TLS library.
    EXPECT_EQ(std::string(e.what()).rfind("TLS handshake failed (libcurl ", 0), 0u) << e.what();
  }
}

TEST(HttpTransport, SilentServerTimesOut) {
  droid::JSONObject routes;
  routes.put("/stall", droid::JSONArray("[{\"mode\":\"stallHead\",\"seconds\":10}]"));
  routes.put("/body", droid::JSONArray("[{\"mode\":\"stall\",\"body\":\"ab\",\"seconds\":10}]"));
  TestServer server(Json::obj("routes", routes));
  // The two routes fall silent at different points: /stall before any status, so the first call
  // times out, and /body after the head, so the status is read normally and the time-out comes
  // from reading the stream. Both stay silent for 10 s, far longer than the 300 ms allowed.
  HttpURLConnection head(server.base() + "/stall");
  head.setReadTimeout(300);
  EXPECT_EQ(failure<droid::SocketTimeoutException>([&] { head.getResponseCode(); }), "timeout");
  HttpURLConnection body(server.base() + "/body");
  body.setReadTimeout(300);
  EXPECT_EQ(body.getResponseCode(), 200);
  auto in = body.getInputStream();
  EXPECT_EQ(failure<droid::SocketTimeoutException>([&] { Api::read(in, 100); }), "timeout");
}

// A peer that sends a byte every 1.5 s never meets a 2 s read time-out, but
// it stays below the lowest speed over that window; one that is fast enough
// for the window still meets the request's deadline.
TEST(HttpTransport, TricklingServerEndsWithATimeOut) {
  droid::JSONObject routes;
  routes.put("/body", droid::JSONArray("[{\"mode\":\"trickle\",\"body\":\"{}\"}]"));
  routes.put("/head", droid::JSONArray("[{\"mode\":\"trickleHead\"}]"));
  routes.put("/steady", droid::JSONArray("[{\"mode\":\"trickle\",\"chunk\":40,\"interval\":0.1}]"));
  TestServer server(Json::obj("routes", routes));
  using Clock = std::chrono::steady_clock;
  struct Case {
    std::string path;
    int readTimeout, deadline;
    double most;  // seconds
  };
  // A deadline of 0 means that the case sets none. /steady sends 40 units every 0.1 s and has a 30
  // s read time-out, so the deadline of 2.5 s is what must end it.
  for (const Case& c : std::vector<Case>{
           {"/body", 2000, 0, 6.0}, {"/head", 2000, 0, 6.0}, {"/steady", 30000, 2500, 5.0}}) {
    SCOPED_TRACE(c.path);
    const auto began = Clock::now();
    HttpURLConnection connection(server.base() + c.path);
    connection.setReadTimeout(c.readTimeout);
    connection.setDeadline(c.deadline);
    // Both calls are inside the check because the time-out may come from either: while waiting for
    // the head, or while reading the body.
    EXPECT_EQ(failure<droid::SocketTimeoutException>([&] {
                connection.getResponseCode();
                Api::read(connection.getInputStream(), 1 << 20);
              }),
              "timeout");
    const double took = std::chrono::duration<double>(Clock::now() - began).count();
    EXPECT_LE(took, c.most);
    if (c.deadline > 0) {
      // For /steady this is 2500 / 1000 - 0.2 = 2.3 s. An earlier end would mean that something
      // other than the deadline stopped the request.
      EXPECT_GE(took, c.deadline / 1000.0 - 0.2);
    }
  }
}

}  // namespace
}  // namespace orvek
