/*
 * Drives the HTTP client Api against a scripted local server and checks both what it returns and
 * what the server logged. Direct calls cover methods, headers, failure texts, size and memory
 * limits; queued requests cover callbacks, timeouts and cancelling on worker threads; the cookie
 * and error tests mostly need no server at all. A route's replies are served in turn, so the order
 * of calls in a test must follow the order of its script. Queued requests need an Api owned by a
 * shared_ptr, while direct calls and cookie work also run on a plain local object.
 */
#include "game/net/Api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/net/NetErrors.h"
#include "support/error_of.h"
#include "support/heap_peak.h"

namespace orvek {
namespace {

using test::FakeTranslator;
using test::TestServer;

// Parses the reply list of one route from JSON text.
droid::JSONArray replies(const std::string& json) { return droid::JSONArray(json); }

using ::test::failure;

// The body argument picks the method: an object, even an empty one, makes a POST with a JSON body
// and a token header, while null makes a GET with neither.
TEST(ApiCall, BodiesMethodsAndHeaders) {
  droid::JSONObject routes;
  // One scripted reply is enough for the three calls below, as the server goes on giving it.
  routes.put("/api/x", replies("[{\"status\":200,\"body\":\"{\\\"ok\\\":1}\"}]"));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base());
  EXPECT_EQ(api->call("/api/x", droid::JSONObject()).optInt("ok", 0), 1);
  EXPECT_EQ(api->call("/api/x", nullptr).optInt("ok", 0), 1);
  {
    // The token is shared with the threads that send requests, so it is written under its mutex.
    std::lock_guard<std::mutex> lock(api->csrfMutex);
    api->csrfToken = "tok";
  }
  api->call("/api/x", Json::obj("a", "b/c"));
  auto r = server.requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].getString("method"), "POST");
  EXPECT_EQ(r[0].getString("body"), "{}");
  EXPECT_EQ(TestServer::header(r[0], "Content-Type"), "application/json");
  EXPECT_EQ(TestServer::header(r[0], "X-CSRF-Token"), "");
  EXPECT_EQ(TestServer::header(r[0], "Accept"), "application/json");
  EXPECT_EQ(TestServer::header(r[0], "User-Agent"), "OrvekDevizu-Linux/1.0.74");
  EXPECT_EQ(r[1].getString("method"), "GET");
  EXPECT_EQ(TestServer::header(r[1], "Content-Type"), "<none>");
  EXPECT_EQ(TestServer::header(r[1], "X-CSRF-Token"), "<none>");
  // The JSON writer escapes the slash inside strings, so b/c travels as b\/c.
  EXPECT_EQ(r[2].getString("body"), "{\"a\":\"b\\/c\"}");
  EXPECT_EQ(TestServer::header(r[2], "X-CSRF-Token"), "tok");
}

TEST(ApiCall, FailedReplies) {
  // The status is judged before the body: an error page that is no JSON object
  // still gives the status and its failure text.
  struct Case {
    int status;
    std::string body, message, key;
  };
  // The failure text is the reply's error member, else its message member, else "HTTP" and the
  // status. With no translation for that text, the status picks the key: 429 is busy, 502 and 503
  // are unavailable, and the rest are a failed request. The 302 is reported and not followed.
  const std::vector<Case> cases = {
      {401, "{\"error\":\"x\"}", "x", "transport.request_failed"},
      {401, "{\"message\":\"y\"}", "y", "transport.request_failed"},
      {401, "{}", "HTTP 401", "transport.request_failed"},
      {503, "", "HTTP 503", "transport.unavailable"},
      {503, "<html><body>Service Unavailable</body></html>", "HTTP 503", "transport.unavailable"},
      {502, "<html>bad gateway</html>", "HTTP 502", "transport.unavailable"},
      {429, "<html>slow down</html>", "HTTP 429", "transport.busy"},
      {302, "<a href=\"/elsewhere\">moved</a>", "HTTP 302", "transport.request_failed"},
  };
  droid::JSONArray list;
  for (const Case& c : cases) list.put(Json::obj("status", c.status, "body", c.body));
  // Taken by the one call after the loop: a success status with an empty body.
  list.put(Json::obj("status", 204));
  droid::JSONObject routes;
  routes.put("/e", list);
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base(), std::make_shared<FakeTranslator>());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    try {
      api->call("/e", nullptr);
      ADD_FAILURE() << "no failure for " << c.message;
    } catch (const Api::HttpFailure& f) {
      EXPECT_EQ(std::string(f.what()), c.message);
      EXPECT_EQ(f.status, c.status);
      EXPECT_STREQ(f.javaName(), "devizu.orvek.client.Api$HttpFailure");
      EXPECT_EQ(api->localizedError(f), c.key);
    }
  }
  // A success without a JSON body is still the parser's failure, under its
  // class name, and tells the player the reply could not be read.
  try {
    api->call("/e", nullptr);
    ADD_FAILURE();
  } catch (const droid::JSONException& e) {
    EXPECT_STREQ(e.javaName(), "org.json.JSONException");
    EXPECT_EQ(api->localizedError(e), "transport.unreadable_reply");
  }
}

