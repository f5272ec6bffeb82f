/*
 * Exercises the conversions between UTF-8 strings, UTF-16 units, wide strings and Windows-1252
 * bytes, then the built-in tables for Unicode categories and case. Inside the library a lone
 * surrogate is kept as a three-byte sequence, so UTF-16 text survives toU16 and fromU16 unchanged,
 * while the functions that exchange bytes with the outside replace it. Malformed input gives
 * replacement characters and no failure. The category table is checked for its shape, then through
 * the predicates and range lists that rest on it, and last against ICU for each code point.
 */
#include "droid/lang/unicode.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <random>
#include <string>
#include <vector>

namespace {

using droid::core::Category;
using namespace droid::jstr;

// Taking ints lets callers mix 0xE2 and 'a' without a narrowing error. A zero byte is kept, where
// a plain string literal would end at it.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// The braces pick the iterator-range constructor, since string_view iterators do not convert to
// uint8_t.
std::vector<uint8_t> vec(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Encodings, EmptyInputsGiveEmptyOutputs) {
  EXPECT_TRUE(toU16("").empty());
  EXPECT_TRUE(fromU16(u"").empty());
  EXPECT_TRUE(droid::core::widen("").empty());
  EXPECT_TRUE(droid::core::narrow(L"").empty());
  EXPECT_TRUE(fromUtf8Bytes(std::vector<uint8_t>{}).empty());
  EXPECT_TRUE(utf8Bytes("").empty());
  EXPECT_TRUE(fromCp1252(std::vector<uint8_t>{}).empty());
  EXPECT_TRUE(toCp1252("").empty());
}

TEST(Encodings, ToU16OfWellFormedText) {
  EXPECT_EQ(toU16(bytes({0xE2, 0x82, 0xAC})), u"\u20AC");
  // U+1F600 lies beyond the BMP: less 0x10000 it is 0xF600, whose upper ten bits 0x3D give D83D
  // and lower ten bits 0x200 give DE00.
  EXPECT_EQ(toU16(bytes({0xF0, 0x9F, 0x98, 0x80})), std::u16string({0xD83D, 0xDE00}));
  EXPECT_EQ(toU16(bytes({0xF1, 0x80, 0x80, 0x80})), std::u16string({0xD8C0, 0xDC00}));
  // A byte-order mark is an ordinary character.
  EXPECT_EQ(toU16(bytes({0xEF, 0xBB, 0xBF, 'a'})), u"\uFEFFa");
}

TEST(Encodings, ToU16ReplacesEachMaximalSubpartOnce) {
  struct Case {
    std::string in;
    std::u16string out;
  };
  // A prefix that was valid until it broke off counts as one error, so E2 82 gives one U+FFFD. A
  // byte that cannot start or continue a sequence counts alone: E0 needs A0 to BF next, so E0 80
  // AF gives three. The byte that ends a broken sequence is read afresh, which is why the 'A'
  // survives.
  const Case cases[] = {
      {bytes({0xC3}), u"\uFFFD"},
      {bytes({'A', 0xC3}), u"A\uFFFD"},
      {bytes({0xE2, 0x82}), u"\uFFFD"},
      {bytes({0xE2, 0x82, 'A'}), u"\uFFFDA"},
      {bytes({0xF0, 0x9F, 0x98, 'A'}), u"\uFFFDA"},
      {bytes({0xC0, 0xAF}), u"\uFFFD\uFFFD"},
      {bytes({0xE0, 0x80, 0xAF}), u"\uFFFD\uFFFD\uFFFD"},
      {bytes({0xF4, 0x90, 0x80, 0x80}), u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {bytes({0xFF}), u"\uFFFD"},
      {bytes({0xF5, 0x80}), u"\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(toU16(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Encodings, LoneSurrogatesSurviveTheRoundTrip) {
  // These bytes spell U+D800, which strict UTF-8 forbids but the internal form allows.
  const std::string high = bytes({0xED, 0xA0, 0x80});
  EXPECT_EQ(toU16(high), std::u16string(1, char16_t(0xD800)));
  EXPECT_EQ(fromU16(std::u16string(1, char16_t(0xD800))), high);
  EXPECT_EQ(utf8Bytes(high), std::vector<uint8_t>{'?'});
  // Read as outside data, the whole three-byte surrogate is one error and gives one U+FFFD, unlike
  // E0 80 AF, which gives three.
  EXPECT_EQ(fromUtf8Bytes(vec(high)), "\uFFFD");

  EXPECT_EQ(fromU16(std::u16string({0xD83D, 0xDE00})), bytes({0xF0, 0x9F, 0x98, 0x80}));
  // Low before high is no pair, so each half is written as its own three bytes.
  EXPECT_EQ(fromU16(std::u16string({0xDE00, 0xD83D})), bytes({0xED, 0xB8, 0x80, 0xED, 0xA0, 0xBD}));

  // Two halves of a pair joined as bytes read as the pair.
  const std::string halves = bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80});
  EXPECT_EQ(toU16(halves), std::u16string({0xD83D, 0xDE00}));
  // The round trip keeps units, not bytes: six bytes go in and the four-byte form of the same pair
  // comes out.
  EXPECT_EQ(fromU16(toU16(halves)), bytes({0xF0, 0x9F, 0x98, 0x80}));
  // The bytes are not joined on this path; each half becomes its own question mark.
  EXPECT_EQ(utf8Bytes(halves), (std::vector<uint8_t>{'?', '?'}));
}

TEST(Encodings, AnyUnitSequenceRoundTrips) {
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(42);
  // The pool holds the edges where the encoded length changes (0x7F, 0x80, 0x7FF, 0x800), both
  // surrogate ranges and zero. Drawing from it two times in three makes pairs, reversed pairs and
  // lone halves frequent.
  const char16_t pool[] = {'a',    0x7F,   0x80,   0x7FF,  0x800,  0xD7FF, 0xD800,
                           0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFD, 0xFFFF, 0};
  for (int round = 0; round < 500; ++round) {
    std::u16string units;
    const int len = static_cast<int>(rng() % 12);
    for (int i = 0; i < len; ++i) {
      units.push_back(rng() % 3 == 0 ? char16_t(rng() % 0x10000) : pool[rng() % std::size(pool)]);
    }
    ASSERT_EQ(toU16(fromU16(units)), units);
    // Widening gives one wchar_t for each UTF-16 unit, so the expected string is a plain copy of
    // the units.
    ASSERT_EQ(droid::core::widen(fromU16(units)), std::wstring(units.begin(), units.end()));
  }
}

TEST(Encodings, WideForms) {
  const wchar_t units[] = {L'a', 0, L'b'};
  // The length is passed because the zero in the middle would end a terminated string.
  EXPECT_EQ(droid::core::narrow(units, 3), bytes({'a', 0, 'b'}));
  EXPECT_EQ(droid::core::widen("\xF0\x9F\x98\x80"),
            std::wstring({wchar_t(0xD83D), wchar_t(0xDE00)}));
  EXPECT_EQ(droid::core::narrow(std::wstring({wchar_t(0xD83D), wchar_t(0xDE00)})),
            "\xF0\x9F\x98\x80");
}

TEST(Encodings, BytesForTheOutsideWorld) {
  EXPECT_EQ(fromUtf8Bytes(vec(bytes({'a', 0, 'b'}))), bytes({'a', 0, 'b'}));
  EXPECT_EQ(fromUtf8Bytes(vec(bytes({0xE0, 0x80, 0xAF}))), "\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(fromUtf8Bytes(vec("h\u00e9\U0001F600")), "h\u00e9\U0001F600");
  // A malformed byte goes out as U+FFFD, whereas a lone surrogate goes out as '?'.
  EXPECT_EQ(utf8Bytes(bytes({'x', 0xFF})), vec("x\uFFFD"));
  EXPECT_EQ(utf8Bytes("\u20AC"), vec("\u20AC"));
  EXPECT_EQ(fromCodePoint(0x1F600), bytes({0xF0, 0x9F, 0x98, 0x80}));
  EXPECT_EQ(fromCodePoint(0xD800), bytes({0xED, 0xA0, 0x80}));
}

TEST(Encodings, Windows1252) {
  EXPECT_EQ(fromCp1252(std::vector<uint8_t>{0x80}), "\u20AC");
  EXPECT_EQ(fromCp1252(std::vector<uint8_t>{0x81}), "\uFFFD");
  EXPECT_EQ(fromCp1252(std::vector<uint8_t>{0xE9, 'a', 0x9F, 0x8A}), "\u00E9a\u0178\u0160");
  EXPECT_EQ(toCp1252("\u20AC"), std::vector<uint8_t>{0x80});
  EXPECT_EQ(toCp1252("\u00E9a"), (std::vector<uint8_t>{0xE9, 'a'}));
  // U+0081 does not become byte 0x81, which has no character in this code page; decoding that byte
  // gives U+FFFD.
  EXPECT_EQ(toCp1252("\u0081"), std::vector<uint8_t>{'?'});
  EXPECT_EQ(toCp1252("\u65E5"), std::vector<uint8_t>{'?'});
  EXPECT_EQ(toCp1252(bytes({0xFF})), std::vector<uint8_t>{'?'});
  // A surrogate's three bytes count as one character, hence a single question mark.
  EXPECT_EQ(toCp1252(bytes({0xED, 0xA0, 0x80})), std::vector<uint8_t>{'?'});
  // Every defined byte comes back as itself.
  for (int b = 0; b < 256; ++b) {
    // These five bytes have no character in Windows-1252 and so nothing to come back from.
    if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const std::vector<uint8_t> one{static_cast<uint8_t>(b)};
    EXPECT_EQ(toCp1252(fromCp1252(one)), one) << b;
  }
}

TEST(Unicode, Categories) {
  struct Case {
    char32_t cp;
    Category cat;
  };
  // Values above 0x10FFFF must answer Cn like unassigned ones, even 0xFFFFFFFF, and not run past
  // the table.
  const Case cases[] = {
      {0x41, Category::Lu},       {0x30, Category::Nd},     {0x20, Category::Zs},
      {0x00, Category::Cc},       {0xD800, Category::Cs},   {0xE000, Category::Co},
      {0xFFFD, Category::So},     {0x10FFFF, Category::Cn}, {0x110000, Category::Cn},
      {0x1E4D0, Category::Lo},    {0x11F00, Category::Mn},  {0x31350, Category::Lo},
      {0x2FFC, Category::Cn},     {0x31EF, Category::Cn},   {0x2EBF0, Category::Cn},
      {0x1171E, Category::Mn},    {0x61, Category::Ll},     {0x01C5, Category::Lt},
      {0xFFFFFFFF, Category::Cn},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(droid::core::category(c.cp), c.cat) << std::hex << static_cast<uint32_t>(c.cp);
  }
}

TEST(Unicode, TableShape) {
  using droid::core::kUnicodeRunCount;
  using droid::core::kUnicodeStarts;
  using droid::core::kUnicodeValues;
  // The table stores runs: a start and the category that holds until the next start.
  ASSERT_EQ(kUnicodeRunCount, 4007u);
  EXPECT_EQ(kUnicodeStarts[0], 0u);
  for (size_t i = 1; i < kUnicodeRunCount; ++i) {
    // Strictly rising starts rule out empty and overlapping runs.
    ASSERT_LT(kUnicodeStarts[i - 1], kUnicodeStarts[i]);
    ASSERT_NE(kUnicodeValues[i - 1], kUnicodeValues[i]) << "runs are maximal";
  }
  // The private-use planes stop at 0xFFFFD and 0x10FFFD because the last two code points of a
  // plane are noncharacters. The final run has no successor and reaches to 0x10FFFF.
  const char32_t lastStarts[] = {0xE01F0, 0xF0000, 0xFFFFE, 0x100000, 0x10FFFE};
  const Category lastCats[] = {Category::Cn, Category::Co, Category::Cn, Category::Co,
                               Category::Cn};
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(kUnicodeStarts[kUnicodeRunCount - 5 + k], lastStarts[k]);
    EXPECT_EQ(kUnicodeValues[kUnicodeRunCount - 5 + k], static_cast<uint8_t>(lastCats[k]));
  }
}

TEST(Unicode, Predicates) {
  // The three no-break spaces have category Zs, yet they do not count as whitespace; the control
  // characters 0x1C to 0x1F do.
  EXPECT_FALSE(isWhitespace(0x00A0));
  EXPECT_FALSE(isWhitespace(0x2007));
  EXPECT_FALSE(isWhitespace(0x202F));
  EXPECT_TRUE(isWhitespace(0x001C));
  EXPECT_TRUE(isWhitespace(0x3000));
  EXPECT_TRUE(isDigit(0x0660));
  EXPECT_FALSE(isLetter(0xD83D));
  EXPECT_TRUE(isLetter(u'\u00E9'));
  EXPECT_TRUE(isLetterOrDigit(u'7'));
  EXPECT_FALSE(isLetterOrDigit(u'-'));

  int digits = 0;
  std::u16string whitespace;
  // The counter is wider than a unit, since a char16_t would wrap from 0xFFFF to 0 and the loop
  // would not end.
  for (char32_t c = 0; c < 0x10000; ++c) {
    const auto u = static_cast<char16_t>(c);
    digits += isDigit(u);
    if (isWhitespace(u)) whitespace.push_back(u);
    // The ASCII fast paths agree with the table.
    ASSERT_EQ(isLetter(u), droid::core::isLetterCategory(droid::core::category(c)));
    ASSERT_EQ(isDigit(u), droid::core::category(c) == Category::Nd);
  }
  EXPECT_EQ(digits, 370);
  EXPECT_EQ(whitespace,
            u"\t\n\v\f\r\x1C\x1D\x1E\x1F \u1680\u2000\u2001\u2002\u2003\u2004\u2005"
            u"\u2006\u2008\u2009\u200A\u2028\u2029\u205F\u3000");
}

TEST(Unicode, RangesFor) {
  using droid::core::categoryBit;
  using droid::core::rangesFor;
  const auto& unassigned = rangesFor(categoryBit(Category::Cn));
  // Comparing addresses shows that a repeated mask gives back the same stored list and not an
  // equal copy.
  EXPECT_EQ(&unassigned, &rangesFor(categoryBit(Category::Cn)));
  ASSERT_FALSE(unassigned.empty());
  EXPECT_EQ(unassigned.front(), droid::core::CodePointRange(0x378, 0x379));

  const auto& lines = rangesFor(categoryBit(Category::Zl) | categoryBit(Category::Zp));
  // U+2028 and U+2029 have different categories but touch, so with both selected they merge into
  // one range.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], droid::core::CodePointRange(0x2028, 0x2029));

  const auto& digits = rangesFor(categoryBit(Category::Nd));
  // This counts ranges, not sets of ten: the mathematical digits 0x1D7CE to 0x1D7FF are fifty
  // digits in one range.
  ASSERT_EQ(digits.size(), 64u);
  EXPECT_EQ(digits[0], droid::core::CodePointRange(0x30, 0x39));
  EXPECT_EQ(digits[1], droid::core::CodePointRange(0x660, 0x669));
  EXPECT_EQ(digits[2], droid::core::CodePointRange(0x6F0, 0x6F9));

  // All thirty categories together cover everything in one range; bits 30 and 31 select nothing.
  const auto& all = rangesFor(0x3FFFFFFFu);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0], droid::core::CodePointRange(0, 0x10FFFF));
  EXPECT_TRUE(rangesFor(0xC0000000u).empty());
}

