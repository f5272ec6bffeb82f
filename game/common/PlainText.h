#pragma once
// Texts from a server or from other players (names, titles, subjects,
// letters, chat lines) as the client lays them out: plain text, no markup
// read; control characters as a space (line breaks kept where asked),
// direction controls dropped; cut to a length in UTF-16 units, never inside a
// surrogate pair, before any shaping, so that however long a text a server
// sends costs only what its layout can show.

#include <string>

#include "droid/data/json.h"

namespace orvek::plaintext {

// What a window shows of `text`, at most `maxUnits` UTF-16 units long.
std::string shown(const std::string& text, int maxUnits, bool keepLineBreaks = false);
// The same, ending in "…" when it was cut.
std::string cut(const std::string& text, int maxUnits);
// Whether cut(text, maxUnits) is `shown`, told without making it.
bool isCut(const std::string& text, int maxUnits, const std::string& shown);
// The longest name the client lays out (overhead labels, cards, lists).
constexpr int kNameUnits = 64;
// The longest line of a server's text (a caption, a reward, a title).
constexpr int kLineUnits = 200;
// The longest text the client lays out (a greeting, a letter, a
// conversation's body); the game connection cuts every text it decodes to it.
constexpr int kTextUnits = 2000;

// The member under `key` when it is a text; any other value (a number, an
// object, a list, null) reads as missing, the empty text, as does a missing
// row.
std::string text(const droid::JSONObject& row, const std::string& key);
// The typed readers of a server row's texts: the member under `key` as a
// window shows it (text()), cut as it is read. A window reads every server
// text it lays out through one of them.
// A name: kNameUnits, ending in "…" when cut.
std::string name(const droid::JSONObject& row, const std::string& key);
// A line: kLineUnits, ending in "…" when cut.
std::string line(const droid::JSONObject& row, const std::string& key);
// A paragraph: kTextUnits, its line breaks kept.
std::string paragraph(const droid::JSONObject& row, const std::string& key);
// The number of code points (UTF-8 bytes that do not continue a sequence).
int codePoints(const std::string& text);
// The first `count` code points of the text.
std::string firstCodePoints(const std::string& text, int count);

}  // namespace orvek::plaintext
