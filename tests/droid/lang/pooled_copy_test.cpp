// The pooled copies of lists walked while they may change: what they hold,
// the reuse of their storage and the pool's bounds.

#include "droid/lang/pooled_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/allocation_count.h"

namespace droid {
namespace {

// Each copy holds exactly its source, also a copy taken while another is
// alive (a walk inside a walk) and one that takes over storage a longer list
// left behind; nothing the copies hold outlives them.
TEST(PooledCopyTest, CopiesHoldTheirSourceWhateverStorageTheyReuse) {
  auto held = std::make_shared<int>(7);
  const std::vector<std::vector<std::shared_ptr<int>>> sources = {
      {held, std::make_shared<int>(1), std::make_shared<int>(2), std::make_shared<int>(3)},
      {},
      {std::make_shared<int>(4)},
      {held, held},
  };
  for (const auto& outerSource : sources) {
    PooledCopy outer(outerSource);
    for (const auto& innerSource : sources) {
      PooledCopy inner(innerSource);
      EXPECT_EQ(inner.list(), innerSource);
      EXPECT_EQ(outer.list(), outerSource);
    }
  }
  EXPECT_EQ(held.use_count(), 4);  // `held` and its three places in the sources
}

// A walk made again (and a walk inside it) takes the room the first one gave
// back; the copy that grew past the kept room is freed rather than kept.
TEST(PooledCopyTest, TheSecondWalkAllocatesNothingAndAHugeListIsNotKept) {
  const std::vector<std::string*> some(40, nullptr);
  const std::vector<std::string*> nested(9, nullptr);
  const auto walk = [&] {
    PooledCopy outer(some);
    PooledCopy inner(nested);
    EXPECT_EQ(outer.size() + inner.size(), 49u);
  };
  walk();
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(::test::AllocationCount::of(walk), 0);
  }

  const size_t kept = PooledCopy<std::string*>::keptForTesting();
  ASSERT_GE(kept, 2u);
  {
    PooledCopy huge(std::vector<std::string*>(PooledCopy<std::string*>::kKeptRoom + 1, nullptr));
    EXPECT_EQ(PooledCopy<std::string*>::keptForTesting(), kept - 1);
  }
  // The huge copy's storage went; the pool holds one list fewer.
  EXPECT_EQ(PooledCopy<std::string*>::keptForTesting(), kept - 1);

  // However deep the walks, the pool keeps at most kKeptLists lists.
  {
    std::vector<std::unique_ptr<PooledCopy<std::string*>>> deep;
    for (size_t i = 0; i < PooledCopy<std::string*>::kKeptLists + 8; ++i)
      deep.push_back(std::make_unique<PooledCopy<std::string*>>(some));
  }
  EXPECT_EQ(PooledCopy<std::string*>::keptForTesting(), PooledCopy<std::string*>::kKeptLists);
}

}  // namespace
}  // namespace droid
