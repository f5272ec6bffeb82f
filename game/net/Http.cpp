/*
 * Performs one blocking HTTP or HTTPS request per connection object on top of libcurl's multi
 * interface. Setters only record options; the first getter that needs the response sends the
 * request and drives the transfer until the response head is complete. After that the transfer
 * advances only while a caller reads the body, with libcurl's callbacks filling a bounded buffer
 * that the body stream drains. The connection and its streams share one state object, which owns
 * the libcurl handles and must stay alive while they can call back into it. Failures surface as
 * exceptions chosen from the libcurl result code.
 */
#include "game/net/Http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "droid/content/openssl_once.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "game/net/BuildInfo.h"
#include "game/net/NetErrors.h"

namespace orvek {

namespace {

// Unread body bytes kept before the transfer pauses for the reader.
constexpr size_t kBufferBound = size_t{1} << 20;
// The longest single wait for socket activity; time-outs are checked between waits.
constexpr int kPollSliceMs = 100;

// libcurl's global setup runs once per process, and its result is kept so that later requests fail
// the same way if it failed.
std::once_flag sessionOnce;
CURLcode sessionResult = CURLE_OK;

std::mutex trustMutex;
std::string trustFile;  // guarded by trustMutex

long long nowMs() {
  // A steady clock keeps time-outs unaffected by changes to the system's date and time.
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool equalsIgnoreCaseAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Folds only A to Z by hand, so the result does not depend on the process locale as tolower
    // would.
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string trimBlank(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
    --e;
  return s.substr(b, e - b);
}

}  // namespace

namespace detail {

// Turns a libcurl result into the exception type callers tell failures apart by. The aborted case
// is also what pump reports for a raised cancel flag, so a cancelled request reads as a closed
// socket. Codes without a case of their own, such as too many redirects, become a plain
// IOException.
void throwTransportError(int code, const std::string& host) {
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      throw droid::SocketTimeoutException("timeout");
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      throw UnknownHostException("Unable to resolve host \"" + host + "\"");
    case CURLE_ABORTED_BY_CALLBACK:
      throw SocketException("Socket closed");
    case CURLE_COULDNT_CONNECT:
      throw SocketException("Failed to connect to " + host);
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
      throw SocketException("Connection reset");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CLIENTCERT:
      throw SSLException("TLS handshake failed (libcurl " + std::to_string(code) + ")");
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_WEIRD_SERVER_REPLY:
      throw ReplyEndedException("unexpected end of stream on " + host);
    default:
      throw droid::IOException("libcurl error " + std::to_string(code));
  }
}

}  // namespace detail

// --- URI splitting -------------------------------------------------------------

ParsedUri parseUri(const std::string& text) {
  ParsedUri out;
  if (text.empty()) return out;
  std::string rest = text;
  const size_t colon = text.find(':');
  const size_t stop = text.find_first_of("/?#");
  // A colon marks a scheme only when it comes before the first slash, question mark or hash:
  // "/a:b" has none. An illegal character before the colon also leaves the scheme empty, and the
  // whole text is then parsed as the rest.
  if (colon != std::string::npos && colon > 0 && (stop == std::string::npos || colon < stop) &&
      std::isalpha(static_cast<unsigned char>(text[0]))) {
    bool ok = true;
    for (size_t i = 1; i < colon; ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') ok = false;
    }
    if (ok) {
      out.scheme = text.substr(0, colon);
      rest = text.substr(colon + 1);
    }
  }
  size_t pathStart = 0;
  if (rest.compare(0, 2, "//") == 0) {
    out.hasAuthority = true;
    size_t end = rest.find_first_of("/?#", 2);
    if (end == std::string::npos) end = rest.size();
    std::string authority = rest.substr(2, end - 2);
    // Drops user information up to the last at sign, so "user:pw@host:81" leaves "host:81", and
    // the port is cut off below.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority = authority.substr(at + 1);
    // A bracketed IPv6 literal contains colons itself, so it ends at the bracket and not at a port
    // colon: "[::1]:8080" gives "::1".
    if (!authority.empty() && authority[0] == '[') {
      const size_t close = authority.find(']');
      out.host = authority.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
      const size_t portColon = authority.rfind(':');
      out.host = portColon == std::string::npos ? authority : authority.substr(0, portColon);
    }
    pathStart = end;
  }
  const size_t pathEnd = rest.find_first_of("?#", pathStart);
  out.path = rest.substr(pathStart,
                         pathEnd == std::string::npos ? std::string::npos : pathEnd - pathStart);
  return out;
}

// --- The connection state ----------------------------------------------------------

struct HttpURLConnection::State {
  std::string url;
  std::string host;
  std::string target;
  int port = 0;
  bool secure = false;
  int connectTimeout = 0;
  int readTimeout = 0;
  int deadline = 0;
  bool followRedirects = true;
  std::string method = "GET";
  std::vector<std::pair<std::string, std::string>> properties;
  // libcurl reads the body from this memory without copying it, so it must not change once the
  // request is sent.
  std::vector<uint8_t> body;

