/*
 * Keeps one bubble per speaker in a map. `accept` fills it from each state's chat messages and
 * monster_say events, each id passing through `remember` first, so a state that repeats an old
 * message adds nothing. Bubbles are immutable behind shared pointers: a new utterance swaps the
 * pointer, and a reader that still holds the old bubble can finish with it outside the lock.
 * Nothing here reads a clock, so `now` has to come from the same clock in every call. Expired
 * bubbles are erased by whichever of `accept`, `speech` or `shown` meets them.
 */
#include "game/art/OverheadSpeech.h"

#include <algorithm>

#include "droid/lang/jstr.h"
#include "droid/lang/unicode.h"
#include "game/common/Json.h"

namespace orvek {

namespace {

bool high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// White space as the regular expression "\\s" has it.
bool blank(char16_t u) { return u == ' ' || (u >= '\t' && u <= '\r'); }

// The end of `count` characters of units from `at` (a surrogate pair is one).
size_t advance(const std::u16string& units, size_t at, size_t end, int count) {
  while (at < end && count > 0) {
    // The bound is checked before the second unit is read, so a high surrogate at the very end
    // counts as one character. So does any unpaired one, which means the loop moves on at least
    // one unit each time.
    at += high(units[at]) && at + 1 < end && low(units[at + 1]) ? 2 : 1;
    --count;
  }
  return at;
}

int charactersIn(const std::u16string& units, size_t at, size_t end) {
  int n = 0;
  while (at < end) {
    at = advance(units, at, end, 1);
    ++n;
  }
  return n;
}

// A piece of a word: a range of units and its length in characters.
struct Piece {
  size_t start, end;
  int length;
};

// Whether a bubble has had its 5000 ms at `now`.
bool past(const OverheadSpeech::Speech& said, int64_t now) {
  // In whole milliseconds this is age >= 5000, the same limit as in `alpha`: at age 4999 the
  // bubble stays, at 5000 it goes.
  return now - said.start > OverheadSpeech::LIFETIME - 1;
}

}  // namespace

double OverheadSpeech::Speech::alpha(int64_t now) const {
  const int64_t age = now - start;
  if (age < 0 || age >= LIFETIME) return 0;
  if (age < 200) return static_cast<double>(age) / 200.0;
  // With 250 ms or more left the bubble is opaque. At age 4750 it is still 1, at 4751 it is 249 /
  // 250, and at 4875 it is 0.5.
  if (LIFETIME - age > 249) return 1;
  return static_cast<double>(LIFETIME - age) / 250.0;
}

int OverheadSpeech::length(const std::string& text) {
  const std::u16string units = droid::jstr::toU16(text);
  return charactersIn(units, 0, units.size());
}

bool OverheadSpeech::spoken(const std::string& channel) {
  return channel == "global" || channel == "local";
}

std::string OverheadSpeech::key(const droid::JSONObject& actor) {
  std::string out;
  key(actor, out);
  return out;
}

// An empty actor gives just "/". `out` is cleared rather than replaced, so a caller can reuse one
// string for many actors.
void OverheadSpeech::key(const droid::JSONObject& actor, std::string& out) {
  out.clear();
  if (actor) out += actor.optString("id");
  out += '/';
  if (actor) out += actor.optString("characterId");
}

std::vector<std::string> OverheadSpeech::wrap(const std::string& text) {
  const std::u16string units = droid::jstr::toU16(droid::jstr::trim(text));
  // Words between runs of white space, longer ones cut every 26 characters.
  std::vector<Piece> pieces;
  for (size_t i = 0; i < units.size();) {
    while (i < units.size() && blank(units[i])) ++i;
    const size_t start = i;
    while (i < units.size() && !blank(units[i])) ++i;
    for (size_t at = start; at < i;) {
      // A word of 60 characters becomes pieces of 26, 26 and 8. Since all but the last fill a
      // line, pieces of one word never meet on a line with a space between them.
      const size_t end = advance(units, at, i, LINE);
      pieces.push_back({at, end, charactersIn(units, at, end)});
      at = end;
    }
  }
  std::vector<std::string> lines;
  std::u16string current;
  int currentLength = 0;
  bool cut = false;
  for (const Piece& piece : pieces) {
    const std::u16string_view word(units.data() + piece.start, piece.end - piece.start);
    // Pieces are never empty, so the length is 0 only before the first one.
    if (currentLength == 0) {
      current.assign(word);
      currentLength = piece.length;
      continue;
    }
    // The 1 is the joining space: after 20 characters a word of 5 makes 26 and fits, a word of 6
    // makes 27 and starts a new line.
    if (currentLength + 1 + piece.length <= LINE) {
      current += u' ';
      current += word;
      currentLength += 1 + piece.length;
      continue;
    }
    // Two lines are finished and the third, in `current`, has no room for this piece, so the rest
    // of the text is dropped.
    if (lines.size() == static_cast<size_t>(MAX_LINES - 1)) {
      cut = true;
      break;
    }
    lines.push_back(droid::jstr::fromU16(current));
    current.assign(word);
    currentLength = piece.length;
  }
  if (cut) {
    // Keeps at most 25 characters so that the ellipsis still fits in the 26. The trim takes off a
    // space left at the cut, so the ellipsis follows a word directly.
    const size_t keep = advance(current, 0, current.size(), LINE - 1);
    lines.push_back(droid::jstr::trim(droid::jstr::fromU16(current.substr(0, keep))) + "\u2026");
  } else if (currentLength > 0) {
    lines.push_back(droid::jstr::fromU16(current));
  }
  return lines;
}

bool OverheadSpeech::remember(const std::string& id) {
  // An empty id is refused just like a known one.
  if (id.empty() || seen.count(id)) return false;
  seen.insert(id);
  seenOrder.push_back(id);
  // The set and the queue hold the same ids. The 513th drops the oldest, which would then count as
  // new if it came again. The set is erased first because the id is read from the queue's front.
  while (seen.size() > MEMORY) {
    seen.erase(seenOrder.front());
    seenOrder.pop_front();
  }
  return true;
}

void OverheadSpeech::accept(const droid::JSONObject& state, bool welcome, int64_t now) {
  std::lock_guard<std::mutex> lock(mutex);
  const droid::JSONObject root = state ? state : droid::JSONObject();
  const auto messages = Json::list(Json::array(Json::object(root, "social"), "messages"));
  const auto events = Json::list(Json::array(root, "combatEvents"));
  if (welcome || !primed) {
    // The "boss:" prefix keeps event ids apart from message ids, which share the one memory.
    for (const auto& event : events) {
      if (event.optString("type") == "monster_say") remember("boss:" + event.optString("id"));
    }
    for (const auto& message : messages) remember(message.optString("id"));
    primed = true;
    if (welcome) bubbles.clear();
    return;
  }
  for (const auto& message : messages) {
    const std::string id = message.optString("id");
    // The id is remembered before the other checks, so a message passed over for its channel,
    // sender or text is not looked at again in later states.
    if (id.empty() || !remember(id)) continue;
    const std::string sender = message.optString("senderId");
    const std::string text = droid::jstr::trim(message.optString("text"));
    if (!spoken(message.optString("channel")) || sender.empty() || text.empty()) continue;
    bubbles[sender] = std::make_shared<const Speech>(Speech{wrap(text), now, sender});
  }
  for (const auto& event : events) {
    if (event.optString("type") != "monster_say") continue;
    if (!remember("boss:" + event.optString("id"))) continue;
    std::string speaker = "monster:" + event.optString("sourceId");
    // The bubble takes its own copy of the key here, before the next statement moves `speaker`
    // into the map.
    auto said =
        std::make_shared<const Speech>(Speech{wrap(event.optString("effectId")), now, speaker});
    bubbles[std::move(speaker)] = std::move(said);
  }
  // Also drops the bubbles of speakers that nobody asks about any more.
  std::erase_if(bubbles, [now](const auto& entry) { return past(*entry.second, now); });
}

std::shared_ptr<const OverheadSpeech::Speech> OverheadSpeech::speech(const std::string& key,
                                                                     int64_t now) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = bubbles.find(key);
  if (it == bubbles.end()) return nullptr;
  if (!past(*it->second, now)) return it->second;
  bubbles.erase(it);
  return nullptr;
}

