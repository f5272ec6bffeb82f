// Patterns and texts from outside: translation, compilation and every matching
// operation. Input: one flags byte, then the pattern, a NUL, the text, a NUL and
// the replacement. Texts stay short, since a backtracking engine takes
// exponential time on some patterns by nature.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"

namespace {

std::string_view nextPart(std::string_view& rest) {
  const std::size_t end = rest.find('\0');
  std::string_view part = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  return part;
}

void exercise(const droid::jregex::Pattern& pattern, const std::string& text,
              const std::string& replacement, int limit) {
  using droid::jregex::Matcher;
  Matcher m = pattern.matcher(text);
  int finds = 0;
  while (m.find()) {
    if (m.start() < 0 || m.end() < m.start()) __builtin_trap();
    for (int g = 0; g <= m.groupCount(); ++g) {
      const std::string group = m.group(g);
      if (m.start(g) == -1 && !group.empty()) __builtin_trap();
    }
    if (++finds > 64) break;
  }
  m.matches();
  m.lookingAt();
  try {
    m.replaceAll(replacement);
  } catch (const droid::IllegalArgumentException&) {
  } catch (const droid::IndexOutOfBoundsException&) {
  }
  try {
    m.replaceFirst(replacement);
  } catch (const droid::IllegalArgumentException&) {
  } catch (const droid::IndexOutOfBoundsException&) {
  }
  pattern.split(text, limit);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 256) return 0;
  const int flags = data[0];
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string pattern(nextPart(rest));
  const std::string text(nextPart(rest));
  const std::string replacement(nextPart(rest));
  if (pattern.size() > 32 || text.size() > 12) return 0;
  const int limit = (flags >> 4) - 8;
  try {
    const droid::jregex::Pattern compiled = droid::jregex::Pattern::compile(pattern, flags);
    exercise(compiled, text, replacement, limit);
  } catch (const droid::IllegalArgumentException&) {
    // A refused pattern, or a text too deep for the engine.
  }
  try {
    droid::jstr::split(text, pattern, limit);
  } catch (const droid::IllegalArgumentException&) {
  }
  return 0;
}
