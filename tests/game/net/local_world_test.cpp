// The client's own web API client, updater and game connection against the
// local world (tests/server/local_world.py) on free ports, checked through
// the world's log.
#include "game/net/local_world.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "NetTestSupport.h"
#include "droid/data/zip.h"
#include "game/common/Json.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"
#include "game/net/GameSocket.h"
#include "game/net/Protocol2.h"
#include "game/net/Updater.h"

// The tests that need a world start one of their own, drive the real client objects against it and
// check the replies, the decoded snapshots or the world's log. Player collects what the connection
// reports and lets the test thread block until a given reply or state has come. Session puts the
// start in its needed order: files synced, account signed in, character started, socket connected,
// first snapshot received. Expected positions, hit points and gold follow from the world's
// starting state, so within a test each action builds on the ones before it.
extern char** environ;

namespace orvek {
namespace {

using droid::JSONArray;
using droid::JSONObject;
using test::LocalWorld;

// The failure of a call: its status and text, or status 0.
std::pair<int, std::string> refusal(const std::function<void()>& call) {
  // Only HttpFailure is turned into a result; another exception leaves the function and fails the
  // test. A call that succeeds gives status 0, which no expected refusal equals, so the comparison
  // fails with readable text.
  try {
    call();
  } catch (const Api::HttpFailure& f) {
    return {f.status, f.what()};
  }
  return {0, "<no failure>"};
}

// Records what the game connection reports; every wait is bounded.
class Player final : public GameSocket::Listener {
 public:
  void message(JSONObject snapshot, JSONObject message) override {
    // Both vectors grow under one lock, so messages[i] and snapshots[i] belong to the same report.
    // reply() relies on this pairing when it uses one index for both.
    std::lock_guard<std::mutex> hold(mutex);
    snapshots.push_back(snapshot);
    messages.push_back(message);
    changed.notify_all();
  }
  void status(bool) override {}
  void error(std::exception_ptr failure) override {
    std::lock_guard<std::mutex> hold(mutex);
    // An exception_ptr gives up its text only by being thrown again, hence the rethrow and catch
    // in place.
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      errors.push_back(e.what());
    }
    // Neither reply() nor until() looks at the errors in its condition. A connection that fails
    // while a test waits therefore shows up as their timeout, with the cause kept in `errors`.
    changed.notify_all();
  }

  // The message that answers action `id` and the snapshot beside it.
  std::pair<JSONObject, JSONObject> reply(int32_t id, int seconds = 10) {
    // The search starts at the first message each time, so an answer that came before this call is
    // found at once. Messages without a "reply" read as 0, which is why `id` must not be 0;
    // Session::act() refuses such ids beforehand.
    std::unique_lock<std::mutex> hold(mutex);
    // Declared outside the condition so that the index of the match outlives the wait.
    size_t at = 0;
    const bool found = changed.wait_for(hold, std::chrono::seconds(seconds), [&] {
      for (at = 0; at < messages.size(); ++at) {
        if (messages[at].optInt("reply", 0) == id) return true;
      }
      return false;
    });
    if (!found) throw std::runtime_error("no reply to action " + std::to_string(id));
    // The pair is built while `hold` still owns the mutex, so a message arriving now cannot move
    // the vectors' elements meanwhile.
    return {messages[at], snapshots[at]};
  }
  // The first snapshot from message `from` on that satisfies `done`.
  JSONObject until(size_t from, const std::function<bool(const JSONObject&)>& done,
                   int seconds = 10) {
    std::unique_lock<std::mutex> hold(mutex);
    // Starts as the null object, which the `!found` below recognises as a timeout.
    JSONObject found(nullptr);
    // `done` runs with the mutex held and may see the same snapshot again at each wake-up. It must
    // have no side effects and must not call count() or latest(), which would lock the same
    // non-recursive mutex a second time.
    changed.wait_for(hold, std::chrono::seconds(seconds), [&] {
      for (size_t i = from; i < snapshots.size(); ++i) {
        if (done(snapshots[i])) {
          found = snapshots[i];
          return true;
        }
      }
      return false;
    });
    if (!found) throw std::runtime_error("the awaited state did not come");
    return found;
  }
  // Taken before an action is sent, the count is the right `from` for until(): older snapshots
  // that already satisfy the condition are passed over, and one that arrives before the wait
  // begins is still seen.
  size_t count() {
    std::lock_guard<std::mutex> hold(mutex);
    return messages.size();
  }
  // Needs at least one snapshot, as back() on an empty vector is undefined. Session guarantees it
  // by waiting for the first one in its constructor.
  JSONObject latest() {
    std::lock_guard<std::mutex> hold(mutex);
    return snapshots.back();
  }

