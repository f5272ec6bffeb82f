/*
 * Rewrites separators in paths for the system's file calls and turns errno values into text,
 * keeping no state between calls.
 */
#include "droid/lang/paths.h"

#include <string.h>

#include <algorithm>

namespace droid::core {

std::string longPath(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string lastErrorText(int code) {
  std::string text;
  // A null description leaves the text empty, since std::string cannot be assigned from null.
  if (const char* description = strerrordesc_np(code)) text = description;
  while (!text.empty()) {
    char last = text.back();
    if (last != '\n' && last != '\r' && last != ' ' && last != '.') break;
    text.pop_back();
  }
  text += " (";
  text += std::to_string(code);
  text += ')';
  return text;
}

}  // namespace droid::core