TEST(ApiCall, ReplySizeLimit) {
  droid::JSONObject routes;
  // 33554432 bytes are 32 MiB. The limit is inclusive: a reply of exactly that size is read, and
  // one byte more is refused.
  routes.put("/big", replies("[{\"jsonSize\":33554432},{\"jsonSize\":33554433}]"));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base());
  // The reply at the limit is read (its one text cut as every reply's).
  EXPECT_EQ(api->call("/big", nullptr).optString("a"),
            std::string(Api::TEXT_UNITS - 1, 'x') + "\u2026");
  EXPECT_EQ(failure<droid::IOException>([&] { api->call("/big", nullptr); }),
            "Resposta excedeu o limite.");
}

TEST(ApiCall, EveryTextOfAReplyIsCutAsItIsRead) {
  // Texts of a megabyte in every place a reply holds one: a member, a list,
  // a row of a list, an escaped text, and the error text of a failure.
  const std::string mb(1 << 20, 'x');
  const std::string name(3000, 'n');
  // Names and values alternate in the arguments, so the 3000-character text is itself a member
  // name here, with "short" as its value.
  const droid::JSONObject sent = Json::obj(
      "name", mb, "rows", droid::JSONArray().put(mb).put(Json::obj("title", mb, "id", "c1")),
      "escaped", "\n" + mb, name, "short");
  droid::JSONObject routes;
  routes.put("/r", droid::JSONArray()
                       .put(Json::obj("status", 200, "body", sent.toString()))
                       .put(Json::obj("status", 403, "body", Json::obj("error", mb).toString())));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base(), std::make_shared<FakeTranslator>());
  const droid::JSONObject got = api->call("/r", nullptr);
  // The ellipsis counts towards the limit: TEXT_UNITS - 1 letters and the mark make TEXT_UNITS.
  const std::string cut = std::string(Api::TEXT_UNITS - 1, 'x') + "\u2026";
  EXPECT_EQ(got.optString("name"), cut);
  EXPECT_EQ(got.getJSONArray("rows").optString(0), cut);
  EXPECT_EQ(got.getJSONArray("rows").getJSONObject(1).optString("title"), cut);
  EXPECT_EQ(got.getJSONArray("rows").getJSONObject(1).optString("id"), "c1");
  // The escaped newline counts as the single unit it decodes to, so one letter fewer fits: 1 +
  // (TEXT_UNITS - 2) + 1.
  EXPECT_EQ(got.optString("escaped"), "\n" + std::string(Api::TEXT_UNITS - 2, 'x') + "\u2026");
  // Member names stay whole, so that every row is found by its name.
  EXPECT_EQ(got.optString(name), "short");
  try {
    api->call("/r", nullptr);
    ADD_FAILURE() << "no failure";
  } catch (const Api::HttpFailure& f) {
    EXPECT_EQ(std::string(f.what()), cut);
  }
}

// The most a refused reply of up to 128 MiB may leave held: the
// transport's and the failure's own small records, none of the reply.
constexpr std::size_t kRefusalKeeps = std::size_t{256} << 10;

