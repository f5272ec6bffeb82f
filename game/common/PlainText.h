#pragma once
// Texts from a server or from other players (names, titles, subjects,
// letters, chat lines) as the client lays them out: plain text, no markup
// read; control characters as a space (line breaks kept where asked),
// direction controls dropped; cut to a length in UTF-16 units, never inside a
// surrogate pair, before any shaping, so that however long a text a server
// sends costs only what its layout can show.

#include <string>

namespace orvek::plaintext {

// What a window shows of `text`, at most `maxUnits` UTF-16 units long.
std::string shown(const std::string& text, int maxUnits, bool keepLineBreaks = false);
// The same, ending in "…" when it was cut.
std::string cut(const std::string& text, int maxUnits);
// The longest name the client lays out (overhead labels, cards, lists).
constexpr int kNameUnits = 64;
// The number of code points (UTF-8 bytes that do not continue a sequence).
int codePoints(const std::string& text);
// The first `count` code points of the text.
std::string firstCodePoints(const std::string& text, int count);

}  // namespace orvek::plaintext
