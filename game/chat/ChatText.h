#pragma once
// Other players' texts as a chat line shows them: plain text on one line
// (control characters as a space, direction controls dropped) and cut to a
// length in UTF-16 units, never inside a surrogate pair, ending in "…".

#include <string>

namespace orvek::chattext {

constexpr int kMessageUnits = 480;
constexpr int kNameUnits = 64;

std::string shown(const std::string& text, int maxUnits);
// The number of code points (UTF-8 bytes that do not continue a sequence).
int codePoints(const std::string& text);

}  // namespace orvek::chattext