  // Guards the three vectors below. It is public so that a test can hold it while it walks them,
  // but that thread must not call the methods above until it lets go.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<JSONObject> snapshots;
  std::vector<JSONObject> messages;
  std::vector<std::string> errors;
};

// A synced updater, a signed-in client in the world and its game connection.
struct Session {
  explicit Session(const LocalWorld& world)
      : updater(droid::File(files.path()), world.base(), std::make_shared<PassThroughTranslator>()),
        api(world.signIn()) {
    // The progress callback is a no-op: the session only needs the files in place before it goes
    // on.
    updater.sync([](const std::string&, long long, long long) {}, true);
    api->call("/api/game/start", Json::obj("characterId", "c1"));
    // The socket gets a plain pointer to `player`, so the player has to stay alive for as long as
    // the socket can report to it.
    socket = std::make_shared<GameSocket>(api, &player);
    socket->start();
    // Accepts any snapshot, so it returns the very first. Tests read their starting values, such
    // as "moveSequence", from it.
    first = player.until(0, [](const JSONObject&) { return true; });
  }
  // Closes the connection before any member is destroyed, while the listener it reports to still
  // exists.
  ~Session() { socket->close(); }

  // Sends an action and waits for its reply.
  std::pair<JSONObject, JSONObject> act(const JSONObject& action) {
    // An id of 0 or less means there will be no reply to wait for, so this fails at once instead
    // of after the ten seconds of reply().
    const int32_t id = socket->send(action);
    if (id <= 0) throw std::runtime_error("action not queued");
    return player.reply(id);
  }
  // "fromX" and "fromY" are where the caller believes the player stands, and the world refuses the
  // step if they are wrong. step(1, 0, 10, 10) asks to go from (10,10) to (11,10). The world
  // accepts steps with this arbitrary "terrainKey".
  JSONObject step(int dx, int dy, int fromX, int fromY, int floor = 7) {
    return Json::obj("type", "walkStep", "dx", dx, "dy", dy, "fromX", fromX, "fromY", fromY,
                     "floor", floor, "language", "pt-BR", "terrainKey", "anything");
  }