TEST(ApiCall, AReplyTheDecodingBudgetRefusesCostsLessThanItsBudget) {
  // A reply of 32 MiB of empty objects: refused by the JSON reader's
  // budget, having held less than the budget says at any time.
  constexpr long long kObjects = 33554432 / 3 - 3;
  droid::JSONObject routes;
  // An empty object and its comma take three bytes, so 11184807 of them fill 33554421 bytes. That
  // stays 11 bytes under the reply limit, which leaves the refusal to the decoding budget and not
  // to the size check.
  routes.put("/bomb", replies("[{\"emptyObjects\":" + std::to_string(kObjects) + "}]"));
  routes.put("/ok", replies(R"([{"status":200,"body":"{}"}])"));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base());
  api->call("/ok", nullptr);  // the transport's own first-use memory
  std::string refused;
  const std::size_t before = ::test::heldBytes();
  // The exception is caught inside the measured block, so it is already destroyed when the held
  // memory is read again; only its short text is copied out.
  const size_t peak = ::test::HeapPeak::of([&] {
    try {
      api->call("/bomb", nullptr);
    } catch (const droid::JSONException& e) {
      refused = e.what();
    }
  });
  const std::size_t after = ::test::heldBytes();
  // A call that succeeded, and so refused nothing, would leave this text empty.
  EXPECT_NE(refused, "");
  // In every build: what the refusal leaves held is none of the reply.
  const std::size_t kept = after > before ? after - before : 0;
  RecordProperty("kept_bytes", std::to_string(kept));
  EXPECT_LT(kept, kRefusalKeeps);
  // The peak is measured under AddressSanitizer.
  if (!::test::HeapPeak::available()) return;
  const size_t size = 33554432;
  RecordProperty("peak_bytes", std::to_string(peak));
  // This bound is 8 times 32 MiB plus 8 MiB, or 264 MiB; the closing one is much tighter, at 96
  // plus 4, or 100 MiB.
  EXPECT_LT(peak, 8 * size + (size_t{8} << 20));
  // The reply's text, as read and as decoded from UTF-8, and none of its
  // tree: a refused reply leaves nothing in the containers' pool.
  EXPECT_LT(peak, 3 * size + (size_t{4} << 20));
}

TEST(ApiCall, ARefusedReplyLeavesNoMemoryHeld) {
  // Replies refused by the decoding budget, just over the reply limit and
  // far over it: none leaves more held than a small part of its size.
  constexpr long long kLimit = Api::REPLY_LIMIT;
  // One reply within the size limit but over the decoding budget, one a single byte too long, and
  // one of four times the limit, 128 MiB.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/bomb", R"([{"emptyObjects":)" + std::to_string(kLimit / 3 - 3) + "}]"},
      {"/over", R"([{"jsonSize":)" + std::to_string(kLimit + 1) + "}]"},
      {"/endless", R"([{"jsonSize":)" + std::to_string(4 * kLimit) + "}]"},
  };
  droid::JSONObject routes;
  routes.put("/ok", replies(R"([{"status":200,"body":"{}"}])"));
  for (const auto& [path, reply] : cases) routes.put(path, replies(reply));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base());
  api->call("/ok", nullptr);  // the transport's own first-use memory
  for (const auto& [path, reply] : cases) {
    SCOPED_TRACE(path);
    const std::size_t before = ::test::heldBytes();
    // The kind of exception differs between the cases: the parser's for the first, an IOException
    // for a reply that is too long. Only the refusal matters here.
    EXPECT_THROW(api->call(path, nullptr), std::exception);
    const std::size_t after = ::test::heldBytes();
    // The sizes are unsigned, so a drop in held memory is taken as zero; a plain subtraction would
    // wrap to a huge number.
    const std::size_t kept = after > before ? after - before : 0;
    // The route without its slash names the property, as in kept_bytes_bomb.
    RecordProperty("kept_bytes_" + path.substr(1), std::to_string(kept));
    EXPECT_LT(kept, kRefusalKeeps);
  }
}

TEST(ApiCall, TransportFailuresAndTheirTexts) {
  test::RefusingPort refusing;
  const int port = refusing.port;
  auto api = std::make_shared<Api>("http://127.0.0.1:" + std::to_string(port),
                                   std::make_shared<FakeTranslator>());
  try {
    api->call("/api/login", droid::JSONObject());
    FAIL();
  } catch (const SocketException& e) {
    // The text names the host but leaves out the port.
    EXPECT_EQ(std::string(e.what()), "Failed to connect to 127.0.0.1");
    EXPECT_EQ(api->localizedError(e), "transport.network");
  }
  EXPECT_EQ(failure<droid::IOException>([&] { Api("ftp://x").call("", nullptr); }),
            "URL inválida: ftp://x");
}

