// The JSON containers' block pool: blocks of every size, reuse, and values
// that cross threads or outlive the thread that made them.

#include "droid/data/json_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace {

using droid::detail::JsonPool;

TEST(JsonPoolTest, BlocksOfEverySizeKeepTheirBytes) {
  // Every size up to the largest pooled one and past it, all alive at once,
  // each filled with its own byte; half released and taken again.
  std::vector<std::pair<unsigned char*, std::size_t>> blocks;
  for (std::size_t size = 1; size <= JsonPool::kLargest + 40; size += 7) {
    auto* p = static_cast<unsigned char*>(JsonPool::allocate(size));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
    std::memset(p, static_cast<int>(size & 0xFF), size);
    blocks.emplace_back(p, size);
  }
  for (std::size_t i = 0; i < blocks.size(); i += 2) {
    JsonPool::release(blocks[i].first, blocks[i].second);
    blocks[i].first = static_cast<unsigned char*>(JsonPool::allocate(blocks[i].second));
    std::memset(blocks[i].first, static_cast<int>(blocks[i].second & 0xFF), blocks[i].second);
  }
  for (const auto& [p, size] : blocks) {
    for (std::size_t k = 0; k < size; ++k) {
      ASSERT_EQ(p[k], static_cast<unsigned char>(size & 0xFF)) << size << " at " << k;
    }
  }
  for (const auto& [p, size] : blocks) JsonPool::release(p, size);
  // A released block of a size is what the next request of that size gets.
  void* first = JsonPool::allocate(100);
  JsonPool::release(first, 100);
  void* again = JsonPool::allocate(97);
  EXPECT_EQ(again, first);
  JsonPool::release(again, 97);
}

TEST(JsonPoolTest, AThreadHoldingManyBlocksGoesOnInLargeSlabs) {
  // Far more blocks than the ordinary slabs of a thread hold, on a thread of
  // its own: the later ones come from large slabs and keep their bytes too.
  std::thread([] {
    constexpr std::size_t kSize = 1000;
    constexpr std::size_t kBlocks = 6000;  // about 6 MB
    std::vector<unsigned char*> blocks;
    std::unordered_set<std::uintptr_t> distinct;
    for (std::size_t i = 0; i < kBlocks; ++i) {
      auto* p = static_cast<unsigned char*>(JsonPool::allocate(kSize));
      ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << i;
      std::memset(p, static_cast<int>(i & 0xFF), kSize);
      blocks.push_back(p);
      distinct.insert(reinterpret_cast<std::uintptr_t>(p));
    }
    EXPECT_EQ(distinct.size(), kBlocks);
    for (std::size_t i = 0; i < kBlocks; ++i) {
      ASSERT_EQ(blocks[i][0], static_cast<unsigned char>(i & 0xFF)) << i;
      ASSERT_EQ(blocks[i][kSize - 1], static_cast<unsigned char>(i & 0xFF)) << i;
    }
    for (unsigned char* p : blocks) JsonPool::release(p, kSize);
  }).join();
}

droid::JSONObject tree(int rows) {
  std::string text = "{\"rows\":[";
  for (int i = 0; i < rows; ++i) {
    if (i) text += ',';
    text += "{\"id\":" + std::to_string(i) + ",\"name\":\"row " + std::to_string(i) +
            " with a name long enough for the heap\",\"tags\":[1,2,3],\"at\":{\"x\":" +
            std::to_string(i % 7) + "}}";
  }
  text += "]}";
  return droid::JSONObject(text);
}

// Values released on a thread that has ended its own lists.
struct LateRelease {
  droid::JSONObject value{nullptr};
};

TEST(JsonPoolTest, ValuesCrossAndOutliveThreads) {
  const std::string expected = tree(300).toString();
  // Made on a worker, read and dropped here after the worker has ended.
  droid::JSONObject made(nullptr);
  std::thread([&made] { made = tree(300); }).join();
  EXPECT_EQ(made.toString(), expected);
  made = droid::JSONObject(nullptr);

  // Made here, dropped on a worker; a worker whose thread-local holder
  // lets go of its tree only while the thread ends.
  droid::JSONObject mine = tree(300);
  std::thread([value = std::move(mine)]() mutable { value = droid::JSONObject(nullptr); }).join();
  std::thread([] {
    thread_local LateRelease late;
    late.value = tree(300);
    droid::JSONObject scratch = tree(50);
  }).join();

  // Several threads at once, each making, sharing and dropping trees.
  std::vector<std::thread> workers;
  std::vector<std::string> seen(4);
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([w, &seen] {
      for (int round = 0; round < 20; ++round) {
        droid::JSONObject t = tree(40 + w);
        if (round == 19) seen[static_cast<std::size_t>(w)] = t.toString();
      }
    });
  }
  for (std::thread& t : workers) t.join();
  for (int w = 0; w < 4; ++w) {
    EXPECT_EQ(seen[static_cast<std::size_t>(w)], tree(40 + w).toString()) << w;
  }
  // What the ended threads left is drawn on again here.
  std::vector<droid::JSONObject> more;
  for (int i = 0; i < 40; ++i) more.push_back(tree(200));
  for (const droid::JSONObject& t : more) ASSERT_EQ(t.toString(), more.front().toString());
  EXPECT_EQ(tree(300).toString(), expected);
}