  CURLU* curlUrl = nullptr;
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headerList = nullptr;
  bool sent = false;
  int responseCode = -1;

  // The response as it arrives.
  std::vector<std::pair<std::string, std::string>> headers;
  bool headersDone = false;
  std::vector<uint8_t> buffer;
  // Bytes before this position have been handed to the reader; the unread ones run from here to
  // the end of the buffer.
  size_t bufferPos = 0;
  bool paused = false;
  bool done = false;
  int result = CURLE_OK;
  long long lastActivity = 0;
  bool connectedSeen = false;
  curl_off_t lastUp = 0, lastDown = 0;
  // Set from another thread to end the transfer within one poll slice.
  std::vector<std::shared_ptr<const std::atomic<bool>>> cancel;

  bool cancelled() const {
    return std::any_of(cancel.begin(), cancel.end(),
                       [](const auto& flag) { return flag && flag->load(); });
  }

  ~State() {
    // The easy handle refers to curlUrl without owning it, so it has to go first.
    closeHandles();
    if (curlUrl) curl_url_cleanup(curlUrl);
  }

  bool open() const { return easy != nullptr; }
  size_t buffered() const { return buffer.size() - bufferPos; }

  void closeHandles() {
    if (easy) {
      // The easy handle leaves the multi handle before either is cleaned up, and the header list
      // is freed once no transfer can use it. Clearing the pointers makes a second call harmless
      // and makes open() report false.
      if (multi) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
      easy = nullptr;
    }
    if (multi) {
      curl_multi_cleanup(multi);
      multi = nullptr;
    }
    if (headerList) {
      curl_slist_free_all(headerList);
      headerList = nullptr;
    }
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<State*>(user);
    const size_t n = size * count;
    std::string line(data, n);
    s->lastActivity = nowMs();
    // A status line starts a new response head, so the fields of an earlier one, such as an
    // interim 1xx head, are dropped. The code is the number after the first space: "HTTP/2 200"
    // gives 200, and a line without a space gives -1.
    if (line.compare(0, 5, "HTTP/") == 0) {
      s->headers.clear();
      s->headersDone = false;
      const size_t sp = line.find(' ');
      s->responseCode = sp == std::string::npos ? -1 : std::atoi(line.c_str() + sp + 1);
      return n;
    }
    const std::string trimmed = trimBlank(line);
    if (trimmed.empty()) {
      // The end of one response head; an interim 1xx head is followed by another.
      if (s->responseCode >= 200 || s->responseCode < 100) s->headersDone = true;
      return n;
    }
    const size_t colon = trimmed.find(':');
    if (colon != std::string::npos) {
      s->headers.emplace_back(trimBlank(trimmed.substr(0, colon)),
                              trimBlank(trimmed.substr(colon + 1)));
    }
    return n;
  }

  static size_t onBody(char* data, size_t size, size_t count, void* user) {
    auto* s = static_cast<State*>(user);
    const size_t n = size * count;
    // Returning the pause value makes libcurl keep this chunk and deliver it again after the
    // transfer resumes, so nothing is lost. The bound is checked before appending, so the buffer
    // may pass it by one chunk.
    if (s->buffered() >= kBufferBound) {
      s->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    // A fully read buffer is simply reset. Otherwise the read part is erased only once it exceeds
    // the bound, which avoids moving the unread bytes on each chunk.
    if (s->bufferPos > 0 && s->bufferPos == s->buffer.size()) {
      s->buffer.clear();
      s->bufferPos = 0;
    } else if (s->bufferPos > kBufferBound) {
      s->buffer.erase(s->buffer.begin(), s->buffer.begin() + static_cast<long>(s->bufferPos));
      s->bufferPos = 0;
    }
    s->buffer.insert(s->buffer.end(), reinterpret_cast<uint8_t*>(data),
                     reinterpret_cast<uint8_t*>(data) + n);
    s->headersDone = true;
    s->lastActivity = nowMs();
    return n;
  }

  static int onProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* s = static_cast<State*>(user);
    // libcurl calls this even when nothing moves, so only a changed byte count is activity.
    // Counting sent bytes keeps a long upload from looking like a silent server.
    if (dlnow != s->lastDown || ulnow != s->lastUp) {
      s->lastDown = dlnow;
      s->lastUp = ulnow;
      s->lastActivity = nowMs();
    }
    // Any other value would make libcurl abort the transfer.
    return 0;
  }