TEST(ApiRequest, CallbackRunsOnceOnTheWorkerEvenWhenItThrows) {
  droid::JSONObject routes;
  routes.put("/ok", replies("[{\"status\":200,\"body\":\"{\\\"n\\\":7}\"}]"));
  routes.put("/bad", replies("[{\"status\":500,\"body\":\"{\\\"error\\\":\\\"e\\\"}\"}]"));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base());
  // Callbacks count on the worker thread while the test polls, hence the atomics.
  std::atomic<int> calls{0}, failures{0}, done{0};
  // This callback throws after a good reply. The client must neither call it a second time with
  // that failure nor lose the worker, which still has the next request to run.
  api->request("/ok", nullptr, [&](droid::JSONObject reply, std::exception_ptr f) {
    ++calls;
    if (f) ++failures;
    EXPECT_EQ(reply.optInt("n", 0), 7);
    throw droid::IllegalStateException("callback failure");
  });
  api->request("/bad", nullptr, [&](droid::JSONObject reply, std::exception_ptr f) {
    EXPECT_FALSE(reply);
    // A failed assertion leaves only this callback. Then done stays at zero and the test fails
    // after the wait.
    ASSERT_TRUE(f);
    try {
      std::rethrow_exception(f);
    } catch (const Api::HttpFailure& h) {
      EXPECT_EQ(h.status, 500);
    }
    ++done;
  });
  // Waits 2000 times 5 ms, about 10 seconds at most. Requests run in turn, so once the second is
  // done the first has finished as well.
  for (int i = 0; i < 2000 && done.load() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(done.load(), 1);
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(failures.load(), 0);
  api->close();
  // After close a new request is refused at once, in the caller's thread and not through the
  // callback.
  EXPECT_EQ(failure<droid::RejectedExecutionException>([&] {
              api->request("/ok", nullptr, [](droid::JSONObject, std::exception_ptr) {});
            }),
            "Executor encerrado.");
  // A request holds on to its Api through shared ownership, so an object on the stack cannot start
  // one.
  Api unowned("https://h");
  EXPECT_THROW(unowned.request("/x", nullptr, [](droid::JSONObject, std::exception_ptr) {}),
               std::bad_weak_ptr);
}

// A reply that keeps dripping can hold off a timeout that restarts with every read, so the
// exchange as a whole has to end for the queue to move on.
TEST(ApiRequest, TricklingReplyEndsAndTheNextRequestRuns) {
  droid::JSONObject routes;
  routes.put("/slow", replies("[{\"mode\":\"trickle\",\"body\":\"{\\\"a\\\":1\"}]"));
  routes.put("/ok", replies("[{\"status\":200,\"body\":\"{\\\"n\\\":7}\"}]"));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base(), std::make_shared<FakeTranslator>());
  api->setTimeoutsForTesting(15000, 2000);
  using Clock = std::chrono::steady_clock;
  const auto began = Clock::now();
  std::mutex lock;
  std::vector<std::string> seen;
  std::atomic<int> done{0};
  api->request("/slow", nullptr, [&](droid::JSONObject, std::exception_ptr f) {
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(f ? api->localizedError(f) : "reply");
    ++done;
  });
  api->request("/ok", nullptr, [&](droid::JSONObject reply, std::exception_ptr f) {
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(f ? api->localizedError(f) : "n=" + std::to_string(reply.optInt("n", 0)));
    ++done;
  });
  // The polling may last about 15 seconds, but the check after it demands an end within 8.
  for (int i = 0; i < 3000 && done.load() < 2; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LE(std::chrono::duration<double>(Clock::now() - began).count(), 8.0);
  std::lock_guard<std::mutex> hold(lock);
  // The order matters as well: the quick request waited for the slow one and ran after its
  // timeout.
  EXPECT_EQ(seen, (std::vector<std::string>{"transport.timeout", "n=7"}));
}

