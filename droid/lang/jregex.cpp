// Compiled patterns, their cache, matchers, replacement and splitting.

// GCC 12 reports a false maybe-uninitialized inside <regex>'s std::function states.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "droid/lang/jregex.h"

#include <cstdint>
#include <iterator>
#include <list>
#include <locale>
#include <mutex>
#include <regex>
#include <string_view>

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex_internal.h"
#include "droid/lang/unicode.h"

namespace droid::jregex {
namespace {

// The depth guard of one engine run. Once the recursion has gone below the
// guard address, `exhausted` is set and the comparison throws `Exhausted`,
// which the run catches: the engine's frames unwind at once and its result is
// discarded. (Making every position compare equal instead, as if the text had
// ended everywhere, still lets the engine walk every path that consumes
// nothing, and with nested counted repeats those are exponentially many.)
//
// The same way out ends a run that has taken more than its budget of steps
// (position comparisons): a backtracking engine takes exponential time on some
// patterns ("(.*)*x"), and a search must end in bounded time whatever the text.
struct Exhausted {};

struct EngineControl {
  std::uintptr_t guard = 0;
  bool exhausted = false;
  std::uintptr_t lowest = UINTPTR_MAX;  // the deepest frame seen
  std::uint64_t steps = 0;
  std::uint64_t budget = UINT64_MAX;
};

// Steps a run may take: a floor, and a share for each unit of the text it
// searches, far above what patterns that do not backtrack without bound need.
constexpr std::uint64_t kMinimumSteps = 200000;
constexpr std::uint64_t kStepsPerUnit = 2000;

// The run under way on this thread, if any.
thread_local EngineControl* runningControl = nullptr;

// One step of the run: ends it by throwing once it is past its budget or its
// depth guard.
void charge(EngineControl& control) {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (frame < control.lowest) control.lowest = frame;
  if (frame < control.guard || ++control.steps > control.budget) {
    control.exhausted = true;
    detail::clearStackBeforeThrow();
    throw Exhausted{};
  }
}

// A pointer into the widened text. The engine compares the current position
// with the end before it consumes any character, and compares positions in its
// repetition states, so the comparison is where the guard is checked. The
// engine also makes a table of positions as long as the pattern's state list
// whenever it starts a look-ahead (Java's "$" is one), work that no comparison
// sees: each position it makes during a run is a step as well.
struct GuardedIterator {
  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = wchar_t;
  using difference_type = std::ptrdiff_t;
  using pointer = const wchar_t*;
  using reference = const wchar_t&;

  const wchar_t* at = nullptr;
  EngineControl* control = nullptr;

  GuardedIterator() {
    if (runningControl != nullptr) charge(*runningControl);
  }
  GuardedIterator(const wchar_t* at, EngineControl* control) : at(at), control(control) {}

  reference operator*() const { return *at; }
  pointer operator->() const { return at; }
  GuardedIterator& operator++() {
    ++at;
    return *this;
  }
  GuardedIterator operator++(int) {
    GuardedIterator before = *this;
    ++at;
    return before;
  }
  GuardedIterator& operator--() {
    --at;
    return *this;
  }
  GuardedIterator operator--(int) {
    GuardedIterator before = *this;
    --at;
    return before;
  }
  friend bool operator==(const GuardedIterator& a, const GuardedIterator& b) {
    if (a.control != nullptr) charge(*a.control);
    return a.at == b.at;
  }
};

using MatchResults = std::match_results<GuardedIterator>;

// Case folding and classes of the engine follow C.UTF-8, never the global locale.
const std::locale& engineLocale() {
  static const std::locale locale = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  return locale;
}

}  // namespace

struct Pattern::Impl {
  std::string pattern;
  int flags = 0;
  std::wregex regex;
  int groups = 0;
  std::map<std::string, int> names;
};

struct Matcher::Impl {
  std::shared_ptr<const Pattern::Impl> pattern;
  std::wstring input;
  MatchResults match;
  bool matched = false;
  int start = -1;
  int end = 0;
};

namespace {

constexpr std::size_t kCacheCapacity = 96;

struct CacheEntry {
  std::string pattern;
  int flags;
  std::shared_ptr<const Pattern::Impl> compiled;
};

struct PatternCache {
  std::mutex lock;
  std::list<CacheEntry> entries;  // most recently used first
};

PatternCache& patternCache() {
  static PatternCache cache;
  return cache;
}

std::shared_ptr<const Pattern::Impl> compileImpl(const std::string& pattern, int flags) {
  PatternCache& cache = patternCache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it) {
      if (it->flags == flags && it->pattern == pattern) {
        cache.entries.splice(cache.entries.begin(), cache.entries, it);
        return it->compiled;
      }
    }
  }

