#pragma once
// Other players' texts as a chat line shows them: plain text on one line
// (control characters as a space, direction controls dropped) and cut to a
// length in UTF-16 units, never inside a surrogate pair, ending in "…".

#include <string>

#include "game/common/PlainText.h"

namespace orvek::chattext {

constexpr int kMessageUnits = 480;
constexpr int kNameUnits = plaintext::kNameUnits;

inline std::string shown(const std::string& text, int maxUnits) {
  return plaintext::cut(text, maxUnits);
}
// The number of code points (UTF-8 bytes that do not continue a sequence).
inline int codePoints(const std::string& text) { return plaintext::codePoints(text); }

}  // namespace orvek::chattext
