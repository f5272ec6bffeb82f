/*
 * Exercises string operations that index by UTF-16 unit while the text itself is a byte string
 * close to UTF-8, where a lone surrogate has a three-byte form and ill-formed bytes are read as
 * U+FFFD. Fixed examples pin the edge cases and exception messages first. The fixture tests then
 * build random byte texts, turn them into units with toU16, redo the operation on std::u16string
 * and compare, going back through fromU16 when the result is text. Both sides thus rest on those
 * two conversions, which the fixed examples help to anchor. The generators have constant seeds, so
 * a failing round comes back on the next run.
 */
#include "droid/lang/jstr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"

namespace {

using namespace droid::jstr;

const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, two units

// The prefix puts the exception type into the compared text, so one EXPECT_EQ checks both type and
// message. A call that returns normally gives a text that matches no expected message, and an
// exception of an unrelated type escapes and fails the test.
template <class Fn>
std::string thrownMessage(Fn fn) {
  try {
    fn();
  } catch (const droid::IndexOutOfBoundsException& e) {
    return std::string("IOOBE: ") + e.what();
  } catch (const droid::IllegalArgumentException& e) {
    return std::string("IAE: ") + e.what();
  }
  return "no exception";
}

TEST(Jstr, LengthAndCharAt) {
  EXPECT_EQ(length(""), 0);
  EXPECT_EQ(length("\u00E9"), 1);
  EXPECT_EQ(length(kGrin), 2);
  // An ill-formed byte counts as one unit. In E0 80 AF the second byte is below the A0 that E0
  // requires, so the three bytes fail separately and give 3. ED A0 80 is the three-byte form of
  // the lone surrogate D800 and stays a single unit.
  EXPECT_EQ(length("\xFF"), 1);
  EXPECT_EQ(length("\xE0\x80\xAF"), 3);
  EXPECT_EQ(length("\xED\xA0\x80"), 1);
  EXPECT_TRUE(isEmpty(""));
  EXPECT_FALSE(isEmpty(" "));

  EXPECT_EQ(charAt("abc", 2), u'c');
  // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
  // give DE00.
  EXPECT_EQ(charAt(kGrin, 0), 0xD83D);
  EXPECT_EQ(charAt(kGrin, 1), 0xDE00);
  EXPECT_EQ(charAt("x\xFFy", 1), 0xFFFD);
  EXPECT_EQ(thrownMessage([] { charAt("abc", 3); }), "IOOBE: index 3, length 3");
  EXPECT_EQ(thrownMessage([] { charAt("abc", -1); }), "IOOBE: index -1, length 3");
  // The bound is the unit count: the text has four bytes, yet index 2 is already out of range.
  EXPECT_EQ(thrownMessage([] { charAt(kGrin, 2); }), "IOOBE: index 2, length 2");
}

TEST(Jstr, Substring) {
  EXPECT_EQ(substring("hello", 1, 3), "el");
  EXPECT_EQ(substring("abc", 3), "");
  EXPECT_EQ(substring("abc", 0), "abc");
  // A cut inside a pair keeps the remaining half in its three-byte form: DE00 becomes ED B8 80,
  // and D83D in the next case becomes ED A0 BD.
  EXPECT_EQ(substring(kGrin + "x", 1), "\xED\xB8\x80x");
  EXPECT_EQ(substring("x" + kGrin, 0, 2), "x\xED\xA0\xBD");
  EXPECT_EQ(substring(kGrin, 1, 1), "");
  EXPECT_EQ(substring("a\u00E9\u4E2Db", 1, 3), "\u00E9\u4E2D");
  // Ill-formed bytes are not copied through: the result holds U+FFFD in their place. The literal
  // is split because b is a hex digit and would otherwise be read as part of the \xFF escape.
  EXPECT_EQ(substring("a\xFF"
                      "b",
                      1),
            "\uFFFD"
            "b");
  // Joined halves of a pair come out as the pair.
  EXPECT_EQ(substring("\xED\xA0\xBD\xED\xB8\x80!", 0, 2), kGrin);
  EXPECT_EQ(thrownMessage([] { substring("abc", 2, 1); }), "IOOBE: begin 2, end 1, length 3");
  EXPECT_EQ(thrownMessage([] { substring("abc", -1, 2); }), "IOOBE: begin -1, end 2, length 3");
  EXPECT_EQ(thrownMessage([] { substring("abc", 1, 4); }), "IOOBE: begin 1, end 4, length 3");
  // The one-argument form reports the length as its end, hence "end 3" although no end was passed.
  EXPECT_EQ(thrownMessage([] { substring("abc", 4); }), "IOOBE: begin 4, end 3, length 3");
  EXPECT_EQ(thrownMessage([] { substring(kGrin, 0, 3); }), "IOOBE: begin 0, end 3, length 2");
}

TEST(Jstr, Searching) {
  EXPECT_EQ(indexOf("abcabc", u'c', 3), 5);
  // A negative start counts as 0, while a start at or past the end finds no character.
  EXPECT_EQ(indexOf("abc", u'a', -5), 0);
  EXPECT_EQ(indexOf("abc", u'a', 3), -1);
  EXPECT_EQ(indexOf("\u00E9a\u00E9", u'\u00E9', 1), 2);
  EXPECT_EQ(indexOf(kGrin + "a", char16_t(0xDE00)), 1);
  // Start 1 lies between the two halves of the pair, a position with no byte boundary of its own
  // in the four-byte form.
  EXPECT_EQ(indexOf(kGrin + "a", u'a', 1), 2);
  EXPECT_EQ(indexOf("\xFF"
                    "a",
                    u'\uFFFD'),
            0);
  EXPECT_EQ(lastIndexOf("abca", u'a'), 3);
  EXPECT_EQ(lastIndexOf("abc", u'z'), -1);

  // An empty target matches at the start position, clamped to the length, so 5 becomes 3. A
  // non-empty target gets no such result past the end.
  EXPECT_EQ(indexOf("abc", "", 5), 3);
  EXPECT_EQ(indexOf("abc", "", 1), 1);
  EXPECT_EQ(indexOf("", "", 0), 0);
  EXPECT_EQ(indexOf("abc", "d", 5), -1);
  EXPECT_EQ(indexOf(kGrin + "ab" + kGrin + "ab", "ab", 3), 6);
  EXPECT_EQ(indexOf("\u00E9t\u00E9", "t\u00E9"), 1);
  EXPECT_EQ(lastIndexOf("abc", ""), 3);
  EXPECT_EQ(lastIndexOf("ab", "abc"), -1);
  EXPECT_EQ(lastIndexOf(kGrin + "ab" + kGrin + "ab", "ab"), 6);
  // A target holding U+FFFD finds an ill-formed byte; a pair finds joined halves.
  EXPECT_EQ(indexOf("ab\xFF", "\uFFFD"), 2);
  EXPECT_EQ(indexOf("a\xED\xA0\xBD\xED\xB8\x80", kGrin), 1);

  EXPECT_TRUE(startsWith("abc", "", 3));
  EXPECT_TRUE(startsWith("abc", "c", 2));
  // Unlike indexOf, startsWith does not clamp its offset: -1 and 4 fail outright, even for an
  // empty prefix, while 3, the length itself, still matches one.
  EXPECT_FALSE(startsWith("abc", "a", -1));
  EXPECT_FALSE(startsWith("abc", "", 4));
  EXPECT_FALSE(startsWith("abc", "cd", 2));
  EXPECT_TRUE(startsWith(kGrin + "\u00E9", "\u00E9", 2));
  EXPECT_TRUE(startsWith("abc", "ab"));
  EXPECT_FALSE(startsWith("ab", "abc"));
  EXPECT_TRUE(endsWith("abc", "bc"));
  EXPECT_TRUE(endsWith("abc", ""));
  EXPECT_TRUE(contains("abc", ""));
  // Here contains differs from indexOf, which does find U+FFFD at an ill-formed byte. Replacing
  // one with a call to the other would change results.
  EXPECT_FALSE(contains("a\xFF", "\uFFFD"));
}

TEST(Jstr, ComparingAndHashing) {
  EXPECT_EQ(compareTo("a", "b"), -1);
  EXPECT_EQ(compareTo("ab", "a"), 1);
  EXPECT_EQ(compareTo("abc", "abc"), 0);
  // Order follows units, not code points: FFFF is greater than D83D, the first half of the pair,
  // although U+1F600 is the larger code point. Without a mismatch the result is the length
  // difference in units, so the extra pair below counts 2.
  EXPECT_GT(compareTo("\uFFFF", kGrin), 0);
  EXPECT_EQ(compareTo("\u00E9", "\u00E8"), 1);
  EXPECT_EQ(compareTo("a" + kGrin, "a"), 2);

  EXPECT_TRUE(equalsIgnoreCase("\u00C4B", "\u00E4b"));
  EXPECT_FALSE(equalsIgnoreCase("a", "ab"));
  EXPECT_TRUE(equalsIgnoreCase("HELLO world", "hello WORLD"));
  EXPECT_FALSE(equalsIgnoreCase("abc", "abd"));
  EXPECT_LT(compareToIgnoreCase("ABC", "abd"), 0);
  EXPECT_EQ(compareToIgnoreCase("ABC", "abc"), 0);
  // The difference is taken after case folding: b minus a is 1, whereas the raw units would give
  // 98 - 65 = 33.
  EXPECT_EQ(compareToIgnoreCase("b", "A"), 1);

  EXPECT_EQ(hashCode(""), 0);
  EXPECT_EQ(hashCode("a"), 97);
  // The hash runs over units: 31 * 0xD83D + 0xDE00 = 1716067 + 56832 = 1772899. The longer text
  // below overflows 32 bits and has to wrap.
  EXPECT_EQ(hashCode(kGrin), 1772899);
  EXPECT_EQ(hashCode("hello world, this text is long enough to wrap"), 733634390);
}

TEST(Jstr, Trimming) {
  EXPECT_EQ(trim(" \t a \n"), "a");
  // trim leaves U+3000 in place, while strip removes it along with U+2028. The no-break space
  // U+00A0 survives both and is not blank.
  EXPECT_EQ(trim("\u00A0a\u3000"), "\u00A0a\u3000");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(strip("\u3000 a b\u2028"), "a b");
  EXPECT_EQ(strip("\u00A0a"), "\u00A0a");
  // Nothing is stripped here, yet the ill-formed byte still comes out as U+FFFD, so strip may
  // change a text that has no outer whitespace.
  EXPECT_EQ(strip("\xFF"), "\uFFFD");
  EXPECT_EQ(strip(" \t "), "");
  EXPECT_TRUE(isBlank(""));
  EXPECT_TRUE(isBlank(" \u2028"));
  EXPECT_FALSE(isBlank("\u00A0"));
  EXPECT_FALSE(isBlank(" \xFF"));
}

TEST(Jstr, BuildingTexts) {
  // Matches are taken from the left without overlap: the first two letters become b, and the
  // single a left over cannot match.
  EXPECT_EQ(replace("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replace("abc", "", "-"), "-a-b-c-");
  EXPECT_EQ(replace("", "", "x"), "x");
  // An empty target matches before each unit and at the end, which also separates the halves of a
  // pair. Two units therefore give three dashes, with both halves in three-byte form.
  EXPECT_EQ(replace(kGrin, "", "-"), "-\xED\xA0\xBD-\xED\xB8\x80-");
  EXPECT_EQ(replace("a.b", u'.', u'/'), "a/b");
  EXPECT_EQ(replace("\u00E9t\u00E9", u'\u00E9', u'e'), "ete");
  EXPECT_EQ(replace("a.b", u'.', u'\u00B7'), "a\u00B7b");
  EXPECT_EQ(replace(kGrin, char16_t(0xD83D), u'x'), "x\xED\xB8\x80");
  EXPECT_EQ(replace("x.y.z", ".", "::"), "x::y::z");
  EXPECT_EQ(replace("abc", "z", "y"), "abc");

  EXPECT_EQ(join(",", {}), "");
  EXPECT_EQ(join(",", {"a", "", "b"}), "a,,b");
  EXPECT_EQ(repeat("ab", 0), "");
  EXPECT_EQ(repeat("ab", 3), "ababab");
  EXPECT_EQ(thrownMessage([] { repeat("ab", -1); }), "IAE: count is negative: -1");
  EXPECT_EQ(valueOf(true), "true");
  EXPECT_EQ(valueOf(false), "false");
  EXPECT_EQ(valueOf(u'\u00E9'), "\u00E9");
  EXPECT_EQ(valueOf(char16_t(0xD800)), "\xED\xA0\x80");
}

// Every operation against a plain implementation over the UTF-16 form, on
// random texts mixing ASCII, multi-byte characters, pairs, lone surrogate
// patterns and ill-formed bytes: the byte walks must agree with it exactly.
class JstrAgainstUnits : public testing::Test {
 protected:
  // Joins 0 to 8 pieces. Since no piece begins with a continuation byte, a truncated piece such as
  // E2 82 stays ill-formed whatever follows it. The two lone halves, however, can land side by
  // side and then read as a pair.
  std::string randomText(std::mt19937& rng) {
    static const char* const kPieces[] = {
        // Overlong, too high, and the edges of the valid ranges.
        "\xE0\x9F\xBF",
        "\xF0\x8F\xBF\xBF",
        "\xF4\x90\x80\x80",
        "\xE0\xA0\x80",
        "\xF4\x8F\xBF\xBF",
        "\xC0\xAF",
        "\xC2\x80",
        "\xED\x9F\xBF",
        "a",
        "b",
        "Z",
        " ",
        "\t",
        "\u00E9",
        "\u00C9",
        "\u4E2D",
        "\xF0\x9F\x98\x80",
        "\xF0\x9F\x98\x81",
        "\xED\xA0\xBD",
        "\xED\xB8\x80",
        "\xFF",
        "\xE2\x82",
        "\xF0\x9F",
        "\u3000",
        "\uFFFD",
        "\u00A0",
        "\uFFFF",
        "ab",
        "\xC3",
    };
    std::string s;
    const int pieces = static_cast<int>(rng() % 9);
    for (int i = 0; i < pieces; ++i) s += kPieces[rng() % std::size(kPieces)];
    return s;
  }

  // Gives the reference for strip and isBlank, which judge whitespace by code point. A surrogate
  // without its partner is passed on as its own value.
  static std::u32string codePoints(const std::u16string& u) {
    std::u32string out;
    for (size_t i = 0; i < u.size(); ++i) {
      if (u[i] >= 0xD800 && u[i] <= 0xDBFF && i + 1 < u.size() && u[i + 1] >= 0xDC00 &&
          u[i + 1] <= 0xDFFF) {
        // For D83D DE00: 0x3D << 10 is 0xF400, and adding 0x10000 and 0x200 gives 0x1F600.
        out.push_back(0x10000 + ((u[i] - 0xD800) << 10) + (u[i + 1] - 0xDC00));
        ++i;
      } else {
        out.push_back(u[i]);
      }
    }
    return out;
  }
};

TEST_F(JstrAgainstUnits, AllOperationsAgree) {
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    const std::string t = randomText(rng);
    const std::u16string u = toU16(t);
    // Half of the targets are cut from the text's own units, so that they occur.
    std::string target;
    if (rng() % 2 == 0 && !u.empty()) {
      const size_t at = rng() % u.size();
      // A cut of up to three units may split a pair and so give a target that is a lone half.
      target = fromU16(u.substr(at, 1 + rng() % 3));
    } else {
      // This cut counts bytes, so the target may be empty or end in the middle of a character.
      target = randomText(rng).substr(0, rng() % 5);
    }
    const std::u16string tu = toU16(target);
    const int len = static_cast<int>(u.size());
    SCOPED_TRACE(testing::PrintToString(t) + " / " + testing::PrintToString(target));

    ASSERT_EQ(length(t), len);
    int h = 0;
    // The product is computed unsigned because overflow of a signed int is undefined, whereas
    // unsigned arithmetic wraps as the hash requires.
    for (char16_t c : u) h = static_cast<int>(31u * static_cast<unsigned>(h) + c);
    ASSERT_EQ(hashCode(t), h);
    for (int i = 0; i < len; ++i) ASSERT_EQ(charAt(t, i), u[i]);
    for (int b = 0; b <= len; ++b) {
      ASSERT_EQ(substring(t, b), fromU16(u.substr(b)));
      for (int e = b; e <= len; ++e) ASSERT_EQ(substring(t, b, e), fromU16(u.substr(b, e - b)));
    }

    const char16_t probes[] = {u'a', u'\u00E9', 0xD83D, 0xDE00, 0xFFFD, u' ', 0xFFFF};
    for (char16_t ch : probes) {
      for (int from = -1; from <= len + 1; ++from) {
        // Without the clamp, -1 would turn into a huge size_t and find nothing, while indexOf
        // treats it as 0.
        const size_t f = u.find(ch, static_cast<size_t>(std::max(from, 0)));
        ASSERT_EQ(indexOf(t, ch, from), f == std::u16string::npos ? -1 : static_cast<int>(f));
      }
      const size_t l = u.rfind(ch);
      ASSERT_EQ(lastIndexOf(t, ch), l == std::u16string::npos ? -1 : static_cast<int>(l));
      std::u16string r = u;
      std::replace(r.begin(), r.end(), ch, char16_t(u'x'));
      ASSERT_EQ(replace(t, ch, u'x'), fromU16(r));
      r = u;
      // Putting a surrogate where an a stood can complete a pair with a lone half beside it, and
      // replace must then write the four-byte form, as fromU16 does.
      std::replace(r.begin(), r.end(), char16_t(u'a'), ch);
      ASSERT_EQ(replace(t, u'a', ch), fromU16(r));
    }

    for (int from = -1; from <= len + 1; ++from) {
      const int f0 = std::max(from, 0);
      int want;
      // Worked out by hand because std::u16string::find returns npos for an empty target past the
      // end, where indexOf gives the length.
      if (f0 >= len) {
        want = tu.empty() ? len : -1;
      } else {
        const size_t f = u.find(tu, static_cast<size_t>(f0));
        want = f == std::u16string::npos ? -1 : static_cast<int>(f);
      }
      ASSERT_EQ(indexOf(t, target, from), want) << from;
      // The range tests must come first, since compare throws when its position is past the end. A
      // target longer than the text makes the upper bound negative, so no offset passes.
      const bool starts = from >= 0 && from <= len - static_cast<int>(tu.size()) &&
                          u.compare(static_cast<size_t>(from), tu.size(), tu) == 0;
      ASSERT_EQ(startsWith(t, target, from), starts) << from;
    }
    const size_t last = u.rfind(tu);
    ASSERT_EQ(lastIndexOf(t, target), last == std::u16string::npos ? -1 : static_cast<int>(last));

    // The standard compare promises only a sign, so the exact unit or length difference is
    // computed separately and the sign serves as a second check.
    const int cmp = u.compare(tu);
    int want = 0;
    const size_t common = std::min(u.size(), tu.size());
    size_t k = 0;
    while (k < common && u[k] == tu[k]) ++k;
    want = k < common ? int(u[k]) - int(tu[k]) : len - static_cast<int>(tu.size());
    ASSERT_EQ(compareTo(t, target), want);
    ASSERT_EQ(compareTo(t, target) < 0, cmp < 0);

    std::string empty;
    // Units are converted one at a time so that a pair stays split around the dash.
    for (char16_t c : u) empty += "-" + fromU16(std::u16string(1, c));
    ASSERT_EQ(replace(t, "", "-"), empty + "-");

    // The two loops narrow b and e to the part strip keeps. They meet exactly when the text is
    // empty or all whitespace, which is the condition for isBlank.
    const std::u32string cps = codePoints(u);
    size_t b = 0;
    size_t e = cps.size();
    while (b < e && droid::core::isWhitespaceCodePoint(cps[b])) ++b;
    while (e > b && droid::core::isWhitespaceCodePoint(cps[e - 1])) --e;
    std::string stripped;
    for (size_t i = b; i < e; ++i) stripped += fromCodePoint(cps[i]);
    ASSERT_EQ(strip(t), stripped);
    ASSERT_EQ(isBlank(t), b == e);
  }
}

// Long texts, where the walks take whole words and blocks at a time.
TEST_F(JstrAgainstUnits, LongTextsAgree) {
  std::mt19937 rng(23);
  for (int round = 0; round < 400; ++round) {
    std::string t;
    const int pieces = 10 + static_cast<int>(rng() % 120);
    // Some texts are well-formed only, so that long blocks stay valid.
    const bool clean = round % 2 == 0;
    // The count of 10 to 129 acts as a size: texts grow to at least three bytes per counted piece,
    // so 30 to 387 bytes.
    while (static_cast<int>(t.size()) < pieces * 3) {
      std::string piece = randomText(rng);
      // A piece that fromUtf8Bytes does not return unchanged is dropped and another is drawn.
      if (clean && fromUtf8Bytes(std::vector<uint8_t>(piece.begin(), piece.end())) != piece) {
        continue;
      }
      t += piece;
      if (rng() % 3 == 0) t += "plain ascii words ";
    }
    const std::u16string u = toU16(t);
    const int len = static_cast<int>(u.size());
    SCOPED_TRACE(testing::PrintToString(t));
    ASSERT_EQ(length(t), len);
    for (int k = 0; k < 20 && len > 0; ++k) {
      const int i = static_cast<int>(rng() % static_cast<unsigned>(len));
      ASSERT_EQ(charAt(t, i), u[i]) << i;
      // The end j runs from i to len inclusive, so empty ranges occur, and at j == len the target
      // cut below is empty as well. The loop's len > 0 test keeps the modulo above from dividing
      // by zero.
      const int j = i + static_cast<int>(rng() % static_cast<unsigned>(len - i + 1));
      ASSERT_EQ(substring(t, i, j), fromU16(u.substr(i, j - i))) << i << ".." << j;
      ASSERT_EQ(substring(t, i), fromU16(u.substr(i))) << i;
      const std::u16string target = u.substr(j, 1 + rng() % 4);
      const size_t found = u.find(target, static_cast<size_t>(i));
      ASSERT_EQ(indexOf(t, fromU16(target), i), found == std::u16string::npos ? -1 : int(found));
      const size_t foundChar = u.find(u[i], static_cast<size_t>(i / 2));
      // No npos case is needed: the unit at i is itself a match at or after i / 2.
      ASSERT_EQ(indexOf(t, u[i], i / 2), int(foundChar));
    }
  }
}

TEST_F(JstrAgainstUnits, CaseInsensitiveComparisonsAgree) {
  std::mt19937 rng(11);
  // Both case steps matter. The two small sigmas, U+03C3 and U+03C2, already meet in upper case,
  // while U+0130 is an upper-case letter and under the simple Unicode mappings meets i only in the
  // lower-case step. Folding goes unit by unit, so the halves of a pair are mapped separately.
  auto reference = [](const std::u16string& a, const std::u16string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
      if (a[i] == b[i]) continue;
      const char16_t u1 = toUpperCaseChar(a[i]);
      const char16_t u2 = toUpperCaseChar(b[i]);
      if (u1 == u2) continue;
      const char16_t l1 = toLowerCaseChar(u1);
      const char16_t l2 = toLowerCaseChar(u2);
      if (l1 != l2) return int(l1) - int(l2);
    }
    return static_cast<int>(a.size()) - static_cast<int>(b.size());
  };
  const char* const pieces[] = {
      "a",      "A", "\u00E4", "\u00C4", "\u03C3",           "\u03A3", "\u03C2",
      "\u0130", "i", "I",      "\u0131", "\xF0\x90\x90\xA8", "\xFF",   "z"};
  for (int round = 0; round < 3000; ++round) {
    std::string a, b;
    for (int i = static_cast<int>(rng() % 5); i > 0; --i) a += pieces[rng() % std::size(pieces)];
    for (int i = static_cast<int>(rng() % 5); i > 0; --i) b += pieces[rng() % std::size(pieces)];
    const int want = reference(toU16(a), toU16(b));
    ASSERT_EQ(compareToIgnoreCase(a, b), want) << a << " / " << b;
    ASSERT_EQ(equalsIgnoreCase(a, b), a == b || want == 0) << a << " / " << b;
  }
}

}  // namespace
