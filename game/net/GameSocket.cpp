/*
 * Runs one game session over a framed socket, from the ticket to the final close. A reader thread
 * connects, merges each received state and hands a snapshot to the listener, while actions and
 * pings wait in a queue for the writer's thread and a third worker beats the heart and tells
 * failures. Each connection's active flag is shared by them all: whoever clears it first owns the
 * report of the failure. The mutex lock guards the current connection and its ids, and handOut
 * orders hand-outs to the listener against close(). An ended session is not restarted, since its
 * end closes the object.
 */
#include "game/net/GameSocket.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/net/NetErrors.h"
#include "game/net/Protocol2.h"
#include "game/net/Wire.h"

namespace orvek {

namespace {

constexpr int kConnectTimeoutMillis = 10000;
constexpr int kReceiveTimeoutMillis = 10000;
constexpr long long kHeartbeatMillis = 2000;
// Compared once per heartbeat, so a silent server is noticed between 8 and about 10 seconds after
// its last frame. The same span limits the handshake.
constexpr long long kSilenceNanos = 8000000000LL;
constexpr size_t kReadBuffer = 65536;

// The calling thread's CPU time.
long long threadNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// The page faults the calling thread has taken.
long long threadFaults() {
  rusage usage{};
  if (getrusage(RUSAGE_THREAD, &usage) != 0) return 0;
  return static_cast<long long>(usage.ru_minflt) + static_cast<long long>(usage.ru_majflt);
}

// Frames read through one buffer: one recv fills it with what is available.
// Until the welcome, the whole handshake has a deadline besides the time-out of
// each recv, so that a peer trickling bytes cannot keep the connection waiting.
class FrameReader {
 public:
  // Keeps a reference only, so the connection must outlive the reader; readFrames() holds it by
  // shared_ptr meanwhile.
  explicit FrameReader(GameSocket::Connection& connection)
      : connection_(connection), buffer_(kReadBuffer) {}

  // From now on, recv waits no later than `deadline` (System::nanoTime) and a
  // read past it fails as a read time-out.
  void setDeadline(long long deadline) { deadline_ = deadline; }
  // Cheap to call before every frame: it acts only while a deadline is set, then restores the full
  // time-out that read() may have shortened.
  void clearDeadline() {
    if (deadline_ == 0) return;
    deadline_ = 0;
    setReceiveTimeout(connection_, kReceiveTimeoutMillis);
  }
  void checkDeadline() {
    if (deadline_ != 0 && droid::System::nanoTime() >= deadline_) {
      throw droid::SocketTimeoutException("Read timed out");
    }
  }

  // Refills only when the buffer is empty, so a frame may span several receives and one receive
  // may bring several frames. With 4 bytes buffered and 6 wanted, 4 are copied, the buffer is
  // refilled and the other 2 follow.
  void read(uint8_t* out, size_t count) {
    while (count > 0) {
      if (head_ == tail_) {
        head_ = 0;
        if (deadline_ != 0) {
          checkDeadline();
          // The added 1 makes up for the division rounding down: 400000 ns left asks for 1 ms
          // instead of 0, and 3.5 s asks for 3501 ms.
          const long long left = (deadline_ - droid::System::nanoTime()) / 1000000 + 1;
          setReceiveTimeout(connection_,
                            static_cast<int>(std::min<long long>(left, kReceiveTimeoutMillis)));
        }
        tail_ = receiveSome(connection_, buffer_.data(), buffer_.size());
        // The game server ended the connection.
        if (tail_ == 0) throw ClosedByServerException("");
      }
      const size_t take = std::min(count, tail_ - head_);
      std::copy_n(buffer_.data() + head_, take, out);
      head_ += take;
      out += take;
      count -= take;
    }
  }