  // Members are built in this order and destroyed in reverse: the directory must exist before the
  // updater that works in it, and api and player before the socket that uses them.
  test::TempDir files;
  Updater updater;
  std::shared_ptr<Api> api;
  Player player;
  std::shared_ptr<GameSocket> socket;
  JSONObject first;
};

// The tests recognise an entity that is gone by the missing "id" in the result, as with the killed
// rat and the emptied bag.
JSONObject entity(const JSONObject& snapshot, const std::string& id) {
  return Json::find(Json::array(snapshot, "entities"), id);
}

// The first item row of a catalogue item: rows carry their own instance id.
JSONObject ofBase(const JSONArray& rows, const std::string& base) {
  // Without a matching row the result is an empty object, so has() is false on it.
  for (int i = 0; i < rows.length(); ++i) {
    const JSONObject row = rows.optJSONObject(i);
    if (row.optString("baseId") == base) return row;
  }
  return JSONObject();
}

#ifdef ORVEK_LOCAL_WORLD_BUILD
TEST(LocalWorld, BuildCarriesTheWorldsSettings) {
  // No world is started here; the files are read from the key directory that LocalWorld also uses.
  // The key file ends with a newline that the built-in constant lacks, hence the "\n" added for
  // the comparison.
  const std::string keys = std::string(ORVEK_BINARY_DIR) + "/local-world";
  EXPECT_EQ(BuildInfo::BASE, "https://127.0.0.1:47210");
  EXPECT_EQ(BuildInfo::TRUST_FILE, keys + "/ca.pem");
  EXPECT_EQ(BuildInfo::UPDATE_KEY.size(), 564u);
  EXPECT_EQ(BuildInfo::UPDATE_KEY + "\n", test::readText(keys + "/update-key.txt"));
}
#else
TEST(LocalWorld, OtherBuildsTrustTheSystem) { EXPECT_TRUE(BuildInfo::TRUST_FILE.empty()); }
#endif

TEST(LocalWorld, RoadThroughTheWebApi) {
  LocalWorld world;
  test::TempDir files;
  Updater updater(droid::File(files.path()), world.base(),
                  std::make_shared<PassThroughTranslator>());
  EXPECT_FALSE(updater.sync([](const std::string&, long long, long long) {}, true));

  auto api = std::make_shared<Api>(world.base());
  EXPECT_EQ(refusal([&] {
              api->call("/api/login", Json::obj("username", "orvek", "password", "wrong"));
            }),
            std::make_pair(401, std::string("Usuário ou senha inválidos.")));
  // Only the status is compared here, not the text.
  EXPECT_EQ(
      refusal([&] { api->call("/api/reset-password", Json::obj("username", "orvek")); }).first,
      403);
  api = world.signIn();
  const JSONObject catalog = api->call("/api/game/catalog", nullptr);
  // The six player classes, the staff's and the god class, which lists the
  // eight skills its slots choose from.
  EXPECT_EQ(Json::array(catalog, "classes").length(), 8);
  // Index 7 is the eighth entry, so this also shows that the list holds at least eight.
  EXPECT_EQ(Json::array(Json::find(Json::array(catalog, "classes"), "deus"), "allAbilities")
                .getJSONObject(7)
                .optString("classId"),
            "deus");
  // Each class lists its skills for the skills book.
  const JSONObject warrior = Json::find(Json::array(catalog, "classes"), "guerreiro");
  EXPECT_EQ(Json::object(Json::list(Json::array(warrior, "abilities")).at(0), "costs").toString(),
            R"({"mana":0})");
  const JSONArray roster = api->call("/api/game/characters", nullptr).getJSONArray("characters");
  // The demo account's warrior and its god.
  ASSERT_EQ(roster.length(), 2);
  EXPECT_EQ(roster.getJSONObject(1).optString("classId"), "deus");
  const std::string id = roster.getJSONObject(0).getString("id");
  // Emptying the token shows that a signed-in client is still refused without it; putting it back
  // lets the same client go on. The lock ends with each block and is not held during the request
  // between them.
  std::string token;
  {
    std::lock_guard<std::mutex> lock(api->csrfMutex);
    token = api->csrfToken;
    api->csrfToken.clear();
  }
  EXPECT_EQ(refusal([&] { api->call("/api/game/start", Json::obj("characterId", id)); }).first,
            403);
  {
    std::lock_guard<std::mutex> lock(api->csrfMutex);
    api->csrfToken = token;
  }
  const JSONObject first =
      Protocol2::received(api->call("/api/game/start", Json::obj("characterId", id)));
  EXPECT_EQ(first.getJSONObject("player").getString("characterId"), id);
  EXPECT_EQ(api->call("/api/game/world", nullptr).getInt("width"), 24);

  Player player;
  auto socket = std::make_shared<GameSocket>(api, &player);
  socket->start();
  const JSONObject welcome = player.until(0, [](const JSONObject&) { return true; });
  EXPECT_EQ(welcome.getJSONObject("player").getInt("x"), 10);
  api->call("/api/game/leave", droid::JSONObject());
  socket->close();
  // Leaving the game ends the play but keeps the roster: both characters are still listed.
  EXPECT_EQ(api->call("/api/game/characters", nullptr).getJSONArray("characters").length(), 2);
  api->call("/api/logout", droid::JSONObject());
  EXPECT_EQ(refusal([&] { api->call("/api/game/characters", nullptr); }).first, 401);

  // The road in the log, in order (other entries may come between).
  const std::vector<std::string> road = {
      "/android/latest.json", "/android/packs/", "/api/login",           "/api/game/catalog",
      "/api/game/characters", "/api/game/start", "/api/game/world",      "/api/game/ticket",
      "game.connect",         "/api/game/leave", "/api/game/characters", "/api/logout"};
  // Walks the log once and moves on by at most one stop per entry, comparing beginnings, so
  // "/android/packs/" matches a pack of any name. Requests with status 300 or above do not count:
  // the wrong password's 401 is passed over and the later sign-in fills the "/api/login" stop.
  size_t next = 0;
  for (const JSONObject& entry : world.log()) {
    // Once the last stop is met, road[next] would lie past the end.
    if (next == road.size()) break;
    const std::string what =
        entry.getString("kind") == "event" ? entry.getString("event") : entry.optString("path");
    const bool ok = entry.getString("kind") == "event" || entry.optInt("status", 0) < 300;
    if (ok && what.rfind(road[next], 0) == 0) ++next;
  }
  EXPECT_EQ(next, road.size()) << "the log stops after " << (next ? road[next - 1] : "nothing");
}

TEST(LocalWorld, SixCharactersAtMost) {
  LocalWorld world;
  auto api = world.signIn();
  // The demo account holds two already.
  const char* names[] = {"Bia", "Caio", "Dora", "Enzo", "Fabi"};
  // Rounds 0 to 3 bring the account from two characters to six; round 4 must be refused. The final
  // count of six shows that the refused request left nothing behind.
  for (int i = 0; i < 5; ++i) {
    auto create = [&] {
      return api->call(
          "/api/game/characters",
          Json::obj("classId", "mago", "name", names[i], "sex", "female", "wardrobe",
                    Json::obj("character", 0, "hue", 0, "saturation", 100, "brightness", 100)));
    };
    if (i < 4) {
      const JSONObject entered = Protocol2::received(create());
      EXPECT_EQ(entered.getJSONObject("player").getString("name"), names[i]);
    } else {
      EXPECT_EQ(refusal([&] { create(); }),
                std::make_pair(409, std::string("Esta conta já possui 6 personagens.")));
    }
  }
  EXPECT_EQ(api->call("/api/game/characters", nullptr).getJSONArray("characters").length(), 6);
}

TEST(LocalWorld, UpdaterInstallsTheSignedSet) {
  LocalWorld world;
  test::TempDir files;
  Updater updater(droid::File(files.path()), world.base(),
                  std::make_shared<PassThroughTranslator>());
  // False does not mean failure: the set is installed afterwards, as the checks below show.
  EXPECT_FALSE(updater.sync([](const std::string&, long long, long long) {}, true));
  const JSONObject installed = updater.installedManifest();
  const JSONObject entries = installed.getJSONObject("files");
  EXPECT_EQ(installed.getJSONObject("windows").getInt("code"), 70);
  std::string terrain;
  // Each file named by the manifest is hashed from disk, so a missing or damaged one fails under
  // its own path.
  for (const std::string& path : entries.keys()) {
    const droid::File local = updater.file(path);
    EXPECT_EQ(Updater::hash(local), entries.getJSONObject(path).getString("sha256")) << path;
    if (path.rfind("/game-assets/world/terrain-", 0) == 0) terrain = local.getPath();
  }
  // Stops the test here, since the steps below open and parse this file.
  ASSERT_FALSE(terrain.empty());
  // The art windows' layout and art and the boards' strips come with the set.
  for (const char* path : {"/game-assets/reference-ui-cartoon/layout.json",
                           "/game-assets/reference-ui-cartoon/plate.webp",
                           "/game-assets/reference-ui-cartoon/tab-gold.webp",
                           "/game-assets/royal-windows/cells.webp"}) {
    EXPECT_TRUE(entries.has(path)) << path;
  }
  const JSONObject kit(
      droid::Files::readString(updater.file("/game-assets/reference-ui-cartoon/layout.json")));
  EXPECT_TRUE(kit.getJSONObject("window").has("landscape"));
  // The terrain inflates to "OVT1" with edge 8 and chunks on floors 7 and 8.
  droid::GZIPInputStream in(std::make_shared<droid::FileInputStream>(droid::File(terrain)));
  std::vector<uint8_t> raw;
  uint8_t buffer[65536];
  // A result of 0 or less ends the loop, and each round appends just the `n` bytes that were read.
  for (int n; (n = in.read(buffer, 0, sizeof buffer)) > 0;)
    raw.insert(raw.end(), buffer, buffer + n);
  in.close();
  ASSERT_GT(raw.size(), 10u);
  EXPECT_EQ(std::string(raw.begin(), raw.begin() + 4), "OVT1");
  EXPECT_EQ(raw[4], 8);
  // Byte 5 counts the entries that start at byte 6, each a length byte followed by that many
  // bytes. With two entries of lengths 3 and 5, pos goes 6, 10, 16. One more entry of the same
  // form is skipped next, which leaves pos at the chunk count.
  size_t pos = 6;
  for (int i = 0; i < raw[5]; ++i) pos += 1 + raw[pos];
  pos += 1 + raw[pos];
  // Reads four bytes, lowest first. The top byte is made unsigned before the shift, since a value
  // of 128 or more would not fit a signed int there.
  auto i32 = [&](size_t at) {
    return static_cast<int32_t>(raw[at] | raw[at + 1] << 8 | raw[at + 2] << 16 |
                                static_cast<uint32_t>(raw[at + 3]) << 24);
  };
  const int chunks = i32(pos);
  std::set<int> floors;
  // Chunk records are 12 bytes long and follow the four-byte count. The top byte of a record's
  // first word is its floor: 0x07000003 gives 7. The unsigned cast keeps the shift from spreading
  // a sign bit.
  for (int i = 0; i < chunks; ++i)
    floors.insert(static_cast<uint32_t>(i32(pos + 4 + 12 * i)) >> 24);
  EXPECT_EQ(floors, (std::set<int>{7, 8}));
  // The same set again is current: nothing is fetched.
  Updater again(droid::File(files.path()), world.base(), std::make_shared<PassThroughTranslator>());
  // Keeps only the first progress text. If anything were fetched before the set was found current,
  // another text could come first and the check would fail.
  std::string said;
  again.sync(
      [&](const std::string& text, long long, long long) {
        if (said.empty()) said = text;
      },
      false);
  EXPECT_EQ(said, "transport.update.current");
}

TEST(LocalWorld, WelcomeAndStatesCarryTheirSections) {
  LocalWorld world;
  Session s(world);
  // One step out and one back leave the player at (10,10). The welcome and the two replies already
  // make the three messages demanded below.
  s.act(s.step(1, 0, 10, 10));
  s.act(s.step(-1, 0, 11, 10));
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));  // a clock-driven delta too
  // Held to the end of the test, so that a late message cannot make the vectors reallocate while
  // `m` and `snapshot` refer into them.
  std::lock_guard<std::mutex> hold(s.player.mutex);
  ASSERT_GE(s.player.messages.size(), 3u);
  const JSONObject welcome = s.player.messages[0];
  EXPECT_TRUE(welcome.optBoolean("welcome", false));
  EXPECT_EQ(welcome.getInt("protocol"), 3);
  // Starting at 0 makes the first sequence positive, and each later one must be strictly greater;
  // gaps are allowed.
  long long last = 0;
  for (size_t i = 0; i < s.player.messages.size(); ++i) {
    const JSONObject& m = s.player.messages[i];
    EXPECT_EQ(m.getString("epoch"), welcome.getString("epoch"));
    EXPECT_GT(m.getLong("sequence"), last);
    last = m.getLong("sequence");
    if (i > 0) {
      EXPECT_TRUE(m.optBoolean("delta", false)) << i;
    }
    // Messages after the first are deltas, yet each snapshot beside them must be whole, with all
    // the sections checked below. The player stays on one floor here, as a change of floor brings
    // a full state instead.
    const JSONObject& snapshot = s.player.snapshots[i];
    const JSONObject player = snapshot.getJSONObject("player");
    for (const char* key : {"x", "y", "prevX", "prevY", "nextX", "nextY", "floor", "moveSequence",
                            "moveElapsedMs", "moveStartedAt", "moveDurationMs"}) {
      EXPECT_TRUE(player.has(key)) << key;
    }
    EXPECT_TRUE(player.has("moving"));
    EXPECT_TRUE(player.has("walkResults"));
    if (i == 0) {
      EXPECT_EQ(player.optInt("skillPoints", -1), 2);
      EXPECT_TRUE(player.optJSONObject("skillRanks"));
    }
    EXPECT_TRUE(snapshot.getJSONObject("daylight").has("dayTime"));
    const JSONObject map = snapshot.getJSONObject("map");
    for (const char* key :
         {"terrain", "terrainKey", "floor", "bounds", "roofs", "blocked", "doors"}) {
      EXPECT_TRUE(map.has(key)) << key;
    }
  }
}