TEST(ApiRequest, AWindowsSlowCallHoldsNoAccountCallAndEndsWithItsHandle) {
  // A window's reply dripping at 100 bytes a second, for far longer than the test.
  droid::JSONObject routes;
  // 100 bytes a second for 60 seconds: left alone, this reply would occupy its worker for a
  // minute.
  routes.put("/community", replies(R"([{"mode":"trickle","chunk":100,"interval":1,
                                       "seconds":60,"body":"{\"a\":1"}])"));
  routes.put("/ok", replies(R"([{"status":200,"body":"{\"n\":7}"}])"));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base(), std::make_shared<FakeTranslator>());
  using Clock = std::chrono::steady_clock;
  std::atomic<int> slowCalls{0}, accountCalls{0}, windowCalls{0};
  // Polls for up to about 10 seconds and asks once more at the end, so a condition met during the
  // last pause still counts.
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  };
  const std::shared_ptr<Api::Call> slow = api->windowRequest(
      "/community", nullptr, [&](droid::JSONObject, std::exception_ptr) { ++slowCalls; });
  // The slow call must have reached the server before the account's call starts, or the test would
  // not show the two running side by side.
  ASSERT_TRUE(waitFor([&] { return !server.requests().empty(); }));

  // The account's road does not wait behind it.
  const auto asked = Clock::now();
  api->request("/ok", nullptr, [&](droid::JSONObject reply, std::exception_ptr f) {
    if (!f && reply.optInt("n", 0) == 7) ++accountCalls;
  });
  ASSERT_TRUE(waitFor([&] { return accountCalls.load() == 1; }));
  EXPECT_LE(std::chrono::duration<double>(Clock::now() - asked).count(), 5.0);

  // Its handle ends it: the windows' next call runs at once and the slow
  // one's callback never does.
  slow->cancel();
  const auto cancelled = Clock::now();
  api->windowRequest("/ok", nullptr, [&](droid::JSONObject, std::exception_ptr f) {
    if (!f) ++windowCalls;
  });
  ASSERT_TRUE(waitFor([&] { return windowCalls.load() == 1; }));
  EXPECT_LE(std::chrono::duration<double>(Clock::now() - cancelled).count(), 5.0);
  EXPECT_EQ(slowCalls.load(), 0);

  // A call ended before it started never reaches the server.
  const size_t before = server.requests().size();
  // Occupies the windows' worker again, so that the call after it has to wait in the queue.
  const std::shared_ptr<Api::Call> blocker = api->windowRequest(
      "/community", nullptr, [&](droid::JSONObject, std::exception_ptr) { ++slowCalls; });
  const std::shared_ptr<Api::Call> waiting = api->windowRequest(
      "/ok", nullptr, [&](droid::JSONObject, std::exception_ptr) { ++slowCalls; });
  // The waiting call is cancelled before the blocker. In the other order, ending the blocker would
  // free the worker and the waiting call could start before its own cancel.
  waiting->cancel();
  blocker->cancel();
  // Marks the end of the queue: window calls run in turn, so once this one has answered, the
  // cancelled call ahead of it has had its chance to run.
  api->windowRequest("/ok", nullptr, [&](droid::JSONObject, std::exception_ptr f) {
    if (!f) ++windowCalls;
  });
  ASSERT_TRUE(waitFor([&] { return windowCalls.load() == 2; }));
  EXPECT_EQ(slowCalls.load(), 0);
  std::vector<std::string> paths;
  const std::vector<droid::JSONObject> after = server.requests();
  for (size_t i = before; i < after.size(); ++i) paths.push_back(after[i].optString("path"));
  // The blocker may have reached the server before its end; the waiting one never did.
  EXPECT_EQ(std::count(paths.begin(), paths.end(), "/ok"), 1) << ::testing::PrintToString(paths);
}

