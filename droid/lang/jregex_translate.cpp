// Translation of the platform's regular-expression syntax to ECMAScript, in one
// pass over the pattern's UTF-16 units. Every construct is written as soon as it
// is read; anything the engine cannot express is refused with a named reason.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex_internal.h"
#include "droid/lang/unicode.h"

namespace droid::jregex::detail {

void syntax(const std::string& description, const std::string& pattern, std::exception_ptr cause) {
  // The message quotes the whole pattern and gives no position in it, so the description alone has
  // to tell which construct was refused.
  throw IllegalArgumentException(
      "java.util.regex.PatternSyntaxException: " + description + " near: " + pattern,
      std::move(cause));
}

namespace {

using RangeList = std::vector<std::pair<char32_t, char32_t>>;

// The last code point that fits in one UTF-16 unit. The engine compares one unit at a time, so a
// class can only hold values up to here; the range helpers cut their lists at it and classChar()
// refuses anything above.
constexpr char32_t kBmpLast = 0xFFFF;

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// The caller must have checked the pair with isHigh() and isLow(). For D83D DE00 the sum is
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
char32_t combine(char16_t high, char16_t low) {
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (low - 0xDC00);
}
bool isAsciiLetterOrDigit(char32_t u) {
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}
// Gives -1 for a unit that is no hexadecimal digit; the pattern readers turn that into a syntax
// error.
int hexValue(char16_t u) {
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

void appendText(std::wstring& out, std::wstring_view text) { out.append(text); }

// ECMAScript reads exactly two digits after "\x", so only values up to 0xFF may come here. The
// callers pass just the controls below 0x20 and 0x7F; a line feed gives "\x0A".
void appendHexEscape(std::wstring& out, char32_t cp) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(cp));
  for (const char* p = buf; *p != '\0'; ++p) out.push_back(static_cast<wchar_t>(*p));
}

// A code point outside a class. A supplementary character becomes its two
// units, ungrouped, so a quantifier after it applies to the low unit only.
void appendLiteral(std::wstring& out, char32_t cp) {
  if (cp > kBmpLast) {
    // 0xD7C0 is 0xD800 less 0x40, which takes off the 0x10000 offset in the same step. U+1F600
    // shifted by 10 is 0x7D, giving D83D, and its low ten bits 0x200 give DE00.
    out.push_back(static_cast<wchar_t>(0xD7C0 + (cp >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (cp & 0x3FF)));
    return;
  }
  // The cast loses nothing, because supplementary values have returned above. U+0000 is not among
  // the searched characters and goes on to the hexadecimal form.
  if (std::u16string_view(u"\\^$.|?*+()[]{}").find(static_cast<char16_t>(cp)) !=
      std::u16string_view::npos) {
    out.push_back(L'\\');
    out.push_back(static_cast<wchar_t>(cp));
  } else if (cp < 0x20 || cp == 0x7F) {
    appendHexEscape(out, cp);
  } else {
    out.push_back(static_cast<wchar_t>(cp));
  }
}

// A code point inside a class; the callers pass BMP values only.
void appendClassChar(std::wstring& out, char32_t cp) {
  if (cp < 0x20 || cp == 0x7F) {
    appendHexEscape(out, cp);
    return;
  }
  // These characters have a meaning inside brackets depending on where they stand. Escaping them
  // everywhere means callers can append members in any order without making a range, a negation or
  // an early end of the class.
  if (cp == '-' || cp == '[' || cp == '\\' || cp == ']' || cp == '^') out.push_back(L'\\');
  out.push_back(static_cast<wchar_t>(cp));
}

// Writes the members without the brackets, so that several lists can share one class. A single
// value is written once, two neighbours side by side without a dash, and longer runs as
// first-last: 0 to 9 becomes "0-9".
void appendRanges(std::wstring& out, const RangeList& ranges) {
  for (const auto& [first, last] : ranges) {
    appendClassChar(out, first);
    if (last > first + 1) out.push_back(L'-');
    if (last > first) appendClassChar(out, last);
  }
}

// The gaps of a sorted list without overlaps, within U+0000 to U+FFFF.
RangeList complement(const RangeList& ranges) {
  // next is the lowest value not yet covered. For the digits the result is U+0000 to U+002F and
  // U+003A to U+FFFF. A range that ends at U+FFFF moves next to 0x10000, so no last gap is added.
  RangeList result;
  char32_t next = 0;
  for (const auto& [first, last] : ranges) {
    if (first > kBmpLast) break;
    if (first > next) result.emplace_back(next, first - 1);
    if (last + 1 > next) next = last + 1;
  }
  if (next <= kBmpLast) result.emplace_back(next, kBmpLast);
  return result;
}

// A set written as single characters and ranges "a-b", where a character may be
// "\t", "\n", "\f", "\r" or "\xHH"; sorted by (first, last), not merged.
RangeList asciiRanges(const char16_t* form) {
  // Reads one character and moves form past it; the reference capture lets the loop below go on
  // where the last read stopped. The backslashes are doubled in the tables, so they arrive here as
  // real escapes.
  auto readChar = [&form]() -> char32_t {
    char16_t u = *form++;
    if (u != '\\') return u;
    char16_t e = *form++;
    switch (e) {
      case 't':
        return '\t';
      case 'n':
        return '\n';
      case 'f':
        return '\f';
      case 'r':
        return '\r';
      case 'x': {
        // The digits are not checked, so a form must always have two valid ones after "\x". The
        // forms are constants of this file, never text from a pattern.
        int hi = hexValue(form[0]);
        int lo = hexValue(form[1]);
        form += 2;
        return static_cast<char32_t>(hi * 16 + lo);
      }
      default:
        return e;
    }
  };
  RangeList result;
  while (*form != 0) {
    char32_t first = readChar();
    char32_t last = first;
    // A dash is a range sign only between two characters; at the start or the end of a form it
    // stands for itself. "!-/:-@" gives the two ranges ! to / and : to @.
    if (form[0] == '-' && form[1] != 0) {
      ++form;
      last = readChar();
    }
    result.emplace_back(first, last);
  }
  // complement() walks the list in ascending order, and the forms are not written that way:
  // "a-zA-Z_0-9" becomes 0-9, A-Z, _, a-z.
  std::sort(result.begin(), result.end());
  return result;
}

const char16_t kDigitSet[] = u"0-9";
const char16_t kSpaceSet[] = u" \\t\\n\\x0B\\f\\r";
const char16_t kWordSet[] = u"a-zA-Z_0-9";

// Ranges of a category mask, cut to the BMP.
RangeList bmpRangesFor(unsigned mask) {
  RangeList result;
  // Leaving at the first range above the BMP relies on the ranges coming in ascending order. A
  // range that crosses the limit is shortened rather than dropped.
  for (const auto& [first, last] : core::rangesFor(mask)) {
    if (first > kBmpLast) break;
    result.emplace_back(first, std::min(last, kBmpLast));
  }
  return result;
}

// The platform's Character.isWhitespace within the BMP.
RangeList javaWhitespace() {
  RangeList result = asciiRanges(u"\\t\\n\\x0B\\f\\r\\x1C-\\x1F");
  const unsigned mask = core::categoryBit(core::Category::Zs) |
                        core::categoryBit(core::Category::Zl) |
                        core::categoryBit(core::Category::Zp);
  // The pair is taken by value because first moves as pieces are cut off. The excluded no-break
  // spaces are tried in ascending order, so each cut leaves only the part above it: U+2000 to
  // U+200A becomes U+2000 to U+2006 and then U+2008 to U+200A.
  for (auto [first, last] : bmpRangesFor(mask)) {
    for (char32_t excluded : {char32_t{0x00A0}, char32_t{0x2007}, char32_t{0x202F}}) {
      if (excluded < first || excluded > last) continue;
      if (excluded > first) result.emplace_back(first, excluded - 1);
      first = excluded + 1;
    }
    if (first <= last) result.emplace_back(first, last);
  }
  // The control characters and the separators come from different sources; sorting makes one
  // ascending list, as complement() needs for a negated use inside a class.
  std::sort(result.begin(), result.end());
  return result;
}

// The set of a property name after prefix removal, or nullptr when no table has it.
bool propertyRanges(const std::string& name, RangeList& out) {
  // These names cover ASCII only, whatever the flags are. "Lower" is a to z here, while the
  // category "Ll" takes in every lowercase letter of the BMP.
  static const std::unordered_map<std::string, const char16_t*> kPosix = {
      {"Lower", u"a-z"},
      {"Upper", u"A-Z"},
      {"ASCII", u"\\x00-\\x7F"},
      {"Alpha", u"A-Za-z"},
      {"Digit", u"0-9"},
      {"Alnum", u"0-9A-Za-z"},
      {"Punct", u"!-/:-@[-`{-~"},
      {"Graph", u"!-~"},
      {"Print", u" -~"},
      {"Blank", u" \\t"},
      {"Cntrl", u"\\x00-\\x1F\\x7F"},
      {"XDigit", u"0-9a-fA-F"},
      {"Space", u" \\t-\\r"},
  };
  // Each value is a set of category bits, numbered by the position of the two-letter names below.
  // "L" is 62, bits 1 to 5, which are Lu, Ll, Lt, Lm and Lo; "Alphabetic" is 62 + 1024, the
  // letters plus Nl.
  static const std::unordered_map<std::string, unsigned> kCategories = [] {
    std::unordered_map<std::string, unsigned> table = {
        {"L", 62},
        {"Letter", 62},
        {"javaLetter", 62},
        {"LC", 14},
        {"M", 448},
        {"Mark", 448},
        {"N", 3584},
        {"P", 0x7F000},
        {"S", 0x780000},
        {"Z", 0x3800000},
        {"C", 1006632961},
        {"Alphabetic", 1086},
        {"javaDigit", 512},
        {"javaLetterOrDigit", 574},
        {"javaLowerCase", 4},
        {"javaUpperCase", 2},
    };
    // The position in this list is the bit number, so the order has to agree with the bits that
    // core::rangesFor() expects. A name added or moved in the middle would change the meaning of
    // all names after it.
    const char* const names[] = {"Cn", "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd",
                                 "Nl", "No", "Pc", "Pd", "Ps", "Pe", "Pi", "Pf", "Po", "Sm",
                                 "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co"};
    for (unsigned n = 0; n < std::size(names); ++n) table.emplace(names[n], 1u << n);
    return table;
  }();

  // Whitespace is no plain union of categories, so it is built by its own function before the
  // tables are asked.
  if (name == "javaWhitespace" || name == "White_Space") {
    out = javaWhitespace();
    return true;
  }
  if (auto posix = kPosix.find(name); posix != kPosix.end()) {
    out = asciiRanges(posix->second);
    return true;
  }
  if (auto cat = kCategories.find(name); cat != kCategories.end()) {
    out = bmpRangesFor(cat->second);
    return true;
  }
  // out is left as it was, and property() reports the name as unknown.
  return false;
}

// Lists more letters than are supported. x, d and U are recognised here so that leadingFlags() can
// refuse them as unsupported flags instead of taking the group for something else.
bool isFlagLetter(char16_t u) {
  return std::u16string_view(u"ismuxdU").find(u) != std::u16string_view::npos;
}

}  // namespace

namespace {

class Translator {
 public:
  Translator(const std::string& pattern, int flags)
      : source(jstr::toU16(pattern)), pattern(pattern), flags(flags) {}