// The accepted steps form one chain: (10,10), (11,10), back to (10,10), (9,10), (9,9), then the
// hatch at (9,8). Adding or removing a step shifts the coordinates that the later ones must name.
TEST(LocalWorld, StepsAndTheStair) {
  LocalWorld world;
  Session s(world);
  const int sequence = s.first.getJSONObject("player").getInt("moveSequence");
  // Sent directly rather than through act(), because the id is needed for the expected walk
  // result.
  const int32_t id = s.socket->send(s.step(1, 0, 10, 10));
  auto [message, snapshot] = s.player.reply(id);
  JSONObject player = snapshot.getJSONObject("player");
  // Compares the whole array as text, so an additional result or field would fail as well.
  EXPECT_EQ(player.getJSONArray("walkResults").toString(),
            JSONArray()
                .put(Json::obj("id", id, "accepted", true, "x", 11, "y", 10, "floor", 7))
                .toString());
  EXPECT_EQ(player.getInt("moveSequence"), sequence + 1);
  EXPECT_EQ(player.getInt("moveDurationMs"), 300);

  // A wrong "fromX" and a step into the guide are refused where the player stands.
  auto refused = [&](const JSONObject& action, int x, int y) {
    const int32_t n = s.socket->send(action);
    const JSONObject result = s.player.reply(n)
                                  .second.getJSONObject("player")
                                  .getJSONArray("walkResults")
                                  .getJSONObject(0);
    EXPECT_EQ(result.getInt("id"), n);
    EXPECT_FALSE(result.getBoolean("accepted"));
    EXPECT_EQ(result.getInt("x"), x);
    EXPECT_EQ(result.getInt("y"), y);
  };
  refused(s.step(1, 0, 10, 10), 11, 10);
  s.act(s.step(-1, 0, 11, 10));
  s.act(s.step(-1, 0, 10, 10));
  refused(s.step(-1, 0, 9, 10), 9, 10);  // npc-guia stands on (8,10)

  // The hatch at (9,8) leads down: a full state on floor 8.
  s.act(s.step(0, -1, 9, 10));
  auto [down, below] = s.act(s.step(0, -1, 9, 9));
  EXPECT_FALSE(down.optBoolean("delta", false));
  EXPECT_EQ(below.getJSONObject("player").getInt("floor"), 8);
  EXPECT_EQ(below.getJSONObject("map").getInt("floor"), 8);
  EXPECT_EQ(below.getJSONObject("daylight").getString("zone"), "underground");
}

