/*
 * Runs a game connection against a loopback server that plays a scenario chosen by name, and
 * checks which events a listener hears and which actions the server received. `FakeApi` hands the
 * connection its ticket, `Recorder` logs the callbacks, and `Session` ties both to one server.
 * Callbacks arrive while the test thread is waiting, so a test waits on a condition variable for
 * an event and then reads the log, mostly under the recorder's mutex. Time limits are checked as
 * ranges with slack. The last tests leave the scenarios and call the URL and socket helpers
 * directly.
 */
#include "game/net/GameSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/net/Api.h"
#include "game/net/NetErrors.h"
#include "game/net/NetTestSupport.h"
#include "game/net/game_port_server.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using Clock = std::chrono::steady_clock;

using test::GamePortServer;

// Stands in for the web API: it checks the ticket request and answers with the port it was given.
// The base URL carries a user, port 443 and a path on purpose, so a session can reach the test
// server only if the host alone is taken from it and the port comes from the ticket.
class FakeApi final : public GameSocket::Endpoint {
 public:
  explicit FakeApi(long long port) : port(port) {}
  droid::JSONObject call(const std::string& path, const droid::JSONObject& body) override {
    EXPECT_EQ(path, "/api/game/ticket");
    EXPECT_EQ(body.toString(), "{}");
    return Json::obj("port", port, "ticket", "t-secret");
  }
  std::string baseUrl() const override { return "https://user@127.0.0.1:443/base"; }
  // Wider than a port needs, so that a test can put a number past the int range into the ticket.
  long long port;
};

// Logs each callback as a string. `add` is the one place that appends to `events` and `times`, so
// index i of one belongs to index i of the other.
class Recorder final : public GameSocket::Listener {
 public:
  // The snapshot is stored inside `add`, under the same lock as its event, so whoever counts n
  // "message" events also finds n snapshots.
  void message(droid::JSONObject snapshot, droid::JSONObject) override {
    add("message", [&] { snapshots.push_back(snapshot); });
  }
  void status(bool connected) override { add(connected ? "status:1" : "status:0"); }
  void error(std::exception_ptr failure) override {
    {
      // The lock ends with this block because `add` below takes the same mutex, which is not
      // recursive. Storing the failure first means that a test woken by the error event already
      // finds it.
      std::lock_guard<std::mutex> hold(mutex);
      failures.push_back(failure);
    }
    std::string text;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      text = e.what();
    }
    add("error:" + text);
  }
  void disconnected(GameSocket*) override { add("disconnected"); }
  void latency() override { add("latency"); }

  // `done` runs with the mutex held, so it may call `count` but not `copyEvents`, which would lock
  // the mutex again. The result is false if the time ran out with `done` still false.
  bool waitFor(const std::function<bool()>& done, int seconds) {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::seconds(seconds), done);
  }
  // Takes no lock, since `waitFor` calls it with the mutex held. The whole string must match, so
  // an error is counted by its full text.
  int count(const std::string& event) const {
    int n = 0;
    for (const auto& e : events) n += e == event;
    return n;
  }
  std::vector<std::string> copyEvents() {
    std::lock_guard<std::mutex> hold(mutex);
    return events;
  }

  // Guards the vectors below, which grow while a test is running.
  std::mutex mutex;
  std::vector<std::string> events;
  std::vector<droid::JSONObject> snapshots;
  std::vector<Clock::time_point> times;
  std::vector<std::exception_ptr> failures;

 private:
  // Runs `also` before the event is appended and wakes the waiters after both, so no waiter can
  // see an event without the data that belongs to it.
  void add(const std::string& event, const std::function<void()>& also = {}) {
    std::lock_guard<std::mutex> hold(mutex);
    if (also) also();
    events.push_back(event);
    times.push_back(Clock::now());
    changed.notify_all();
  }
  std::condition_variable changed;
};