  // The leading flags must be read first, since they decide how ".", "$" and the anchors are
  // written and nothing is rewritten later. The results are moved out, so a translator runs once.
  Translation run() {
    leadingFlags();
    while (position < source.size()) step();
    return Translation{std::move(output), flags, groups, std::move(names)};
  }

 private:
  [[noreturn]] void fail(const std::string& description) const { syntax(description, pattern); }
  bool more(size_t at) const { return at < source.size(); }
  // False past the end of the pattern, which lets callers look several units ahead without a
  // length check of their own.
  bool isAt(size_t at, char16_t u) const { return at < source.size() && source[at] == u; }

  void leadingFlags() {
    while (isAt(position, '(') && isAt(position + 1, '?')) {
      size_t at = position + 2;
      // The flags are collected apart and take effect only when the ")" is found. For "(?i:a)"
      // nothing changes, the position stays at "(", and group() then refuses the construct.
      int pending = 0;
      int letters = 0;
      for (; more(at) && isFlagLetter(source[at]); ++at, ++letters) {
        switch (source[at]) {
          case 'i':
            pending |= 2;
            break;
          case 'm':
            pending |= 8;
            break;
          case 's':
            pending |= 32;
            break;
          case 'u':
            pending |= 64;
            break;
          default:
            fail("Unsupported embedded flag");
        }
      }
      if (!isAt(at, ')') || letters == 0) return;
      // Embedded flags add to those of the argument and cannot clear them. "(?is)a" adds 2 and 32
      // and leaves the position at 5, on the "a"; the loop then looks for a further group such as
      // "(?m)".
      flags |= pending;
      position = at + 1;
    }
  }

