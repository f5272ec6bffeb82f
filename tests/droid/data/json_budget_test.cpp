// The JSON reader's memory budget: a text whose values would take far more
// memory than its length can justify is refused as over the budget before
// the memory is taken, while real documents read as before.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "support/error_of.h"
#include "support/heap_peak.h"

namespace {

// `{"a":[{},{},…]}` of about the given size.
std::string arrayBomb(std::size_t bytes, const char* element) {
  std::string s = "{\"a\":[";
  const std::size_t step = std::char_traits<char>::length(element) + 1;
  s.reserve(bytes + 16);
  while (s.size() + step + 3 < bytes) {
    s += element;
    s += ',';
  }
  s += element;
  s += "]}";
  return s;
}

// A game state like the benchmark's: a player with an inventory and rows of
// entities with nested looks and effects, about `bytes` long.
std::string gameState(std::size_t bytes) {
  std::uint32_t seed = 7;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  };
  std::string s = "{\"epoch\":7,\"player\":{\"id\":\"p1\",\"inventory\":[";
  for (int i = 0; i < 40; ++i) {
    if (i) s += ',';
    s += "{\"id\":" + std::to_string(1000 + i) + ",\"baseId\":\"item_" +
         std::to_string(next() % 500) + "\",\"quantity\":" + std::to_string(next() % 100) + "}";
  }
  s += "]},\"entities\":[";
  for (int i = 0; s.size() < bytes; ++i) {
    if (i) s += ',';
    s += "{\"id\":\"e" + std::to_string(i) +
         "\",\"kind\":\"monster\",\"x\":" + std::to_string(next() % 4096) +
         ",\"y\":" + std::to_string(next() % 4096) + ",\"hp\":" + std::to_string(next() % 1000) +
         ".5,\"moving\":true,\"look\":{\"sheet\":" + std::to_string(next() % 64) +
         ",\"hue\":" + std::to_string(next() % 360) +
         "},\"effects\":[{\"id\":" + std::to_string(next() % 40) +
         ",\"left\":" + std::to_string(next() % 5000) + "}],\"title\":null}";
  }
  s += "]}";
  return s;
}

// What the reader allows any text besides its eight bytes per byte.
constexpr std::size_t kFloor = std::size_t{8} << 20;

TEST(JsonBudgetTest, BombsAreRefusedWithinTheirMemoryBound) {
  // 32 MiB each. Without a memory count: empty objects 1.76 GB, empty
  // elements 2.68 GB, single digits 1.37 GB, empty texts 1 GB.
  struct Case {
    const char* name;
    const char* element;
  };
  for (const Case& c :
       {Case{"objects", "{}"}, Case{"empty", ""}, Case{"digits", "0"}, Case{"texts", "\"\""}}) {
    const std::string bomb = arrayBomb(32u << 20, c.element);
    std::string message;
    const std::size_t peak = test::HeapPeak::of(
        [&] { message = test::failure<droid::JSONException>([&] { droid::JSONObject o(bomb); }); });
    EXPECT_EQ(message.rfind("Over the decoding budget at character ", 0), 0u)
        << c.element << ": " << message.substr(0, 80);
    if (!test::HeapPeak::available()) continue;
    RecordProperty(std::string("peak_bytes_") + c.name, std::to_string(peak));
    EXPECT_GT(peak, 0u) << "the measurement saw no allocation";
    EXPECT_LT(peak, 8 * bomb.size() + kFloor) << c.element << ": peak " << peak;
    // Refused before any of its tree is made: nothing of the memory, which
    // the containers' pool would keep, is taken.
    EXPECT_LT(peak, std::size_t{1} << 20) << c.element << ": peak " << peak;
  }
  if (!test::HeapPeak::available()) GTEST_SKIP() << "the peak is measured under AddressSanitizer";
}

TEST(JsonBudgetTest, DenseContainersAreRefusedAsOverTheBudgetWhereTheyStand) {
  // Refused for the budget, at the place the reader stood when it ran out.
  std::string members = "{";
  for (int i = 0; members.size() < (4u << 20); ++i) members += "\"k" + std::to_string(i) + "\":{},";
  members += "\"end\":1}";
  struct Case {
    std::string text;
    const char* refusal;
  };
  for (const Case& c : {Case{arrayBomb(4u << 20, "[]"), "Over the decoding budget"},
                        Case{arrayBomb(4u << 20, "[[]]"), "Over the decoding budget"},
                        Case{members, "Over the decoding budget"}}) {
    const std::string message =
        test::failure<droid::JSONException>([&] { droid::JSONObject o(c.text); });
    EXPECT_EQ(message.rfind(std::string(c.refusal) + " at character ", 0), 0u)
        << c.text.substr(0, 20) << ": " << message.substr(0, 80);
  }
}

TEST(JsonBudgetTest, RealDocumentsAndSmallTextsReadUntouched) {
  // A game state of 1 MiB and one of 64 KiB read whole and write back the
  // same text.
  for (std::size_t size : {std::size_t{1} << 20, std::size_t{64} << 10}) {
    const std::string text = gameState(size);
    droid::JSONObject state(text);
    EXPECT_EQ(state.toString(), text);
  }
  // Small texts of nothing but empty containers are below the floor.
  const std::string small = arrayBomb(4000, "[]");
  EXPECT_EQ(droid::JSONObject(small).getJSONArray("a").length(),
            static_cast<int>((small.size() - 7) / 3));
  // A dense list of the length a document really holds reads whole; the same
  // list twenty times as long would take forty times its length, and does
  // not.
  auto numbers = [](int count) {
    std::string text = "[";
    for (int i = 1; i < count; ++i) text += "1,";
    return text + "1]";
  };
  EXPECT_EQ(droid::JSONArray(numbers(50000)).length(), 50000);
  const std::string dense = numbers(1000000);
  EXPECT_EQ(test::failure<droid::JSONException>([&] {
              droid::JSONArray a(dense);
            }).rfind("Over the decoding budget at character ", 0),
            0u);
  // A truncated text is still told as one.
  EXPECT_EQ(test::failure<droid::JSONException>([&] {
              droid::JSONArray a("[1,2");
            }).rfind("Unterminated array at character ", 0),
            0u);
}

}  // namespace