 private:
  GameSocket::Connection& connection_;
  std::vector<uint8_t> buffer_;
  size_t head_ = 0;
  size_t tail_ = 0;
  long long deadline_ = 0;
};

}  // namespace

// The listener must cope with calls from several threads: the reader's, the two workers' and that
// of whoever calls close() or send().
GameSocket::GameSocket(std::shared_ptr<Endpoint> api, Listener* listener)
    : api(std::move(api)), listener(listener), terrain(GameTerrain::current()) {}

GameSocket::~GameSocket() = default;

// Strips scheme, path, user part and port in turn, so an authority of host:8443 yields host and
// [::1]:443 yields ::1. A text without a scheme is read from its start.
std::string GameSocket::hostOf(const std::string& baseUrl) {
  size_t start = 0;
  const size_t scheme = baseUrl.find("://");
  if (scheme != std::string::npos) start = scheme + 3;
  size_t end = baseUrl.find_first_of("/?#", start);
  if (end == std::string::npos) end = baseUrl.size();
  std::string authority = baseUrl.substr(start, end - start);
  const size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  // Brackets are handled before the port, because an IPv6 host contains colons and the search for
  // the last one would cut into it.
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    return close == std::string::npos ? authority.substr(1) : authority.substr(1, close - 1);
  }
  const size_t colon = authority.rfind(':');
  return colon == std::string::npos ? authority : authority.substr(0, colon);
}

// Does nothing while a session runs and throws once closed. The object must already be owned by a
// shared_ptr, or shared_from_this() throws.
void GameSocket::start() {
  std::lock_guard<std::recursive_mutex> hold(lock);
  if (started.load()) return;
  if (closed) throw droid::IllegalStateException("Canal encerrado.");
  started.store(true);
  std::shared_ptr<GameSocket> self = shared_from_this();
  std::thread([self] { self->connect(); }).detach();
  // The reader thread holds a strong reference for the whole session; the repeating task holds a
  // weak one, so the heartbeat alone does not keep the object alive.
  std::weak_ptr<GameSocket> weak = self;
  io.scheduleAtFixedRate(
      [weak] {
        if (std::shared_ptr<GameSocket> socket = weak.lock()) socket->heartbeat();
      },
      kHeartbeatMillis, kHeartbeatMillis);
}

void GameSocket::connect() {
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // close() may have run between start() and the moment this thread got going.
    if (!started.load() || closed) return;
    connection = std::make_shared<Connection>();
    connections.insert(connection);
    current = connection;
    ready.store(false);
    latency.reset();
  }
  try {
    readFrames(connection);
  } catch (const std::exception&) {
    // Clearing `active` claims the one report of this connection's failure.
    if (started.load() && connection->active.exchange(false)) {
      tellError(std::current_exception());
    }
  }
  detach(connection);
  closeSocket(connection);
  // Tells a failure left by failAsync() whose task on io has not run yet. It has to come before
  // close(), after which tellError() stays silent.
  tellPendingError();
  bool wasClosed;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Read before the close() below sets it: disconnected() is meant for a session that ended by
    // itself, not for one that was closed from outside.
    wasClosed = closed;
    started.store(false);
  }
  close();
  if (!wasClosed) listener->disconnected(this);
}