  // The units from `from` up to the next `close`, or npos.
  size_t findUnit(size_t from, char16_t close) const { return source.find(close, from); }

  // Consumes one construct and writes its translation. Alongside the text it keeps the record of
  // what may match empty: an atom is entered with atom(), and a quantifier then changes that entry
  // through last.
  void step() {
    const char16_t u = source[position++];
    switch (u) {
      case '(':
        group();
        // last points into an element of nesting, and growing the vector may move its elements. It
        // has to be cleared before emplace_back(), which also leaves a quantifier straight after
        // "(" with no atom.
        last = nullptr;
        nesting.emplace_back();
        // group() reports nothing back, so a look-ahead is recognised by the "(?=" or "(?!" it has
        // just written. The other groups end in "(" or ":".
        nesting.back().lookaround = output.size() >= 3 && output[output.size() - 3] == L'(' &&
                                    output[output.size() - 2] == L'?' &&
                                    (output.back() == L'=' || output.back() == L'!');
        return;
      case ')':
        output.push_back(u);
        closeNesting();
        return;
      case '|':
        output.push_back(u);
        alternative();
        return;
      case '^':
        output.push_back(u);
        atom(true);
        return;
      case '$':
        // In ECMAScript "$" is the very end of the text, while the platform also accepts the place
        // before a final line terminator. With MULTILINE the engine's own line ends are used.
        if (flags & 8) {
          output.push_back(L'$');
        } else {
          appendText(output, kEndOfInput);
        }
        atom(true);
        return;
      case '.':
        // ECMAScript's "." would match U+0085, which the platform counts as a line terminator, so
        // the excluded units are listed. With DOTALL the class of all spaces and all non-spaces
        // takes any unit.
        appendText(output, (flags & 32) ? L"[\\s\\S]" : L"[^\n\r\u0085\u2028\u2029]");
        atom(false);
        return;
      case '*':
      case '+':
      case '?':
        output.push_back(u);
        quantifierSuffix();
        // "*" and "?" allow no copy at all, so the atom may now match the empty text. "+" needs at
        // least one copy and leaves the atom as it was.
        if (last && u != '+') last->nullable = true;
        return;
      case '{':
        countedClosure();
        return;
      case '[':
        characterClass();
        atom(false);
        return;
      case '\\': {
        // Anchors and back references may match the empty text.
        const char16_t letter = more(position) ? source[position] : u'\0';
        escape();
        atom(letter == 'b' || letter == 'B' || letter == 'A' || letter == 'z' || letter == 'Z' ||
             letter == 'k' || (letter >= '1' && letter <= '9'));
        return;
      }
      default:
        atom(false);
        // A pair is read together so that the low half is not taken as an atom of its own; a
        // surrogate without its partner is written as it stands.
        if (isHigh(u) && more(position) && isLow(source[position])) {
          appendLiteral(output, combine(u, source[position++]));
        } else {
          appendLiteral(output, u);
        }
    }
  }

