// Text values: their bytes kept whole through copies, moves, the reader and
// the writer at every length around the handle's and the pool's limits,
// copies that outlive the tree they came from or cross threads, and making
// or copying one costs no allocation from the system.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "support/allocation_count.h"

namespace {

using droid::JsonText;
using droid::Obj;

// Lengths at and around the handle's own room (7 bytes), a pool step, the
// writer's 16-byte reads and the largest pooled block (1 KiB).
const std::size_t kLengths[] = {0,  1,  6,   7,    8,    9,    15,   16,
                                17, 31, 100, 1000, 1016, 1017, 1024, 5000};

// A text of n bytes that uses every byte value: a zero byte, a byte past
// ASCII and a two-byte character among them.
std::string bytesOf(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('a' + (i * 7) % 26);
  if (n >= 3) s[1] = '\0';
  if (n >= 5) s[n - 2] = '\xFF';
  if (n >= 9) s.replace(4, 2, "\xC3\xA9");
  return s;
}

// The same bytes, each as the JSON text of a character the reader gives
// them back for: "\u0000" for the zero byte, the rest as they are.
std::string jsonOf(const std::string& bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    if (c == '\0') {
      out += "\\u0000";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

TEST(JsonTextTest, EveryLengthKeepsItsBytesThroughCopiesAndMoves) {
  for (std::size_t n : kLengths) {
    const std::string bytes = bytesOf(n);
    auto made = std::make_unique<JsonText>(bytes);
    EXPECT_EQ(made->view(), bytes) << n;
    EXPECT_EQ(made->size(), n);
    EXPECT_EQ(made->empty(), n == 0);
    JsonText copy = *made;
    JsonText assigned("x");
    assigned = *made;
    made.reset();
    EXPECT_EQ(copy.view(), bytes) << n;
    EXPECT_EQ(assigned.view(), bytes) << n;
    EXPECT_TRUE(copy == assigned);
    JsonText moved = std::move(copy);
    EXPECT_TRUE(copy.empty()) << n;
    EXPECT_EQ(copy.view(), "");
    assigned = std::move(moved);
    const JsonText& same = assigned;
    assigned = same;
    EXPECT_EQ(assigned.str(), bytes) << n;
    EXPECT_EQ(std::string(assigned), bytes) << n;
    // One byte more or less is another text.
    EXPECT_FALSE(assigned == JsonText(bytes + "a")) << n;
    if (n > 0) {
      EXPECT_FALSE(assigned == JsonText(bytes.substr(0, n - 1))) << n;
    }
  }
}

TEST(JsonTextTest, TextsReadAndWrittenAtEveryLengthAreTheirBytes) {
  for (std::size_t n : kLengths) {
    const std::string bytes = bytesOf(n);
    // Alone, as a member and as an element, with a value after it.
    const droid::JSONObject read("{\"t\":" + jsonOf(bytes) + ",\"l\":[" + jsonOf(bytes) + ",1]}");
    const Obj member = read.opt("t");
    ASSERT_EQ(member.index(), 5u) << n;
    EXPECT_EQ(std::get<JsonText>(member).view(), bytes) << n;
    EXPECT_EQ(read.getJSONArray("l").optString(0), bytes) << n;
    // Written back, then read again: the same text.
    droid::JSONObject made;
    made.put("t", Obj(bytes));
    const droid::JSONObject again(made.toString());
    EXPECT_EQ(again.getString("t"), bytes) << n;
    EXPECT_EQ(made.toString(), droid::JSONObject(made.toString()).toString()) << n;
  }
  // The writer's quoting of the texts it reads 16 bytes at a time.
  for (std::size_t n : {7u, 8u, 9u, 15u, 16u, 17u}) {
    const std::string plain(n - 1, 'q');
    droid::JSONObject o;
    o.put("a", Obj(plain + "\""));
    o.put("b", Obj(plain + "z"));
    EXPECT_EQ(o.toString(), "{\"a\":\"" + plain + "\\\"\",\"b\":\"" + plain + "z\"}") << n;
  }
}

TEST(JsonTextTest, ACopyOutlivesTheTreeItCameFromAndCrossesThreads) {
  std::string document = "{";
  for (std::size_t n : kLengths) {
    document += "\"k" + std::to_string(n) + "\":" + jsonOf(bytesOf(n)) + ",";
  }
  document += "\"end\":0}";
  std::vector<Obj> values;
  std::vector<JsonText> texts;
  {
    const droid::JSONObject tree(document);
    for (std::size_t n : kLengths) {
      values.push_back(tree.opt("k" + std::to_string(n)));
      texts.push_back(std::get<JsonText>(values.back()));
    }
  }
  // Copies held by four threads at once, made and let go many times there.
  std::vector<std::thread> workers;
  for (int w = 0; w < 4; ++w) {
    workers.emplace_back([&texts] {
      for (int round = 0; round < 200; ++round) {
        std::vector<JsonText> mine = texts;
        Obj held(mine.back());
        mine.clear();
      }
    });
  }
  for (std::thread& t : workers) t.join();
  for (std::size_t i = 0; i < std::size(kLengths); ++i) {
    const std::string expected = bytesOf(kLengths[i]);
    EXPECT_EQ(std::get<JsonText>(values[i]).view(), expected) << kLengths[i];
    EXPECT_EQ(texts[i].view(), expected) << kLengths[i];
  }
}

TEST(JsonTextTest, MakingAndCopyingATextAllocatesNothingFromTheSystem) {
  if (!::test::AllocationCount::available()) GTEST_SKIP() << "no allocation count in this build";
  // Texts up to what the pool holds: made, copied into values and members,
  // read back and let go. The pool's blocks are warmed once first.
  static const std::string source(1016, 'x');
  auto work = [] {
    droid::JSONObject o;
    for (std::size_t n : kLengths) {
      if (n > source.size()) continue;
      const std::string_view bytes(source.data(), n);
      Obj value(bytes);
      Obj copy = value;
      o.put("v", copy);
      JsonText text = std::get<JsonText>(o.opt("v"));
      if (text.view() != bytes) ADD_FAILURE() << n;
    }
  };
  work();
  EXPECT_EQ(::test::AllocationCount::of(work), 0);
}

}  // namespace