TEST(JsonPoolTest, BlocksFreedInAnyOrderComeBackOnceEachAndWhole) {
  // Blocks of the smallest size and of a row's, freed in an order of their
  // own past the most a thread keeps, some taken between the frees: each
  // block taken again is handed out once, and fills to its last byte
  // without touching another.
  for (const std::size_t size : {std::size_t{16}, std::size_t{448}}) {
    std::vector<unsigned char*> made(3000);
    for (auto& p : made) p = static_cast<unsigned char*>(JsonPool::allocate(size));
    std::vector<unsigned char*> held;
    for (std::size_t i = 0; i < made.size(); ++i) {
      JsonPool::release(made[(i * 7919) % made.size()], size);
      if (i % 5 == 4) held.push_back(static_cast<unsigned char*>(JsonPool::allocate(size)));
    }
    while (held.size() < made.size() + 600) {
      held.push_back(static_cast<unsigned char*>(JsonPool::allocate(size)));
    }
    const std::unordered_set<unsigned char*> distinct(held.begin(), held.end());
    EXPECT_EQ(distinct.size(), held.size()) << size;
    for (std::size_t i = 0; i < held.size(); ++i) {
      std::memset(held[i], static_cast<int>(i & 0xFF), size);
    }
    for (std::size_t i = 0; i < held.size(); ++i) {
      for (std::size_t k = 0; k < size; ++k) {
        ASSERT_EQ(held[i][k], static_cast<unsigned char>(i & 0xFF)) << size << " block " << i;
      }
    }
    for (unsigned char* p : held) JsonPool::release(p, size);
  }
}

TEST(JsonPoolTest, BlocksFreedOnAnotherThreadFlowBack) {
  // A decoding thread's blocks dropped by a reading thread: the reader keeps
  // a few, the rest serve the next decoding thread instead of new slabs.
  constexpr std::size_t kSize = 48;
  std::vector<void*> made(6000);
  std::thread([&made] {
    for (void*& p : made) p = JsonPool::allocate(kSize);
  }).join();
  std::unordered_set<void*> dropped(made.begin(), made.end());
  for (void* p : made) JsonPool::release(p, kSize);
  std::size_t reused = 0;
  std::thread([&dropped, &reused] {
    std::vector<void*> again(5000);
    for (void*& p : again) p = JsonPool::allocate(kSize);
    for (void* p : again) reused += dropped.count(p);
    for (void* p : again) JsonPool::release(p, kSize);
  }).join();
  EXPECT_GE(reused, 4000u);
}

TEST(JsonPoolTest, AFreshThreadsTreeTakesTheMemoryMadeReadyAhead) {
  // Memory made ready ahead is topped up, not added to, and a fresh thread
  // building a large tree (its ordinary slabs, then large ones) takes it
  // instead of new slabs; its blocks keep their bytes.
  constexpr std::size_t kReady = std::size_t{8} << 20;
  droid::readyJsonMemory(kReady);
  ASSERT_GE(JsonPool::readyBytes(), kReady);
  const std::size_t slabs = JsonPool::slabBytes(), ready = JsonPool::readyBytes();
  droid::readyJsonMemory(kReady);
  EXPECT_EQ(JsonPool::slabBytes(), slabs);
  EXPECT_EQ(JsonPool::readyBytes(), ready);

  // Blocks of one size on a fresh thread until 4 MiB of the stock is taken
  // (after what earlier threads passed on of that size).
  std::thread([ready] {
    constexpr std::size_t kSize = 944;
    constexpr std::size_t kTaken = std::size_t{4} << 20, kMost = std::size_t{64} << 20;
    std::vector<unsigned char*> blocks;
    while (ready - JsonPool::readyBytes() < kTaken && blocks.size() * kSize < kMost) {
      auto* p = static_cast<unsigned char*>(JsonPool::allocate(kSize));
      std::memset(p, static_cast<int>(blocks.size() & 0xFF), kSize);
      blocks.push_back(p);
    }
    EXPECT_GE(ready - JsonPool::readyBytes(), kTaken);
    const droid::JSONObject made = tree(500);
    EXPECT_EQ(made.toString(), tree(500).toString());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      ASSERT_EQ(blocks[i][kSize - 1], static_cast<unsigned char>(i & 0xFF)) << i;
      JsonPool::release(blocks[i], kSize);
    }
  }).join();
  EXPECT_EQ(JsonPool::slabBytes(), slabs);
}

}  // namespace