// A game connection to the test server playing a scenario, not yet started,
// with what it reports recorded. The socket goes before the listener and the
// listener before the server.
struct Session {
  // Members are initialised in the order of their declaration, not of this list: the server's port
  // is known when `FakeApi` copies it, and the listener exists before the socket is built with its
  // address.
  explicit Session(const std::string& scenario)
      : server(scenario),
        socket(std::make_shared<GameSocket>(std::make_shared<FakeApi>(server.port), &listener)) {}
  // Waits until the listener has heard `event` exactly `times` times.
  bool heard(const std::string& event, int times = 1, int seconds = 15) {
    // Because the count must be equal, an event too many makes the wait fail as surely as one too
    // few. It suits scenarios that pause at the awaited event; repeating events need `waitFor`
    // with a lower bound.
    return listener.waitFor([&] { return listener.count(event) == times; }, seconds);
  }

  GamePortServer server;
  Recorder listener;
  std::shared_ptr<GameSocket> socket;
};

// Plays one connection through two epochs, e1 and e2. `send` returns the id the action got, or 0
// if it was not sent.
TEST(GameSocketTest, SessionOverLoopback) {
  Session s("basic");
  ASSERT_GT(s.server.port, 0);
  // Nothing is kept for later: this action gets 0, and the server's list at the end holds four
  // actions without it.
  EXPECT_EQ(s.socket->send(Json::obj("name", "early")), 0);
  s.socket->start();
  s.socket->start();  // a second start does nothing
  ASSERT_TRUE(s.heard("message"));
  EXPECT_TRUE(s.socket->isReady());
  {
    std::lock_guard<std::mutex> hold(s.listener.mutex);
    EXPECT_EQ(s.listener.events[0], "status:1");
    const droid::JSONObject snapshot = s.listener.snapshots[0];
    EXPECT_EQ(snapshot.getJSONObject("player").getJSONObject("cooldowns").toString(),
              R"({"fire":2.5})");
    EXPECT_EQ(snapshot.getLong("tick"), 5000);
  }
  EXPECT_EQ(s.socket->send(Json::obj("name", "move")), 1);
  EXPECT_EQ(s.socket->send(Json::obj("name", "stop")), 2);
  ASSERT_TRUE(s.heard("message", 2));
  // The second message belongs to epoch e2, where numbering starts again. The four sends therefore
  // return 1, 2, 1, 2, and the server must see the same ids paired with e1, e1, e2, e2.
  EXPECT_EQ(s.socket->send(Json::obj("name", "cast")), 1);
  // Stale and foreign-epoch states are dropped; the delta merges.
  ASSERT_TRUE(s.heard("message", 3));
  {
    std::lock_guard<std::mutex> hold(s.listener.mutex);
    const droid::JSONObject last = s.listener.snapshots[2];
    EXPECT_EQ(last.getJSONArray("entities").toString(), R"([{"id":"b"},{"id":"a"}])");
    EXPECT_EQ(last.getLong("tick"), 5050);
    // The earlier snapshot did not change.
    EXPECT_EQ(s.listener.snapshots[1].getJSONArray("entities").toString(),
              R"([{"id":"a"},{"id":"b"}])");
    // Two epochs have begun on this one connection, and a true status was reported twice.
    EXPECT_EQ(s.listener.count("status:1"), 2);
  }
  EXPECT_EQ(s.socket->send(Json::obj("name", "done")), 2);
  ASSERT_TRUE(s.heard("disconnected"));
  const std::vector<droid::JSONObject> actions = s.server.actions();
  ASSERT_EQ(actions.size(), 4u);
  const std::vector<std::pair<std::string, int>> expected = {
      {"e1", 1}, {"e1", 2}, {"e2", 1}, {"e2", 2}};
  for (size_t i = 0; i < actions.size(); ++i) {
    EXPECT_EQ(actions[i].getString("epoch"), expected[i].first);
    EXPECT_EQ(actions[i].getInt("id"), expected[i].second);
  }
  EXPECT_EQ(actions[0].getJSONObject("action").getString("name"), "move");
  // A second start on a running connection is ignored, but one that has ended cannot be started
  // again.
  EXPECT_THROW(s.socket->start(), droid::IllegalStateException);
}