  // Runs the transfer until `enough` holds or it ends; a read time-out ends it.
  template <class Enough>
  void pump(Enough enough) {
    while (!done && !enough()) {
      if (cancelled()) {
        finish(CURLE_ABORTED_BY_CALLBACK);
        return;
      }
      if (paused) {
        paused = false;
        curl_easy_pause(easy, CURLPAUSE_CONT);
        // Resuming can deliver the held chunk from within curl_easy_pause itself, so the condition
        // may already be met.
        if (enough()) return;
      }
      int running = 0;
      CURLMcode mc = curl_multi_perform(multi, &running);
      if (mc != CURLM_OK) {
        finish(CURLE_RECV_ERROR);
        return;
      }
      int left = 0;
      // The transfer's final result is reported only through this message queue.
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg == CURLMSG_DONE) finish(msg->data.result);
      }
      if (done || enough()) return;
      const long long now = nowMs();
      // The read time-out starts counting when the connection is made; until then the connect
      // time-out applies.
      if (!connectedSeen) {
        curl_off_t connectTime = 0;
        if (curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime) == CURLE_OK &&
            connectTime > 0) {
          connectedSeen = true;
          lastActivity = now;
        }
      }
      if (connectedSeen && readTimeout > 0 && !paused && now - lastActivity >= readTimeout) {
        finish(CURLE_OPERATION_TIMEDOUT);
        return;
      }
      if (paused) continue;
      int wait = kPollSliceMs;
      if (connectedSeen && readTimeout > 0) {
        // Sleeps no longer than the time-out has left. With a read time-out of 15000 ms and 14950
        // ms of silence the wait is 50 ms; otherwise the 100 ms slice caps it, so that cancel
        // flags are noticed.
        wait = static_cast<int>(
            std::clamp<long long>(readTimeout - (now - lastActivity), 1, kPollSliceMs));
      }
      curl_multi_poll(multi, nullptr, 0, wait, nullptr);
    }
  }

  void finish(int code) {
    done = true;
    result = code;
    if (responseCode < 0 && code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
      responseCode = static_cast<int>(status);
    }
    // On failure headersDone stays as it was, which lets send tell a request that got no complete
    // head from one that broke off during the body.
    if (code == CURLE_OK) headersDone = true;
  }

  void send() {
    // Set before anything can fail, so a later getter does not send the request a second time.
    sent = true;
    std::call_once(sessionOnce, [] {
      // OpenSSL is set up through the shared helper before libcurl's own global initialisation
      // touches it.
      droid::openSslOnce();
      sessionResult = curl_global_init(CURL_GLOBAL_DEFAULT);
    });
    if (sessionResult != CURLE_OK) detail::throwTransportError(sessionResult, "");
    easy = curl_easy_init();
    multi = curl_multi_init();
    if (!easy || !multi) detail::throwTransportError(CURLE_OUT_OF_MEMORY, host);

    curl_easy_setopt(easy, CURLOPT_CURLU, curlUrl);
    // Keeps dot segments, so "/a/../b" is requested exactly as written.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Stops libcurl from using signals for time-outs, which would be unsuitable with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, BuildInfo::USER_AGENT.c_str());
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Loopback never goes through a proxy of the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "127.0.0.1,localhost,::1");
    {
      std::lock_guard<std::mutex> lock(trustMutex);
      // libcurl copies the string, so the lock is needed only for this call.
      if (!trustFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, trustFile.c_str());
    }
    if (followRedirects) {
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 20L);
    } else {
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    }
    if (connectTimeout > 0) {
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout));
    }
    // The whole request, and the lowest speed held over the read time-out:
    // both end a trickling transfer with a time-out. (A transfer paused for a
    // slow reader is not judged by its speed.)
    if (deadline > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline));
    if (readTimeout > 0) {
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, LOWEST_SPEED);
      // The option takes whole seconds, so the time-out is rounded up: 1500 ms becomes 2 s.
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                       std::max(1L, static_cast<long>((readTimeout + 999) / 1000)));
    }

    if (method == "GET" && body.empty()) {
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else {
      // Setting post fields turns the request into a POST, and the custom method then restores the
      // name on the request line, as for a PUT or a GET with a body. The explicit size lets the
      // body contain zero bytes and lets an empty POST declare length 0.
      if (method == "POST" || !body.empty()) {
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      }
      if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    }

    // Properties in order; an empty value is sent as an empty header ("Name;").
    headerList = curl_slist_append(headerList, "Expect:");
    for (const auto& [name, value] : properties) {
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      headerList = curl_slist_append(headerList, line.c_str());
    }
    // The leading "Expect:" entry removes libcurl's own Expect header, so a large body is not held
    // back for an interim reply. libcurl does not copy the list, which is why closeHandles frees
    // it.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &State::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &State::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // The progress callback is not called unless this is switched off.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &State::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);

    curl_multi_add_handle(multi, easy);
    lastActivity = nowMs();
    pump([this] { return headersDone; });
    // A failure after the head is complete is not thrown here: the status and headers stay usable,
    // and the body stream reports the failure when it is read.
    if (done && result != CURLE_OK && !headersDone) detail::throwTransportError(result, host);
  }

  void ensureSent() {
    // After disconnect the request is not sent again; the getters that pass through here throw
    // instead.
    if (sent) {
      if (!open()) throw droid::IOException("Conexão encerrada.");
      return;
    }
    send();
  }
};

