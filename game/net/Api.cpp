/*
 * Exchanges JSON with the game server over HTTP and keeps the session, a cookie jar and a CSRF
 * token, between calls. request and windowRequest queue their work on separate workers; both go
 * through call to exchange, which opens a connection with the matching cookies, sends, stores the
 * cookies that come back and returns the parsed object or throws. The jar and the token are shared
 * between threads, so cookieMutex guards the one and csrfMutex the other. localizedError turns
 * what was thrown into a text for the player.
 */
#include "game/net/Api.h"

#include <curl/curl.h>
#include <malloc.h>

#include <algorithm>
#include <limits>
#include <set>

#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"
#include "game/net/BuildInfo.h"
#include "game/net/NetErrors.h"
#include "game/net/Sha256.h"

namespace orvek {

namespace {

std::string lowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return s;
}

// An HTTP date as wall-clock milliseconds, or false when it cannot be read.
bool parseHttpDate(const std::string& text, long long& ms) {
  const time_t t = curl_getdate(text.c_str(), nullptr);
  if (t == static_cast<time_t>(-1)) return false;
  // Dates past any clock we can hold are clamped: far-future means "never
  // expires", far-past means "already gone", and neither may overflow.
  constexpr long long kLimit = std::numeric_limits<long long>::max() / 4000;
  // After the factor 1000 the limit is a quarter of the type's range, so taking the current time
  // away from it in putCookies does not overflow either.
  ms = std::clamp(static_cast<long long>(t), -kLimit, kLimit) * 1000;
  return true;
}

// The caller holds cookieMutex. Two cookies are the same when path and name agree, the name
// without regard to case: SID at "/" replaces sid at "/" but not sid at "/api/". With keep false
// the old entry goes and nothing replaces it, which is how a server deletes a cookie.
void storeLocked(std::vector<Api::Cookie>& jar, Api::Cookie cookie, bool keep) {
  jar.erase(std::remove_if(jar.begin(), jar.end(),
                           [&](const Api::Cookie& c) {
                             return droid::jstr::equalsIgnoreCase(c.name, cookie.name) &&
                                    c.path == cookie.path;
                           }),
            jar.end());
  if (keep) jar.push_back(std::move(cookie));
}

}  // namespace

Api::Api(std::string base, std::shared_ptr<const Translator> translator)
    : baseUrl(std::move(base)),
      i18n(std::move(translator)),
      worker("Orvek-Api", 0),
      windowWorker("Orvek-ApiWindows", 0) {}

Api::Api(std::string base) : Api(std::move(base), nullptr) {}

Api::~Api() {
  worker.shutdownNow();
  windowWorker.shutdownNow();
}

void Api::setTimeoutsForTesting(int connectMillis, int readMillis, int deadlineMillis) {
  connectTimeout_ = connectMillis;
  readTimeout_ = readMillis;
  deadline_ = deadlineMillis;
}

std::shared_ptr<HttpURLConnection> Api::open(const std::string& path) {
  const std::string url = baseUrl + path;
  auto connection = std::make_shared<HttpURLConnection>(url);
  connection->setConnectTimeout(connectTimeout_);
  connection->setReadTimeout(readTimeout_);
  connection->setDeadline(deadline_);
  // A redirect is not followed but comes back with its own status, and exchange reports a 3xx as
  // an HttpFailure.
  connection->setInstanceFollowRedirects(false);
  connection->setCancelFlag(closed_);
  const auto chosen = cookiesFor(parseUri(url).path);
  if (!chosen.empty()) {
    std::string header;
    for (const auto& c : chosen) {
      if (!header.empty()) header += "; ";
      header += c.name + "=" + c.value;
    }
    connection->setRequestProperty("Cookie", header);
  }
  connection->setRequestProperty("Accept", "application/json");
  connection->setRequestProperty("User-Agent", BuildInfo::USER_AGENT);
  return connection;
}

droid::JSONObject Api::call(const std::string& path, const droid::JSONObject& body) {
  return call(path, body, nullptr);
}

