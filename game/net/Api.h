#pragma once
// The client of the game's web API and the single-thread workers of the
// network client.
//
// SerialWorker: one background thread started on first use that runs queued
// tasks one after another (FIFO, optionally bounded, with owner tags), plus at
// most one task repeated at a fixed rate.
//
// Api: JSON bodies to the base URL plus a path over HTTPS, JSON replies, a
// cookie jar of its own, the CSRF token on every request with a body, and the
// translation of transport and server failures into texts for the player.
// Its asynchronous calls run on two workers: the account's (sign-in, the
// roster, entry and leaving) and the windows', so that a slow reply to a
// window never holds the account's road; a window's call is ended by its
// handle.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/data/streams.h"
#include "droid/lang/exceptions.h"
#include "game/common/PlainText.h"
#include "game/net/Http.h"
#include "game/net/Translator.h"

namespace orvek {

class SerialWorker {
 public:
  struct State;

  // capacity: the most waiting tasks; 0 or less is unbounded. No thread yet.
  SerialWorker(std::string name, int capacity);
  ~SerialWorker();
  SerialWorker(const SerialWorker&) = delete;
  SerialWorker& operator=(const SerialWorker&) = delete;

  // RejectedExecutionException "Executor encerrado." after a shutdown, "Fila
  // cheia." when the bound of waiting tasks is reached.
  void execute(droid::Runnable task, const void* owner = nullptr);
  // The one fixed-rate task (a previous one is replaced), due first after
  // initialDelay ms and then every period ms after each previous due time.
  void scheduleAtFixedRate(droid::Runnable task, long long initialDelay, long long period);
  // Withdraws every waiting task queued with this owner tag.
  void removeIf(const void* owner);
  // Withdraws every waiting task; the fixed-rate task stays.
  void clear();
  // No new work; the waiting tasks still run.
  void shutdown();
  // No new work; the waiting tasks are dropped unrun.
  void shutdownNow();
  bool isShutdown() const;

  const std::string& name() const;

  // Process-wide: told of every failure that escapes a task of any worker
  // (after it was logged), on that worker's thread; the application records
  // them in its failure log. An empty function removes it.
  using FailureListener = std::function<void(const std::string& worker, std::exception_ptr)>;
  static void setFailureListener(FailureListener listener);

 private:
  std::shared_ptr<State> state_;
};

class Api : public std::enable_shared_from_this<Api> {
 public:
  // The failure of a reply whose status is outside 200 to 299: the message is
  // the server's error text.
  class HttpFailure : public droid::IOException {
   public:
    HttpFailure(int status, const std::string& message)
        : droid::IOException(message), status(status) {}
    const char* javaName() const noexcept override { return "devizu.orvek.client.Api$HttpFailure"; }
    int status;
  };

  struct Cookie {
    std::string name;
    std::string value;
    std::string path;
    bool secure = false;
    long long expires = -1;  // wall-clock ms; -1 for a session cookie
  };

  using Callback = std::function<void(droid::JSONObject reply, std::exception_ptr failure)>;

  static constexpr int REPLY_LIMIT = 33554432;
  // The most UTF-16 units of a text value a reply yields, as the game
  // connection's: a longer one is cut as the reply is read to TEXT_UNITS - 1
  // units and "…" (never inside a character), so that every reader of a
  // reply gets its texts cut; member names stay whole.
  static constexpr size_t TEXT_UNITS = plaintext::kTextUnits;

  Api(std::string base, std::shared_ptr<const Translator> i18n);
  explicit Api(std::string base);
  ~Api();
  Api(const Api&) = delete;
  Api& operator=(const Api&) = delete;

