// A held direction walks over the game port: the predicted step leaves
// through the activity as a "walkStep" action, and the server's accepted
// result keeps the prediction as it is.
#include <condition_variable>
#include <mutex>

#include "game/net/GameSocket.h"
#include "game/net/game_port_server.h"
#include "game/world/world_view_probe.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

// The connection's states, handed over to the test's (UI) thread.
class States final : public GameSocket::Listener {
 public:
  // The listener and the waiting test share the list, so the append happens under the lock, and
  // the waiter is woken to count again.
  void message(droid::JSONObject snapshot, droid::JSONObject) override {
    std::lock_guard<std::mutex> hold(mutex);
    snapshots.push_back(snapshot);
    changed.notify_all();
  }
  void status(bool) override {}
  void error(std::exception_ptr) override {}
  void disconnected(GameSocket*) override {}
  void latency() override {}
  // Counts states from the first one received, starting at 1, not from the moment of the call:
  // wait(2) returns at once if the second state came in while the test was busy with the first.
  // After 15 seconds without enough states it gives a null object, which the callers' ASSERT_TRUE
  // turns into a failure instead of a hang.
  droid::JSONObject wait(size_t count) {
    std::unique_lock<std::mutex> hold(mutex);
    changed.wait_for(hold, std::chrono::seconds(15), [&] { return snapshots.size() >= count; });
    return snapshots.size() >= count ? snapshots[count - 1] : droid::JSONObject(nullptr);
  }
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<droid::JSONObject> snapshots;
};

TEST_F(WorldTest, AHeldDirectionWalksOverTheGamePort) {
  GamePortServer server("walk");
  ASSERT_GT(server.port, 0);
  States states;
  activity->socket =
      std::make_shared<GameSocket>(std::make_shared<TicketEndpoint>(server.port), &states);
  activity->socket->start();
  // The activity is the world view's host, in the world.
  enterWorld();
  auto walking = std::make_shared<WorldView>(activity.get(), activity->updater, catalog(),
                                             fixtureJson("world.json"), activity.get());
  const droid::JSONObject first = states.wait(1);
  ASSERT_TRUE(first);
  // The socket reports to states, so the test itself passes the snapshot on to the activity and to
  // the view.
  activity->snapshot = first;
  walking->accept(first, true, now());
  walking->setIntent(1, 0);
  ASSERT_TRUE(WorldViewProbe::motion(*walking).current);
  // The step sent stays pending until a state answers it.
  EXPECT_EQ(WorldViewProbe::motion(*walking).pending.size(), 1u);

  const droid::JSONObject second = states.wait(2);
  ASSERT_TRUE(second);
  // The step began at 1000000 and takes 140 ms from x = 10 to 11, so 40 ms in, the sample is 10 +
  // 40/140, about 10.29. A restarted or snapped step would give another start or position.
  at(now() + 40);
  walking->accept(second, false, now());
  // Accepted where it was predicted: the step runs on, nothing snapped.
  EXPECT_TRUE(WorldViewProbe::motion(*walking).pending.empty());
  ASSERT_TRUE(WorldViewProbe::motion(*walking).current);
  EXPECT_EQ(WorldViewProbe::motion(*walking).current->to, (NativeStepMotion::Point{11, 8}));
  EXPECT_DOUBLE_EQ(WorldViewProbe::motion(*walking).current->startedAt, 1000000);
  EXPECT_DOUBLE_EQ(WorldViewProbe::motion(*walking).sample(static_cast<double>(now())).x,
                   10 + 40.0 / 140);

  activity->socket->send(Json::obj("type", "done"));
  server.finish();
  // The socket was given a bare pointer to states, so it is closed and released before that local
  // goes away.
  activity->socket->close();
  activity->socket.reset();
  leaveWorld();
  const auto actions = server.actions();
  ASSERT_GE(actions.size(), 1u);
  // Compared as text, so the order of the keys counts too. fromX and fromY name the cell being
  // left, (10, 8), not the target (11, 8).
  EXPECT_EQ(actions[0].getJSONObject("action").toString(),
            R"({"type":"walkStep","dx":1,"dy":0,"fromX":10,"fromY":8,"floor":7,)"
            R"("language":"pt-BR","terrainKey":"0123456789abcdef0123456789abcdef"})");
  EXPECT_EQ(actions[0].getInt("id"), 1);
}

TEST_F(WorldTest, WithoutAConnectionNoStepLeaves) {
  auto walking = std::make_shared<WorldView>(activity.get(), activity->updater, catalog(),
                                             fixtureJson("world.json"), activity.get());
  walking->accept(state());
  walking->setIntent(1, 0);
  EXPECT_FALSE(WorldViewProbe::motion(*walking).current);
  // With no socket the activity returns 0 rather than a step id, and the view then starts no
  // prediction.
  EXPECT_EQ(activity->walkStep(Json::obj("type", "walkStep")), 0);
}

}  // namespace
}  // namespace orvek::test