void GameSocket::readFrames(const std::shared_ptr<Connection>& connection) {
  // The ticket is a credential: it is sent on the socket and never logged.
  // Failures of the ticket reply and of frames name the fault, never the content.
  droid::JSONQuietScope quiet;
  const droid::JSONObject reply = api->call("/api/game/ticket", droid::JSONObject());
  const int port = intAt(reply, "port");
  if (port < 1 || port > 65535) throw droid::IOException("Porta do jogo inválida.");
  // The reply supplies only the port; the host is that of the API's base URL.
  const std::string host = hostOf(api->baseUrl());
  connectSocket(*connection, host, port, kConnectTimeoutMillis);
  setReceiveTimeout(*connection, kReceiveTimeoutMillis);
  {
    // The ticket call and the connect can take seconds, during which close() may have run, so the
    // connection is checked again before it is marked open. sendNow() refuses one that is not.
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (!started.load() || !connection->active.load() || current != connection) {
      throw droid::InterruptedIOException("Conexão encerrada.");
    }
    connection->open.store(true);
  }
  FrameReader reader(*connection);
  sendNow(connection, Wire::frame(1, Json::obj("ticket", reply.getString("ticket"))));
  // Both start afresh: any sequence from 1 up is accepted first, and a delta that arrives before a
  // full state is refused in onState().
  lastSequence = 0;
  state = droid::JSONObject(nullptr);
  lastReceive.store(droid::System::nanoTime());
  // No welcome within the silence limit ends the connection like a silent peer.
  reader.setDeadline(lastReceive.load() + kSilenceNanos);

  while (started.load() && connection->active.load()) {
    if (ready.load()) {
      reader.clearDeadline();
    } else {
      // read() looks at the deadline only when it must receive, so frames already buffered would
      // slip past it without this check.
      reader.checkDeadline();
    }
    uint8_t header[6];
    reader.read(header, sizeof header);
    const Wire::Header head = Wire::header(header);
    const int type = head.type;
    const uint64_t length = head.length;
    // The length comes from the peer, so it is bounded before that much memory is allocated.
    if (length > MAX_INCOMING) throw UnreadableStateException("Mensagem excessiva.");
    std::vector<uint8_t> payload(static_cast<size_t>(length));
    if (length > 0) reader.read(payload.data(), payload.size());
    lastReceive.store(droid::System::nanoTime());
    if (!connection->active.load()) break;
    // Decoding is measured in CPU time and page faults of this thread, which leaves out waiting
    // for the network. onState() later adds the figures to the totals for full or delta states.
    const long long faults = threadFaults();
    const long long before = threadNanos();
    const droid::JSONObject message = Wire::unpack(payload);
    decodeNanos = threadNanos() - before;
    decodeFaults = threadFaults() - faults;
    if (!handle(connection, type, message)) break;
  }
}

// Returning false ends the read loop quietly; an exception ends it too, but connect() then reports
// it if nobody has cleared the active flag yet.
bool GameSocket::handle(const std::shared_ptr<Connection>& connection, int type,
                        const droid::JSONObject& message) {
  switch (type) {
    case 16:
      return onState(connection, message);
    case 17: {
      std::lock_guard<std::recursive_mutex> hold(lock);
      // A pong from another epoch is ignored. A missing clientTime becomes NaN, which equals no
      // open ping, so it measures nothing and the listener is not called.
      if (current == connection && ready.load() &&
          message.optString("epoch") == connection->epoch) {
        const double roundTrip =
            latency.pong(message.optDouble("clientTime", std::numeric_limits<double>::quiet_NaN()),
                         droid::System::nanoTime());
        if (std::isfinite(roundTrip)) {
          std::lock_guard<std::recursive_mutex> gate(handOut);
          if (connection->active.load()) listener->latency();
        }
      }
      return true;
    }
    case 18:
      // Cleared first so that send() and writes still queued give up at once. The object is not
      // closed yet, so tellError() still gets through.
      started.store(false);
      tellError(std::make_exception_ptr(
          droid::IOException("Personagem conectado em outro dispositivo.")));
      return false;
    case 19:
      throw ServerErrorException(message.optString("message"));
    default:
      throw UnknownFrameException("Estado inválido.");
  }
}

