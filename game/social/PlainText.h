#pragma once
// Other players' texts (names, subjects, letters) as the friends and mail
// windows show them: plain text, no markup read; control characters as a
// space (line breaks kept where asked), direction controls dropped; cut to
// a length in UTF-16 units, never inside a surrogate pair.

#include <string>

namespace orvek::plaintext {

// What a window shows of `text`, at most `maxUnits` UTF-16 units long.
std::string shown(const std::string& text, int maxUnits, bool keepLineBreaks = false);
// The number of code points (UTF-8 bytes that do not continue a sequence).
int codePoints(const std::string& text);
// The first `count` code points of the text.
std::string firstCodePoints(const std::string& text, int count);

}  // namespace orvek::plaintext
