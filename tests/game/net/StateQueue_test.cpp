// The states waiting for the UI thread: a few keep their snapshots, older
// ones keep only what answers their frame, and nothing grows without bound.

#include "game/net/StateQueue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/common/Json.h"

namespace orvek {
namespace {

droid::JSONObject frame(int reply, bool welcome = false) {
  droid::JSONObject m = Json::obj("reply", reply, "state", Json::obj("tick", reply));
  if (welcome) m.put("welcome", true);
  return m;
}

TEST(StateQueueTest, OlderStatesThinAndKeepTheirAnswers) {
  StateQueue queue;
  // Only the push into an empty queue asks for a taker.
  std::vector<bool> asked;
  for (int i = 1; i <= 6; ++i) {
    asked.push_back(queue.push(Json::obj("tick", i), frame(i, i == 2), i, i));
  }
  EXPECT_EQ(asked, (std::vector<bool>{true, false, false, false, false, false}));
  // A frame without a snapshot is not a state.
  EXPECT_FALSE(queue.push(droid::JSONObject(nullptr), frame(99), 0, 0));

  std::vector<std::string> seen;
  bool more = true;
  while (std::optional<StateQueue::Entry> e = queue.pop(more)) {
    seen.push_back(std::to_string(e->message.getInt("reply")) + (e->thin() ? " thin" : " full") +
                   (e->message.has("state") ? " state" : "") + (e->welcome ? " welcome" : ""));
    if (!e->thin()) {
      EXPECT_EQ(e->snapshot.getInt("tick"), e->message.getInt("reply"));
    }
    EXPECT_EQ(more, seen.size() < 6);
  }
  // The welcome of the second frame went on to the fourth, the oldest full
  // one left.
  EXPECT_EQ(seen, (std::vector<std::string>{"1 thin", "2 thin", "3 thin", "4 full state welcome",
                                            "5 full state", "6 full state"}));
  EXPECT_FALSE(more);
  EXPECT_TRUE(queue.push(Json::obj("tick", 7), frame(7), 7, 7));
}

TEST(StateQueueTest, AStuckTakerLeavesABoundedQueue) {
  StateQueue queue;
  for (int i = 1; i <= 1000; ++i) queue.push(Json::obj("tick", i), frame(i), i, i);
  EXPECT_EQ(queue.size(), StateQueue::MAX_FULL + StateQueue::MAX_THIN);
  EXPECT_EQ(queue.takeDropped(), 1000 - StateQueue::MAX_FULL - StateQueue::MAX_THIN);
  EXPECT_EQ(queue.takeDropped(), 0u);
  // The newest thin entries are the ones kept, in order.
  bool more = false;
  std::optional<StateQueue::Entry> first = queue.pop(more);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->message.getInt("reply"),
            1000 - static_cast<int>(StateQueue::MAX_FULL + StateQueue::MAX_THIN) + 1);
  queue.clear();
  EXPECT_EQ(queue.size(), 0u);
  EXPECT_FALSE(queue.pop(more));
}

}  // namespace
}  // namespace orvek