droid::JSONObject Api::call(const std::string& path, const droid::JSONObject& body,
                            const std::shared_ptr<const std::atomic<bool>>& cancel) {
  try {
    return exchange(path, body, cancel);
  } catch (...) {
    // A refused reply may have grown the heap by up to the reply limit
    // (its bytes, its text, what its parse built): that memory goes back
    // to the system now, not when some later allocation happens to reuse it.
    ::malloc_trim(0);
    throw;
  }
}

droid::JSONObject Api::exchange(const std::string& path, const droid::JSONObject& body,
                                const std::shared_ptr<const std::atomic<bool>>& cancel) {
  auto connection = open(path);
  if (cancel) connection->setCancelFlag(cancel);
  struct Closer {
    HttpURLConnection& c;
    ~Closer() { c.disconnect(); }
  } closer{*connection};
  if (body) {
    std::string token;
    {
      std::lock_guard<std::mutex> lock(csrfMutex);
      token = csrfToken;
    }
    connection->setRequestMethod("POST");
    connection->setRequestProperty("Content-Type", "application/json");
    connection->setRequestProperty("X-CSRF-Token", token);
    connection->setBody(droid::jstr::utf8Bytes(body.toString()));
  }
  const int status = connection->getResponseCode();
  // Cookies are taken before the status is judged, so an error reply can renew or delete them too.
  putCookies(parseUri(baseUrl + path).path, connection->getHeaderFields("Set-Cookie"));
  std::shared_ptr<droid::InputStream> stream =
      status > 399 ? connection->getErrorStream() : connection->getInputStream();
  const std::string text =
      stream ? droid::jstr::fromUtf8Bytes(read(stream, REPLY_LIMIT)) : std::string("{}");
  // Replies may hold the session's secrets: their failures never quote them.
  droid::JSONQuietScope quiet;
  if (status < 200 || status > 299) {
    // The status decides before the body: an error page that is no JSON
    // object (a proxy's HTML, an empty body) still fails with its status.
    std::string message = "HTTP " + std::to_string(status);
    try {
      const droid::JSONObject reply = readReply(text);
      // "error" wins over "message"; with neither, or with a body that is no JSON object, the text
      // stays for example "HTTP 502".
      if (reply.has("error")) {
        message = reply.optString("error");
      } else if (reply.has("message")) {
        message = reply.optString("message");
      }
    } catch (const droid::JSONException&) {
    }
    // The status travels beside the text because callers decide by it: the lobby's roster looks
    // for 401, localizedError for 429 and for 500 and above.
    throw HttpFailure(status, message);
  }
  // A success is a JSON object: an empty 204 fails with the parser's
  // failure, never as an empty object, told as a reply that cannot be read.
  try {
    return readReply(text);
  } catch (const droid::JSONException& e) {
    throw UnreadableReplyException(e.what(), std::current_exception());
  }
}

droid::JSONObject Api::readReply(const std::string& text) {
  return droid::JSONObject::readCut(text, TEXT_UNITS);
}

// The queued task holds the Api alive until it has run, and shared_from_this needs an Api already
// owned by a shared_ptr. The callback runs on the worker's thread.
void Api::request(const std::string& path, const droid::JSONObject& body, Callback callback) {
  std::shared_ptr<Api> self = shared_from_this();
  auto shared = std::make_shared<Callback>(std::move(callback));
  worker.execute(droid::Runnable([self, path, body, shared] {
    droid::JSONObject reply(nullptr);
    std::exception_ptr failure;
    try {
      reply = self->call(path, body);
    } catch (const std::exception&) {
      failure = std::current_exception();
    } catch (...) {
      failure = std::make_exception_ptr(droid::IOException("request failed"));
    }
    // The callback runs exactly once; what it throws is the worker's to log.
    (*shared)(failure ? droid::JSONObject(nullptr) : reply, failure);
  }));
}