TEST(GameSocketTest, ActionFrameLimit) {
  Session s("sizes");
  ASSERT_GT(s.server.port, 0);
  s.socket->start();
  ASSERT_TRUE(s.heard("message"));
  // {"epoch":"e1","id":1,"action":{"s":<n bytes>}} takes 33 + n bytes.
  EXPECT_EQ(s.socket->send(Json::obj("s", std::string(8166, 'x'))), 0);
  EXPECT_EQ(s.socket->send(Json::obj("s", std::string(8165, 'x'))), 1);
  EXPECT_EQ(s.socket->send(Json::obj("s", "small")), 2);
  ASSERT_TRUE(s.heard("disconnected"));
  const std::vector<droid::JSONObject> actions = s.server.actions();
  ASSERT_EQ(actions.size(), 2u);
  EXPECT_EQ(actions[0].getJSONObject("action").getString("s").size(), 8165u);
  EXPECT_EQ(actions[1].getInt("id"), 2);
}

TEST(GameSocketTest, FailuresEndTheConnection) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"oversize", "Mensagem excessiva."},
      {"type20", "Estado inválido."},
      {"unknown", "Servidor em manutenção."},
      {"delta-first", "Estado inicial ausente."},
      {"superseded", "Personagem conectado em outro dispositivo."},
  };
  // Each scenario needs a new session, because a connection that has ended refuses to start again.
  for (const auto& [scenario, message] : cases) {
    Session s(scenario);
    SCOPED_TRACE(scenario);
    ASSERT_GT(s.server.port, 0);
    s.socket->start();
    ASSERT_TRUE(s.heard("disconnected")) << scenario;
    std::vector<std::string> events = s.listener.copyEvents();
    // Whatever came before, the end is: error, status false once, disconnected.
    ASSERT_GE(events.size(), 3u) << scenario;
    // The size check above must stop the test first, as `end() - 3` is not valid on a shorter
    // list.
    const std::vector<std::string> tail(events.end() - 3, events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"error:" + message, "status:0", "disconnected"}))
        << scenario;
    // Here two states were handed out before the failure, so what arrived earlier is not lost to
    // it.
    if (scenario == "oversize") {
      EXPECT_EQ(s.listener.count("message"), 2);
    }
    EXPECT_FALSE(s.socket->isReady());
    EXPECT_EQ(s.socket->send(Json::obj("name", "late")), 0);
  }
}

// A ticket's port is read whole: one past the int range whose low 32 bits
// name the listening port is refused, never taken for that port.
TEST(GameSocketTest, APortPastTheIntRangeIsRefused) {
  GamePortServer server("basic");
  ASSERT_GT(server.port, 0);
  // With a listening port of 40000 the tickets say 4294967296 + 40000 = 4295007296 and 40000 -
  // 4294967296 = -4294927296. Cut to 32 bits, both would be 40000 again and the connection would
  // succeed, which the missing message and the error below rule out.
  for (const long long port : {server.port + (1LL << 32), server.port - (1LL << 32)}) {
    SCOPED_TRACE(port);
    Recorder listener;
    auto socket = std::make_shared<GameSocket>(std::make_shared<FakeApi>(port), &listener);
    socket->start();
    ASSERT_TRUE(listener.waitFor([&] { return listener.count("disconnected") == 1; }, 15));
    std::lock_guard<std::mutex> hold(listener.mutex);
    EXPECT_EQ(listener.count("message"), 0);
    EXPECT_EQ(listener.count("error:Porta do jogo inválida."), 1);
  }
}

TEST(GameSocketTest, EachFailureTellsThePlayerItsCause) {
  // The bundles know the server's text of the superseded connection and of
  // one refusal; any other refusal, however long, is told as the server's.
  const std::string known = "Servidor em manutenção.";
  // The translator is given the text of "type20" as a known key too, although that case expects
  // `transport.unknown_frame`. A lookup by the message text alone would thus give the wrong key
  // and fail the test.
  auto i18n = std::make_shared<test::FakeTranslator>(std::vector<std::string>{
      Api::errorKey(known), Api::errorKey("Personagem conectado em outro dispositivo."),
      Api::errorKey("Estado inválido.")});
  const Api api("https://h", i18n);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"oversize", "transport.unreadable_state"},
      {"type20", "transport.unknown_frame"},
      {"unknown", Api::errorKey(known)},
      {"refusal-long", "transport.server_error"},
      {"refusal-empty", "transport.server_error"},
      {"superseded", Api::errorKey("Personagem conectado em outro dispositivo.")},
      // The server's reset is the server's end, not the player's network.
      {"reset", "transport.server_closed"},
  };
  for (const auto& [scenario, key] : cases) {
    SCOPED_TRACE(scenario);
    Session s(scenario);
    ASSERT_GT(s.server.port, 0);
    s.socket->start();
    ASSERT_TRUE(s.heard("disconnected"));
    std::lock_guard<std::mutex> hold(s.listener.mutex);
    // One failure per connection, even where the server's refusal and the end of the stream follow
    // each other.
    ASSERT_EQ(s.listener.failures.size(), 1u);
    EXPECT_EQ(api.localizedError(s.listener.failures[0]), key);
  }
}