  detail::Translation translation = detail::translate(pattern, flags);
  auto impl = std::make_shared<Pattern::Impl>();
  impl->pattern = pattern;
  impl->flags = translation.flags;
  impl->groups = translation.groups;
  impl->names = std::move(translation.names);
  auto options = std::regex_constants::ECMAScript;
  if (translation.flags & Pattern::CASE_INSENSITIVE) options |= std::regex_constants::icase;
  if (translation.flags & Pattern::MULTILINE) options |= std::regex_constants::multiline;
  try {
    // The engine's parser recurses per nesting level: it gets the deep stack too.
    detail::runDeep([&](std::uintptr_t) {
      impl->regex.imbue(engineLocale());
      impl->regex.assign(translation.output, options);
    });
  } catch (const std::regex_error& error) {
    detail::syntax(error.what(), pattern, std::current_exception());
  }

  std::lock_guard<std::mutex> hold(cache.lock);
  cache.entries.push_front(CacheEntry{pattern, flags, impl});
  if (cache.entries.size() > kCacheCapacity) cache.entries.pop_back();
  return impl;
}

enum class Mode { Search, Anchored, Whole };

// One engine run over the input from the index; updates matched and start, and
// end on success.
bool search(Matcher::Impl& m, std::size_t from, Mode mode) {
  auto flags = std::regex_constants::match_default;
  if (mode == Mode::Anchored) flags |= std::regex_constants::match_continuous;
  if (from > 0) flags |= std::regex_constants::match_prev_avail;
  const wchar_t* data = m.input.data();
  bool found = false;
  EngineControl control;
  const std::uint64_t budget = kMinimumSteps + kStepsPerUnit * (m.input.size() - from);
  auto run = [&](std::uintptr_t guard) {
    control = EngineControl{guard, false, UINTPTR_MAX, 0, budget};
    const GuardedIterator first{data + from, &control};
    const GuardedIterator last{data + m.input.size(), &control};
    struct Running {
      explicit Running(EngineControl* control) { runningControl = control; }
      ~Running() { runningControl = nullptr; }
      Running(const Running&) = delete;
      Running& operator=(const Running&) = delete;
    } running(&control);
    try {
      found = mode == Mode::Whole
                  ? std::regex_match(first, last, m.match, m.pattern->regex, flags)
                  : std::regex_search(first, last, m.match, m.pattern->regex, flags);
    } catch (const Exhausted&) {
      found = false;
    }
  };
  try {
    // Most runs fit in the thread's own stack; one that does not starts over on
    // the deep stack (one that ran out of steps is not tried again).
    if (!detail::runShallow(run) || (control.exhausted && control.steps <= budget)) {
      detail::runDeep(run);
      detail::trimDeepStack(control.lowest);
    }
  } catch (const std::regex_error& error) {
    m.match = MatchResults();
    m.matched = false;
    m.start = -1;
    throw IllegalArgumentException(std::string("Regular expression failed while matching: ") +
                                       error.what() + ": " + m.pattern->pattern,
                                   std::current_exception());
  }
  if (control.exhausted) {
    m.match = MatchResults();
    m.matched = false;
    m.start = -1;
    throw IllegalArgumentException("Regular expression too complex for a text of " +
                                   std::to_string(m.input.size()) +
                                   " UTF-16 units: " + m.pattern->pattern);
  }
  m.matched = found;
  if (!found) {
    m.start = -1;
    return false;
  }
  m.start = static_cast<int>(m.match[0].first.at - data);
  m.end = static_cast<int>(m.match[0].second.at - data);
  return true;
}

// The steps of find: never repeats an empty match, stops past the input.
bool findNext(Matcher::Impl& m) {
  int from = m.end;
  if (from == m.start) ++from;
  if (from > static_cast<int>(m.input.size())) {
    m.matched = false;
    return false;
  }
  return search(m, static_cast<std::size_t>(from), Mode::Search);
}

void requireMatch(const Matcher::Impl& m) {
  if (!m.matched) throw IllegalStateException("No match found");
}

void requireGroup(const Matcher::Impl& m, int group) {
  if (group < 0 || group > m.pattern->groups || static_cast<std::size_t>(group) >= m.match.size()) {
    throw IndexOutOfBoundsException("No group " + std::to_string(group));
  }
}

std::wstring_view groupText(const Matcher::Impl& m, int group) {
  const auto& sub = m.match[static_cast<std::size_t>(group)];
  if (!sub.matched) return {};
  return std::wstring_view(sub.first.at, static_cast<std::size_t>(sub.second.at - sub.first.at));
}

