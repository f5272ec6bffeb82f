#include "game/net/Wire.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "game/common/Json.h"
#include "support/heap_peak.h"

namespace orvek {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes payloadOf(const droid::Obj& value) {
  Wire::Out out;
  out.value(value);
  return out.toByteArray();
}

std::string failure(const Bytes& payload) {
  try {
    Wire::unpack(payload);
  } catch (const droid::IOException& e) {
    return e.what();
  }
  return "(decoded)";
}

TEST(WireTest, FrameHeaderAndPayload) {
  EXPECT_EQ(Wire::frame(2, Json::obj("a", 1)),
            (Bytes{0x00, 0x02, 0x00, 0x00, 0x00, 0x04, 0x81, 0xA1, 0x61, 0x01}));
  EXPECT_EQ(Wire::frame(0x10010, droid::JSONObject()), (Bytes{0x00, 0x10, 0, 0, 0, 1, 0x80}));
  const Bytes nil = Wire::frame(3, droid::JSONObject(nullptr));
  EXPECT_EQ(nil, (Bytes{0, 3, 0, 0, 0, 1, 0xC0}));
  EXPECT_EQ(failure(Bytes{0xC0}), "Mensagem inválida.");
}

TEST(WireTest, IntegersTakeTheSmallestForm) {
  const std::vector<std::pair<long long, Bytes>> cases = {
      {127, {0x7F}},
      {128, {0xCC, 0x80}},
      {255, {0xCC, 0xFF}},
      {256, {0xCD, 0x01, 0x00}},
      {65535, {0xCD, 0xFF, 0xFF}},
      {65536, {0xCE, 0x00, 0x01, 0x00, 0x00}},
      {4294967295LL, {0xCE, 0xFF, 0xFF, 0xFF, 0xFF}},
      {4294967296LL, {0xCF, 0, 0, 0, 1, 0, 0, 0, 0}},
      {-1, {0xFF}},
      {-32, {0xE0}},
      {-33, {0xD0, 0xDF}},
      {-128, {0xD0, 0x80}},
      {-129, {0xD1, 0xFF, 0x7F}},
      {-32768, {0xD1, 0x80, 0x00}},
      {-32769, {0xD2, 0xFF, 0xFF, 0x7F, 0xFF}},
      {-2147483648LL, {0xD2, 0x80, 0, 0, 0}},
      {-2147483649LL, {0xD3, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}},
  };
  for (const auto& [value, bytes] : cases) {
    EXPECT_EQ(payloadOf(droid::Obj(value)), bytes) << value;
    // And back: every form reads as the same integer.
    // (Appended byte by byte: GCC 12 at -O2 takes a range insert into this
    // three-byte vector for a copy out of its bounds, a false -Warray-bounds.)
    Bytes map = {0x81, 0xA1, 0x61};
    for (uint8_t b : bytes) map.push_back(b);
    EXPECT_EQ(Wire::unpack(map).getLong("a"), value) << value;
  }
}

TEST(WireTest, DoublesAndTexts) {
  EXPECT_EQ(payloadOf(droid::Obj(1.0)), (Bytes{0xCB, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0}));
  // JSON values cannot hold NaN, so the encoder is given one directly.
  for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    Wire::Out out;
    try {
      out.value(droid::Obj(bad));
      ADD_FAILURE();
    } catch (const droid::IOException& e) {
      EXPECT_STREQ(e.what(), "Número inválido.");
    }
  }