TEST(GameSocketTest, PingsMeasureTheRoundTrip) {
  Session s("ping");
  ASSERT_GT(s.server.port, 0);
  // NaN stands for "not measured", both before the first answered ping and after the end.
  EXPECT_TRUE(std::isnan(s.socket->latencyMillis()));
  s.socket->start();
  // Pings repeat, so the wait asks for at least one answer instead of an exact count.
  ASSERT_TRUE(s.listener.waitFor([&] { return s.listener.count("latency") >= 1; }, 15));
  const double roundTrip = s.socket->latencyMillis();
  EXPECT_GE(roundTrip, 0.0);
  EXPECT_LT(roundTrip, 5000.0);
  // The action still gets id 1 although pings have gone out before it: they use no action ids.
  EXPECT_EQ(s.socket->send(Json::obj("name", "done")), 1);
  ASSERT_TRUE(s.heard("disconnected"));
  const std::vector<droid::JSONObject> pings = s.server.pings();
  ASSERT_GE(pings.size(), 1u);
  EXPECT_EQ(pings[0].getString("epoch"), "e1");
  EXPECT_GT(pings[0].getDouble("clientTime"), 0.0);
  EXPECT_TRUE(std::isnan(s.socket->latencyMillis()));  // reset when the connection ended
}

TEST(GameSocketTest, FullWriterQueueEndsTheConnection) {
  Session s("stall");
  ASSERT_GT(s.server.port, 0);
  s.socket->start();
  ASSERT_TRUE(s.heard("message"));
  // 8000 characters stay below the longest text that `ActionFrameLimit` sees accepted, 8165, so a
  // 0 from `send` below cannot be due to the size of the frame.
  const droid::JSONObject big = Json::obj("s", std::string(8000, 'x'));
  int last = 0;
  int sent = 0;
  // The kernel's socket buffers take many frames before the queue starts to fill. The bound allows
  // about 160 MB (20000 times 8000 bytes) and keeps the loop from running forever if the queue
  // never fills.
  for (int i = 0; i < 20000; ++i) {
    last = s.socket->send(big);
    if (last == 0) break;
    ++sent;
  }
  EXPECT_EQ(last, 0);
  EXPECT_GE(sent, 64);  // 64 wait in the queue, besides any the writer took
  ASSERT_TRUE(s.heard("disconnected"));
  std::lock_guard<std::mutex> hold(s.listener.mutex);
  EXPECT_EQ(s.listener.count("error:Fila de envio do jogo cheia."), 1);
  int errors = 0;
  // `rfind` with position 0 looks at the start of the string only, so this counts errors of
  // whatever text. The actions refused after the queue filled must not add a second one.
  for (const auto& e : s.listener.events) errors += e.rfind("error:", 0) == 0;
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(s.listener.events.back(), "disconnected");
}