  // A look-ahead, so the line terminator is not part of the match: "abc$" finds "abc" in "abc\n".
  // CR LF comes first in the choice, to be taken as one terminator.
  static constexpr std::wstring_view kEndOfInput = L"(?=(?:\r\n|[\n\r\u0085\u2028\u2029])?$)";

  void group() {
    if (!isAt(position, '?')) {
      // Groups are numbered in the order of their opening parentheses, as the engine does. Each
      // plain "(" written must therefore go with exactly one increment; helper groups are written
      // as "(?:" or "(?=" to keep the numbers in step.
      ++groups;
      output.push_back(L'(');
      return;
    }
    if (!more(position + 1)) fail("Embedded flags are only supported at the start of the pattern");
    const char16_t kind = source[position + 1];
    if (kind == ':' || kind == '=' || kind == '!') {
      output.append(L"(?");
      output.push_back(kind);
      position += 2;
      return;
    }
    if (kind == '>') fail("Atomic groups are not supported");
    if (kind != '<') fail("Embedded flags are only supported at the start of the pattern");
    // "(?<=" and "(?<!" begin like a named group, so they must be ruled out before a name is
    // searched for.
    if (isAt(position + 2, '=') || isAt(position + 2, '!')) fail("Lookbehind is not supported");
    const size_t close = findUnit(position + 2, '>');
    if (close == std::u16string::npos) fail("named capturing group is missing trailing '>'");
    std::string name =
        jstr::fromU16(std::u16string_view(source).substr(position + 2, close - (position + 2)));
    if (names.count(name) != 0) fail("Named capturing group <" + name + "> is already defined");
    // The engine knows groups by number only. "(a)(?<x>b)" is written "(a)(b)" with x bound to 2,
    // and namedBackReference() and the translation's users find the number in names.
    names.emplace(std::move(name), ++groups);
    output.push_back(L'(');
    position = close + 1;
  }

  // Called once the quantifier itself has been written. It takes a lazy "?" along and refuses what
  // may not follow, so step() never meets a second "*", "+" or "?" as a quantifier of its own.
  void quantifierSuffix() {
    if (isAt(position, '+')) fail("Possessive quantifiers are not supported");
    if (isAt(position, '?')) {
      output.push_back(L'?');
      ++position;
    }
    // A quantifier has nothing to repeat after another one; the engine would
    // take ".**" as a nested repetition and backtrack exponentially.
    for (const char16_t meta : {u'*', u'+', u'?'}) {
      if (isAt(position, meta)) {
        fail(std::string("Dangling meta character '") + static_cast<char>(meta) + "'");
      }
    }
  }

  // The most copies of a part that may match the empty text a counted
  // repeat may ask for.
  static constexpr long long kMaxEmptyCopies = 1000;