void OverheadSpeech::shown(int64_t now, std::vector<Shown>& out) {
  out.clear();
  std::lock_guard<std::mutex> lock(mutex);
  std::erase_if(bubbles, [now](const auto& entry) { return past(*entry.second, now); });
  for (const auto& [speaker, said] : bubbles)
    out.push_back({std::hash<std::string>{}(speaker), said});
  // By hash, so that a speaker's bubble is a search away however many talk.
  std::sort(out.begin(), out.end(), [](const Shown& a, const Shown& b) { return a.hash < b.hash; });
}

// `shown` must be in the order that the method `shown` leaves it in, since this is a binary
// search. Different keys can share a hash, so the whole run of equal hashes is compared by key.
// The pointer is good only while an entry of `shown`, or another holder, keeps the bubble.
const OverheadSpeech::Speech* OverheadSpeech::find(const std::vector<Shown>& shown,
                                                   const std::string& key) {
  if (shown.empty()) return nullptr;
  const std::size_t hash = std::hash<std::string>{}(key);
  auto at = std::lower_bound(shown.begin(), shown.end(), hash,
                             [](const Shown& s, std::size_t h) { return s.hash < h; });
  for (; at != shown.end() && at->hash == hash; ++at) {
    if (at->speech->key == key) return at->speech.get();
  }
  return nullptr;
}

}  // namespace orvek