TEST(GameSocketTest, SilenceEndsTheConnectionAsAReadTimeOut) {
  // A server silent after the welcome, and one that drips its next state a
  // byte a second: no whole frame for more than 8 s either way.
  for (const char* scenario : {"silence", "end-drip"}) {
    SCOPED_TRACE(scenario);
    Session s(scenario);
    ASSERT_GT(s.server.port, 0);
    s.socket->start();
    // The wait is longer than the 13 s allowed below, so a connection that ends somewhat late
    // fails with its measured time and not just with a missed event.
    ASSERT_TRUE(s.heard("disconnected", 1, 20));
    std::lock_guard<std::mutex> hold(s.listener.mutex);
    // The order differs from that in `FailuresEndTheConnection`: after a silence, the false status
    // comes before the error.
    EXPECT_EQ(s.listener.events,
              (std::vector<std::string>{"status:1", "message", "status:0", "error:Read timed out",
                                        "disconnected"}));
    ASSERT_EQ(s.listener.failures.size(), 1u);
    EXPECT_THROW(std::rethrow_exception(s.listener.failures[0]), droid::SocketTimeoutException);
    // Entry 1 is the message and entry 2 the false status, as in the list above, so the difference
    // is the time between the last state and the moment the connection was given up.
    const double silent =
        std::chrono::duration<double>(s.listener.times[2] - s.listener.times[1]).count();
    // The socket stamps the last message before the listener hears of it, so
    // the silence seen here may be a little under the 8 s rule.
    EXPECT_GE(silent, 7.9);
    EXPECT_LE(silent, 13.0);  // the next heartbeat after 8 s, plus slack for a busy machine
  }
}

TEST(GameSocketTest, TricklingPeerBeforeTheWelcomeMeetsTheHandshakeDeadline) {
  Session s("trickle");
  ASSERT_GT(s.server.port, 0);
  // Taken before `start`, so the measured time also covers fetching the ticket, which costs next
  // to nothing with `FakeApi`.
  const auto began = Clock::now();
  s.socket->start();
  ASSERT_TRUE(s.heard("disconnected", 1, 20));
  const double took = std::chrono::duration<double>(Clock::now() - began).count();
  std::lock_guard<std::mutex> hold(s.listener.mutex);
  // No true status and no message: the welcome was never complete. A trickle of bytes must not
  // extend the limit, otherwise the connection would outlast the upper bound below.
  EXPECT_EQ(s.listener.events,
            (std::vector<std::string>{"error:Read timed out", "status:0", "disconnected"}));
  EXPECT_GE(took, 7.5);
  EXPECT_LE(took, 12.0);  // the 8 s limit, plus slack for a busy machine
}