bool GameSocket::onState(const std::shared_ptr<Connection>& connection,
                         const droid::JSONObject& message) {
  // A welcome is also treated as a state: after these steps it runs on through the checks and the
  // merge below.
  if (message.optBoolean("welcome", false)) {
    if (intOf(message, "protocol", 0) != PROTOCOL) throw droid::IOException("Atualize o cliente.");
    {
      std::lock_guard<std::recursive_mutex> hold(lock);
      if (current != connection || !connection->active.load() || !started.load()) return false;
      connection->epoch = message.getString("epoch");
      // Ids count from 1 within each epoch, since send() uses lastId + 1.
      lastId = 0;
      ready.store(true);
    }
    // Under the hand-out gate like the states: once close() has passed the
    // gate, an ended connection tells the listener nothing more.
    std::lock_guard<std::recursive_mutex> gate(handOut);
    if (!connection->active.load()) return false;
    // Arms the next status(false), which detach() and close() tell only once between them.
    downTold.store(false);
    listener->status(true);
  }
  std::string epoch;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    epoch = connection->epoch;
  }
  if (message.optString("epoch") != epoch) return true;
  // Repeated and late states are skipped without ending the connection: after sequence 7, another
  // 7 or a 6 is dropped, while 9 is accepted. A state without a sequence counts as 0 and is
  // dropped as well.
  if (message.optLong("sequence", 0) <= lastSequence) return true;
  lastSequence = message.getLong("sequence");
  const long long merging = threadNanos();
  const droid::JSONObject body = message.getJSONObject("state");
  const bool delta = message.optBoolean("delta", false);
  if (delta) {
    if (!state) throw droid::IOException("Estado inicial ausente.");
    Protocol2::applyDelta(state, body);
  } else {
    // The stored state is our own copy: the frame handed to the listener
    // keeps the server's objects, which later merges never touch.
    state = Json::copy(body);
    if (droid::JSONObject player = body.optJSONObject("player")) {
      state.put("player", droid::Obj(Json::copy(player)));
    }
  }
  completeMap();
  std::lock_guard<std::recursive_mutex> gate(handOut);
  if (!connection->active.load()) return false;
  const droid::JSONObject presented = snapshot();
  const long long handing = threadNanos();
  listener->message(presented, message);
  // The merge time covers the copy or delta, the map and the snapshot; the hand-out time covers
  // the listener's own work on this thread.
  IntakeTimes& times = delta ? deltaStates : fullStates;
  times.decodeNanos += decodeNanos;
  times.decodeFaults += decodeFaults;
  times.mergeNanos += handing - merging;
  times.handNanos += threadNanos() - handing;
  ++times.states;
  return true;
}

void GameSocket::completeMap() {
  // A new map object each time: earlier snapshots may share the old one.
  droid::JSONObject map = Json::copy(state.getJSONObject("map"));
  {
    std::lock_guard<std::mutex> hold(terrainMutex);
    // A failed load on the terrain worker surfaces here, on the reader thread with the next state,
    // and so ends the connection like any failure of a frame.
    if (terrainFailure) std::rethrow_exception(terrainFailure);
  }
  if (terrain->atHand(map)) {
    terrain->resolve(map);
    state.put("map", droid::Obj(map));
    return;
  }
  // Fetching would stall the reader (and the silence rule would drop a
  // healthy connection): the loader runs on its own worker, and a later
  // state finds the terrain at hand.
  state.put("map", droid::Obj(map));
  std::lock_guard<std::mutex> hold(terrainMutex);
  // One load at a time: states that arrive meanwhile go out with the map as it is.
  if (terrainLoading) return;
  terrainLoading = true;
  std::weak_ptr<GameSocket> weak = weak_from_this();
  std::shared_ptr<GameTerrain> loader = terrain;
  // The worker gets a map object of its own, because resolve() runs there while this thread goes
  // on using the one in the state.
  droid::JSONObject request = Json::copy(map);
  try {
    terrainWorker.execute([weak, loader, request] {
      std::exception_ptr failure;
      try {
        loader->resolve(request);
      } catch (const std::exception&) {
        failure = std::current_exception();
      }
      if (std::shared_ptr<GameSocket> self = weak.lock()) {
        std::lock_guard<std::mutex> done(self->terrainMutex);
        self->terrainLoading = false;
        if (failure) self->terrainFailure = failure;
      }
    });
  } catch (const droid::RejectedExecutionException&) {
    terrainLoading = false;
  }
}

// Top level, player and map are copied, so that putting new entries into the stored state later
// does not alter what the listener already holds.
droid::JSONObject GameSocket::snapshot() {
  droid::JSONObject copy = Json::copy(state);
  copy.put("player", droid::Obj(Json::copy(Json::object(state, "player"))));
  copy.put("map", droid::Obj(Json::copy(Json::object(state, "map"))));
  return Protocol2::present(copy, statusRows);
}