  const std::vector<std::pair<size_t, Bytes>> texts = {
      {31, {0xBF}},
      {32, {0xD9, 32}},
      {255, {0xD9, 0xFF}},
      {256, {0xDA, 1, 0}},
      {65535, {0xDA, 0xFF, 0xFF}},
      {65536, {0xDB, 0, 1, 0, 0}},
  };
  for (const auto& [length, head] : texts) {
    const Bytes bytes = payloadOf(droid::Obj(std::string(length, 'x')));
    ASSERT_EQ(bytes.size(), head.size() + length);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(head.size())), head);
  }

  droid::JSONObject fifteen, sixteen;
  droid::JSONArray a15, a16;
  for (int i = 0; i < 16; ++i) {
    if (i < 15) fifteen.put("k" + std::to_string(i), droid::Obj(i));
    sixteen.put("k" + std::to_string(i), droid::Obj(i));
    if (i < 15) a15.put(droid::Obj(i));
    a16.put(droid::Obj(i));
  }
  EXPECT_EQ(payloadOf(droid::Obj(fifteen))[0], 0x8F);
  const Bytes map16 = payloadOf(droid::Obj(sixteen));
  EXPECT_EQ(Bytes(map16.begin(), map16.begin() + 3), (Bytes{0xDE, 0, 16}));
  EXPECT_EQ(payloadOf(droid::Obj(a15))[0], 0x9F);
  const Bytes array16 = payloadOf(droid::Obj(a16));
  EXPECT_EQ(Bytes(array16.begin(), array16.begin() + 3), (Bytes{0xDC, 0, 16}));
}

TEST(WireTest, RefusesMalformedPayloads) {
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {{}, "Mensagem truncada."},
      {{0x81, 0xA1, 0x61, 0x01, 0x00}, "Mensagem inválida."},
      {{0x91, 0x01}, "Mensagem inválida."},
      {{0x81, 0x01, 0x01}, "Campo sem nome."},
      // A key is read whole before it is refused for not being a text.
      {{0x81, 0xC1, 0x01}, "Campo de tipo desconhecido."},
      {{0x81, 0xDC, 0xFF, 0xFF, 0x01}, "Mensagem truncada."},
      {{0x81, 0xA1, 0x61, 0xCA, 0, 0, 0, 0}, "Campo de tipo desconhecido."},
      {{0x81, 0xA1, 0x61, 0xC4, 0x00}, "Campo de tipo desconhecido."},
      {{0x81, 0xA1, 0x61, 0xCD, 0x01}, "Mensagem truncada."},
      {{0xDE, 0xFF, 0xFF, 0x01, 0x02}, "Mensagem truncada."},
      {{0xDF, 0xFF, 0xFF, 0xFF, 0xFF}, "Mensagem truncada."},
      {{0x81, 0xA1, 0x61, 0xDD, 0xFF, 0xFF, 0xFF, 0xFF}, "Mensagem truncada."},
      {{0x81, 0xA1, 0x61, 0xDB, 0xFF, 0xFF, 0xFF, 0xFF, 0x41}, "Mensagem truncada."},
      {{0x81, 0xA1, 0x61, 0xCB, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, "Forbidden numeric value: NaN"},
  };
  for (const auto& [payload, message] : cases) EXPECT_EQ(failure(payload), message);
}