TEST(GameSocketTest, CloseIsFinal) {
  Session s("close");
  ASSERT_GT(s.server.port, 0);
  s.socket->start();
  ASSERT_TRUE(s.heard("message"));
  s.socket->close();
  s.socket->close();
  EXPECT_THROW(s.socket->start(), droid::IllegalStateException);
  EXPECT_EQ(s.socket->send(Json::obj("name", "x")), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::lock_guard<std::mutex> hold(s.listener.mutex);
  // A close by the owner reports the false status once, even when called twice, and neither an
  // error nor "disconnected". The pause above gives a late callback time to show up here.
  EXPECT_EQ(s.listener.events, (std::vector<std::string>{"status:1", "message", "status:0"}));
}

// Holds the first state in `message` until released; counts every call that
// comes after `close()` has returned.
class HoldingListener final : public GameSocket::Listener {
 public:
  void message(droid::JSONObject, droid::JSONObject) override {
    arrive();
    std::unique_lock<std::mutex> hold(mutex);
    // `holding` stays true after the release, so just the first state is held and later ones pass
    // straight through.
    if (holding) return;
    holding = true;
    changed.notify_all();
    // Bounded, so that a close that never waits cannot hang the test.
    changed.wait_for(hold, std::chrono::seconds(10), [&] { return released; });
    // Stamped as the last act of the held call, so a `close` that returns later than this must
    // have waited for it.
    leftAt = Clock::now();
  }
  void status(bool) override { arrive(); }
  void error(std::exception_ptr) override { arrive(); }
  void disconnected(GameSocket*) override { arrive(); }

  void arrive() {
    // Calls made while `close` is still running are allowed and not counted; the flag is set once
    // it has returned.
    if (closeReturned.load()) ++late;
  }
  bool waitHolding() {
    std::unique_lock<std::mutex> hold(mutex);
    return changed.wait_for(hold, std::chrono::seconds(15), [&] { return holding; });
  }
  void release() {
    std::lock_guard<std::mutex> hold(mutex);
    released = true;
    changed.notify_all();
  }

  // Atomic because `arrive` reads the flag and raises the counter without taking the mutex.
  std::atomic<bool> closeReturned{false};
  std::atomic<int> late{0};
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false;
  bool released = false;
  Clock::time_point leftAt;
};

TEST(GameSocketTest, CloseWaitsForTheHandOutInProgressAndNoneFollows) {
  GamePortServer server("stream");
  ASSERT_GT(server.port, 0);
  HoldingListener listener;
  auto socket = std::make_shared<GameSocket>(std::make_shared<FakeApi>(server.port), &listener);
  socket->start();
  ASSERT_TRUE(listener.waitHolding());
  Clock::time_point returnedAt;
  // `close` is expected to block while the first state is held, so it runs on its own thread and
  // leaves this one free to release the listener.
  std::thread closing([&] {
    socket->close();
    returnedAt = Clock::now();
    listener.closeReturned.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(listener.closeReturned.load()) << "close returned during a hand-out";
  listener.release();
  // `returnedAt` is a plain variable written by the other thread; the join makes it safe to read.
  closing.join();
  EXPECT_GE(returnedAt, listener.leftAt);
  // The server goes on sending states every 50 ms: none of them is handed out.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // At one state per 50 ms, about ten would have arrived during the 500 ms pause.
  EXPECT_EQ(listener.late.load(), 0);
}

TEST(GameSocketTest, TicketFromTheWebApiClient) {
  GamePortServer server("close");
  ASSERT_GT(server.httpPort, 0);
  Recorder listener;
  // The real client fetches the ticket over HTTP from the same test server, which `FakeApi`
  // replaces in the other tests.
  auto api = std::make_shared<Api>("http://127.0.0.1:" + std::to_string(server.httpPort));
  auto socket = std::make_shared<GameSocket>(api, &listener);
  socket->start();
  ASSERT_TRUE(listener.waitFor([&] { return listener.count("message") == 1; }, 15));
  socket->close();
  EXPECT_TRUE(server.actions().empty());  // no "badTicket" entry either
}

// A terrain that must be fetched first: the load takes about a second.
class SlowTerrain final : public GameTerrain {
 public:
  // A map that names no terrain needs no load. For the others this stays false until the slow load
  // below has finished.
  bool atHand(const droid::JSONObject& map) override { return !map.has("terrain") || loaded; }
  void resolve(droid::JSONObject map) override {
    if (!loaded) {
      ++loads;
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      loaded = true;
    }
    // `resolve` returns nothing: the result goes into the map, where the test finds it as `tiles`.
    map.put("tiles", droid::Obj(map.optString("terrain")));
  }
  std::atomic<bool> loaded{false};
  std::atomic<int> loads{0};
};

TEST(GameSocketTest, TerrainLoadsBesideTheReader) {
  auto terrain = std::make_shared<SlowTerrain>();
  // The terrain is installed for the whole process, not for one connection. It is therefore
  // removed again after the close, so that later tests run without it.
  GameTerrain::install(terrain);
  Session s("terrain");
  ASSERT_GT(s.server.port, 0);
  s.socket->start();
  ASSERT_TRUE(s.heard("message", 9));
  s.socket->close();
  GameTerrain::install(nullptr);
  std::lock_guard<std::mutex> hold(s.listener.mutex);
  // States kept coming while the terrain loaded; later ones carry it.
  EXPECT_FALSE(s.listener.snapshots[0].getJSONObject("map").has("tiles"));
  EXPECT_FALSE(s.listener.snapshots[1].getJSONObject("map").has("tiles"));
  EXPECT_EQ(s.listener.snapshots[8].getJSONObject("map").optString("tiles"), "t1");
  // Several states asked for the terrain while it was loading, yet they shared a single load.
  EXPECT_EQ(terrain->loads.load(), 1);
  EXPECT_EQ(s.listener.count("error:"), 0);
}

TEST(GameSocketTest, HostOfBaseUrl) {
  // User info, port, path, query and the brackets of an IPv6 address are dropped. A missing
  // closing bracket ends the host at the end of the text, and a URL without a host gives an empty
  // string.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://user:pw@[::1]:8443/x", "::1"},
      {"https://game.example:8443/api", "game.example"},
      {"game.example:80", "game.example"},
      {"https://h?q=1", "h"},
      {"https://[::1", "::1"},
      {"https://", ""},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(GameSocket::hostOf(url), host) << url;
}

// Binds the socket to a free loopback port, listening with no backlog if
// asked, and reads the address it got.
void bindLoopback(int fd, sockaddr_in& address, socklen_t& length, bool listen) {
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  length = sizeof address;
  // In a helper, a failed ASSERT leaves the helper and not the test, so the callers wrap the call
  // in `ASSERT_NO_FATAL_FAILURE`. The port is still zero here because the callers zero the
  // address, and that makes the kernel choose a free one.
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), length), 0);
  if (listen) {
    ASSERT_EQ(::listen(fd, 0), 0);
  }
  ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
}

