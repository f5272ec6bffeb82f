/*
 * Turns a Portuguese refusal into the player's language by trying the most exact match first: a
 * digest of the whole text, then the patterns, then a prefix, then a generic failure. The patterns
 * must match the entire text, so one extra character sends it on to the next step.
 */
#include "game/core/FeedbackText.h"

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/unicode.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/items/ItemPresentation.h"
#include "game/net/Api.h"
#include "game/net/Sha256.h"

namespace orvek {

namespace {

// Compiled once, on first use (a function-local static is safe to reach from
// two threads at once), and only read after that.
const droid::jregex::Pattern& runeLevel() {
  static const droid::jregex::Pattern pattern =
      droid::jregex::Pattern::compile("Esta runa exige nível ([0-9]{1,4})\\.");
  return pattern;
}

const droid::jregex::Pattern& runeSkillLevel() {
  static const droid::jregex::Pattern pattern = droid::jregex::Pattern::compile(
      "Esta runa exige (Magic|melee|distance|shield) nível ([0-9]{1,4})\\.");
  return pattern;
}

// Groups are the quantity, the item name and the reason. The quantity has no limit on its digits,
// which is why lootError must handle a failed parse.
const droid::jregex::Pattern& lootRefusal() {
  static const droid::jregex::Pattern pattern = droid::jregex::Pattern::compile(
      "Não foi possível coletar ([0-9]+) \u00d7 ([\\p{L}\\p{M}0-9 '\u2019()\u2013-]{1,100}) "
      "(por falta de capacidade|por falta de espaço na mochila|porque a pilha atingiu o "
      "limite)\\.");
  return pattern;
}

}  // namespace

std::string FeedbackText::actionError(const std::string& text, const std::shared_ptr<I18n>& i18n) {
  // Texts with this prefix are passed through exactly as written, before any lookup.
  if (droid::jstr::startsWith(text, "GvG \u00b7 ")) return text;
  const std::string digestKey = Api::errorKey(text);
  if (i18n->has(digestKey)) return i18n->t(digestKey);
  {
    droid::jregex::Matcher m = runeLevel().matcher(text);
    if (m.matches()) {
      // The pattern admits at most four digits, so the parse stays within 9999.
      return i18n->t("hotkey.requires_level", i18n->integer(droid::jstr::parseInt(m.group(1), 10)));
    }
  }
  {
    droid::jregex::Matcher m = runeSkillLevel().matcher(text);
    if (m.matches()) {
      // The pattern accepts this word only with its capital, while the label lookup is given lower
      // case like the other three.
      const std::string word = m.group(1) == "Magic" ? std::string("magic") : m.group(1);
      const std::string label = i18n->t(ItemPresentation::trainingLabelKey(word));
      return i18n->t("hotkey.requires_training", label,
                     i18n->integer(droid::jstr::parseInt(m.group(2), 10)));
    }
  }
  if (lootRefusal().matcher(text).matches()) return lootError(text, i18n);
  if (droid::jstr::startsWith(text, "Troca não concluída:"))
    return i18n->t("transport.trade_failed");
  return i18n->t("transport.request_failed");
}

// The digest covers the exact UTF-8 bytes, so a change of case or spacing is no longer recognised.
// Empty text is never a refusal.
bool FeedbackText::refusal(const std::string& text, const I18n& i18n) {
  if (text.empty()) return false;
  return i18n.has("transport.refusal." +
                  MessageDigest::hex(MessageDigest::sha256(droid::jstr::utf8Bytes(text))));
}

std::string FeedbackText::lootError(const std::string& text, const std::shared_ptr<I18n>& i18n) {
  droid::jregex::Matcher m = lootRefusal().matcher(text);
  if (!m.matches()) return text;
  const std::string reason = m.group(3);
  // The pattern allows three reasons, so the last branch can only be the full pile.
  const char* key = reason == "por falta de capacidade"          ? "feedback.loot_capacity"
                    : reason == "por falta de espaço na mochila" ? "feedback.loot_space"
                                                                 : "feedback.loot_stack";
  long long count = 0;
  try {
    count = droid::jstr::parseLong(m.group(1), 10);
  } catch (const droid::NumberFormatException&) {
    // A quantity no 64-bit count holds is not a text the player can be shown.
    return i18n->t("transport.request_failed");
  }
  const std::string quantity = i18n->integer(count);
  return i18n->t(key, quantity, I18nCatalog::text(m.group(2), i18n));
}

}  // namespace orvek