TEST(WireTest, DecodesValues) {
  EXPECT_EQ(Wire::unpack({0x82, 0xA1, 0x61, 0x01, 0xA1, 0x61, 0x02}).toString(), "{\"a\":2}");
  const droid::JSONObject big =
      Wire::unpack({0x81, 0xA1, 0x61, 0xCF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(big.opt("a").index(), 4u);
  EXPECT_EQ(big.getDouble("a"), 18446744073709551616.0);
  EXPECT_EQ(Wire::unpack({0x81, 0xA1, 0x61, 0xCF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})
                .getLong("a"),
            9223372036854775807LL);
  EXPECT_EQ(Wire::unpack({0x81, 0xA1, 0x61, 0xA2, 0xC3, 0x28}).getString("a"), "\xEF\xBF\xBD(");
  const droid::JSONObject mixed =
      Wire::unpack({0x84, 0xA1, 0x6E, 0xC0, 0xA1, 0x74, 0xC3, 0xA1, 0x6C, 0x92, 0x01, 0xA1,
                    0x78, 0xA1, 0x64, 0xCB, 0x3F, 0xF8, 0,    0,    0,    0,    0,    0});
  EXPECT_EQ(mixed.toString(), "{\"n\":null,\"t\":true,\"l\":[1,\"x\"],\"d\":1.5}");
  // Round trip of what the encoder writes, names of every length and form
  // among them.
  const droid::JSONObject sample =
      Json::obj("s", "é", "i", -70000, "o", Json::obj("z", 0.25), "", 1, "fifteen-bytes-x", 2,
                "sixteen-bytes-xy", 3, "ação: a name longer than the inside room", 4,
                std::string("n\0l", 3), 5);
  const Bytes frame = Wire::frame(16, sample);
  EXPECT_EQ(Wire::unpack(Bytes(frame.begin() + 6, frame.end())).toString(), sample.toString());
}

TEST(WireTest, NestingLimit) {
  auto nested = [](int maps) {
    Bytes bytes;
    for (int i = 0; i < maps - 1; ++i) {
      bytes.insert(bytes.end(), {0x81, 0xA1, 0x6B});
    }
    bytes.push_back(0x80);
    return bytes;
  };
  EXPECT_NO_THROW(Wire::unpack(nested(65)));
  EXPECT_EQ(failure(nested(66)), "Mensagem aninhada demais.");
  // The 65th map may not hold anything.
  Bytes full = nested(65);
  full.back() = 0x81;
  full.insert(full.end(), {0xA1, 0x6B, 0x01});
  EXPECT_EQ(failure(full), "Mensagem aninhada demais.");
}

TEST(WireTest, RepeatedKeysKeepTheirFirstPlaceInLargeMaps) {
  // 14 members (past the object's key index threshold) whose first and last
  // keys repeat: the repeated key keeps its first place and the later value.
  Bytes p = {0x8E};
  for (int i = 0; i < 13; ++i) {
    p.push_back(0xA2);
    p.push_back('k');
    p.push_back(static_cast<uint8_t>('a' + i));
    p.push_back(static_cast<uint8_t>(i));
  }
  p.insert(p.end(), {0xA2, 'k', 'a', 0x63});
  const droid::JSONObject o = Wire::unpack(p);
  EXPECT_EQ(o.length(), 13);
  EXPECT_EQ(o.keys().front(), "ka");
  EXPECT_EQ(o.getInt("ka"), 0x63);
  EXPECT_EQ(o.getInt("km"), 12);
  // A NaN inside an array is refused as the JSON model refuses it.
  EXPECT_EQ(failure(Bytes{0x81, 0xA1, 'a', 0x91, 0xCB, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}),
            "Forbidden numeric value: NaN");
}

TEST(WireTest, TextsAndNamesOfEveryShortLengthAnywhereInThePayload) {
  // Texts and names of 0 to 20 bytes, plain and with a character of two
  // bytes or a byte that is not UTF-8, as the last bytes of the payload and
  // with more after them: each reads back as the encoder's input (a stray
  // byte as U+FFFD).
  const droid::JSONObject tail = Json::obj("after", "more bytes to read past the text");
  for (size_t n = 0; n <= 20; ++n) {
    const std::string plain(n, 'a');
    std::string wide = plain;
    if (n >= 2) wide.replace(n / 2 - 1, 2, "\xC3\xA9");
    std::string stray = plain;
    if (n >= 1) stray[n - 1] = '\xFF';
    const std::string repaired = n >= 1 ? plain.substr(0, n - 1) + "\xEF\xBF\xBD" : "";
    const std::vector<std::pair<std::string, std::string>> texts = {
        {plain, plain}, {wide, wide}, {stray, repaired}};
    for (const auto& [text, expected] : texts) {
      for (bool last : {true, false}) {
        droid::JSONObject o;
        o.put(text, droid::Obj(text));
        if (!last) o.put("then", droid::Obj(tail));
        const droid::JSONObject read = Wire::unpack(payloadOf(droid::Obj(o)));
        EXPECT_EQ(read.optString(expected, "(absent)"), expected) << n << (last ? " last" : "");
        EXPECT_EQ(read.length(), last ? 1 : 2);
      }
    }
  }
}

TEST(WireTest, RepeatedNamesInSmallMapsLetTheEarlierValueGo) {
  // A short name, a name held apart (over 15 bytes) and many names between
  // them, the repeated ones first holding what must be let go (a long text,
  // a map): each keeps its first place and takes the later value.
  const std::string longName = "a name of more than fifteen bytes";
  Bytes p = {0x8C};
  auto text = [&p](const std::string& t) {
    if (t.size() <= 31) {
      p.push_back(static_cast<uint8_t>(0xA0 + t.size()));
    } else {
      p.insert(p.end(), {0xD9, static_cast<uint8_t>(t.size())});
    }
    p.insert(p.end(), t.begin(), t.end());
  };
  text("s");
  text("a long text that is held apart from its string");
  text(longName);
  p.insert(p.end(), {0x81, 0xA1, 'k', 0x01});
  for (int i = 0; i < 8; ++i) {
    text("n" + std::to_string(i));
    p.push_back(static_cast<uint8_t>(i));
  }
  text("s");
  p.push_back(0x2A);
  text(longName);
  text("now short");
  const droid::JSONObject o = Wire::unpack(p);
  EXPECT_EQ(o.length(), 10);
  EXPECT_EQ(o.keys()[0], "s");
  EXPECT_EQ(o.keys()[1], longName);
  EXPECT_EQ(o.getInt("s"), 42);
  EXPECT_EQ(o.getString(longName), "now short");
  EXPECT_EQ(o.getInt("n7"), 7);
}

TEST(WireTest, TextsPastTheLongestAWindowShowsAreCutAsTheyAreRead) {
  // The text as decoded from a payload of {"t": text}, and the first
  // member's name of {name: 1}.
  const auto decoded = [](const std::string& text) {
    const Bytes frame = Wire::frame(16, Json::obj("t", text));
    return Wire::unpack(Bytes(frame.begin() + 6, frame.end())).getString("t");
  };
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 units
  const std::string ellipsis = "\u2026";
  struct Case {
    const char* what;
    std::string text;
    std::string shown;
  } cases[] = {
      {"at the bound", std::string(Wire::TEXT_UNITS, 'a'), std::string(Wire::TEXT_UNITS, 'a')},
      {"emoji at the bound",
       [&] {
         std::string t;
         for (size_t i = 0; i < Wire::TEXT_UNITS / 2; ++i) t += emoji;
         return t;
       }(),
       "whole"},
      {"a unit past it", std::string(Wire::TEXT_UNITS + 1, 'a'),
       std::string(Wire::TEXT_UNITS - 1, 'a') + ellipsis},
      {"a megabyte", std::string(1 << 20, 'a'), std::string(Wire::TEXT_UNITS - 1, 'a') + ellipsis},
      // A pair is never split: the odd unit left at the cut is dropped.
      {"emoji past it",
       [&] {
         std::string t;
         for (size_t i = 0; i < Wire::TEXT_UNITS; ++i) t += emoji;
         return t;
       }(),
       ""},
      // Stray continuation bytes are repaired one by one: each is a unit.
      {"continuation bytes", std::string(1 << 20, '\x80'), ""},
  };
  for (const Case& c : cases) {
    const std::string got = decoded(c.text);
    const int units = droid::jstr::length(got);
    EXPECT_LE(units, static_cast<int>(Wire::TEXT_UNITS)) << c.what;
    if (c.shown == "whole") {
      EXPECT_EQ(got, c.text) << c.what;
      continue;
    }
    if (!c.shown.empty()) {
      EXPECT_EQ(got, c.shown) << c.what;
    }
    if (c.text.size() <= Wire::TEXT_UNITS * 2) continue;
    EXPECT_EQ(got.substr(got.size() - ellipsis.size()), ellipsis) << c.what;
    EXPECT_EQ(units, static_cast<int>(Wire::TEXT_UNITS) - (c.text[0] == '\xF0' ? 1 : 0)) << c.what;
  }
  // Member names are no texts a window shows: they stay whole.
  const std::string name(3 * Wire::TEXT_UNITS, 'n');
  const Bytes frame = Wire::frame(16, Json::obj(name, 1));
  EXPECT_EQ(Wire::unpack(Bytes(frame.begin() + 6, frame.end())).optInt(name, 0), 1);
}

TEST(WireTest, WhatMembersHoldIsLetGoWhereverTheirMapEnds) {
  // Maps whose members own memory apart from their map (texts past 15
  // bytes, containers, names past 15 bytes or not plain ASCII, a repeated
  // name whose first value owns something), decoded whole and cut short at
  // every byte: each read gives its values back, each cut one is refused,
  // and the decodes leave nothing of what they took held: nothing a member
  // held is left behind (measured where the sanitizer's hooks count it).
  const std::string longText = "a text far longer than fifteen bytes";
  const std::string longName = "a name of more than fifteen bytes";
  droid::JSONArray rows;
  rows.put(droid::Obj(Json::obj("id", "e1", "say", longText)));
  rows.put(droid::Obj(Json::obj("id", "e2", "tags", Json::obj("t", longText))));
  droid::JSONArray texts;
  texts.put(droid::Obj(longText));
  texts.put(droid::Obj(longText));
  const std::vector<droid::JSONObject> cases = {
      Json::obj("s", longText, "n", 1),
      Json::obj("o", Json::obj("t", longText, "u", 2), "after", longText),
      Json::obj("l", texts, "x", 3),
      Json::obj(longName, longText, "y", 4),
      Json::obj(longName, 5, "z", 6),
      Json::obj("nação", longText, "w", 7),
      Json::obj("rows", rows, "time", 1.5),
  };
  for (size_t c = 0; c < cases.size(); ++c) {
    const Bytes whole = payloadOf(droid::Obj(cases[c]));
    EXPECT_EQ(Wire::unpack(whole).toString(), cases[c].toString()) << c;
    std::vector<Bytes> cuts;
    for (size_t cut = 1; cut < whole.size(); ++cut) {
      cuts.emplace_back(whole.begin(), whole.begin() + static_cast<long>(cut));
    }
    const long long kept = test::HeapPeak::keptByThisThread([&] {
      for (size_t cut = 0; cut < cuts.size(); ++cut) {
        EXPECT_EQ(failure(cuts[cut]), "Mensagem truncada.") << c << " cut at " << cut + 1;
      }
    });
    EXPECT_EQ(kept, 0) << c;
  }
  // A repeated name: the first value (a long text, a map holding one) is
  // let go for the second, which may itself own something or be cut off.
  Bytes repeat = {0x82, 0xA1, 's'};
  const Bytes first = payloadOf(droid::Obj(Json::obj("t", longText)));
  repeat.insert(repeat.end(), first.begin(), first.end());
  repeat.insert(repeat.end(), {0xA1, 's'});
  const Bytes second = payloadOf(droid::Obj(longText));
  repeat.insert(repeat.end(), second.begin(), second.end());
  EXPECT_EQ(Wire::unpack(repeat).getString("s"), longText);
  std::vector<Bytes> cuts;
  for (size_t cut = 1; cut < repeat.size(); ++cut) {
    cuts.emplace_back(repeat.begin(), repeat.begin() + static_cast<long>(cut));
  }
  const long long kept = test::HeapPeak::keptByThisThread([&] {
    for (size_t cut = 0; cut < cuts.size(); ++cut) {
      EXPECT_EQ(failure(cuts[cut]), "Mensagem truncada.") << "cut at " << cut + 1;
    }
  });
  EXPECT_EQ(kept, 0);
}

TEST(WireTest, MapsOfEverySizeAroundTheKeyIndexFindEachName) {
  // Maps of 1 to 20 short names, the first repeated last: the repeat keeps
  // the first place and takes the last value, and every name is found.
  for (int members = 1; members <= 20; ++members) {
    Bytes p = {0xDE, 0, static_cast<uint8_t>(members + 1)};
    for (int i = 0; i < members; ++i) {
      p.insert(p.end(), {0xA2, 'k', static_cast<uint8_t>('a' + i), static_cast<uint8_t>(i)});
    }
    p.insert(p.end(), {0xA2, 'k', 'a', 0x63});
    const droid::JSONObject o = Wire::unpack(p);
    ASSERT_EQ(o.length(), members) << members;
    EXPECT_EQ(o.keys().front(), "ka") << members;
    EXPECT_EQ(o.getInt("ka"), 0x63) << members;
    for (int i = 1; i < members; ++i) {
      EXPECT_EQ(o.optInt(std::string("k") + static_cast<char>('a' + i), -1), i) << members;
    }
  }
}

TEST(WireTest, ListsOfMapsHaveTheNestingLimitOfMaps) {
  // Maps inside lists inside maps, the deepest a map in a list: the level
  // counts lists and maps alike, a map read as a list's element as any
  // other.
  auto nested = [](int levels) {
    Bytes bytes;
    for (int level = 1; level < levels; ++level) {
      if (level > 1 && (levels - level) % 2 == 1) {
        bytes.push_back(0x91);
      } else {
        bytes.insert(bytes.end(), {0x81, 0xA1, 0x6B});
      }
    }
    bytes.push_back(0x80);
    return bytes;
  };
  for (int levels : {64, 65}) EXPECT_NO_THROW(Wire::unpack(nested(levels))) << levels;
  for (int levels : {66, 67}) EXPECT_EQ(failure(nested(levels)), "Mensagem aninhada demais.");
  // A map at the deepest level may not hold anything.
  Bytes full = nested(65);
  full.back() = 0x81;
  full.insert(full.end(), {0xA1, 0x6B, 0x01});
  EXPECT_EQ(failure(full), "Mensagem aninhada demais.");
}

TEST(WireTest, RandomValuesReadBackAsWritten) {
  // Maps of every size around the key index's threshold, names and texts of
  // all kinds, nested containers at random places: decoding what the
  // encoder wrote gives the same JSON.
  uint64_t seed = 0x9E3779B97F4A7C15ULL;
  auto next = [&seed](uint64_t below) {
    seed ^= seed << 13;
    seed ^= seed >> 7;
    seed ^= seed << 17;
    return seed % below;
  };
  auto name = [&next]() {
    static const char* const pieces[] = {"a", "id", "é", "name", "x", "0", "speed", "\x01"};
    std::string out;
    const uint64_t parts = next(8);
    for (uint64_t i = 0; i < parts; ++i) out += pieces[next(8)];
    return out;
  };
  std::function<droid::Obj(int)> value = [&](int depth) -> droid::Obj {
    switch (next(depth > 2 ? 6 : 8)) {
      case 0:
        return droid::Obj(static_cast<long long>(next(1u << 20)) - (1 << 19));
      case 1:
        return droid::Obj(static_cast<double>(next(1000)) / 8.0);
      case 2:
        return droid::Obj(next(2) == 0);
      case 3:
        return droid::Obj(droid::JsonNull());
      case 4:
        return droid::Obj(name());
      case 5:
        return droid::Obj(std::string(next(40), 't'));
      case 6: {
        droid::JSONObject o;
        const uint64_t members = next(24);
        for (uint64_t i = 0; i < members; ++i) o.put(name(), value(depth + 1));
        return droid::Obj(o);
      }
      default: {
        droid::JSONArray a;
        const uint64_t elements = next(20);
        for (uint64_t i = 0; i < elements; ++i) a.put(value(depth + 1));
        return droid::Obj(a);
      }
    }
  };
  for (int round = 0; round < 200; ++round) {
    droid::JSONObject o;
    const uint64_t members = next(30);
    for (uint64_t i = 0; i < members; ++i) o.put(name(), value(0));
    const Bytes frame = Wire::frame(16, o);
    ASSERT_EQ(Wire::unpack(Bytes(frame.begin() + 6, frame.end())).toString(), o.toString())
        << round;
  }
}

}  // namespace
}  // namespace orvek