  void countedClosure() {
    const size_t close = findUnit(position, '}');
    if (close == std::u16string::npos) fail("Unclosed counted closure");
    output.push_back(L'{');
    long long bound = 0;
    // lower stays -1 until a comma is seen and so also tells whether there was one. "{3}" ends
    // with bound 3 and no comma, "{2,5}" with lower 2 and bound 5, and "{2,}" with lower 2 and
    // digits false.
    long long lower = -1;
    bool digits = false;
    for (size_t at = position; at < close; ++at) {
      const char16_t u = source[at];
      if (u == ',') {
        if (lower < 0) lower = bound;
        bound = 0;
        digits = false;
      } else if (u >= '0' && u <= '9') {
        digits = true;
        // The engine reads the bounds without an overflow check.
        bound = bound * 10 + (u - '0');
        // Tested after each digit, so bound never grows past ten times the limit plus nine and the
        // 64-bit value cannot overflow, however many digits the pattern has.
        if (bound > 0x7FFFFFFF) fail("Illegal repetition range");
      } else {
        fail("Illegal repetition");
      }
      output.push_back(u);
    }
    output.push_back(L'}');
    const bool range = lower >= 0;
    if (!range) lower = bound;
    // {n,} has no upper bound.
    const bool repeats = (range && !digits) || bound >= 2;
    position = close + 1;
    quantifierSuffix();
    // With no atom before the braces there is nothing to record; the text is already written and
    // the engine judges it.
    if (!last) return;
    // The engine explores every way of matching the empty text with a
    // counted repeat of what may match it; a counted repeat around such
    // a repeat takes it exponentially many times, past any step budget.
    if (repeats && last->emptyRepeat)
      throw IllegalArgumentException("Regular expression too complex: " + pattern);
    // The engine lays a counted repeat out as that many copies and walks
    // every copy of what may match the empty text in one recursion, so a
    // large count of such a part exhausts the stack.
    if (last->nullable && (range ? (digits ? bound : lower) : bound) > kMaxEmptyCopies)
      throw IllegalArgumentException("Regular expression too complex: " + pattern);
    // Set only after the checks, so the first such repeat passes and one around it is refused. In
    // "((a*){2}){3}" the inner {2} marks its group, the mark goes up to the outer group, and {3}
    // throws.
    if (repeats && last->nullable) last->emptyRepeat = true;
    // Zero copies match the empty text. This too comes after the limit check: "a{0,5000}" passes,
    // while "(a{0,3}){2000}" is refused because its part is already nullable.
    if (lower == 0) last->nullable = true;
  }

  // What the engine may do with an atom or a group: match the empty text,
  // and whether it holds a counted repeat of something that may.
  struct Shape {
    bool nullable = false;
    bool emptyRepeat = false;
  };
  // One open group: its alternatives so far, and its last atom (which a
  // quantifier may still change).
  struct Nesting {
    // A look-ahead consumes nothing, so the group counts as nullable whatever it contains.
    bool lookaround = false;
    // Starts as true because an alternative without atoms matches the empty text; one atom that
    // needs a character makes it false. For the group as a whole, a single nullable alternative is
    // enough.
    bool alternativeNullable = true;
    bool anyNullable = false;
    bool emptyRepeat = false;
    std::optional<Shape> pending;
  };

  // Settles the last atom into its alternative once no quantifier can change it any more. last is
  // cleared because it points into the value that has just been reset.
  void fold() {
    Nesting& n = nesting.back();
    if (n.pending) {
      n.alternativeNullable = n.alternativeNullable && n.pending->nullable;
      n.emptyRepeat = n.emptyRepeat || n.pending->emptyRepeat;
      n.pending.reset();
    }
    last = nullptr;
  }
  void atom(const Shape& shape) {
    // The previous atom must be settled before its place is taken. The new pointer holds until the
    // next fold() or until nesting changes size.
    fold();
    nesting.back().pending = shape;
    last = &*nesting.back().pending;
  }
  void atom(bool nullable) { atom(Shape{nullable, false}); }
  // Ends the current alternative and prepares the next. In "(a|b*)" the first is not nullable and
  // the second is, so anyNullable ends up true.
  void alternative() {
    fold();
    Nesting& n = nesting.back();
    n.anyNullable = n.anyNullable || n.alternativeNullable;
    n.alternativeNullable = true;
  }
  void closeNesting() {
    if (nesting.size() < 2) return;  // the engine reports the unmatched ')'
    alternative();
    // Copied because pop_back() destroys the element. The closed group then counts as one atom of
    // the enclosing level, which is what a quantifier after ")" applies to.
    const Nesting closed = nesting.back();
    nesting.pop_back();
    atom(Shape{closed.anyNullable || closed.lookaround, closed.emptyRepeat});
  }

  // The first element stands for the pattern outside all groups. closeNesting() never removes it,
  // so nesting.back() is valid throughout.
  std::vector<Nesting> nesting = std::vector<Nesting>(1);
  // The shape of the atom a quantifier would apply to; none after '(' or '|'.
  Shape* last = nullptr;

