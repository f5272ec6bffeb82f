#pragma once
// The client's one live link to the game port. `start` asks the web API for a
// ticket, connects to the API's host on the ticket's port, presents the
// ticket and then reads frames on its own thread: states (full or deltas,
// merged into one state and handed out as presented snapshots), pongs, and
// the frames that end a session. `send` queues the player's actions; a ping
// goes out every 2 s while ready, and a connection silent for more than 8 s
// fails as a read time-out. A connection is used once: when its reader ends it closes
// itself and tells the listener; the owner makes a new one to connect again.
//
// Always owned by a std::shared_ptr (std::make_shared). Lock order: `lock`
// before the latency lock and the workers' queue locks; a connection's
// write lock and socket lock outside `lock`, write lock first.

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "droid/data/json.h"
#include "game/net/Api.h"
#include "game/net/GameLatency.h"
#include "game/net/GameTerrain.h"
#include "game/net/Protocol2.h"

namespace orvek {

class GameSocket : public std::enable_shared_from_this<GameSocket> {
 public:
  // Receives every report, from the connection's threads; must return
  // promptly. `message`, `status(true)` and `latency` may throw (the
  // connection then fails); `error`, `status(false)` and `disconnected` must not.
  class Listener {
   public:
    virtual ~Listener() = default;
    // After every accepted state: the presented snapshot and the frame.
    virtual void message(droid::JSONObject snapshot, droid::JSONObject message) = 0;
    virtual void status(bool connected) = 0;
    virtual void error(std::exception_ptr failure) = 0;
    // A pong measured a new round-trip time (called with `lock` held).
    virtual void latency() {}
    // The reader ended without the owner having closed the connection.
    virtual void disconnected(GameSocket* socket) { (void)socket; }
  };

  // What the connection needs of the web API: the blocking call (for the
  // ticket) and the base URL (for the host).
  class Endpoint {
   public:
    virtual ~Endpoint() = default;
    virtual droid::JSONObject call(const std::string& path, const droid::JSONObject& body) = 0;
    virtual std::string baseUrl() const = 0;
  };

  // One TCP connection and its usage-counted socket.
  struct Connection {
    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::atomic<bool> active{true};
    std::string epoch;  // guarded by the game connection's `lock`
    std::atomic<bool> closing{false};
    std::atomic<bool> open{false};
    std::mutex writeLock;
    std::mutex socketLock;
    int socket = -1;  // guarded by socketLock
    int32_t users = 0;
    bool closed = false;
  };

  // One frame waiting for the writer.
  struct Write {
    std::shared_ptr<Connection> connection;
    std::vector<uint8_t> bytes;
    bool ping = false;
  };

  static constexpr size_t MAX_INCOMING = 8388608;  // payload bytes
  static constexpr size_t MAX_OUTGOING = 8198;     // whole frame
  static constexpr int PROTOCOL = 3;

  GameSocket(std::shared_ptr<Endpoint> api, Listener* listener);
  // Any web API client with `call(path, body)` and a `baseUrl` (member or
  // function), such as orvek::Api.
  template <class Client, class = std::enable_if_t<!std::is_base_of_v<Endpoint, Client>>>
  GameSocket(std::shared_ptr<Client> api, Listener* listener)
      : GameSocket(adapt(std::move(api)), listener) {}
  ~GameSocket();
  GameSocket(const GameSocket&) = delete;
  GameSocket& operator=(const GameSocket&) = delete;

  void start();
  // The queued action's id, or 0 when nothing was queued.
  int32_t send(const droid::JSONObject& action);
  void close();
  bool isReady() const { return ready.load(); }
  double latencyMillis() const { return latency.roundTripMillis(); }
  // Started and not closed.
  bool isRunning() const { return started.load(); }
  // System::nanoTime() of the last frame read; 0 before the first.
  int64_t lastReceiveNanos() const { return lastReceive.load(); }

  // The host of a base URL: no scheme, user information, port or brackets.
  static std::string hostOf(const std::string& baseUrl);

  // The reader thread's CPU time on the states it took, by step: decoding
  // the frame, merging it into the state (with the snapshot made for the
  // listener) and handing it to the listener; and the page faults the
  // decodes took (first touches of new memory, which the CPU time counts).
  // Full states and deltas apart.
  struct IntakeTimes {
    std::atomic<long long> states{0}, decodeNanos{0}, mergeNanos{0}, handNanos{0}, decodeFaults{0};
  };
  IntakeTimes fullStates, deltaStates;