TEST(GameSocketTest, SocketErrors) {
  EXPECT_EQ(::test::errorOf([] { fail(ECONNRESET, true); }), "Connection reset");
  EXPECT_EQ(::test::errorOf([] { fail(EAGAIN, true); }), "Read timed out");
  EXPECT_EQ(::test::errorOf([] { fail(ETIMEDOUT, false); }), "connect timed out");
  EXPECT_EQ(::test::errorOf([] { fail(EHOSTUNREACH, false); }), "Network is unreachable");
  // An error without a text of its own is told by its number; EINVAL is 22 on Linux.
  EXPECT_EQ(::test::errorOf([] { fail(EINVAL, false); }), "Socket error 22");
  EXPECT_THROW(fail(EAGAIN, true), droid::SocketTimeoutException);

  // A port nobody listens on.
  sockaddr_in address{};
  socklen_t length = sizeof address;
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // Binding reserves a port that was free a moment ago. Once it is closed without ever listening,
  // a connect to it is refused.
  ASSERT_NO_FATAL_FAILURE(bindLoopback(probe, address, length, false));
  ::close(probe);
  GameSocket::Connection refused;
  EXPECT_EQ(
      ::test::errorOf([&] { connectSocket(refused, "127.0.0.1", ntohs(address.sin_port), 5000); }),
      "Connection refused");

  // Closing a connection without users closes it at once; guards then fail.
  GameSocket::Connection idle;
  // A connection that was never opened counts as closed for the guard.
  EXPECT_EQ(::test::errorOf([&] { Use use(idle); }), "Socket closed");
  // The result tells whether this call did the closing, so a second call gives false.
  EXPECT_TRUE(shutSocket(idle));
  EXPECT_FALSE(shutSocket(idle));
}

TEST(GameSocketTest, CloseDuringConnect) {
  // A listener whose backlog is full: further connects hang in SYN retries.
  sockaddr_in address{};
  socklen_t length = sizeof address;
  const int server = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NO_FATAL_FAILURE(bindLoopback(server, address, length, true));
  std::vector<int> fillers;
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so that the fillers which find the queue full do not hang the test themselves.
    const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(c, reinterpret_cast<sockaddr*>(&address), length);
    fillers.push_back(c);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  GameSocket::Connection connection;
  std::string failure;
  Clock::time_point ended;
  std::thread connecting([&] {
    failure = ::test::errorOf(
        [&] { connectSocket(connection, "127.0.0.1", ntohs(address.sin_port), 10000); });
    ended = Clock::now();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Taken before the shutdown, so the measured delay includes the shutdown itself.
  const Clock::time_point closedAt = Clock::now();
  shutSocket(connection);
  connecting.join();
  // The descriptors are closed before the skip below, which returns from the test.
  for (int c : fillers) ::close(c);
  ::close(server);
  // No error text means that the connect succeeded, and then there was no pending connect to
  // interrupt.
  if (failure.empty()) GTEST_SKIP() << "the kernel accepted past the backlog";
  EXPECT_EQ(failure, "Socket closed");
  // 100 ms between checks; generous for a busy machine.
  EXPECT_LT(std::chrono::duration<double>(ended - closedAt).count(), 1.0);
}

}  // namespace
}  // namespace orvek