// Like request, but on its own worker and with a handle to cancel by. The flag is looked at before
// sending and again before the callback, and the connection is given it for the exchange between.
// A call found cancelled ends without a callback, so the caller must not wait for one.
std::shared_ptr<Api::Call> Api::windowRequest(const std::string& path,
                                              const droid::JSONObject& body, Callback callback) {
  std::shared_ptr<Api> self = shared_from_this();
  auto handle = std::make_shared<Call>();
  auto shared = std::make_shared<Callback>(std::move(callback));
  windowWorker.execute(droid::Runnable([self, path, body, shared, call = handle] {
    if (call->cancelled()) return;
    droid::JSONObject reply(nullptr);
    std::exception_ptr failure;
    try {
      reply = self->call(path, body, call->flag_);
    } catch (const std::exception&) {
      failure = std::current_exception();
    } catch (...) {
      failure = std::make_exception_ptr(droid::IOException("request failed"));
    }
    if (call->cancelled()) return;
    (*shared)(failure ? droid::JSONObject(nullptr) : reply, failure);
  }));
  return handle;
}

std::vector<uint8_t> Api::read(const std::shared_ptr<droid::InputStream>& stream, int limit) {
  droid::ClosingGuard closer(*stream);
  std::vector<uint8_t> out;
  std::vector<uint8_t> chunk(32768);
  for (;;) {
    const int n = stream->read(chunk.data(), 0, static_cast<int>(chunk.size()));
    if (n < 0) break;
    // Checked before the bytes are added, so out stays within the limit. With a limit of 100000
    // and full chunks, three make 98304 and the fourth would make 131072, which throws. The sum is
    // taken as long long so that it cannot overflow an int.
    if (static_cast<long long>(out.size()) + n > limit) {
      throw droid::IOException("Resposta excedeu o limite.");
    }
    out.insert(out.end(), chunk.begin(), chunk.begin() + n);
  }
  return out;
}