  void escape() {
    if (!more(position)) fail("Unexpected internal error");
    const char16_t u = source[position++];
    switch (u) {
      case 'p':
      case 'P': {
        // The set is read unnegated for "P" as well, since the "[^" below does the negation. Only
        // inside a class, where other members stand beside it, is the complement worked out.
        RangeList ranges = property(false);
        output.append(u == 'p' ? L"[" : L"[^");
        appendRanges(output, ranges);
        output.push_back(L']');
        return;
      }
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        backReference(std::u16string(1, u));
        return;
      case 'b':
      case 'B':
        output.push_back(L'\\');
        output.push_back(u);
        return;
      case 'd':
      case 'D':
      case 's':
      case 'S':
      case 'w':
      case 'W': {
        // Setting bit 0x20 turns an ASCII capital into its small letter, so both forms share one
        // set and differ only in the "^". The sets are written out rather than left to the
        // engine's own "\d", "\s" and "\w", which follow its locale.
        const char16_t lower = static_cast<char16_t>(u | 0x20);
        const char16_t* form = lower == 'd' ? kDigitSet : lower == 's' ? kSpaceSet : kWordSet;
        output.append(u == lower ? L"[" : L"[^");
        appendRanges(output, asciiRanges(form));
        output.push_back(L']');
        return;
      }
      case 'h':
      case 'H':
        output.append(u == 'h' ? L"[" : L"[^");
        output.append(L" \t\u00A0\u1680\u180e\u2000-\u200a\u202f\u205f\u3000]");
        return;
      case 'v':
      case 'V':
        output.append(u == 'v' ? L"[" : L"[^");
        output.append(L"\n\x0B\f\r\u0085\u2028\u2029]");
        return;
      case 'R':
        // CR LF is tried first so that the two count as one line break. The group lets a
        // quantifier repeat the whole choice without taking a group number.
        output.append(L"(?:\r\n|[\n\x0B\f\r\u0085\u2028\u2029])");
        return;
      case 'A':
        // With MULTILINE the "^" and "$" of the engine also match at inner line breaks, so they
        // can no longer stand for the ends of the text. The same holds for "\z" and "\Z" below.
        if (flags & 8) fail("\\A with MULTILINE is not supported");
        output.push_back(L'^');
        return;
      case 'z':
        if (flags & 8) fail("\\z with MULTILINE is not supported");
        output.push_back(L'$');
        return;
      case 'Z':
        if (flags & 8) fail("\\Z with MULTILINE is not supported");
        appendText(output, kEndOfInput);
        return;
      case 'G':
      case 'N':
      case 'X':
        fail(std::string("Unsupported escape sequence \\") + static_cast<char>(u));
      case 'k':
        namedBackReference();
        return;
      case 'Q': {
        const size_t end = quotedEnd();
        for (; position < end; ++position) appendLiteral(output, source[position]);
        // Skips the "\E"; a quote without one runs to the end of the pattern, where the two extra
        // units must not carry the position past it. "\Qa.b\E" ends at index 5, leaves the
        // position at 7 and writes "a\.b".
        position = std::min(end + 2, source.size());
        return;
      }
      default: {
        char32_t cp = 0;
        if (!charEscape(u, cp)) fail("Illegal/unsupported escape sequence");
        appendLiteral(output, cp);
      }
    }
  }

  // The index of the "\E" that ends a quote begun at the position, or the end.
  size_t quotedEnd() const {
    for (size_t at = position; at + 1 < source.size(); ++at) {
      if (source[at] == '\\' && source[at + 1] == 'E') return at;
    }
    return source.size();
  }

  // names fills up as the pass goes on, so a reference is accepted only after the start of its
  // group has been read.
  void namedBackReference() {
    if (!isAt(position, '<')) fail("\\k is not followed by '<' for named capturing group");
    const size_t close = findUnit(position + 1, '>');
    if (close == std::u16string::npos) fail("named capturing group is missing trailing '>'");
    const std::string name =
        jstr::fromU16(std::u16string_view(source).substr(position + 1, close - (position + 1)));
    auto bound = names.find(name);
    if (bound == names.end()) fail("named capturing group <" + name + "> does not exist");
    // The position must be past the ">" before backReference() is called, because that looks at
    // the unit which follows the reference.
    position = close + 1;
    const std::string number = std::to_string(bound->second);
    backReference(std::u16string(number.begin(), number.end()));
  }

  // A back reference takes exactly its digits; the engine would read a digit
  // after it as part of the number, so that case is grouped. So is one before
  // an escape, which may stand for a digit ("\Q1\E", "\x31", "\061").
  void backReference(const std::u16string& digits) {
    const bool digitFollows =
        more(position) &&
        ((source[position] >= '0' && source[position] <= '9') || source[position] == '\\');
    // With x as group 1, "\k<x>5" is written "(?:\1)5"; without the group the engine would read
    // group 15. "(?:" does not capture, so later numbers stay right.
    if (digitFollows) output.append(L"(?:");
    output.push_back(L'\\');
    output.append(digits.begin(), digits.end());
    if (digitFollows) output.push_back(L')');
  }