TEST(Unicode, SingleUnitCaseMapping) {
  EXPECT_EQ(toUpperCaseChar(u'a'), u'A');
  EXPECT_EQ(toLowerCaseChar(u'A'), u'a');
  EXPECT_EQ(toUpperCaseChar(u'\u00E4'), u'\u00C4');
  EXPECT_EQ(toLowerCaseChar(u'\u0130'), u'i');
  EXPECT_EQ(toUpperCaseChar(u'\u03C3'), u'\u03A3');
  // Final and ordinary sigma share one capital, so upper case cannot be undone.
  EXPECT_EQ(toUpperCaseChar(u'\u03C2'), u'\u03A3');
  // Upper case to more than one character stays as it is.
  EXPECT_EQ(toUpperCaseChar(u'\u00DF'), u'\u00DF');
  EXPECT_EQ(toUpperCaseChar(u'\uFB03'), u'\uFB03');
  // A single unit cannot map a character beyond the BMP, so halves return unchanged; the code
  // point functions below handle 0x10428.
  EXPECT_EQ(toLowerCaseChar(0xDC00), 0xDC00);
  EXPECT_EQ(toUpperCaseChar(0xD801), 0xD801);
  EXPECT_EQ(toUpperCaseChar(u'1'), u'1');
  // U+01C6 is one of the letters whose title case differs from its upper case.
  EXPECT_EQ(droid::core::simpleTitleCase(0x01C6), 0x01C5u);
  EXPECT_EQ(droid::core::simpleTitleCase(u'q'), char32_t('Q'));
  EXPECT_EQ(droid::core::simpleUpperCase(0x10428), 0x10400u);
  EXPECT_EQ(droid::core::simpleLowerCase(0x1E900), 0x1E922u);
}