int groupIndex(const Matcher::Impl& m, int group, bool atEnd) {
  requireMatch(m);
  requireGroup(m, group);
  const auto& sub = m.match[static_cast<std::size_t>(group)];
  if (!sub.matched) return -1;
  return static_cast<int>((atEnd ? sub.second.at : sub.first.at) - m.input.data());
}

bool isDigitUnit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Expands the platform's replacement syntax for the current match into out.
void appendReplacement(const Matcher::Impl& m, const std::wstring& replacement, std::wstring& out) {
  const std::size_t size = replacement.size();
  for (std::size_t i = 0; i < size;) {
    const wchar_t c = replacement[i];
    if (c == L'\\') {
      if (i + 1 >= size) throw IllegalArgumentException("character to be escaped is missing");
      out.push_back(replacement[i + 1]);
      i += 2;
      continue;
    }
    if (c != L'$') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 >= size) {
      throw IllegalArgumentException("Illegal group reference: group index is missing");
    }
    const wchar_t next = replacement[i + 1];
    if (next == L'{') {
      const std::size_t close = replacement.find(L'}', i + 2);
      if (close == std::wstring::npos) {
        throw IllegalArgumentException("named capturing group is missing trailing '}'");
      }
      const std::string name = core::narrow(replacement.data() + i + 2, close - (i + 2));
      if (name.empty()) throw IllegalArgumentException("named capturing group has 0 length name");
      auto bound = m.pattern->names.find(name);
      if (bound == m.pattern->names.end()) {
        throw IllegalArgumentException("No group with name {" + name + "}");
      }
      out.append(groupText(m, bound->second));
      i = close + 1;
      continue;
    }
    if (!isDigitUnit(next)) throw IllegalArgumentException("Illegal group reference");
    int number = next - L'0';
    i += 2;
    while (i < size && isDigitUnit(replacement[i])) {
      const int longer = number * 10 + (replacement[i] - L'0');
      if (longer > m.pattern->groups) break;
      number = longer;
      ++i;
    }
    if (number > m.pattern->groups) {
      throw IndexOutOfBoundsException("No group " + std::to_string(number));
    }
    out.append(groupText(m, number));
  }
}

void reset(Matcher::Impl& m) {
  m.matched = false;
  m.start = -1;
  m.end = 0;
}

void dropTrailingEmpty(std::vector<std::string>& pieces) {
  while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
}

}  // namespace

// ---------------------------------------------------------------------------
// Pattern

Pattern Pattern::compile(const std::string& pattern, int flags) {
  return Pattern(compileImpl(pattern, flags));
}

bool Pattern::matches(const std::string& regex, const std::string& input) {
  return compile(regex, 0).matcher(input).matches();
}

std::string Pattern::pattern() const { return impl_ ? impl_->pattern : std::string(); }

Matcher Pattern::matcher(const std::string& input) const {
  if (!impl_) throw NullPointerException("Pattern");
  auto m = std::make_shared<Matcher::Impl>();
  m->pattern = impl_;
  m->input = core::widen(input);
  if (m->input.size() > static_cast<std::size_t>(kMaxInputLength)) {
    throw IllegalArgumentException("Text of " + std::to_string(m->input.size()) +
                                   " UTF-16 units is longer than the regular-expression limit of " +
                                   std::to_string(kMaxInputLength));
  }
  return Matcher(std::move(m));
}

std::vector<std::string> Pattern::split(const std::string& input, int limit) const {
  Matcher matcher = this->matcher(input);
  Matcher::Impl& m = matcher.state();
  std::vector<std::wstring_view> pieces;
  const std::wstring_view text(m.input);
  std::size_t pieceStart = 0;
  while (findNext(m)) {
    const auto start = static_cast<std::size_t>(m.start);
    const auto end = static_cast<std::size_t>(m.end);
    if (limit <= 0 || pieces.size() + 1 < static_cast<std::size_t>(limit)) {
      if (pieceStart == 0 && start == 0 && end == 0) continue;
      pieces.push_back(text.substr(pieceStart, start - pieceStart));
      pieceStart = end;
    } else {
      pieces.push_back(text.substr(pieceStart));
      pieceStart = end;
      break;
    }
  }
  if (pieceStart == 0) return {input};
  if (limit <= 0 || pieces.size() < static_cast<std::size_t>(limit)) {
    pieces.push_back(text.substr(pieceStart));
  }
  std::vector<std::string> result;
  result.reserve(pieces.size());
  for (std::wstring_view piece : pieces) result.push_back(core::narrow(piece));
  if (limit == 0) dropTrailingEmpty(result);
  return result;
}

// ---------------------------------------------------------------------------
// Matcher

Matcher::Impl& Matcher::state() const {
  if (!impl_) throw NullPointerException("Matcher");
  return *impl_;
}