 public:
  // A character escape whose letter has just been read. False for an ASCII
  // letter or digit that defines no character.
  bool charEscape(char16_t unit, char32_t& out) {
    switch (unit) {
      case '0': {
        if (!more(position) || !isOctal(source[position])) fail("Illegal octal escape sequence");
        char32_t value = source[position++] - '0';
        if (more(position) && isOctal(source[position])) {
          value = value * 8 + (source[position++] - '0');
          // The third digit is read only while the value fits in a byte: "\0377" goes 3, 31, 255.
          // For "\0400" the value is 32 after two digits, so it gives a space and the last 0 is an
          // ordinary character.
          if (value < 32 && more(position) && isOctal(source[position])) {
            value = value * 8 + (source[position++] - '0');
          }
        }
        out = value;
        return true;
      }
      case 'a':
        out = 0x07;
        return true;
      case 'e':
        out = 0x1B;
        return true;
      case 'f':
        out = 0x0C;
        return true;
      case 'n':
        out = 0x0A;
        return true;
      case 'r':
        out = 0x0D;
        return true;
      case 't':
        out = 0x09;
        return true;
      case 'c':
        if (!more(position)) fail("Illegal control escape sequence");
        // Flips one bit without changing the case first: "\cA" is U+0001, but "\ca" is 0x61 ^ 0x40
        // = 0x21, an exclamation mark.
        out = source[position++] ^ 0x40;
        return true;
      case 'u':
        out = hexEscape(4);
        return true;
      case 'x':
        if (isAt(position, '{')) {
          const size_t close = findUnit(position + 1, '}');
          if (close == std::u16string::npos) fail("Unclosed hexadecimal escape sequence");
          ++position;
          // The loop below would accept "\x{}" as U+0000, so empty braces are refused beforehand.
          if (position == close) fail("Illegal hexadecimal escape sequence");
          char32_t value = 0;
          for (; position < close; ++position) {
            const int digit = hexValue(source[position]);
            // Above U+10FFFF there is no character (and no surrogate pair) to write.
            if (digit < 0 || value > 0x10FFFF / 16 ||
                value * 16 + static_cast<char32_t>(digit) > 0x10FFFF) {
              fail("Illegal hexadecimal escape sequence");
            }
            value = value * 16 + static_cast<char32_t>(digit);
          }
          position = close + 1;
          out = value;
        } else {
          out = hexEscape(2);
        }
        return true;
      default:
        // Letters and digits without a meaning are left to the caller to refuse; escaped
        // punctuation and other characters stand for themselves.
        if (isAsciiLetterOrDigit(unit)) return false;
        // An escaped supplementary character is that character.
        if (isHigh(unit) && more(position) && isLow(source[position])) {
          out = combine(unit, source[position++]);
        } else {
          out = unit;
        }
        return true;
    }
  }

  // The value of the next `count` hexadecimal digits.
  char32_t hexEscape(int count) {
    char32_t value = 0;
    for (int n = 0; n < count; ++n) {
      // The end of the pattern counts as a bad digit, so fewer than count digits always fail. With
      // at most four digits the value fits in one unit.
      const int digit = more(position) ? hexValue(source[position]) : -1;
      if (digit < 0) fail("Illegal hexadecimal escape sequence");
      value = value * 16 + static_cast<char32_t>(digit);
      ++position;
    }
    return value;
  }

  // The set of a property class whose "p" or "P" has just been read.
  RangeList property(bool negated) {
    if (!more(position)) fail("Illegal character family");
    std::u16string_view raw;
    if (source[position] == '{') {
      const size_t close = findUnit(position + 1, '}');
      if (close == std::u16string::npos) fail("Unclosed character family");
      raw = std::u16string_view(source).substr(position + 1, close - (position + 1));
      position = close + 1;
    } else {
      // Without braces the name is a single unit: "\pLu" is the category L followed by a literal
      // "u".
      raw = std::u16string_view(source).substr(position, 1);
      ++position;
    }
    std::string name = jstr::fromU16(raw);
    // Prefixes are compared with exact case and removed before the lookup, so "IsL" and "gc=L"
    // both find "L".
    for (std::string_view prefix : {"Is", "general_category=", "gc="}) {
      if (name.size() >= prefix.size() && name.compare(0, prefix.size(), prefix) == 0) {
        name.erase(0, prefix.size());
      }
    }
    RangeList ranges;
    if (!propertyRanges(name, ranges)) fail("Unknown character property name {" + name + "}");
    return negated ? complement(ranges) : ranges;
  }