TEST(Unicode, SpecialUpperTable) {
  using droid::core::findSpecialUpper;
  struct Case {
    char32_t cp;
    std::u32string mapped;
  };
  const Case cases[] = {
      {0x00DF, U"\u0053\u0053"}, {0x0149, U"\u02BC\u004E"}, {0x0390, U"\u0399\u0308\u0301"},
      {0x1F80, U"\u1F08\u0399"}, {0x1FB3, U"\u0391\u0399"}, {0xFB03, U"\u0046\u0046\u0049"},
  };
  for (const auto& c : cases) {
    const auto* row = findSpecialUpper(c.cp);
    ASSERT_NE(row, nullptr);
    std::u32string got;
    for (char32_t m : row->mapped) {
      // Shorter mappings are padded with zeros, which must not enter the result.
      if (m) got.push_back(m);
    }
    EXPECT_EQ(got, c.mapped);
  }
  EXPECT_EQ(findSpecialUpper(0x0130), nullptr);
  EXPECT_EQ(findSpecialUpper(u'a'), nullptr);
  EXPECT_EQ(droid::core::kSpecialUpper[0].code, 0xDFu);
  EXPECT_EQ(droid::core::kSpecialUpper[droid::core::kSpecialUpperCount - 1].code, 0xFB17u);
}