// --- The body stream -----------------------------------------------------------------

namespace {

class HttpBody : public droid::InputStream {
 public:
  explicit HttpBody(std::shared_ptr<HttpURLConnection::State> state) : state_(std::move(state)) {}

  int read(uint8_t* buffer, int offset, int length) override {
    if (ended_ || closed_) return -1;
    if (length <= 0) return 0;
    auto& s = *state_;
    // After disconnect even bytes still in the buffer are refused.
    if (!s.open()) throw SocketException("Socket closed");
    if (s.buffered() == 0 && !s.done) s.pump([&s] { return s.buffered() > 0; });
    if (s.buffered() > 0) {
      // Returns what is at hand without waiting to fill the request: 5 buffered bytes for a length
      // of 1024 give 5.
      const size_t n = std::min(s.buffered(), static_cast<size_t>(length));
      std::memcpy(buffer + offset, s.buffer.data() + s.bufferPos, n);
      s.bufferPos += n;
      return static_cast<int>(n);
    }
    // Reached only with an empty buffer, so bytes that arrived before a failure are delivered
    // first. The end flag is not set on failure, and a further read throws again.
    if (s.result != CURLE_OK) detail::throwTransportError(s.result, s.host);
    ended_ = true;
    return -1;
  }
  using droid::InputStream::read;
  // Only ends this stream; the transfer's handles stay until disconnect or until the last holder
  // of the state lets go.
  void close() override { closed_ = true; }

 private:
  std::shared_ptr<HttpURLConnection::State> state_;
  bool ended_ = false;
  bool closed_ = false;
};

}  // namespace

// --- The connection ----------------------------------------------------------------

HttpURLConnection::HttpURLConnection(const std::string& url) : state_(std::make_shared<State>()) {
  auto& s = *state_;
  s.url = url;
  auto invalid = [&url]() { return droid::IOException("URL inválida: " + url); };
  s.curlUrl = curl_url();
  if (!s.curlUrl) throw invalid();
  // An embedded zero byte would cut the text short at c_str(), so it is refused before libcurl
  // sees the URL.
  if (url.find('\0') != std::string::npos ||
      curl_url_set(s.curlUrl, CURLUPART_URL, url.c_str(), CURLU_PATH_AS_IS) != CURLUE_OK) {
    throw invalid();
  }
  auto part = [&](CURLUPart which, unsigned flags) -> std::optional<std::string> {
    char* value = nullptr;
    if (curl_url_get(s.curlUrl, which, &value, flags) != CURLUE_OK || !value) return std::nullopt;
    std::string out(value);
    curl_free(value);
    return out;
  };
  const auto scheme = part(CURLUPART_SCHEME, 0);
  if (!scheme || (*scheme != "http" && *scheme != "https")) throw invalid();
  const auto host = part(CURLUPART_HOST, 0);
  if (!host || host->empty()) throw invalid();
  const auto port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  s.secure = *scheme == "https";
  s.host = *host;
  // libcurl returns an IPv6 host with its brackets; they are removed so that host() gives the bare
  // address.
  if (s.host.size() > 2 && s.host.front() == '[' && s.host.back() == ']') {
    s.host = s.host.substr(1, s.host.size() - 2);
  }
  s.port = port ? std::atoi(port->c_str()) : (s.secure ? 443 : 80);
  const auto path = part(CURLUPART_PATH, 0);
  const auto query = part(CURLUPART_QUERY, 0);
  s.target = path ? *path : "";
  if (query) s.target += "?" + *query;
  if (s.target.empty()) s.target = "/";
}

