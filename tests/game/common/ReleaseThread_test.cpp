#include "game/common/ReleaseThread.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/json_build.h"
#include "game/common/Json.h"
#include "game/common/RowsById.h"

namespace orvek {
namespace {

using droid::JSONArray;
using droid::JSONObject;

// Where and whether a tree's contents went: a record kept with an array
// inside the tree, whose end is the end of the array's contents. It can hold
// the thread that ends it until the test lets it go.
struct Gone {
  std::mutex lock;
  std::condition_variable changed;
  bool gone = false;
  std::thread::id thread;
  bool holding = false;

  void waitUntilGone() {
    std::unique_lock<std::mutex> hold(lock);
    changed.wait(hold, [this] { return gone; });
  }
  void letGo() {
    std::lock_guard<std::mutex> hold(lock);
    holding = false;
    changed.notify_all();
  }
  bool isGone() {
    std::lock_guard<std::mutex> hold(lock);
    return gone;
  }
};

struct Witness final : droid::detail::JsonMemo {
  explicit Witness(std::shared_ptr<Gone> g) : gone(std::move(g)) {}
  ~Witness() override {
    std::unique_lock<std::mutex> hold(gone->lock);
    gone->gone = true;
    gone->thread = std::this_thread::get_id();
    gone->changed.notify_all();
    gone->changed.wait(hold, [this] { return !gone->holding; });
  }
  std::shared_ptr<Gone> gone;
};

JSONArray rowsOf(const std::vector<JSONObject>& rows) {
  JSONArray out;
  for (const JSONObject& row : rows) out.put(droid::Obj(row));
  return out;
}

// A state of a few entity rows whose "entities" array reports its end.
JSONObject watched(const std::shared_ptr<Gone>& gone, const std::string& id = "m1") {
  JSONArray rows;
  rows.put(droid::Obj(Json::obj("id", id, "kind", "monster", "hp", 3)));
  rows.put(droid::Obj(Json::obj("id", id + "b", "kind", "player", "hp", 1)));
  droid::detail::JsonBuild::keep(rows, std::make_unique<Witness>(gone));
  return Json::obj("entities", rows, "time", 5);
}

TEST(ReleaseThread, LetsGoOfTheLastHandleOffTheCallersThreadAndOnlyCountsDownAShared) {
  ReleaseThread releases;
  auto alone = std::make_shared<Gone>();
  auto shared = std::make_shared<Gone>();
  const JSONObject kept = watched(shared);
  releases.release(watched(alone));
  releases.release(JSONObject(kept));
  releases.release(JSONObject(nullptr));
  releases.drain();

  EXPECT_TRUE(alone->isGone());
  EXPECT_NE(alone->thread, std::this_thread::get_id());
  // The handle still held keeps its tree whole and as it was.
  EXPECT_FALSE(shared->isGone());
  EXPECT_EQ(Json::array(kept, "entities").optJSONObject(1).optString("id"), "m1b");
  EXPECT_EQ(kept.optInt("time", 0), 5);
}

TEST(ReleaseThread, PastTheWaitingBoundTheCallerLetsGoAndTheEndLetsGoOfWhatWaits) {
  auto first = std::make_shared<Gone>();
  first->holding = true;
  std::vector<std::shared_ptr<Gone>> waiting;
  auto over = std::make_shared<Gone>();
  {
    ReleaseThread releases;
    // The thread is held inside the first release while the others queue.
    releases.release(watched(first));
    first->waitUntilGone();
    for (size_t i = 0; i < ReleaseThread::kWaiting; ++i) {
      waiting.push_back(std::make_shared<Gone>());
      releases.release(watched(waiting.back()));
    }
    releases.release(watched(over));
    EXPECT_TRUE(over->isGone());
    EXPECT_EQ(over->thread, std::this_thread::get_id());
    for (const auto& w : waiting) EXPECT_FALSE(w->isGone());
    first->letGo();
  }
  for (const auto& w : waiting) EXPECT_TRUE(w->isGone());
}

TEST(EntitiesById, AStateTheIndexStopsKeepingGoesToTheReleaseThreadAndItsSharedRowsStay) {
  auto releases = std::make_shared<ReleaseThread>();
  releaseEntitiesThrough(releases);
  auto gone = std::make_shared<Gone>();
  JSONObject first = watched(gone, "a");
  const JSONObject shared = Json::array(first, "entities").optJSONObject(0);
  entitiesById(first);
  first = JSONObject(nullptr);

  // Two newer states, the second sharing a row with the first: the first
  // state is no longer kept, and goes off this thread.
  const JSONObject second = Json::obj("entities", rowsOf({Json::obj("id", "b", "hp", 2)}));
  const JSONObject third = Json::obj("entities", rowsOf({shared, Json::obj("id", "c", "hp", 1)}));
  entitiesById(second);
  EXPECT_FALSE(gone->isGone());
  const EntityRows& rows = entitiesById(third);
  releases->drain();
  EXPECT_TRUE(gone->isGone());
  EXPECT_NE(gone->thread, std::this_thread::get_id());
  ASSERT_NE(rows.find("a"), nullptr);
  EXPECT_EQ(rows.find("a")->row.optInt("hp", 0), 3);
  EXPECT_TRUE(rows.find("a")->value.value.alive);
  EXPECT_EQ(&entitiesById(second), &entitiesById(second));
  EXPECT_NE(entitiesById(second).find("b"), nullptr);

  // Without a release thread the state goes on the calling thread.
  releases.reset();
  auto local = std::make_shared<Gone>();
  entitiesById(watched(local, "d"));
  entitiesById(second);
  entitiesById(third);
  EXPECT_TRUE(local->isGone());
  EXPECT_EQ(local->thread, std::this_thread::get_id());
}

}  // namespace
}  // namespace orvek