// ---------------------------------------------------------------- output

int32_t GameSocket::send(const droid::JSONObject& action) {
  // Returns the id of the queued action, or 0 when nothing was queued: no live session, an action
  // that cannot be framed, one that is too large, or a full queue. Only the full queue also ends
  // the connection.
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    connection = current;
    if (!started.load() || !ready.load() || !connection || !connection->active.load()) return 0;
    const int32_t id = lastId + 1;
    std::vector<uint8_t> bytes;
    try {
      bytes = Wire::frame(2, Json::obj("epoch", connection->epoch, "id", id, "action", action));
    } catch (const droid::IOException&) {
      return 0;
    }
    if (bytes.size() > MAX_OUTGOING) return 0;
    auto write = std::make_shared<Write>();
    write->connection = connection;
    write->bytes = std::move(bytes);
    if (offer(write)) {
      // The id is used up only when the queue accepts the write: if 8 is refused, lastId stays 7.
      // Holding the lock throughout keeps ids in the order of the queue.
      lastId = id;
      return id;
    }
  }
  // Called after the lock is released, since detach() may call the listener from here.
  failAsync(connection,
            std::make_exception_ptr(droid::IOException("Fila de envio do jogo cheia.")));
  return 0;
}

bool GameSocket::offer(const std::shared_ptr<Write>& write) {
  std::shared_ptr<GameSocket> self = shared_from_this();
  try {
    // The connection's address serves as the owner tag, by which detach() withdraws the writes
    // still waiting for it.
    writer.execute([self, write] { self->run(write); }, write->connection.get());
    return true;
  } catch (const droid::RejectedExecutionException&) {
    return false;
  }
}

void GameSocket::run(const std::shared_ptr<Write>& write) {
  try {
    std::vector<uint8_t> bytes;
    {
      std::lock_guard<std::recursive_mutex> hold(lock);
      // The session may have ended while the write waited, so everything send() checked is checked
      // again.
      if (!started.load() || current != write->connection || !write->connection->active.load() ||
          !ready.load()) {
        return;
      }
      if (write->ping) {
        // The ping gets its time here and not in heartbeat(), so that waiting behind other writes
        // does not count towards the round trip.
        const double clientTime = latency.probe(droid::System::nanoTime());
        write->bytes =
            Wire::frame(3, Json::obj("epoch", write->connection->epoch, "clientTime", clientTime));
      }
      bytes = write->bytes;
    }
    // Sent without holding the lock, so a slow peer stalls this worker but not send() or close().
    sendNow(write->connection, bytes);
  } catch (const std::exception&) {
    // A write that fails because the connection was already given up (its
    // socket shut down by a close or another failure) is not reported again.
    const bool live = write->connection->active.exchange(false);
    detach(write->connection);
    // Told before the socket is shut, because that can wake the reader, whose connect() goes on to
    // close() and would silence this report.
    if (live) tellError(std::current_exception());
    closeSocket(write->connection);
  }
}

void GameSocket::heartbeat() {
  std::shared_ptr<Connection> connection;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    connection = current;
  }
  // Before the welcome there is nothing to do here: the reader's own deadline limits the
  // handshake.
  if (!connection || !ready.load()) return;
  if (droid::System::nanoTime() - lastReceive.load() > kSilenceNanos) {
    // A silent server (or one trickling its next frame) ends the session as
    // a read time-out, told like any other end.
    failAsync(connection, std::make_exception_ptr(droid::SocketTimeoutException("Read timed out")));
    return;
  }
  bool refused = false;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (current == connection && ready.load() && connection->active.load()) {
      auto write = std::make_shared<Write>();
      write->connection = connection;
      write->ping = true;
      refused = !offer(write);
    }
  }
  if (refused) {
    failAsync(connection,
              std::make_exception_ptr(droid::IOException("Fila de envio do jogo cheia.")));
  }
}

// ---------------------------------------------------------------- ending