TEST(Unicode, StripMarks) {
  EXPECT_EQ(stripMarks("e\u0301"), "e");
  // Spacing marks such as U+0903 and enclosing marks such as U+20DD go as well as the non-spacing
  // ones.
  EXPECT_EQ(stripMarks("e\u0903"), "e");
  EXPECT_EQ(stripMarks(bytes({0xFF})), "\uFFFD");
  EXPECT_EQ(stripMarks(bytes({'a', 0xED, 0xA0, 0x80})), bytes({'a', 0xED, 0xA0, 0x80}));
  EXPECT_EQ(stripMarks("ca\u0300fe\u20DD \U0001F600"), "cafe \U0001F600");
}

}  // namespace

// ICU 72 carries the same Unicode 15.0 data: the built-in table and the simple
// case mappings must agree with it for every code point.
TEST(Unicode, AgreesWithIcuForEveryCodePoint) {
  // Indexed by the value of u_charType, so the order must follow ICU's own enumeration.
  const Category fromIcu[] = {
      Category::Cn, Category::Lu, Category::Ll, Category::Lt, Category::Lm, Category::Lo,
      Category::Mn, Category::Me, Category::Mc, Category::Nd, Category::Nl, Category::No,
      Category::Zs, Category::Zl, Category::Zp, Category::Cc, Category::Cf, Category::Co,
      Category::Cs, Category::Pd, Category::Ps, Category::Pe, Category::Pc, Category::Po,
      Category::Sm, Category::Sc, Category::Sk, Category::So, Category::Pi, Category::Pf,
  };
  // Other Unicode data would differ rightly, so the test is skipped and does not fail.
  if (std::string_view(U_UNICODE_VERSION) != "15.0") {
    GTEST_SKIP() << "ICU carries Unicode " << U_UNICODE_VERSION;
  }
  for (UChar32 c = 0; c <= 0x10FFFF; ++c) {
    const auto cp = static_cast<char32_t>(c);
    // ASSERT stops at the first mismatch; over 1,114,112 code points EXPECT could flood the log.
    ASSERT_EQ(droid::core::category(cp), fromIcu[u_charType(c)]) << std::hex << c;
    ASSERT_EQ(droid::core::simpleUpperCase(cp), static_cast<char32_t>(u_toupper(c)))
        << std::hex << c;
    ASSERT_EQ(droid::core::simpleLowerCase(cp), static_cast<char32_t>(u_tolower(c)))
        << std::hex << c;
    ASSERT_EQ(droid::core::simpleTitleCase(cp), static_cast<char32_t>(u_totitle(c)))
        << std::hex << c;
  }
}