TEST(ApiCookies, StoringAndChoosing) {
  Api api("https://h");
  // A cookie without a path takes the folder of the request, so /api/login gives /api/. Quotes
  // around a value are dropped, and the entries without a name or without an equals sign are
  // ignored, which leaves three of five.
  api.putCookies("/api/login", {"sid=1", "Other=\"q\"; Path=/", "=x", "novalue", "s=2; Secure"});
  // Longer paths come first, and cookies of equal path keep the order in which they were stored:
  // sid, s, then Other.
  auto jar = api.cookiesFor("/api/x");
  ASSERT_EQ(jar.size(), 3u);
  EXPECT_EQ(jar[0].name, "sid");
  EXPECT_EQ(jar[0].path, "/api/");
  EXPECT_EQ(jar[1].name, "s");
  EXPECT_TRUE(jar[1].secure);
  EXPECT_EQ(jar[2].value, "q");  // "/" comes after "/api/"
  // The folder of /login is the root, so t matches /x while the two cookies under /api/ do not.
  api.putCookies("/login", {"t=1"});
  EXPECT_EQ(api.cookiesFor("/x").size(), 2u);  // t and Other, path "/"
  // Max-Age=0 deletes, any case of the name.
  api.putCookies("/", {"OTHER=gone; Path=/; Max-Age=0"});
  EXPECT_EQ(api.cookiesFor("/x").size(), 1u);
  // A secure cookie is not sent to an http base.
  Api plain("http://h");
  plain.putCookies("/", {"s=1; Secure", "p=2"});
  ASSERT_EQ(plain.cookiesFor("/").size(), 1u);
  EXPECT_EQ(plain.cookiesFor("/")[0].name, "p");
}

TEST(ApiCookies, PathsMatchOnSegmentBoundaries) {
  Api api("https://h");
  api.putCookies("/", {"a=1; Path=/api"});
  EXPECT_EQ(api.cookiesFor("/api").size(), 1u);
  EXPECT_EQ(api.cookiesFor("/api/x").size(), 1u);
  EXPECT_EQ(api.cookiesFor("/apix").size(), 0u);
}

TEST(ApiCookies, MaxAgeBeatsExpiresInEitherOrder) {
  Api api("https://h");
  const long long now = droid::System::currentTimeMillis();
  // Five cookies go in and four remain: d has already expired. A negative Max-Age makes c a
  // session cookie and does not delete it, unlike Max-Age=0.
  api.putCookies("/", {"a=1; Max-Age=60; Expires=Thu, 01 Jan 1970 00:00:00 GMT",
                       "b=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT; Max-Age=60", "c=1; Max-Age=-5",
                       "d=1; Expires=Thu, 01 Jan 1970 00:00:00 GMT", "e=1; Max-Age=zz"});
  auto jar = api.cookiesFor("/");
  ASSERT_EQ(jar.size(), 4u);
  for (int i = 0; i < 2; ++i) {
    // Sixty seconds from a clock read just before storing. The upper bound leaves 6 seconds of
    // slack for a slow machine.
    EXPECT_GE(jar[i].expires, now + 59000);
    EXPECT_LE(jar[i].expires, now + 61000 + 5000);
  }
  EXPECT_EQ(jar[2].expires, -1);  // c: a session cookie
  EXPECT_EQ(jar[3].name, "e");    // not a number: ignored
}

TEST(ApiCookies, FarFutureAndFarPastExpiresDoNotOverflow) {
  Api api("https://h");
  // The first date is about 3.2e19 milliseconds after 1970, beyond a signed 64-bit number, so it
  // has to be capped and not wrap into the past. The second lies before 1970 and counts as
  // expired, not as the -1 of a session cookie.
  api.putCookies("/", {"f=1; Expires=Fri, 01 Jan 999999999 00:00:00 GMT",
                       "p=1; Expires=Sat, 01 Jan 1600 00:00:00 GMT"});
  const auto jar = api.cookiesFor("/");
  ASSERT_EQ(jar.size(), 1u);
  EXPECT_EQ(jar[0].name, "f");
  EXPECT_GT(jar[0].expires, 32503680000000LL);  // well past the year 3000
}