HttpURLConnection::~HttpURLConnection() = default;

void HttpURLConnection::setConnectTimeout(int millis) { state_->connectTimeout = millis; }
void HttpURLConnection::setReadTimeout(int millis) { state_->readTimeout = millis; }
void HttpURLConnection::setDeadline(int millis) { state_->deadline = millis; }
void HttpURLConnection::setInstanceFollowRedirects(bool follow) {
  state_->followRedirects = follow;
}
void HttpURLConnection::setRequestMethod(const std::string& method) { state_->method = method; }

void HttpURLConnection::setRequestProperty(const std::string& name, const std::string& value) {
  // A name already present keeps its place and spelling and only takes the new value, so each name
  // is sent once whatever its case.
  for (auto& property : state_->properties) {
    if (equalsIgnoreCaseAscii(property.first, name)) {
      property.second = value;
      return;
    }
  }
  state_->properties.emplace_back(name, value);
}

void HttpURLConnection::setBody(std::vector<uint8_t> body) { state_->body = std::move(body); }

int HttpURLConnection::getResponseCode() {
  state_->ensureSent();
  return state_->responseCode;
}

std::optional<std::string> HttpURLConnection::getHeaderField(const std::string& name) {
  auto all = getHeaderFields(name);
  if (all.empty()) return std::nullopt;
  // When a header is repeated, the last one received wins.
  return all.back();
}

std::vector<std::string> HttpURLConnection::getHeaderFields(const std::string& name) {
  state_->ensureSent();
  std::vector<std::string> out;
  for (const auto& [key, value] : state_->headers) {
    if (equalsIgnoreCaseAscii(key, name)) out.push_back(value);
  }
  return out;
}

std::shared_ptr<droid::InputStream> HttpURLConnection::getInputStream() {
  state_->ensureSent();
  const int status = state_->responseCode;
  if (status == 404 || status == 410) throw droid::FileNotFoundException(state_->url);
  if (status >= 400) {
    throw droid::IOException("Server returned HTTP response code: " + std::to_string(status) +
                             " for URL: " + state_->url);
  }
  // Streams of one connection share its buffer and read position, so bytes taken by one are gone
  // for the others.
  return std::make_shared<HttpBody>(state_);
}

std::shared_ptr<droid::InputStream> HttpURLConnection::getErrorStream() {
  auto& s = *state_;
  // Never sends the request itself: before a getter has done so, after disconnect, or for a status
  // below 400 there is no error stream.
  if (!s.sent || !s.open() || s.responseCode < 400) return nullptr;
  if (s.buffered() == 0 && !s.done) s.pump([&s] { return s.buffered() > 0; });
  // A stream is given out only once a byte has arrived, so an error reply with an empty body
  // yields null.
  if (s.buffered() > 0) return std::make_shared<HttpBody>(state_);
  if (s.result != CURLE_OK) detail::throwTransportError(s.result, s.host);
  return nullptr;
}

// Takes no lock, so it must not run while another thread is reading; a cancel flag is the way to
// end a transfer from elsewhere.
void HttpURLConnection::disconnect() { state_->closeHandles(); }

void HttpURLConnection::setCancelFlag(std::shared_ptr<const std::atomic<bool>> flag) {
  // Flags add up and any raised one ends the transfer. The list itself is unguarded, so add them
  // before the request starts.
  state_->cancel.push_back(std::move(flag));
}

const std::string& HttpURLConnection::host() const { return state_->host; }
int HttpURLConnection::port() const { return state_->port; }
const std::string& HttpURLConnection::target() const { return state_->target; }
bool HttpURLConnection::secure() const { return state_->secure; }
const std::vector<std::pair<std::string, std::string>>& HttpURLConnection::requestProperties()
    const {
  return state_->properties;
}

void HttpURLConnection::trustCertificatesForTesting(const std::string& pemFile) {
  std::lock_guard<std::mutex> lock(trustMutex);
  // Applies process-wide to requests sent from now on; an empty path goes back to libcurl's
  // default certificates.
  trustFile = pemFile;
}

}  // namespace orvek