 private:
  template <class Client>
  static std::shared_ptr<Endpoint> adapt(std::shared_ptr<Client> client) {
    struct Adapter final : Endpoint {
      explicit Adapter(std::shared_ptr<Client> c) : client(std::move(c)) {}
      droid::JSONObject call(const std::string& path, const droid::JSONObject& body) override {
        return client->call(path, body);
      }
      std::string baseUrl() const override {
        if constexpr (requires { client->baseUrl(); }) {
          return client->baseUrl();
        } else {
          return client->baseUrl;
        }
      }
      std::shared_ptr<Client> client;
    };
    return std::make_shared<Adapter>(std::move(client));
  }

  void connect();
  void readFrames(const std::shared_ptr<Connection>& connection);
  // Returns false when the reader must leave its loop.
  bool handle(const std::shared_ptr<Connection>& connection, int type,
              const droid::JSONObject& message);
  bool onState(const std::shared_ptr<Connection>& connection, const droid::JSONObject& message);
  void completeMap();
  droid::JSONObject snapshot();
  void heartbeat();
  bool offer(const std::shared_ptr<Write>& write);
  void run(const std::shared_ptr<Write>& write);
  void detach(const std::shared_ptr<Connection>& connection);
  void failAsync(const std::shared_ptr<Connection>& connection, std::exception_ptr failure);
  // Tells the listener of a failure unless close() has begun, under the
  // hand-out gate: close() never returns while a failure is being told, and
  // none is told after it.
  void tellError(std::exception_ptr failure);
  // Tells the failure failAsync left for the io worker, once, from whichever
  // of the io worker and the reader's end comes first: so that it comes
  // before the reader's "disconnected".
  void tellPendingError();
  void sendNow(const std::shared_ptr<Connection>& connection, const std::vector<uint8_t>& bytes);
  void closeSocket(const std::shared_ptr<Connection>& connection);

  const std::shared_ptr<Endpoint> api;
  Listener* const listener;
  GameLatency latency;
  std::recursive_mutex lock;
  // Held while a state, the welcome's status or a latency change is handed
  // to the listener; close() takes it once after ending the connections,
  // so that no hand-out is still running when it returns and none starts
  // later.
  std::recursive_mutex handOut;
  SerialWorker io{"Orvek-GameIO", 0};
  SerialWorker writer{"Orvek-GameWriter", 64};
  std::set<std::shared_ptr<Connection>> connections;  // locked
  std::atomic<bool> started{false};
  std::atomic<bool> ready{false};
  // Whether the listener has last heard status(false): an end is told once,
  // by whichever of the connection's end and close() comes first.
  std::atomic<bool> downTold{false};
  std::atomic<bool> closed{false};      // written under `lock`
  std::exception_ptr pendingFailure;    // locked
  std::shared_ptr<Connection> current;  // locked
  int32_t lastId = 0;                   // locked
  int64_t lastSequence = 0;             // reader thread only
  std::atomic<int64_t> lastReceive{0};
  // The reader's CPU time and page faults decoding the frame being handled.
  long long decodeNanos = 0, decodeFaults = 0;
  droid::JSONObject state{nullptr};  // reader thread only
  // Which of the state's entity rows carry statuses (reader thread only).
  Protocol2::StatusRows statusRows;

  // Terrain that must be fetched is loaded on its own worker, so the reader
  // never waits on the network and keeps reading (and stamping) frames.
  SerialWorker terrainWorker{"Orvek-GameTerrain", 0};
  std::shared_ptr<GameTerrain> terrain;
  std::mutex terrainMutex;
  bool terrainLoading = false;        // guarded by terrainMutex
  std::exception_ptr terrainFailure;  // guarded by terrainMutex
};

// The socket calls of the game connection (one file: Socket.cpp).

// Holds a connection's socket for one call; fails with "Socket closed" when
// the connection is closed or has no socket. The last user of a closed
// connection closes the handle.
class Use {
 public:
  explicit Use(GameSocket::Connection& connection);
  ~Use();
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  int handle() const { return socket; }

 private:
  GameSocket::Connection& connection;
  int socket;
};

// Resolves the host and connects the connection's socket (every resolved
// address in turn) within `timeoutMillis`; TCP_NODELAY and SO_KEEPALIVE on.
void connectSocket(GameSocket::Connection& connection, const std::string& host, int port,
                   int timeoutMillis);
// Sets the receive time-out of the connection's socket.
void setReceiveTimeout(GameSocket::Connection& connection, int millis);
// One recv into the buffer: bytes read, 0 at the end of the stream.
size_t receiveSome(GameSocket::Connection& connection, uint8_t* buffer, size_t size);
// Writes every byte (no SIGPIPE; interrupted calls are retried).
void sendAll(GameSocket::Connection& connection, const uint8_t* data, size_t size);
// Marks the connection closed: closes the handle, or shuts it down so that
// blocked calls return and the last user closes it. False when it was
// already closing.
bool shutSocket(GameSocket::Connection& connection);
// Throws the failure for an errno value; `reading` tells a receive apart.
[[noreturn]] void fail(int code, bool reading);

}  // namespace orvek
