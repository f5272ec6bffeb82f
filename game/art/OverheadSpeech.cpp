#include "game/art/OverheadSpeech.h"

#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "droid/lang/unicode.h"
#include "game/common/Json.h"

namespace orvek {

namespace {

bool high(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool low(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The UTF-16 units of a text split into characters (a surrogate pair is one).
std::vector<std::u16string> characters(const std::string& text) {
  const std::u16string units = droid::jstr::toU16(text);
  std::vector<std::u16string> out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    if (high(units[i]) && i + 1 < units.size() && low(units[i + 1])) {
      out.push_back(units.substr(i, 2));
      ++i;
    } else {
      out.push_back(units.substr(i, 1));
    }
  }
  return out;
}

std::string join(const std::vector<std::u16string>& chars, size_t from, size_t to) {
  std::u16string units;
  for (size_t i = from; i < to; ++i) units += chars[i];
  return droid::jstr::fromU16(units);
}

}  // namespace

double OverheadSpeech::Speech::alpha(int64_t now) const {
  const int64_t age = now - start;
  if (age < 0 || age >= LIFETIME) return 0;
  if (age < 200) return static_cast<double>(age) / 200.0;
  if (LIFETIME - age > 249) return 1;
  return static_cast<double>(LIFETIME - age) / 250.0;
}

int OverheadSpeech::length(const std::string& text) {
  return static_cast<int>(characters(text).size());
}

bool OverheadSpeech::spoken(const std::string& channel) {
  return channel == "global" || channel == "local";
}

std::string OverheadSpeech::key(const droid::JSONObject& actor) {
  if (!actor) return "/";
  return actor.optString("id") + "/" + actor.optString("characterId");
}

std::vector<std::string> OverheadSpeech::wrap(const std::string& text) {
  std::vector<std::vector<std::u16string>> words;
  for (const std::string& word : droid::jstr::split(droid::jstr::trim(text), "\\s+", 0)) {
    if (word.empty()) continue;
    const auto chars = characters(word);
    for (size_t at = 0; at < chars.size(); at += LINE) {
      const size_t end = std::min(chars.size(), at + LINE);
      words.emplace_back(chars.begin() + static_cast<std::ptrdiff_t>(at),
                         chars.begin() + static_cast<std::ptrdiff_t>(end));
    }
  }
  std::vector<std::string> lines;
  std::vector<std::u16string> current;
  bool cut = false;
  for (const auto& word : words) {
    if (current.empty()) {
      current = word;
      continue;
    }
    if (current.size() + 1 + word.size() <= static_cast<size_t>(LINE)) {
      current.push_back(u" ");
      current.insert(current.end(), word.begin(), word.end());
      continue;
    }
    if (lines.size() == static_cast<size_t>(MAX_LINES - 1)) {
      cut = true;
      break;
    }
    lines.push_back(join(current, 0, current.size()));
    current = word;
  }
  if (cut) {
    const size_t keep = std::min<size_t>(current.size(), LINE - 1);
    lines.push_back(droid::jstr::trim(join(current, 0, keep)) + "\u2026");
  } else if (!current.empty()) {
    lines.push_back(join(current, 0, current.size()));
  }
  return lines;
}

bool OverheadSpeech::remember(const std::string& id) {
  if (id.empty() || seen.count(id)) return false;
  seen.insert(id);
  seenOrder.push_back(id);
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
    if (id.empty() || !remember(id)) continue;
    const std::string sender = message.optString("senderId");
    const std::string text = droid::jstr::trim(message.optString("text"));
    if (!spoken(message.optString("channel")) || sender.empty() || text.empty()) continue;
    bubbles[sender] = std::make_shared<const Speech>(Speech{wrap(text), now});
  }
  for (const auto& event : events) {
    if (event.optString("type") != "monster_say") continue;
    if (!remember("boss:" + event.optString("id"))) continue;
    bubbles["monster:" + event.optString("sourceId")] =
        std::make_shared<const Speech>(Speech{wrap(event.optString("effectId")), now});
  }
  for (auto it = bubbles.begin(); it != bubbles.end();) {
    if (now - it->second->start > LIFETIME - 1) {
      it = bubbles.erase(it);
    } else {
      ++it;
    }
  }
}

std::shared_ptr<const OverheadSpeech::Speech> OverheadSpeech::speech(const std::string& key,
                                                                     int64_t now) {
  std::lock_guard<std::mutex> lock(mutex);
  auto it = bubbles.find(key);
  if (it == bubbles.end()) return nullptr;
  if (now - it->second->start <= LIFETIME - 1) return it->second;
  bubbles.erase(it);
  return nullptr;
}

}  // namespace orvek