void GameSocket::detach(const std::shared_ptr<Connection>& connection) {
  // May run several times for one connection, from the reader, the writer or failAsync(). Only the
  // call that finds it current resets the shared state and tells the listener.
  bool wasCurrent = false;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    connection->active.store(false);
    if (current == connection) {
      wasCurrent = true;
      current.reset();
      ready.store(false);
      latency.reset();
    }
  }
  writer.removeIf(connection.get());
  if (wasCurrent && !downTold.exchange(true)) listener->status(false);
}

void GameSocket::failAsync(const std::shared_ptr<Connection>& connection,
                           std::exception_ptr failure) {
  bool live;
  {
    // The failure is left before the connection shows as ended, so that a
    // reader that ends on seeing it finds the failure to tell.
    std::lock_guard<std::recursive_mutex> hold(lock);
    live = connection->active.exchange(false);
    if (live) pendingFailure = failure;
  }
  detach(connection);
  if (!live) return;  // already failed or closed: reported once, by whoever ended it
  std::lock_guard<std::recursive_mutex> hold(lock);
  // After close() nothing is left to queue: it has arranged the shutting of the sockets itself.
  if (io.isShutdown()) return;
  std::shared_ptr<GameSocket> self = shared_from_this();
  try {
    // The error report and the shutting of the socket go to io, so that a caller of send() does
    // neither on its own thread.
    io.execute([self, connection] {
      self->tellPendingError();
      self->closeSocket(connection);
    });
  } catch (const droid::RejectedExecutionException&) {
  }
}

void GameSocket::tellError(std::exception_ptr failure) {
  // Not under `lock`: a state's reader takes `lock` before the gate.
  std::lock_guard<std::recursive_mutex> gate(handOut);
  if (closed.load()) return;
  listener->error(failure);
}

void GameSocket::tellPendingError() {
  std::exception_ptr failure;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // Taken out under the lock, because both the reader and io call this and the failure must be
    // told by one of them only.
    failure = std::exchange(pendingFailure, nullptr);
  }
  if (failure) tellError(failure);
}

// Final and callable more than once: the first call does the work, and later ones return at once.
void GameSocket::close() {
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (closed) return;
    closed = true;
    started.store(false);
    ready.store(false);
    latency.reset();
    // A copy for the task on io, since closeSocket() removes entries from the set itself.
    std::vector<std::shared_ptr<Connection>> list(connections.begin(), connections.end());
    for (const auto& connection : list) connection->active.store(false);
    current.reset();
    writer.clear();
    if (!list.empty()) {
      std::shared_ptr<GameSocket> self = shared_from_this();
      try {
        io.execute([self, list] {
          for (const auto& connection : list) self->closeSocket(connection);
        });
      } catch (const droid::RejectedExecutionException&) {
      }
    }
    writer.shutdownNow();
    // Comes after the task above was queued: shutdown() lets waiting tasks run but refuses new
    // ones, so the sockets still get shut.
    io.shutdown();
    terrainWorker.shutdownNow();
  }
  { std::lock_guard<std::recursive_mutex> gate(handOut); }
  // A hand-out that was running on another thread has finished by now, and later ones find the
  // flags cleared. The exchange skips this call if detach() already told the listener.
  if (!downTold.exchange(true)) listener->status(false);
}

void GameSocket::closeSocket(const std::shared_ptr<Connection>& connection) {
  // Reader, writer and io may all get here for one connection; it leaves the set only in a call
  // where shutSocket() returns true.
  if (!shutSocket(*connection)) return;
  std::lock_guard<std::recursive_mutex> hold(lock);
  connections.erase(connection);
}

void GameSocket::sendNow(const std::shared_ptr<Connection>& connection,
                         const std::vector<uint8_t>& bytes) {
  if (!connection->open.load()) throw droid::IOException("Canal fechado.");
  // The ticket is sent from the reader thread and later frames from the writer's, so this lock
  // keeps the bytes of two frames from mixing.
  std::lock_guard<std::mutex> hold(connection->writeLock);
  sendAll(*connection, bytes.data(), bytes.size());
}

}  // namespace orvek
