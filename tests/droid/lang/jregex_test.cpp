/*
 * Checks the Java regular expression layer from pattern translation up to the string helpers. A
 * Java pattern and its flags are rewritten into the wide-character form the engine runs, compiled
 * patterns are kept in a cache, and a matcher walks the text in UTF-16 units. The later tests hold
 * the limits: over-long texts, too deep recursion, runaway searches and certain nested repeats
 * must end in an IllegalArgumentException, not in a crash or a hang. The cache belongs to the
 * process, so cache cases must allow for patterns compiled earlier.
 */
#include "droid/lang/jregex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex_internal.h"

namespace droid::jregex {
namespace {

using detail::translate;
using Strings = std::vector<std::string>;

// Builds the full text of a refusal, with the pattern as the caller wrote it at the end: "Illegal
// repetition" and "a{x}" give "java.util.regex.PatternSyntaxException: Illegal repetition near:
// a{x}".
std::string syntaxMessage(const std::string& description, const std::string& pattern) {
  return "java.util.regex.PatternSyntaxException: " + description + " near: " + pattern;
}

// Runs f and returns the message of the E it throws. E is named by the caller and F is deduced. An
// exception of another type passes through and fails the test, while no exception at all records a
// failure and returns an empty string.
template <class E, class F>
std::string messageOf(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  }
  ADD_FAILURE() << "no exception";
  return {};
}

// ---------------------------------------------------------------------------
// Translation

TEST(JregexTranslate, WritesConstructs) {
  struct Case {
    const char* pattern;
    int flags;
    // Wide, because the output is compared unit by unit: a character outside the BMP appears as
    // two surrogates.
    std::wstring expected;
  };
  // "\12" without twelve groups is group 1 followed by the digit 2, and the (?:) around \1 stops
  // the engine from reading both digits as one number. Octal escapes stop at 0377, so "\0777" is
  // 077, a question mark, and then a 7. "\cA" flips bit 64 of 'A' (65) and gives 1. A negated
  // class inside brackets has to be written as ranges, so [\D] becomes all units below '0' and
  // above '9'. U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
  const Case cases[] = {
      {"a.b", 0, L"a[^\n\r\u0085\u2028\u2029]b"},
      {"a.b", 32, L"a[\\s\\S]b"},
      {"x$", 0, L"x(?=(?:\r\n|[\n\r\u0085\u2028\u2029])?$)"},
      {"^x$", 8, L"^x$"},
      {"\\Ax\\z", 0, L"^x$"},
      {"\\12", 0, L"(?:\\1)2"},
      {"(a)\\1b", 0, L"(a)\\1b"},
      {"(?<n>a)\\k<n>0", 0, L"(a)(?:\\1)0"},
      // A digit that an escape writes after a back reference stays a digit.
      {"(a)\\1\\Q1\\E", 0, L"(a)(?:\\1)1"},
      {"[]a]", 0, L"[\\]a]"},
      {"[a-]", 0, L"[a\\-]"},
      {"[^-x]", 0, L"[^\\-x]"},
      {"[\\D]", 0, L"[\\x00-/:-\uFFFF]"},
      {"\\D", 0, L"[^0-9]"},
      {"\\d", 0, L"[0-9]"},
      {"\\s", 0, L"[\\x09\\x0A\\x0B\\x0C\\x0D ]"},
      {"\\S", 0, L"[^\\x09\\x0A\\x0B\\x0C\\x0D ]"},
      {"\\w\\W", 0, L"[0-9A-Z_a-z][^0-9A-Z_a-z]"},
      {"\\h", 0, L"[ \t\u00A0\u1680\u180e\u2000-\u200a\u202f\u205f\u3000]"},
      {"\\R", 0, L"(?:\r\n|[\n\x0B\f\r\u0085\u2028\u2029])"},
      {"\\Q.*", 0, L"\\.\\*"},
      {"\\Qa|b\\Ec", 0, L"a\\|bc"},
      {"a{2,3}?b*?", 0, L"a{2,3}?b*?"},
      {"\\0101", 0, L"A"},
      {"\\0777", 0, L"\\?7"},
      {"\\cA", 0, L"\\x01"},
      {"\\x{41}\\x42\\u0043", 0, L"ABC"},
      {"\\t\\.", 0, L"\\x09\\."},
      {"a]}", 0, L"a\\]\\}"},
      {"\xF0\x9F\x98\x80+", 0, L"\xD83D\xDE00+"},
      {"\\x{1F600}", 0, L"\xD83D\xDE00"},
      {"[\\p{Lower}\\p{Digit}]", 0, L"[a-z0-9]"},
      {"\\p{Punct}", 0, L"[!-/:-@\\[-`{-~]"},
      {"[\\Qa-]\\E]", 0, L"[a\\-\\]]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(translate(c.pattern, c.flags).output, c.expected) << c.pattern;
  }
}

TEST(JregexTranslate, LeadingFlagsGroupsAndNames) {
  const detail::Translation flagged = translate("(?i)(?s)a.c", 0);
  // The leading groups leave the output and become bits of the flags: 2 for i plus 32 for s is 34.
  EXPECT_EQ(flagged.flags, 34);
  EXPECT_EQ(flagged.output, L"a[\\s\\S]c");
  // Embedded flags add to those passed in: 64 + 1 = 65.
  EXPECT_EQ(translate("(?u)x", 1).flags, 65);

  const detail::Translation grouped = translate("(a)(?:b)(?<n>c)(?=d)\\k<n>", 0);
  // Neither (?:b) nor the look-ahead takes a number, so the group named n is the second one and
  // \k<n> turns into \2. Nothing follows the reference, so it needs no wrapper.
  EXPECT_EQ(grouped.groups, 2);
  EXPECT_EQ(grouped.names, (std::map<std::string, int>{{"n", 2}}));
  EXPECT_EQ(grouped.output, L"(a)(?:b)(c)(?=d)\\2");
}

TEST(JregexTranslate, PropertyClasses) {
  // Serves as the reference that the other spellings of the same property are compared with.
  const std::wstring lu = translate("\\p{Lu}", 0).output;
  // "\pL" is the one-letter form and names the wider class L, so the loop asks that it be
  // accepted, not that it equal Lu.
  for (const char* alias : {"\\pL", "\\p{IsLu}", "\\p{gc=Lu}", "\\p{general_category=Lu}"}) {
    EXPECT_NO_THROW(translate(alias, 0)) << alias;
  }
  EXPECT_EQ(translate("\\p{IsLu}", 0).output, lu);
  EXPECT_EQ(translate("\\p{general_category=Lu}", 0).output, lu);
  EXPECT_EQ(lu.substr(0, 4), L"[A-Z");
  // Property classes stay within the BMP.
  for (wchar_t u : translate("\\p{L}", 0).output) EXPECT_LT(static_cast<unsigned>(u), 0x10000u);
  const std::wstring letters = translate("\\p{L}", 0).output;
  // The negated class has the same ranges behind "[^"; substr(1) drops the opening bracket of the
  // plain one.
  EXPECT_EQ(translate("\\P{L}", 0).output, L"[^" + letters.substr(1));
  // Whitespace excludes the no-break spaces.
  const std::wstring space = translate("\\p{javaWhitespace}", 0).output;
  EXPECT_EQ(space.find(L'\u00A0'), std::wstring::npos);
  EXPECT_NE(space.find(L'\u3000'), std::wstring::npos);
}

TEST(JregexTranslate, RefusalsNameTheirReason) {
  struct Case {
    const char* pattern;
    int flags;
    const char* description;
  };
  const char* embedded = "Embedded flags are only supported at the start of the pattern";
  const Case cases[] = {
      {"(?i:abc)", 0, embedded},
      {"a(?i)b", 0, embedded},
      {"(?-i)x", 0, embedded},
      {"(?)", 0, embedded},
      {"a(?", 0, embedded},
      {"(?x)abc", 0, "Unsupported embedded flag"},
      {"a*+", 0, "Possessive quantifiers are not supported"},
      {"a{2}+", 0, "Possessive quantifiers are not supported"},
      {".**", 0, "Dangling meta character '*'"},
      {".****\\a", 0, "Dangling meta character '*'"},
      {"a*?+", 0, "Dangling meta character '+'"},
      {"a??\?", 0, "Dangling meta character '?'"},
      {"a{2}*", 0, "Dangling meta character '*'"},
      {"a+*", 0, "Dangling meta character '*'"},
      {"a{x}", 0, "Illegal repetition"},
      {"a{2", 0, "Unclosed counted closure"},
      {"a{1,2147483648}", 0, "Illegal repetition range"},
      {"a{99999999999999999999}", 0, "Illegal repetition range"},
      {"(?<=a)b", 0, "Lookbehind is not supported"},
      {"(?<!a)b", 0, "Lookbehind is not supported"},
      {"(?>a)", 0, "Atomic groups are not supported"},
      {"(?<n", 0, "named capturing group is missing trailing '>'"},
      {"(?<n>a)(?<n>b)", 0, "Named capturing group <n> is already defined"},
      {"a\\", 0, "Unexpected internal error"},
      {"[a\\", 0, "Unexpected internal error"},
      {"\\G", 0, "Unsupported escape sequence \\G"},
      {"\\X", 0, "Unsupported escape sequence \\X"},
      {"\\A", 8, "\\A with MULTILINE is not supported"},
      {"\\z", 8, "\\z with MULTILINE is not supported"},
      {"(?m)\\Z", 0, "\\Z with MULTILINE is not supported"},
      {"\\kn", 0, "\\k is not followed by '<' for named capturing group"},
      {"\\k<n", 0, "named capturing group is missing trailing '>'"},
      {"\\k<n>(?<n>x)", 0, "named capturing group <n> does not exist"},
      {"\\g", 0, "Illegal/unsupported escape sequence"},
      {"a\\E", 0, "Illegal/unsupported escape sequence"},
      {"[\\y]", 0, "Illegal/unsupported escape sequence"},
      {"[abc", 0, "Unclosed character class"},
      {"[", 0, "Unclosed character class"},
      {"[^", 0, "Unclosed character class"},
      {"[[a]]", 0, "Nested character classes are not supported"},
      {"[a&&b]", 0, "Character class intersection is not supported"},
      {"[z-a]", 0, "Illegal character range"},
      {"[a-\\g]", 0, "Illegal character range"},
      {"[a-\\", 0, "Illegal character range"},
      {"\\0", 0, "Illegal octal escape sequence"},
      {"\\08", 0, "Illegal octal escape sequence"},
      {"\\c", 0, "Illegal control escape sequence"},
      {"\\u12", 0, "Illegal hexadecimal escape sequence"},
      {"\\xg1", 0, "Illegal hexadecimal escape sequence"},
      {"\\x{4g}", 0, "Illegal hexadecimal escape sequence"},
      {"\\x{}", 0, "Illegal hexadecimal escape sequence"},
      {"\\x{110000}", 0, "Illegal hexadecimal escape sequence"},
      {"\\x{100000000041}", 0, "Illegal hexadecimal escape sequence"},
      {"\\x{41", 0, "Unclosed hexadecimal escape sequence"},
      {"\\p", 0, "Illegal character family"},
      {"\\p{Lu", 0, "Unclosed character family"},
      {"\\p{IsLatin}", 0, "Unknown character property name {Latin}"},
      {"\\p{InGreek}", 0, "Unknown character property name {InGreek}"},
      {"[\xF0\x9F\x98\x80]", 0, "Supplementary characters in a character class are not supported"},
      {"[a-\xF0\x9F\x98\x80]", 0,
       "Supplementary characters in a character class are not supported"},
      {"[\\x{1F600}]", 0, "Supplementary characters in a character class are not supported"},
      {"[\\Q\xF0\x9F\x98\x80\\E]", 0,
       "Supplementary characters in a character class are not supported"},
  };
  for (const Case& c : cases) {
    // Comparing the whole message also pins the pattern at its end, which is the text as given,
    // not the translated one.
    EXPECT_EQ(messageOf<IllegalArgumentException>([&] { translate(c.pattern, c.flags); }),
              syntaxMessage(c.description, c.pattern))
        << c.pattern;
  }
}

TEST(JregexTranslate, EngineErrorsAreSyntaxErrors) {
  // The reason in the middle of these messages is left open; the test fixes the prefix and the
  // ending.
  for (const char* pattern : {"(a", "a)", "*a", "(a)\\2", "a{3,1}"}) {
    const std::string message =
        messageOf<IllegalArgumentException>([&] { Pattern::compile(pattern, 0); });
    EXPECT_EQ(message.rfind("java.util.regex.PatternSyntaxException: ", 0), 0u) << pattern;
    // 7 is the length of " near: ", so the comparison starts where the ending should begin and
    // runs to the end of the message.
    EXPECT_TRUE(message.size() > 7 &&
                message.compare(message.size() - 7 - std::string(pattern).size(), std::string::npos,
                                std::string(" near: ") + pattern) == 0)
        << message;
    // A pattern that fails to compile must leave no entry behind, or a later call could find it.
    EXPECT_FALSE(detail::isCached(pattern, 0));
  }
}

// ---------------------------------------------------------------------------
// Cache

TEST(JregexCache, KeysArePatternAndFlagsArgument) {
  // A pattern no earlier run of this test compiled: the process's cache keeps
  // what the last run put in it.
  static int run = 0;
  const std::string key = "cache-key-" + std::to_string(++run) + "-a+";
  Pattern::compile(key, 0);
  EXPECT_TRUE(detail::isCached(key, 0));
  // The flags are part of the key: the same text compiled with 0 does not answer for 2.
  EXPECT_FALSE(detail::isCached(key, 2));
  Pattern::compile(key, 2);
  EXPECT_TRUE(detail::isCached(key, 2));
  // The key holds the arguments as passed, so a pattern with a leading (?i) is stored under its
  // full text and flags 0, although it ends up ignoring case.
  Pattern::compile("(?i)" + key, 0);
  EXPECT_TRUE(detail::isCached("(?i)" + key, 0));
}

TEST(JregexCache, LeastRecentlyUsedIsEvicted) {
  // The oldest entry of this test. With keep-0 and evict-1 to evict-94 that makes 96 patterns,
  // which fill the cache and push out whatever earlier tests left.
  const Pattern first = Pattern::compile("evict-0", 0);
  Pattern::compile("keep-0", 0);
  for (int n = 1; n < 95; ++n) Pattern::compile("evict-" + std::to_string(n), 0);
  // Asking whether an entry is cached must not count as a use, or evict-0 would move to the front
  // here and survive the next insertion.
  EXPECT_TRUE(detail::isCached("evict-0", 0));
  Pattern::compile("keep-0", 0);    // a hit moves it to the front
  Pattern::compile("evict-95", 0);  // the 97th distinct pattern
  // After the hit on keep-0 the oldest entry is evict-0, so that one goes and evict-1 stays.
  EXPECT_FALSE(detail::isCached("evict-0", 0));
  EXPECT_TRUE(detail::isCached("keep-0", 0));
  EXPECT_TRUE(detail::isCached("evict-1", 0));
  // A handle outlives its cache entry.
  EXPECT_TRUE(first.matcher("evict-0").matches());
}

// ---------------------------------------------------------------------------
// Matcher

struct Span {
  // Both positions count UTF-16 units, not bytes, and the end is exclusive.
  int start;
  int end;
  // Needed to compare whole vectors of spans in one expectation.
  bool operator==(const Span&) const = default;
};

// Collects the matches in order until the search fails. The loop relies on find() stepping forward
// after an empty match; otherwise a pattern like "x?" would never finish.
std::vector<Span> findAll(const std::string& pattern, const std::string& input) {
  Matcher m = Pattern::compile(pattern, 0).matcher(input);
  std::vector<Span> spans;
  while (m.find()) spans.push_back({m.start(), m.end()});
  return spans;
}

TEST(JregexMatcher, FindCountsUtf16AndSkipsRepeatedEmptyMatches) {
  // The emoji takes four bytes but two units, so b follows a (0) and the pair (1, 2) at position
  // 3.
  EXPECT_EQ(findAll("b",
                    "a\xF0\x9F\x98\x80"
                    "b"),
            (std::vector<Span>{{3, 4}}));
  // Nothing matches before the b, so there is an empty match at 0, then the run from 1 to 4, then
  // one empty match at the end of the text.
  EXPECT_EQ(findAll("a*", "baaa"), (std::vector<Span>{{0, 0}, {1, 4}, {4, 4}}));
  EXPECT_EQ(findAll("x?", ""), (std::vector<Span>{{0, 0}}));
  // The anchor means the start of the text, not the place where the next search resumes, so the
  // second and third a do not match.
  EXPECT_EQ(findAll("^a", "aaa"), (std::vector<Span>{{0, 1}}));
  // A resumed search still sees the character before it: the x at 3 follows another x, so there is
  // no word boundary.
  EXPECT_EQ(findAll("\\bx", "x xx"), (std::vector<Span>{{0, 1}, {2, 3}}));
}

TEST(JregexMatcher, MatchesLookingAtAndFindAfterThem) {
  Matcher m = Pattern::compile("b", 0).matcher("abc");
  // The b is there, but matches() demands the whole text.
  EXPECT_FALSE(m.matches());
  Matcher prefix = Pattern::compile("ab", 0).matcher("abc");
  EXPECT_TRUE(prefix.lookingAt());
  // lookingAt() is tied to the start of the text but not to its end, so it stops at 2 and leaves
  // the c.
  EXPECT_EQ(prefix.start(), 0);
  EXPECT_EQ(prefix.end(), 2);
  EXPECT_FALSE(Pattern::compile("bc", 0).matcher("abc").lookingAt());

  Matcher whole = Pattern::compile("a|abc", 0).matcher("abc");
  // The first alternative succeeds on "a" but does not reach the end, so the engine has to go on
  // to "abc".
  EXPECT_TRUE(whole.matches());
  EXPECT_EQ(whole.end(), 3);
  EXPECT_FALSE(whole.find());  // searches from the input length

  EXPECT_TRUE(Pattern::matches("a.c", "abc"));
  // With one group, \12 is a reference to group 1 followed by a literal 2. The next two cases
  // write that digit through a quote and a hex escape, which must not merge with the reference
  // either.
  EXPECT_TRUE(Pattern::matches("(a)\\12", "aa2"));
  EXPECT_TRUE(Pattern::matches("(a)\\1\\Q2\\E", "aa2"));
  EXPECT_TRUE(Pattern::matches("(a)\\1\\x32", "aa2"));
  // The explicit length 6 keeps the text from ending at its zero byte. U+0000 and U+FFFF are the
  // two ends of the range that [\D] is written with.
  EXPECT_TRUE(Pattern::matches("[\\D]+", std::string("a\0!\xEF\xBF\xBF", 6)));
  EXPECT_FALSE(Pattern::matches("[\\D]", "5"));
  // The letters é, α and z are taken by the first class, which leaves the 1 for its negation.
  EXPECT_TRUE(Pattern::matches("\\p{L}+\\P{L}", "\xC3\xA9\xCE\xB1z1"));
  EXPECT_TRUE(Pattern::matches("\\Qa.b\\E|x", "a.b"));
  // One character per escape, except that \R takes the carriage return and the line feed together.
  EXPECT_TRUE(Pattern::matches("\\w\\s\\d\\h\\v\\R", "_\t7 \x0B\r\n"));
  EXPECT_FALSE(Pattern::matches("\\s", "\xC2\xA0"));
  EXPECT_FALSE(Pattern::matches("a", "aa"));
  EXPECT_TRUE(
      Pattern::compile("A\\u00e9", Pattern::CASE_INSENSITIVE).matcher("a\xC3\x89").matches());
  EXPECT_TRUE(Pattern::compile("^b", Pattern::MULTILINE).matcher("a\nb").find());
  // The dollar sign accepts a final line terminator behind it, and "\r\n" counts as a single one.
  EXPECT_TRUE(Pattern::compile("a$", 0).matcher("a\r\n").find());
}

TEST(JregexMatcher, Groups) {
  Matcher m = Pattern::compile("(a)|(b)", 0).matcher("a");
  // A fresh matcher has no current match, so group access fails until a search succeeds.
  EXPECT_EQ(messageOf<IllegalStateException>([&] { m.group(); }), "No match found");
  ASSERT_TRUE(m.matches());
  EXPECT_EQ(m.groupCount(), 2);
  EXPECT_EQ(m.group(1), "a");
  // A group that took no part reads as an empty string; its start of -1 is what tells it apart
  // from a group that matched nothing.
  EXPECT_EQ(m.group(2), "");
  EXPECT_EQ(m.start(2), -1);
  EXPECT_EQ(m.end(2), -1);
  // Valid numbers run from 0, the whole match, up to groupCount().
  EXPECT_EQ(messageOf<IndexOutOfBoundsException>([&] { m.group(3); }), "No group 3");
  EXPECT_EQ(messageOf<IndexOutOfBoundsException>([&] { m.start(-1); }), "No group -1");

  Matcher named = Pattern::compile("(?<word>\\w+)-(?<n>\\d)", 0)
                      .matcher(
                          "x \xC3\xA9"
                          "ab-7");
  ASSERT_TRUE(named.find());
  // \w is limited to ASCII, so the word starts after the é. Counted in units, x, the space and the
  // é come first, which puts the start at 3 even though the é takes two bytes.
  EXPECT_EQ(named.group("word"), "ab");
  EXPECT_EQ(named.start(1), 3);
  EXPECT_EQ(named.group("n"), "7");
  EXPECT_EQ(messageOf<IllegalArgumentException>([&] { named.group("zz"); }),
            "No group with name <zz>");

  // Replacing all runs the matcher to the end of its text and leaves it without a current match.
  m.replaceAll("x");
  EXPECT_EQ(messageOf<IllegalStateException>([&] { m.group(); }), "No match found");

  // Default-constructed handles exist but refuse to work, naming their type in the message; asking
  // one for its pattern just gives an empty string.
  EXPECT_EQ(messageOf<NullPointerException>([] { Pattern().matcher("a"); }), "Pattern");
  EXPECT_EQ(messageOf<NullPointerException>([] { Matcher().find(); }), "Matcher");
  EXPECT_EQ(Pattern().pattern(), "");
}

TEST(JregexMatcher, Replacement) {
  EXPECT_EQ(Pattern::compile("(\\w)", 0).matcher("ab").replaceAll("$1$1"), "aabb");
  // A backslash in the replacement makes the next character literal, so this inserts a dollar sign
  // and looks up no group.
  EXPECT_EQ(Pattern::compile("b", 0).matcher("abc").replaceAll("\\$"), "a$c");
  EXPECT_EQ(Pattern::compile("(?<x>a)", 0).matcher("bab").replaceAll("[${x}]"), "b[a]b");
  // An empty pattern matches before both characters and at the end, which makes three insertions.
  EXPECT_EQ(Pattern::compile("", 0).matcher("ab").replaceAll("-"), "-a-b-");
  EXPECT_EQ(Pattern::compile("z", 0).matcher("abc").replaceAll("-"), "abc");
  // The first match is group 1, so $2 contributes nothing there.
  EXPECT_EQ(Pattern::compile("(a)|(b)", 0).matcher("ab").replaceAll("<$2>"), "<><b>");
  // With 12 groups "$123" is group 12 followed by "3".
  EXPECT_EQ(Pattern::compile("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)", 0)
                .matcher("abcdefghijkl")
                .replaceAll("$123"),
            "l3");

  Matcher first = Pattern::compile("-", 0).matcher("a-b-c");
  EXPECT_EQ(first.replaceFirst("+"), "a+b-c");
  // Unlike replaceAll, this call leaves the matcher standing on the match it replaced.
  EXPECT_EQ(first.start(), 1);

  struct Failure {
    const char* replacement;
    const char* message;
  };
  // These replacements are refused for their form or for an unknown name, with an
  // IllegalArgumentException.
  const Failure failures[] = {
      {"x\\", "character to be escaped is missing"},
      {"$", "Illegal group reference: group index is missing"},
      {"${x", "named capturing group is missing trailing '}'"},
      {"${}", "named capturing group has 0 length name"},
      {"${y}", "No group with name {y}"},
      {"$a", "Illegal group reference"},
  };
  for (const Failure& f : failures) {
    Matcher m = Pattern::compile("(?<x>a)(b)", 0).matcher("ab");
    EXPECT_EQ(messageOf<IllegalArgumentException>([&] { m.replaceAll(f.replacement); }), f.message)
        << f.replacement;
  }
  Matcher m = Pattern::compile("(a)(b)", 0).matcher("ab");
  // The first digit after the dollar sign is taken as a group number whether or not that group
  // exists, so the failure is a missing index, not a malformed reference.
  EXPECT_EQ(messageOf<IndexOutOfBoundsException>([&] { m.replaceAll("$9"); }), "No group 9");
}

TEST(JregexMatcher, Split) {
  const Pattern colon = Pattern::compile(":", 0);
  // The text has exactly three pieces and no empty one at the end, so these limits cannot make a
  // difference.
  for (int limit : {0, -1, 3}) {
    EXPECT_EQ(colon.split("boo:and:foo", limit), (Strings{"boo", "and", "foo"})) << limit;
  }
  EXPECT_EQ(colon.split("boo:and:foo", 2), (Strings{"boo", "and:foo"}));
  const Pattern o = Pattern::compile("o", 0);
  // Limit 0 drops the empty pieces at the end but keeps the one between the two o's; the negative
  // limit below keeps them all.
  EXPECT_EQ(o.split("boo:and:foo", 0), (Strings{"b", "", ":and:f"}));
  EXPECT_EQ(o.split("boo:and:foo", -1), (Strings{"b", "", ":and:f", "", ""}));
  // The empty match at position 0 does not produce a leading empty piece.
  EXPECT_EQ(Pattern::compile("", 0).split("abc", 0), (Strings{"a", "b", "c"}));
  // A text without a match comes back whole, even when it is empty. For "," the two pieces are
  // both empty, so limit 0 drops them and nothing remains.
  EXPECT_EQ(Pattern::compile("x", 0).split("", 0), (Strings{""}));
  EXPECT_EQ(Pattern::compile(",", 0).split(",", 0), Strings{});
  EXPECT_EQ(Pattern::compile(",", 0).split(",a", 0), (Strings{"", "a"}));
  // A limit of 1 allows a single piece, so no match is used.
  EXPECT_EQ(Pattern::compile(",", 0).split("a,b", 1), (Strings{"a,b"}));
}

// ---------------------------------------------------------------------------
// String operations

TEST(JregexStrings, SplitPaths) {
  EXPECT_EQ(jstr::split("boo:and:foo", "o", 0), (Strings{"b", "", ":and:f"}));
  EXPECT_EQ(jstr::split("a,b,,c,,", ",", 0), (Strings{"a", "b", "", "c"}));
  EXPECT_EQ(jstr::split("a,b,,c,,", ",", -1), (Strings{"a", "b", "", "c", "", ""}));
  EXPECT_EQ(jstr::split("a,b,,c,,", ",", 2), (Strings{"a", "b,,c,,"}));
  // An unescaped dot matches both letters as well, so all pieces are empty and get dropped.
  EXPECT_EQ(jstr::split("a.b", ".", 0), Strings{});
  EXPECT_EQ(jstr::split("a.b", "\\.", 0), (Strings{"a", "b"}));
  // A bare bar is a choice between two empty patterns and therefore splits between all characters;
  // the bar in the text is an ordinary piece.
  EXPECT_EQ(jstr::split("a|b", "|", 0), (Strings{"a", "|", "b"}));
  EXPECT_EQ(jstr::split(",a", ",", 0), (Strings{"", "a"}));
  EXPECT_EQ(jstr::split("", ",", 0), (Strings{""}));
  EXPECT_EQ(jstr::split(",", ",", 0), Strings{});
  EXPECT_EQ(jstr::split("abc", ",", 0), (Strings{"abc"}));
  // The en dash is three bytes but one character, and must be cut out as a whole.
  EXPECT_EQ(jstr::split("x\xE2\x80\x93y", "\xE2\x80\x93", 0), (Strings{"x", "y"}));
  EXPECT_EQ(jstr::split("a1b", "\\d", 0), (Strings{"a", "b"}));
  // A lone surrogate takes the pattern path and finds the unit.
  EXPECT_EQ(jstr::split("a\xED\xA0\x80"
                        "b",
                        "\xED\xA0\x80", 0),
            (Strings{"a", "b"}));
}

TEST(JregexStrings, MatchesAndReplace) {
  EXPECT_TRUE(jstr::matches("abc", "a.c"));
  EXPECT_FALSE(jstr::matches("abc", "b"));
  EXPECT_EQ(jstr::replaceAll("a-b-c", "-", "+"), "a+b+c");
  EXPECT_EQ(jstr::replaceFirst("a-b-c", "-", "+"), "a+b-c");
  EXPECT_EQ(jstr::replaceAll("abc", "x", "y"), "abc");
  EXPECT_EQ(messageOf<IndexOutOfBoundsException>([] { jstr::replaceAll("ab", "(a)", "$2"); }),
            "No group 2");
  EXPECT_EQ(messageOf<IllegalArgumentException>([] { jstr::replaceAll("ab", "a", "$"); }),
            "Illegal group reference: group index is missing");
  EXPECT_EQ(messageOf<IllegalArgumentException>([] { jstr::matches("a", "[a"); }),
            syntaxMessage("Unclosed character class", "[a"));
}

// ---------------------------------------------------------------------------
// Long texts

TEST(JregexLimits, TextsAboveTheLimitAreRefusedWithoutCrashing) {
  const std::string huge(100000, 'a');
  const Pattern all = Pattern::compile(".*", 0);
  // Expects the refusal to quote the length of the text, here 100000.
  auto refused = [](auto&& f) {
    const std::string message = messageOf<IllegalArgumentException>(f);
    EXPECT_NE(message.find("100000"), std::string::npos) << message;
  };
  // The length is checked when the matcher is created, before any search starts.
  refused([&] { all.matcher(huge); });
  refused([&] { all.split(huge, 0); });
  refused([&] { Pattern::matches(".*", huge); });
  refused([&] { jstr::matches(huge, "(a)*"); });
  refused([&] { jstr::replaceAll(huge, "a", "b"); });
  refused([&] { jstr::replaceFirst(huge, ".*", "b"); });
  refused([&] { jstr::split(huge, "a+", 0); });

  // The one-character path has no limit.
  std::string lines;
  // 30000 lines of 5 characters make 150000, more than the text refused above.
  for (int n = 0; n < 30000; ++n) lines += "line\n";
  // The text ends in a newline, so there is an empty piece at the end: limit 0 drops it and -1
  // keeps it as number 30001.
  EXPECT_EQ(jstr::split(lines, "\n", 0).size(), 30000u);
  EXPECT_EQ(jstr::split(lines, "\n", -1).size(), 30001u);
  // An escaped single character takes the same unlimited path; without a hit the text comes back
  // in one piece.
  EXPECT_EQ(jstr::split(lines, "\\|", -1).size(), 1u);
}

TEST(JregexLimits, TextAtTheLimitMatchesOnAWorkerThread) {
  // The longest text allowed; one more character is refused in the last check.
  const std::string atLimit(kMaxInputLength, 'a');
  // Written by the worker and read after join(), so it needs no lock.
  std::vector<int> ends;
  std::thread worker([&] {
    // Repeated groups and alternatives make the engine recurse with the length of the text, which
    // is what strains the stack of a worker thread.
    for (const char* pattern : {".*", "(a)*", "(?:a|b)*", "[\\s\\S]*?$", "(a*)*"}) {
      Matcher m = Pattern::compile(pattern, 0).matcher(atLimit);
      ends.push_back(m.find() ? m.end() : -1);
    }
    ends.push_back(jstr::matches(atLimit, "(?:a?)*") ? kMaxInputLength : -1);
    // Replacing each a by "ab" doubles the length, so half the size is the limit again.
    ends.push_back(static_cast<int>(jstr::replaceAll(atLimit, "(a)", "$1b").size()) / 2);
  });
  worker.join();
  // Five patterns, one whole match and one replacement give seven results.
  EXPECT_EQ(ends, std::vector<int>(7, kMaxInputLength));
  EXPECT_THROW(Pattern::compile(".*", 0).matcher(atLimit + "a"), IllegalArgumentException);
}

TEST(JregexLimits, ThreadsShareCompiledPatterns) {
  // Short texts run on each thread's own stack, long ones on its deep stack.
  const std::string shortText = "id=42;";
  const std::string longText(2000, 'a');
  std::vector<std::thread> threads;
  // One counter per thread, allocated before the threads start, so they never write to the same
  // element.
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while earlier threads are
    // running.
    threads.emplace_back([&, t] {
      for (int n = 0; n < 50; ++n) {
        // The threads ask for the same two patterns, so they go through the shared cache at the
        // same time, and each makes its own matcher.
        Matcher m = Pattern::compile("id=(\\d+)", 0).matcher(shortText);
        if (!m.find() || m.group(1) != "42") ++failures[t];
        if (!Pattern::compile("(a)*", 0).matcher(longText).matches()) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(JregexLimits, RecursionDeeperThanTheStackIsRefused) {
  // 300 capturing groups per character recurse far deeper than any stack allows.
  std::string nested = std::string(300, '(') + "a" + std::string(300, ')') + "*";
  const Pattern deep = Pattern::compile(nested, 0);
  // 100 characters through 300 groups are about 30000 nested entries, which still fit. The pattern
  // itself is therefore acceptable; the length of the text decides.
  EXPECT_TRUE(deep.matcher(std::string(100, 'a')).matches());
  Matcher m = deep.matcher(std::string(kMaxInputLength, 'a'));
  const std::string message = messageOf<IllegalArgumentException>([&] { m.matches(); });
  EXPECT_EQ(message.rfind("Regular expression too complex", 0), 0u) << message;
  // The aborted search must not leave a half-finished match to read from.
  EXPECT_EQ(messageOf<IllegalStateException>([&] { m.group(); }), "No match found");
  // The stack is usable again afterwards.
  EXPECT_TRUE(deep.matcher("aaa").matches());
}

TEST(JregexLimits, RunawayBacktrackingEndsWithinItsStepBudget) {
  // Nested repetitions that Java accepts and a backtracking engine explores
  // exponentially: the search ends at its step budget, quickly. In the second,
  // the paths that consume nothing are themselves exponentially many, so the
  // run must stop there too, not only where it reads the text; in the third,
  // each look-ahead of "$" costs as much as the pattern is long.
  for (const char* pattern :
       {"(?:(?:.*)*)*\\a", "((a{5,9})+{0,})+{80,}c", "((a{5,30})+{0,})+{0,30}$"}) {
    // Compiling succeeds here; the refusal comes from the search.
    const Pattern runaway = Pattern::compile(pattern, 0);
    // A few characters are enough, since the work grows exponentially with the nesting and not
    // with the size of the text.
    for (const int length : {4, 8, 12}) {
      SCOPED_TRACE(std::string(pattern) + " on " + std::to_string(length));
      Matcher m = runaway.matcher(std::string(static_cast<size_t>(length), 'x'));
      const auto began = std::chrono::steady_clock::now();
      const std::string message = messageOf<IllegalArgumentException>([&] { m.find(); });
      EXPECT_EQ(message.rfind("Regular expression too complex for a text of ", 0), 0u) << message;
      // Bounds the time as well as the outcome: a budget that is spent too slowly would also fail.
      EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(),
                1.0);
    }
  }
  // Searches that do not run away stay inside the budget: one that tries a
  // scan from every start position of a long text, and many short matches on
  // the longest text.
  EXPECT_FALSE(Pattern::compile("x*y", 0).matcher(std::string(1000, 'x')).find());
  // One below the limit, so the text is accepted. The pattern gives up after a step or two at each
  // start, so the total work stays in line with the length.
  const std::string text(static_cast<size_t>(kMaxInputLength) - 1, 'x');
  EXPECT_FALSE(Pattern::compile("(?:x|z)y", 0).matcher(text).find());
  // The lazy quantifier stops after one character, so there are as many matches as characters.
  Matcher words = Pattern::compile("\\w+?", 0).matcher(text);
  int found = 0;
  while (words.find()) ++found;
  EXPECT_EQ(found, kMaxInputLength - 1);
}

TEST(JregexLimits, CountedRepeatsAroundEmptyCountedRepeatsAreRefused) {
  // A counted repeat of a counted repeat that may match the empty text: the
  // engine would explore every way to match nothing on every search.
  for (const char* pattern : {"((a{0,9}){0,9}){0,9}c", "((a{0,30}){0,30}){0,30}c",
                              "((a?){0,9}){0,9}c", "((a|b?){0,9}){0,9}c", "((?:a*){2,}){0,9}c",
                              "((a{0,9}){1,9}){0,9}c", "(((?=a){0,3}){0,3})c", "((\\b){0,4}){0,4}",
                              // Thousands of copies of what may match nothing: one recursion walks
                              // them all and exhausts the stack.
                              "((a{0,8}){4118})", "(a?){1001}", "(?:b*){2000,}"}) {
    SCOPED_TRACE(pattern);
    // These are turned away at compile time, before any text is known, and the message ends with
    // the pattern as written.
    EXPECT_EQ(messageOf<IllegalArgumentException>([&] { Pattern::compile(pattern, 0); }),
              std::string("Regular expression too complex: ") + pattern);
  }
  // Nesting that the engine takes in its stride is kept.
  for (const char* pattern : {"(\\d{1,3}\\.){3}", "(a{0,30}){0,30}c", "((a{1,9}){0,9}){0,9}c",
                              "((a?)*){0,9}c", "((a){0,9}){0,9}c", "((a?){0,9})?c",
                              "((a?){0,9}){1}c", "(a?){0,60}c", "(a?){1000}c", "a{5000}"}) {
    SCOPED_TRACE(pattern);
    // What matters is that compiling does not throw. All these patterns need at least one
    // character, so the search on an empty text ends without a match.
    EXPECT_FALSE(Pattern::compile(pattern, 0).matcher("").find());
  }
  // The kept nesting must also give the right answer: three dotted parts, "10.", "0." and "0.",
  // and then the last number.
  EXPECT_TRUE(Pattern::compile("(\\d{1,3}\\.){3}\\d{1,3}", 0).matcher("10.0.0.1").matches());
}

}  // namespace
}  // namespace droid::jregex