 private:
  static bool isOctal(char16_t u) { return u >= '0' && u <= '7'; }

  // A single character of a class; classes hold UTF-16 units only.
  void classChar(char32_t cp) {
    // In a class the two halves would become separate members, each matching half a character, so
    // the pair is refused instead.
    if (cp > kBmpLast) fail("Supplementary characters in a character class are not supported");
    appendClassChar(output, cp);
  }

  void characterClass() {
    output.push_back(L'[');
    if (!more(position)) fail("Unclosed character class");
    if (source[position] == '^') {
      output.push_back(L'^');
      ++position;
      if (!more(position)) fail("Unclosed character class");
    }
    // first is true only for the member right after "[" or "[^", where "]" is an ordinary
    // character: "[]a]" holds "]" and "a". The continue statements below still run the step that
    // clears it.
    for (bool first = true;; first = false) {
      if (!more(position)) fail("Unclosed character class");
      const char16_t u = source[position];
      if (u == ']' && !first) {
        output.push_back(L']');
        ++position;
        return;
      }
      char32_t single = 0;
      if (u == '[') fail("Nested character classes are not supported");
      if (u == '&' && isAt(position + 1, '&'))
        fail("Character class intersection is not supported");
      if (u == '\\') {
        if (!more(position + 1)) fail("Unexpected internal error");
        const char16_t e = source[position + 1];
        // Moves past the backslash and its letter together, since property(), quotedEnd() and
        // charEscape() all start behind the letter.
        position += 2;
        if (e == 'p' || e == 'P') {
          // A negated set has to be written as its complement here, because a "^" would negate the
          // whole class. In "[\P{L}a]" the "a" must remain a member.
          appendRanges(output, property(e == 'P'));
          continue;
        }
        if (e == 'd' || e == 's' || e == 'w' || e == 'D' || e == 'S' || e == 'W') {
          const char16_t lower = static_cast<char16_t>(e | 0x20);
          RangeList set = asciiRanges(lower == 'd'   ? kDigitSet
                                      : lower == 's' ? kSpaceSet
                                                     : kWordSet);
          appendRanges(output, e == lower ? set : complement(set));
          continue;
        }
        if (e == 'Q') {
          const size_t end = quotedEnd();
          for (; position < end; ++position) {
            const char16_t q = source[position];
            if (isHigh(q) && position + 1 < end && isLow(source[position + 1])) {
              classChar(combine(q, source[position + 1]));  // refused
            }
            // Written one by one with escapes, so a dash in a quote makes no range: "[\Qa-c\E]"
            // holds "a", "-" and "c".
            appendClassChar(output, q);
          }
          position = std::min(end + 2, source.size());
          continue;
        }
        if (!charEscape(e, single)) fail("Illegal/unsupported escape sequence");
      } else if (isHigh(u) && more(position + 1) && isLow(source[position + 1])) {
        single = combine(u, source[position + 1]);
        position += 2;
      } else {
        single = u;
        ++position;
      }
      // A dash just before "]" is a member, not a range sign: for "[a-]" the "a" is written alone
      // and the next round writes "\-". The test for a further unit also lets rangeEnd() read
      // without a check.
      if (isAt(position, '-') && more(position + 1) && source[position + 1] != ']') {
        ++position;
        const char32_t last = rangeEnd();
        // Compared as whole code points before anything is written. Equal ends are allowed, so
        // "[a-a]" is a range of one character.
        if (last < single) fail("Illegal character range");
        classChar(single);
        output.push_back(L'-');
        classChar(last);
      } else {
        classChar(single);
      }
    }
  }

  // The upper end of a range, after its "-".
  char32_t rangeEnd() {
    const char16_t u = source[position++];
    if (u == '\\') {
      if (!more(position)) fail("Illegal character range");
      char32_t cp = 0;
      const char16_t e = source[position++];
      // Only an escape for a single character can end a range; "\d" or "\w" makes charEscape()
      // return false and the range is refused.
      if (!charEscape(e, cp)) fail("Illegal character range");
      return cp;
    }
    if (isHigh(u) && more(position) && isLow(source[position])) {
      // Joined so that classChar() sees the supplementary character and refuses it, rather than
      // ending the range at the high half.
      return combine(u, source[position++]);
    }
    return u;
  }

  std::u16string source;
  // Kept in its original form for the messages only; the translation reads source.
  std::string pattern;
  int flags;
  // The next unread unit. Helpers move it past what they have consumed, and lookups such as
  // findUnit() and quotedEnd() leave it alone.
  size_t position = 0;
  int groups = 0;
  std::map<std::string, int> names;
  std::wstring output;
};

}  // namespace

Translation translate(const std::string& pattern, int flags) {
  return Translator(pattern, flags).run();
}

}  // namespace droid::jregex::detail
