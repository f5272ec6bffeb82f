/*
 * Turns a basic attack's skill id, kind and element into sheet names. visual() is the gate: it
 * splits the id and checks its form, and impact() and projectile() call it first, so a malformed
 * id throws from either of them too. A training look found there decides both sheets by itself;
 * without one, the kind and the element decide.
 */
#include "game/art/BasicVisuals.h"

#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"

namespace orvek {

namespace {

// Returns at least one piece even for an empty id, so visual() can read p[0] without a size check.
// "a::b" gives "a", "" and "b".
std::vector<std::string> pieces(const std::string& id) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t colon = id.find(':', from);
    out.push_back(id.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
    if (colon == std::string::npos) return out;
    from = colon + 1;
  }
}

// Lower-case letters and digits in groups joined by single hyphens.
bool slug(const std::string& text) {
  // True only right after a letter or digit, so a leading, doubled or trailing hyphen fails, and
  // so does empty text.
  bool groupOpen = false;
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      groupOpen = true;
    } else if (c == '-' && groupOpen) {
      groupOpen = false;
    } else {
      return false;
    }
  }
  return groupOpen;
}

std::string naturalElement(const std::string& kind) {
  if (kind == "death") return "shadow";
  if (kind == "holy" || kind == "holy-slash") return "holy";
  if (kind == "dagger") return "poison";
  return "physical";
}

}  // namespace

bool BasicVisuals::splash(const std::string& skillId) {
  return droid::jstr::startsWith(skillId, "$splash:");
}

std::string BasicVisuals::elementImpact(const std::string& element) {
  const auto found = ELEMENT_IMPACT.find(element.empty() ? std::string("physical") : element);
  if (found == ELEMENT_IMPACT.end()) {
    throw droid::IllegalArgumentException("Unknown element: " + element);
  }
  return found->second;
}

std::string BasicVisuals::visual(const std::string& skillId) {
  const std::vector<std::string> p = pieces(skillId);
  if (p[0] != "$basic") throw droid::IllegalArgumentException("Not a basic attack: " + skillId);
  if (p.size() == 4) return std::string();
  // A fifth piece that is not in TRAINING falls through to the final throw.
  if (p.size() == 5 && TRAINING.count(p[4]) != 0) return p[4];
  if (p.size() == 6 && p[1].empty() && p[2] == "physical" && p[3] == "physical" &&
      p[4] == "native" && slug(p[5])) {
    return std::string();
  }
  throw droid::IllegalArgumentException("Unknown basic attack look: " + skillId);
}

std::string BasicVisuals::impact(const std::string& kind, const std::string& skillId,
                                 const std::string& element) {
  const std::string look = visual(skillId);
  if (!look.empty()) return TRAINING.at(look).second;
  const auto byKind = KIND_IMPACT.find(kind);
  // The kind's own sheet holds only while the element agrees with it: "dagger" with "" or "poison"
  // gives "poison", but with "fire" it gives "fire-impact".
  if (byKind != KIND_IMPACT.end() && (element.empty() || element == naturalElement(kind))) {
    return byKind->second;
  }
  return elementImpact(element);
}

std::string BasicVisuals::projectile(const std::string& kind, const std::string& skillId) {
  const std::string look = visual(skillId);
  return look.empty() ? kind : TRAINING.at(look).first;
}

}  // namespace orvek
