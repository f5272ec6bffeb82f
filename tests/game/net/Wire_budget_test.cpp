// The MessagePack decoder's memory budget: a payload whose values would take
// far more memory than its own bytes is refused as over the budget before
// that memory is taken; a payload the frame limit admits decodes whenever
// its decoded form stays within the bound.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/net/Wire.h"
#include "support/error_of.h"
#include "support/heap_peak.h"

namespace orvek {
namespace {

using Bytes = std::vector<uint8_t>;

// {"a": [element × count]} with an array-32 header.
Bytes bomb(size_t count, const Bytes& element) {
  Bytes p = {0x81,
             0xA1,
             'a',
             0xDD,
             static_cast<uint8_t>(count >> 24),
             static_cast<uint8_t>(count >> 16),
             static_cast<uint8_t>(count >> 8),
             static_cast<uint8_t>(count)};
  p.reserve(p.size() + count * element.size());
  for (size_t i = 0; i < count; ++i) p.insert(p.end(), element.begin(), element.end());
  return p;
}

Bytes payloadOf(const droid::JSONObject& message) {
  Bytes frame = Wire::frame(16, message);
  return Bytes(frame.begin() + 6, frame.end());
}

TEST(WireBudgetTest, BombsAreRefusedWithinTheirMemoryBound) {
  // About 8 MiB each. Without a memory count: empty arrays 640 MB, [{}]
  // pairs 736 MB, one-byte numbers and nils 373 MB each; small arrays of
  // small numbers, where the outer count alone passes, 330 MB.
  Bytes small = {0xDC, 0x00, 60};  // an array-16 of 60 ones
  small.insert(small.end(), 60, 0x01);
  struct Case {
    const char* name;
    size_t count;
    Bytes element;
  };
  for (const Case& c : {Case{"arrays", 8400000, {0x90}}, Case{"pairs", 4200000, {0x91, 0x80}},
                        Case{"numbers", 8400000, {0x01}}, Case{"nils", 8400000, {0xC0}},
                        Case{"small_arrays", 133000, small}}) {
    const Bytes payload = bomb(c.count, c.element);
    std::string message;
    const size_t peak = test::HeapPeak::of(
        [&] { message = test::failure<droid::IOException>([&] { Wire::unpack(payload); }); });
    EXPECT_EQ(message, Wire::In::OVER_BUDGET) << c.name;
    if (test::HeapPeak::available()) {
      RecordProperty(std::string("peak_bytes_") + c.name, std::to_string(peak));
      EXPECT_LT(peak, 8 * payload.size() + Wire::In::BUDGET_FLOOR)
          << "peak " << peak << " for " << payload.size();
    }
  }
}

TEST(WireBudgetTest, RealStatesAndSmallDenseListsDecodeUntouched) {
  // A full state of rows like the game's, about 1 MiB.
  droid::JSONArray entities;
  for (int i = 0; i < 20000; ++i) {
    entities.put(
        droid::Obj(Json::obj("id", "e" + std::to_string(i), "x", i % 97, "y", i % 89, "hp", 100,
                             "name", "Criatura " + std::to_string(i), "speed", 1.25)));
  }
  droid::JSONObject state =
      Json::obj("time", 100.0, "map", Json::obj("name", "m"), "player", Json::obj("hp", 10));
  state.put("entities", droid::Obj(entities));
  const droid::JSONObject message = Json::obj("epoch", "e", "sequence", 1, "state", state);
  const Bytes payload = payloadOf(message);
  EXPECT_EQ(Wire::unpack(payload).toString(), message.toString());

  // Dense lists of the length a state really holds, and a small payload of
  // nothing but empty containers, are below the floor.
  EXPECT_EQ(Wire::unpack(bomb(100000, {0x01})).getJSONArray("a").length(), 100000);
  EXPECT_EQ(Wire::unpack(bomb(1000, {0x90})).getJSONArray("a").length(), 1000);
  // A text longer than its slot counts the bytes it keeps: eight of 1 MiB
  // pass, each cut to the longest text a window shows.
  droid::JSONArray texts;
  for (int i = 0; i < 8; ++i) texts.put(droid::Obj(std::string(1 << 20, 'a' + i)));
  const droid::JSONArray decoded = Wire::unpack(payloadOf(Json::obj("a", texts))).getJSONArray("a");
  ASSERT_EQ(decoded.length(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(decoded.optString(i), std::string(Wire::TEXT_UNITS - 1, 'a' + i) + "\u2026");
  }
}

TEST(WireBudgetTest, StatesTheFrameLimitAdmitsDecodeWithinTheirBound) {
  // Plain monster rows of about 53 bytes, and a market layout of 50,000
  // cells with their words, badges and actions: each under the 8 MiB frame
  // limit, each taking less than eight times its bytes plus the floor once
  // decoded (which the decode before refused as truncated).
  const auto monsters = [](int count) {
    droid::JSONArray rows;
    for (int i = 0; i < count; ++i) {
      rows.put(
          droid::Obj(Json::obj("id", "m" + std::to_string(100000 + i), "kind", "monster", "typeId",
                               "rato", "x", i % 100, "y", i % 90, "floor", 7, "hp", 9)));
    }
    return Json::obj("epoch", "e", "sequence", 1, "entities", rows);
  };
  const auto layout = [](int count) {
    droid::JSONArray nodes;
    for (int i = 0; i < count; ++i) {
      nodes.put(droid::Obj(
          Json::obj("x", i % 100, "y", i % 50, "w", 9, "h", 9, "art", "cell", "text",
                    "Item " + std::to_string(i), "mark", "x3", "action",
                    Json::obj("type", "marketPick", "offerId", "o" + std::to_string(i)))));
    }
    return Json::obj("feature", Json::obj("view", "market", "layout",
                                          Json::obj("width", 900, "height", 500, "nodes", nodes)));
  };
  struct Case {
    const char* name;
    droid::JSONObject message;
  };
  for (const Case& c :
       {Case{"monsters_50000", monsters(50000)}, Case{"monsters_100000", monsters(100000)},
        Case{"layout_50000", layout(50000)}}) {
    const Bytes payload = payloadOf(c.message);
    ASSERT_LT(payload.size(), size_t{8} << 20) << c.name;
    droid::JSONObject decoded(nullptr);
    const size_t peak = test::HeapPeak::of([&] { decoded = Wire::unpack(payload); });
    ASSERT_TRUE(decoded) << c.name << ": " << payload.size() << " bytes refused";
    EXPECT_EQ(decoded.toString(), c.message.toString()) << c.name;
    if (test::HeapPeak::available()) {
      RecordProperty(std::string("peak_bytes_") + c.name, std::to_string(peak));
      EXPECT_LT(peak, 8 * payload.size() + Wire::In::BUDGET_FLOOR)
          << c.name << ": peak " << peak << " for " << payload.size();
    }
  }
}

}  // namespace
}  // namespace orvek