bool Matcher::matches() {
  Impl& m = state();
  if (!search(m, 0, Mode::Whole)) return false;
  m.start = 0;
  m.end = static_cast<int>(m.input.size());
  return true;
}

bool Matcher::lookingAt() { return search(state(), 0, Mode::Anchored); }

bool Matcher::find() { return findNext(state()); }

std::string Matcher::group() const { return group(0); }

std::string Matcher::group(int group) const {
  const Impl& m = state();
  requireMatch(m);
  requireGroup(m, group);
  return core::narrow(groupText(m, group));
}

std::string Matcher::group(const std::string& name) const {
  const Impl& m = state();
  requireMatch(m);
  auto bound = m.pattern->names.find(name);
  if (bound == m.pattern->names.end()) {
    throw IllegalArgumentException("No group with name <" + name + ">");
  }
  return core::narrow(groupText(m, bound->second));
}

int Matcher::start() const { return start(0); }
int Matcher::start(int group) const { return groupIndex(state(), group, false); }
int Matcher::end() const { return end(0); }
int Matcher::end(int group) const { return groupIndex(state(), group, true); }

int Matcher::groupCount() const { return state().pattern->groups; }

std::string Matcher::replaceAll(const std::string& replacement) {
  Impl& m = state();
  reset(m);
  const std::wstring expanded = core::widen(replacement);
  std::wstring out;
  std::size_t copied = 0;
  bool any = false;
  while (findNext(m)) {
    any = true;
    out.append(m.input, copied, static_cast<std::size_t>(m.start) - copied);
    appendReplacement(m, expanded, out);
    copied = static_cast<std::size_t>(m.end);
  }
  if (!any) return core::narrow(m.input);
  out.append(m.input, copied, std::wstring::npos);
  return core::narrow(out);
}

std::string Matcher::replaceFirst(const std::string& replacement) {
  Impl& m = state();
  reset(m);
  const std::wstring expanded = core::widen(replacement);
  if (!findNext(m)) return core::narrow(m.input);
  std::wstring out(m.input, 0, static_cast<std::size_t>(m.start));
  appendReplacement(m, expanded, out);
  out.append(m.input, static_cast<std::size_t>(m.end), std::wstring::npos);
  return core::narrow(out);
}

// ---------------------------------------------------------------------------

bool detail::isCached(const std::string& pattern, int flags) {
  PatternCache& cache = patternCache();
  std::lock_guard<std::mutex> hold(cache.lock);
  for (const CacheEntry& entry : cache.entries) {
    if (entry.flags == flags && entry.pattern == pattern) return true;
  }
  return false;
}

}  // namespace droid::jregex

namespace droid::jstr {

bool matches(const std::string& text, const std::string& regex) {
  return jregex::Pattern::matches(regex, text);
}

std::string replaceFirst(const std::string& text, const std::string& regex,
                         const std::string& replacement) {
  return jregex::Pattern::compile(regex, 0).matcher(text).replaceFirst(replacement);
}

std::string replaceAll(const std::string& text, const std::string& regex,
                       const std::string& replacement) {
  return jregex::Pattern::compile(regex, 0).matcher(text).replaceAll(replacement);
}

namespace {

// The separator of a regex that stands for one literal character, if it does.
bool directSeparator(const std::u16string& regex, char16_t& separator) {
  if (regex.size() == 1) {
    if (std::u16string_view(u".$|()[{^?*+\\").find(regex[0]) != std::u16string_view::npos) {
      return false;
    }
    separator = regex[0];
  } else if (regex.size() == 2 && regex[0] == u'\\') {
    const char16_t u = regex[1];
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')) return false;
    separator = u;
  } else {
    return false;
  }
  return separator < 0xD800 || separator > 0xDFFF;
}

}  // namespace

std::vector<std::string> split(const std::string& text, const std::string& regex, int limit) {
  char16_t unit = 0;
  if (!directSeparator(toU16(regex), unit)) {
    return jregex::Pattern::compile(regex, 0).split(text, limit);
  }
  const std::string separator = fromU16(std::u16string_view(&unit, 1));
  std::vector<std::string> pieces;
  std::size_t offset = 0;
  bool found = false;
  for (;;) {
    const std::size_t at = text.find(separator, offset);
    if (at == std::string::npos) break;
    found = true;
    if (limit > 0 && pieces.size() + 1 >= static_cast<std::size_t>(limit)) {
      pieces.push_back(text.substr(offset));
      return pieces;
    }
    pieces.push_back(text.substr(offset, at - offset));
    offset = at + separator.size();
  }
  if (!found) return {text};
  if (limit <= 0 || pieces.size() < static_cast<std::size_t>(limit)) {
    pieces.push_back(text.substr(offset));
  }
  if (limit == 0) {
    while (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
  }
  return pieces;
}

}  // namespace droid::jstr