// Reads Set-Cookie lines into the jar. "sid=abc; Path=/api; Max-Age=60" splits into three trimmed
// parts, the first being the cookie and the others its attributes. A line without a name before
// "=" is skipped, and the lines after it still count.
void Api::putCookies(const std::string& requestPath, const std::vector<std::string>& values) {
  const long long now = droid::System::currentTimeMillis();
  for (const auto& header : values) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
      const size_t semi = header.find(';', start);
      parts.push_back(droid::jstr::trim(
          header.substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    const size_t eq = parts[0].find('=');
    if (eq == std::string::npos || eq < 1) continue;
    Cookie c;
    c.name = droid::jstr::trim(parts[0].substr(0, eq));
    c.value = droid::jstr::trim(parts[0].substr(eq + 1));
    if (c.name.empty()) continue;
    if (c.value.size() >= 2 && c.value.front() == '"' && c.value.back() == '"') {
      c.value = c.value.substr(1, c.value.size() - 2);
    }
    long long maxAge = -1;
    bool maxAgeSeen = false;
    for (size_t i = 1; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      if (part.empty()) continue;
      const size_t aeq = part.find('=');
      const std::string name = lowerAscii(droid::jstr::trim(part.substr(0, aeq)));
      const std::string value =
          aeq == std::string::npos ? std::string() : droid::jstr::trim(part.substr(aeq + 1));
      if (name == "path") {
        c.path = value;
      } else if (name == "secure") {
        c.secure = true;
      } else if (name == "max-age") {
        try {
          // A number that cannot be read leaves maxAgeSeen false, so Expires can still count. A
          // readable Max-Age wins over Expires in either order: a later Expires is skipped, an
          // earlier one overwritten.
          maxAge = droid::jstr::parseLong(value, 10);
          maxAgeSeen = true;
        } catch (const droid::NumberFormatException&) {
        }
      } else if (name == "expires" && !maxAgeSeen) {
        long long at = 0;
        if (parseHttpDate(value, at)) {
          // 0 deletes the cookie and stands for a date that has passed. A date less than a second
          // from now also gives 0 through the division; one 90500 ms ahead gives 90 seconds.
          maxAge = 0;
          const long long ms = at - now;
          if (ms >= -999) maxAge = ms / 1000;
        }
      }
    }
    // Without a Path the cookie belongs to the folder of the request: "/api/game/start" gives
    // "/api/game/", "/login" gives "/". A stored path is thus never empty, which cookiesFor relies
    // on when it reads the last character.
    if (c.path.empty()) {
      std::string p = requestPath;
      const size_t cut = p.find_first_of("#?");
      if (cut != std::string::npos) p = p.substr(0, cut);
      if (!p.empty() && p.back() == '/') {
        c.path = p;
      } else {
        const size_t slash = p.rfind('/');
        c.path = slash == std::string::npos || slash == 0 ? "/" : p.substr(0, slash + 1);
      }
    }
    // A huge Max-Age saturates instead of overflowing: the cookie never expires.
    constexpr long long kForever = std::numeric_limits<long long>::max();
    // -1 marks a cookie without an end. Otherwise the seconds become a moment on the clock:
    // Max-Age 60 at 1000000 ms gives 1060000.
    c.expires = maxAge < 0 ? -1 : maxAge > (kForever - now) / 1000 ? kForever : maxAge * 1000 + now;
    std::lock_guard<std::mutex> lock(cookieMutex);
    storeLocked(cookies, std::move(c), maxAge != 0);
  }
}

std::vector<Api::Cookie> Api::cookiesFor(const std::string& requestPath) const {
  const bool secureBase = droid::jstr::startsWith(baseUrl, "https:");
  const long long now = droid::System::currentTimeMillis();
  std::vector<Cookie> out;
  {
    std::lock_guard<std::mutex> lock(cookieMutex);
    for (const auto& c : cookies) {
      // -1 is tested by itself, since as a number it lies before now and would drop the cookies
      // without an end.
      if (c.expires != -1 && c.expires <= now) continue;
      if (c.secure && !secureBase) continue;
      if (!droid::jstr::startsWith(requestPath, c.path)) continue;
      // The cookie path ends at a "/" boundary: "/api" matches "/api" and
      // "/api/x", never "/apix".
      if (requestPath.size() > c.path.size() && c.path.back() != '/' &&
          requestPath[c.path.size()] != '/') {
        continue;
      }
      out.push_back(c);
    }
  }
  // Longer paths go first, as "/api/" before "/"; the stable sort leaves cookies with equally long
  // paths in the jar's order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
  return out;
}

// Writes the jar in the form restoreSession reads, such as "a=1; b=2". Expired cookies are left
// out, and paths and expiry times are not part of the text.
std::string Api::cookie() const {
  const long long now = droid::System::currentTimeMillis();
  std::string out;
  std::lock_guard<std::mutex> lock(cookieMutex);
  for (const auto& c : cookies) {
    if (c.expires != -1 && c.expires <= now) continue;
    if (!out.empty()) out += "; ";
    out += c.name + "=" + c.value;
  }
  return out;
}

// Adds to the jar rather than replacing it. As the text names no paths, the cookies go in at "/",
// without an end, and marked secure when the base address is https. A piece without a name throws
// before the token is set.
void Api::restoreSession(const std::string& text, const std::string& token) {
  const bool secure = parseUri(baseUrl).scheme == "https";
  // An empty jar was saved as the empty text: there is nothing to put back.
  const std::vector<std::string> pieces =
      text.empty() ? std::vector<std::string>() : droid::jstr::split(text, "; ", 0);
  for (const auto& piece : pieces) {
    const int eq = droid::jstr::indexOf(piece, u'=');
    if (eq < 1) throw droid::IllegalArgumentException("Invalid session cookie");
    Cookie c;
    c.name = droid::jstr::substring(piece, 0, eq);
    c.value = droid::jstr::substring(piece, eq + 1);
    c.path = "/";
    c.secure = secure;
    c.expires = -1;
    std::lock_guard<std::mutex> lock(cookieMutex);
    storeLocked(cookies, std::move(c), true);
  }
  std::lock_guard<std::mutex> lock(csrfMutex);
  csrfToken = token;
}

// Makes the translation key from the SHA-256 of the text's UTF-8 bytes, so a server sentence can
// be looked up by its wording alone. Equal sentences give the same key; one changed space gives
// another.
std::string Api::errorKey(const std::string& text) {
  return "transport.server." +
         MessageDigest::hex(MessageDigest::sha256(droid::jstr::utf8Bytes(text)));
}

// Walks from the failure down its causes and takes the first type it knows, so a wrapped timeout
// is still told as a timeout. When no type fits, the message of the outermost failure decides, and
// after it its HTTP status.
std::string Api::localizedError(const std::exception& e) const {
  if (!i18n) throw droid::IllegalStateException("API localization is not initialized");
  std::set<const void*> visited;
  std::vector<std::exception_ptr> holders;  // keeps every visited cause alive
  const std::exception* current = &e;
  // insert returns false for a cause met before, which ends a chain that loops back on itself.
  while (current && visited.insert(current).second) {
    // The causes a server gives before those of the player's connection.
    if (dynamic_cast<const UnreadableStateException*>(current)) {
      return i18n->t("transport.unreadable_state");
    }
    if (dynamic_cast<const UnreadableReplyException*>(current)) {
      return i18n->t("transport.unreadable_reply");
    }
    if (dynamic_cast<const UnknownFrameException*>(current)) {
      return i18n->t("transport.unknown_frame");
    }
    if (dynamic_cast<const ServerErrorException*>(current)) {
      const std::string said = current->what();
      const std::string key = said.empty() ? std::string() : errorKey(said);
      return i18n->t(!key.empty() && i18n->has(key) ? key : "transport.server_error");
    }
    if (dynamic_cast<const ClosedByServerException*>(current) ||
        dynamic_cast<const ReplyEndedException*>(current) ||
        dynamic_cast<const ResetByServerException*>(current)) {
      return i18n->t("transport.server_closed");
    }
    if (dynamic_cast<const droid::SocketTimeoutException*>(current)) {
      return i18n->t("transport.timeout");
    }
    if (dynamic_cast<const SSLException*>(current)) return i18n->t("transport.tls");
    if (dynamic_cast<const UnknownHostException*>(current) ||
        dynamic_cast<const SocketException*>(current) ||
        dynamic_cast<const droid::EOFException*>(current)) {
      return i18n->t("transport.network");
    }
    const auto* throwable = dynamic_cast<const droid::Throwable*>(current);
    if (!throwable || !throwable->getCause()) break;
    holders.push_back(throwable->getCause());
    current = nullptr;
    try {
      std::rethrow_exception(holders.back());
    } catch (const std::exception& cause) {
      current = &cause;
    } catch (...) {
    }
  }
  const std::string message = e.what();
  // A known sentence beats the status: 429 with a translated text shows that text, while 429 with
  // an unknown one shows transport.busy, 503 transport.unavailable and 404
  // transport.request_failed.
  if (!message.empty()) {
    const std::string key = errorKey(message);
    if (i18n->has(key)) return i18n->t(key);
  }
  if (const auto* failure = dynamic_cast<const HttpFailure*>(&e)) {
    if (failure->status == 429) return i18n->t("transport.busy");
    if (failure->status >= 500) return i18n->t("transport.unavailable");
  }
  return i18n->t("transport.request_failed");
}

std::string Api::localizedError(std::exception_ptr failure) const {
  if (!failure) throw droid::NullPointerException("error");
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return localizedError(e);
  } catch (...) {
    if (!i18n) throw droid::IllegalStateException("API localization is not initialized");
    return i18n->t("transport.request_failed");
  }
}

// The two locks are taken one after the other, not together, so no lock order has to be kept
// between them.
void Api::clearSession() {
  {
    std::lock_guard<std::mutex> lock(cookieMutex);
    cookies.clear();
  }
  std::lock_guard<std::mutex> lock(csrfMutex);
  csrfToken.clear();
}

void Api::close() {
  // The flag that open() hands to connections is raised first, so a running exchange can notice
  // it; then the workers are shut down, and the jar is emptied last.
  closed_->store(true);
  worker.shutdownNow();
  windowWorker.shutdownNow();
  std::lock_guard<std::mutex> lock(cookieMutex);
  cookies.clear();
}

}  // namespace orvek