TEST(ApiCookies, SavedSessionText) {
  Api api("https://h");
  EXPECT_EQ(api.cookie(), "");
  api.putCookies("/api/login", {"a=1", "b=2; Path=/"});
  // The saved text holds only names and values; paths and flags are lost. That is why restored
  // cookies all get the root path and the secure flag.
  EXPECT_EQ(api.cookie(), "a=1; b=2");
  Api other("https://h");
  other.restoreSession(api.cookie(), "csrf");
  auto jar = other.cookiesFor("/");
  ASSERT_EQ(jar.size(), 2u);
  EXPECT_EQ(jar[0].path, "/");
  EXPECT_TRUE(jar[0].secure);
  EXPECT_EQ(other.csrfToken, "csrf");
  Api bad("https://h");
  EXPECT_EQ(failure<droid::IllegalArgumentException>([&] { bad.restoreSession("a=1; b", "t"); }),
            "Invalid session cookie");
  // Pairs are stored as they are parsed, so a=1 stays in the jar, while the token is set only once
  // the whole text has been accepted.
  EXPECT_EQ(bad.cookiesFor("/").size(), 1u);
  EXPECT_EQ(bad.csrfToken, "");
  bad.restoreSession("", "t2");  // an empty jar was saved
  EXPECT_EQ(bad.csrfToken, "t2");
}

TEST(ApiCookies, ClearSessionEmptiesJarAndTokenOnly) {
  Api api("https://h");
  api.restoreSession("a=1; b=2", "csrf");
  api.clearSession();
  EXPECT_EQ(api.cookie(), "");
  EXPECT_EQ(api.csrfToken, "");
  // The jar still takes new cookies: nothing was shut down.
  api.putCookies("/", {"c=3"});
  EXPECT_EQ(api.cookie(), "c=3");
}

// The reply sets the root cookie first, yet the next request sends the deeper one ahead of it, so
// the order comes from path length and not from arrival.
TEST(ApiCookies, SentLongestPathFirst) {
  droid::JSONObject routes;
  routes.put("/api/x", replies("[{\"status\":200,\"body\":\"{}\",\"headers\":"
                               "[[\"Set-Cookie\",\"root=r; Path=/\"],"
                               "[\"Set-Cookie\",\"deep=d; Path=/api/\"]]}]"));
  TestServer server(Json::obj("routes", routes));
  auto api = std::make_shared<Api>(server.base());
  api->call("/api/x", nullptr);
  api->call("/api/x", nullptr);
  auto r = server.requests();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(TestServer::header(r[0], "Cookie"), "<none>");
  EXPECT_EQ(TestServer::header(r[1], "Cookie"), "deep=d; root=r");
}

TEST(ApiErrors, KeysAndLocalisedTexts) {
  EXPECT_EQ(Api::errorKey(""),
            "transport.server.e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Api::errorKey("x"), Api::errorKey("x"));
  // Only the text "slow" has a translation, so a 429 with that text shows it and a 429 with
  // another text falls back to its status.
  auto i18n = std::make_shared<FakeTranslator>(std::vector<std::string>{Api::errorKey("slow")});
  Api api("https://h", i18n);
  auto inner = std::make_exception_ptr(SSLException("tls"));
  // A connection failure stays a network failure even when TLS caused it, whereas the plain
  // IOException below takes its key from the timeout inside it.
  EXPECT_EQ(api.localizedError(SocketException("s", inner)), "transport.network");
  auto timeout = std::make_exception_ptr(droid::SocketTimeoutException("timeout"));
  EXPECT_EQ(api.localizedError(droid::IOException("io", timeout)), "transport.timeout");
  EXPECT_EQ(api.localizedError(SSLException("x")), "transport.tls");
  EXPECT_EQ(api.localizedError(Api::HttpFailure(429, "slow")), Api::errorKey("slow"));
  EXPECT_EQ(api.localizedError(Api::HttpFailure(429, "other")), "transport.busy");
  EXPECT_EQ(api.localizedError(Api::HttpFailure(500, "other")), "transport.unavailable");
  EXPECT_EQ(api.localizedError(Api::HttpFailure(404, "other")), "transport.request_failed");
  // A thrown value that is no exception object still gets the general text; a null pointer, by
  // contrast, is a caller's error and throws.
  EXPECT_EQ(api.localizedError(std::make_exception_ptr(42)), "transport.request_failed");
  EXPECT_EQ(failure<droid::NullPointerException>([&] { api.localizedError(std::exception_ptr()); }),
            "error");
  // A translator is optional until a failure has to be put into words.
  Api bare("https://h");
  EXPECT_EQ(failure<droid::IllegalStateException>([&] { bare.localizedError(SSLException("x")); }),
            "API localization is not initialized");
}

}  // namespace
}  // namespace orvek
