#pragma once
// One HTTP or HTTPS request, shaped after the platform's URL connection: set
// time-outs, redirects, method, request properties and body, then ask for the
// status, the response headers and the body or error stream, and disconnect.
//
// The transfer runs over libcurl and is pulled by the reader: body bytes are
// buffered only up to a bound, and the transfer pauses until they are read.
// TLS peers and host names are always verified; TLS 1.2 is the least version.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/streams.h"

namespace orvek {

// The pieces of a URI text that the web API client needs; never fails.
struct ParsedUri {
  std::string scheme;
  std::string host;
  std::string path;
  bool hasAuthority = false;
};
ParsedUri parseUri(const std::string& text);

class HttpURLConnection {
 public:
  struct State;

  // Bytes a second that a transfer must hold over its read time-out.
  static constexpr long LOWEST_SPEED = 64;

  // droid::IOException "URL inválida: " + url unless it is an http or https URL.
  explicit HttpURLConnection(const std::string& url);
  ~HttpURLConnection();
  HttpURLConnection(const HttpURLConnection&) = delete;
  HttpURLConnection& operator=(const HttpURLConnection&) = delete;

  void setConnectTimeout(int millis);
  // The longest time without any data from the peer, once connected; over a
  // window of that length the transfer must also keep LOWEST_SPEED bytes a
  // second, so that a peer trickling bytes cannot hold the request open.
  void setReadTimeout(int millis);
  // The longest time the whole request may take, from the send to the last
  // body byte (0: no limit). Passing it fails like a read time-out.
  void setDeadline(int millis);
  void setInstanceFollowRedirects(bool follow);
  void setRequestMethod(const std::string& method);
  void setRequestProperty(const std::string& name, const std::string& value);
  void setBody(std::vector<uint8_t> body);

  int getResponseCode();
  std::optional<std::string> getHeaderField(const std::string& name);
  std::vector<std::string> getHeaderFields(const std::string& name);
  std::shared_ptr<droid::InputStream> getInputStream();
  std::shared_ptr<droid::InputStream> getErrorStream();
  void disconnect();
  // A flag that any thread may set to end the request (a transfer in flight
  // fails with SocketException "Socket closed" within 100 ms). Each call adds
  // one: any of them ends it.
  void setCancelFlag(std::shared_ptr<const std::atomic<bool>> flag);

  // What the URL was split into.
  const std::string& host() const;
  int port() const;
  const std::string& target() const;
  bool secure() const;
  const std::vector<std::pair<std::string, std::string>>& requestProperties() const;

  // Test hook: trust the certificates of this PEM file (instead of the
  // system's) for every later request. Verification stays on.
  static void trustCertificatesForTesting(const std::string& pemFile);

 private:
  std::shared_ptr<State> state_;
};

namespace detail {
// The transport failure for a libcurl result code on a host, thrown.
[[noreturn]] void throwTransportError(int curlCode, const std::string& host);
}  // namespace detail

}  // namespace orvek