TEST(LocalWorld, ServerWalkedMove) {
  LocalWorld world;
  Session s(world);
  const int before = s.first.getJSONObject("player").getInt("moveSequence");
  const size_t from = s.player.count();
  s.act(Json::obj("type", "move", "x", 12, "y", 10));
  const JSONObject there = s.player.until(from, [](const JSONObject& snapshot) {
    const JSONObject p = snapshot.getJSONObject("player");
    return p.getInt("x") == 12 && p.getInt("y") == 10;
  });
  // From (10,10) to (12,10) is two tiles, and each tile walked by the server raises the sequence
  // by one.
  EXPECT_EQ(there.getJSONObject("player").getInt("moveSequence"), before + 2);
}

TEST(LocalWorld, CombatLootAndItems) {
  LocalWorld world;
  Session s(world);
  size_t from = s.player.count();
  s.act(Json::obj("type", "move", "x", 12, "y", 10));
  s.player.until(from, [](const JSONObject& snapshot) {
    return snapshot.getJSONObject("player").getInt("x") == 12;
  });

  // Two turns of 10 hp, a second apart, kill the rat and leave its bag.
  from = s.player.count();
  // The clock starts before the attack is sent. The first blow is already in the reply, with 10 hp
  // left, and the second comes a second later; asking for 900 ms leaves some slack for timing.
  const auto started = std::chrono::steady_clock::now();
  const JSONObject first = s.act(Json::obj("type", "attack", "targetId", "m1")).second;
  EXPECT_EQ(entity(first, "m1").getInt("hp"), 10);
  const JSONObject after = s.player.until(
      from, [](const JSONObject& snapshot) { return !entity(snapshot, "m1").has("id"); });
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
  // Read from the same snapshot in which the rat is first gone, so the bag must appear together
  // with its death.
  const JSONObject bag = entity(after, "b1");
  ASSERT_TRUE(bag.has("id"));
  EXPECT_EQ(bag.getString("kind"), "loot");
  EXPECT_EQ(bag.getInt("x"), 13);
  EXPECT_EQ(bag.getInt("y"), 10);
  EXPECT_EQ(bag.getInt("reach"), 4);
  EXPECT_EQ(bag.getInt("gold"), 15);
  EXPECT_EQ(ofBase(bag.getJSONArray("items"), "pocao_vida").getInt("quantity"), 2);

  // Five tiles away the bag is out of reach; one tile away it is collected.
  from = s.player.count();
  // The bag lies at (13,10) with reach 4: from y 15 the distance is 5, from y 11 it is 1.
  s.act(Json::obj("type", "move", "x", 13, "y", 15));
  s.player.until(from, [](const JSONObject& snapshot) {
    return snapshot.getJSONObject("player").getInt("y") == 15;
  });
  // An action refused by the rules is still answered, with the text in the message's "error", so
  // act() returns normally.
  const JSONObject far = s.act(Json::obj("type", "collectLoot", "bagId", "b1", "all", true)).first;
  EXPECT_EQ(far.optString("error"), "Você está longe demais.");
  from = s.player.count();
  s.act(Json::obj("type", "move", "x", 13, "y", 11));
  s.player.until(from, [](const JSONObject& snapshot) {
    return snapshot.getJSONObject("player").getInt("y") == 11;
  });
  const int gold = s.player.latest().getJSONObject("player").getInt("gold");
  auto [taken, full] = s.act(Json::obj("type", "collectLoot", "bagId", "b1", "all", true));
  EXPECT_FALSE(taken.has("error"));
  EXPECT_EQ(full.getJSONObject("player").getInt("gold"), gold + 15);
  const JSONObject potions =
      ofBase(full.getJSONObject("player").getJSONArray("inventory"), "pocao_vida");
  EXPECT_EQ(potions.getInt("quantity"), 2);
  // The row's own id differs from the catalogue id; the "use" action further down must name this
  // one.
  EXPECT_NE(potions.optString("id"), "pocao_vida");
  EXPECT_FALSE(entity(full, "b1").has("id"));

  // A cast at once after another meets its cooldown.
  const JSONObject cast =
      s.act(Json::obj("type", "cast", "skillId", "golpe_firme", "targetId", "m2")).first;
  EXPECT_FALSE(cast.has("error")) << cast.optString("error");
  const JSONObject again =
      s.act(Json::obj("type", "cast", "skillId", "golpe_firme", "targetId", "m2")).first;
  EXPECT_EQ(again.optString("error"), "Habilidade em recarga.");

  // A potion raises hp.
  const int hp = full.getJSONObject("player").getInt("hp");
  auto [used, healed] =
      s.act(Json::obj("type", "use", "itemId", potions.getString("id"), "targetId", ""));
  EXPECT_FALSE(used.has("error"));
  EXPECT_GT(healed.getJSONObject("player").getInt("hp"), hp);

  // The dealer answers an interaction with its greeting and its offers; the
  // guide, who speaks through its conversation, opens no window.
  from = s.player.count();
  s.act(Json::obj("type", "move", "x", 10, "y", 10));
  // Both coordinates change on the way from (13,11) to (10,10), so both are checked before the
  // dealer is addressed.
  s.player.until(from, [](const JSONObject& snapshot) {
    return snapshot.getJSONObject("player").getInt("x") == 10 &&
           snapshot.getJSONObject("player").getInt("y") == 10;
  });
  const JSONObject talk = s.act(Json::obj("type", "interact", "entityId", "npc-mercador")).first;
  EXPECT_FALSE(talk.has("error"));
  EXPECT_EQ(talk.getJSONObject("interaction").getString("entityId"), "npc-mercador");
  EXPECT_EQ(talk.getJSONObject("interaction").getString("role"), "seller");
  EXPECT_FALSE(talk.getJSONObject("interaction").getString("greeting").empty());
  EXPECT_GT(talk.getJSONObject("interaction").getJSONArray("shop").length(), 0);
  const JSONObject guide = s.act(Json::obj("type", "interact", "entityId", "npc-guia")).first;
  EXPECT_FALSE(guide.has("error"));
  EXPECT_FALSE(guide.has("interaction"));
  EXPECT_TRUE(s.player.errors.empty());
}

}  // namespace
}  // namespace orvek