  // Blocking, from any thread; throws on every failure. A body handle that
  // holds an object (also an empty one) makes a POST, an empty handle a GET.
  // A status outside 200 to 299 is an HttpFailure whatever the body holds
  // (its "error" or "message" text when it is a JSON object, else "HTTP " +
  // status); a failure of the reply's JSON never quotes the reply.
  droid::JSONObject call(const std::string& path, const droid::JSONObject& body);
  // The JSON object of a reply's text as every reply is read: its texts
  // cut to TEXT_UNITS. JSONException when it is no JSON object.
  static droid::JSONObject readReply(const std::string& text);
  // Runs call on the worker "Orvek-Api" in queue order; the callback gets the
  // reply or the failure on that thread, exactly once.
  void request(const std::string& path, const droid::JSONObject& body, Callback callback);

  // The handle of one window's call.
  class Call {
   public:
    // Ends the call: a waiting one never starts, one in flight is cut within
    // a poll slice, and the callback does not start afterwards. Any thread.
    void cancel() { flag_->store(true); }
    bool cancelled() const { return flag_->load(); }

   private:
    friend class Api;
    std::shared_ptr<std::atomic<bool>> flag_ = std::make_shared<std::atomic<bool>>(false);
  };
  // As request, on the windows' worker "Orvek-ApiWindows": the callback gets
  // the reply or the failure on that thread, at most once (never once the
  // handle's cancel has been seen).
  std::shared_ptr<Call> windowRequest(const std::string& path, const droid::JSONObject& body,
                                      Callback callback);
  // The whole stream, at most `limit` bytes ("Resposta excedeu o limite.");
  // the stream is always closed.
  static std::vector<uint8_t> read(const std::shared_ptr<droid::InputStream>& stream, int limit);
  // A prepared connection for base URL + path: time-outs, no redirects,
  // cookies, Accept and User-Agent.
  std::shared_ptr<HttpURLConnection> open(const std::string& path);

  void putCookies(const std::string& requestPath, const std::vector<std::string>& values);
  std::vector<Cookie> cookiesFor(const std::string& requestPath) const;
  // The saved-session text: "name=value" of each unexpired cookie joined by "; ".
  std::string cookie() const;
  // Puts a saved session back; IllegalArgumentException "Invalid session cookie".
  void restoreSession(const std::string& text, const std::string& token);

  // "transport.server." + the SHA-256 of the text's UTF-8 bytes in hex.
  static std::string errorKey(const std::string& text);
  std::string localizedError(const std::exception& e) const;
  std::string localizedError(std::exception_ptr failure) const;

  // Forgets the session: empties the cookie jar and the CSRF token; the
  // worker keeps running (sign-out, account deletion).
  void clearSession();
  // Stops the workers at once (queued requests are dropped), ends every call
  // in flight on any thread and every later one ("Socket closed"), and
  // empties the jar.
  void close();

  const std::string baseUrl;
  const std::shared_ptr<const Translator> i18n;

  // Guards csrfToken only; never held with cookieMutex or during network I/O.
  mutable std::mutex csrfMutex;
  std::string csrfToken;

  // The longest time one call may take, whatever the peer does.
  static constexpr int DEADLINE_MILLIS = 120000;

  // Test seam: the time-outs of every later connection (15000 and 30000 ms)
  // and, when given, the deadline of each call.
  void setTimeoutsForTesting(int connectMillis, int readMillis,
                             int deadlineMillis = DEADLINE_MILLIS);

 private:
  mutable std::mutex cookieMutex;
  std::vector<Cookie> cookies;  // guarded by cookieMutex
  // The call, ended also by the flag when one is given.
  droid::JSONObject call(const std::string& path, const droid::JSONObject& body,
                         const std::shared_ptr<const std::atomic<bool>>& cancel);
  droid::JSONObject exchange(const std::string& path, const droid::JSONObject& body,
                             const std::shared_ptr<const std::atomic<bool>>& cancel);

  SerialWorker worker;
  SerialWorker windowWorker;
  // Set by close(); every connection of this client watches it.
  std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
  int connectTimeout_ = 15000;
  int readTimeout_ = 30000;
  int deadline_ = DEADLINE_MILLIS;
};

}  // namespace orvek
