/*
 * Turns a server event into the line the player reads, and tells which mail, party and trade lines
 * report what others did. `eventText` tries a key the server names first, then the table of exact
 * texts, then the patterns whose groups become arguments, and ends with the server's own words.
 * `news` walks the same two tables but takes a match as the player's own act, so a row added under
 * one of its three types changes both results. The tables are keyed by event type, and a text that
 * comes under another type than its row's does not match.
 */
#include "game/core/EventText.h"

#include <cmath>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/core/FeedbackText.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"
#include "game/trade/TradePresentation.h"

namespace orvek {

namespace {

struct Fixed {
  const char* type;
  const char* text;
  const char* key;
};

// The server's fixed texts, each recognised only for its type.
constexpr Fixed kFixed[] = {
    {"info", "Você atravessou a passagem.", "main.event.passage"},
    {"death", "Você foi derrotado. Retorne ao templo para continuar.", "main.event.death"},
    {"death", "Você foi derrotado. Um Sacerdote pode ressuscitá-lo, ou você pode voltar ao templo.",
     "main.event.priest"},
    {"info", "Bem-vindo a Orvek Devizu. Explore as caçadas fora da zona protegida.",
     "main.event.welcome"},
    {"info", "Progresso restaurado.", "main.event.restored"},
    {"death", "Você renasceu no templo. Penalidade: 10% das moedas carregadas.",
     "main.event.respawn"},
    {"info", "Equipamento atualizado.", "main.event.equipped"},
    {"info", "Operação bancária concluída.", "main.event.bank"},
    {"info", "PvP ativado. Outros jogadores com PvP ativo podem atacá-lo fora das áreas seguras.",
     "main.event.pvp_on"},
    {"info", "PvP desativado.", "main.event.pvp_off"},
    {"party", "Convite de grupo recusado.", "main.event.party_declined"},
    {"info", "Você saiu da equipe.", "main.event.party_left"},
    {"info", "Porta aberta.", "main.event.door_open"},
    {"info", "Porta fechada.", "main.event.door_closed"},
    {"guild", "Convite de guilda recusado.", "main.event.guild_declined"},
    {"guild", "Liderança da guilda transferida.", "main.event.guild_transfer"},
    {"guild", "Membro removido da guilda.", "main.event.guild_removed"},
    {"guild", "Você saiu da guilda.", "main.event.guild_left"},
    {"loot", "Ainda há saque na bolsa. Libere espaço na mochila ou deposite gold no banco.",
     "main.event.loot_remaining"},
};

// How a group becomes an argument.
enum class Arg { Catalogue, Integer, AsIs, Skill };

// `args` pairs a group number of the pattern, counted from 1, with the way its text is turned into
// a value. The values are passed on in the order of this list, so it must agree with the order in
// which the key's text takes its arguments.
struct PatternRow {
  const char* type;
  const char* pattern;
  const char* key;
  std::vector<std::pair<int, Arg>> args;
};

// A pattern has to match the whole text, not a part of it. Number groups stop at ten digits
// because they are later read with `std::stoll`, which throws on a number past 64 bits; a longer
// number makes the pattern fail instead. Rows of one type are tried from the top, so a broader
// pattern belongs below a narrower one.
const std::vector<PatternRow>& patternRows() {
  static const std::vector<PatternRow> rows = {
      {"loot",
       "(.+) derrotado: \\+([0-9]{1,10}) EXP\\.",
       "main.event.defeat",
       {{1, Arg::Catalogue}, {2, Arg::Integer}}},
      {"loot",
       "Saque de (.+) no chão\\. Toque na bolsa para coletar\\.",
       "main.event.loot_bag",
       {{1, Arg::Catalogue}}},
      {"level", "Nível ([0-9]{1,10}) alcançado!", "main.event.level", {{1, Arg::Integer}}},
      {"level",
       "Sua skill (melee|magic|distance|shield) avançou para ([0-9]{1,10})\\.",
       "main.event.training",
       {{1, Arg::Skill}, {2, Arg::Integer}}},
      {"info", "(.+) usado\\.", "main.event.used", {{1, Arg::Catalogue}}},
      {"info", "Viagem concluída: (.+)", "main.event.travel", {{1, Arg::Catalogue}}},
      {"info", "Convite enviado para (.+)\\.", "main.event.party_invite", {{1, Arg::AsIs}}},
      {"info", "Você entrou na equipe de (.+)\\.", "main.event.party_join", {{1, Arg::AsIs}}},
      {"trade",
       "Compra confirmada: ([0-9]{1,10}) × (.+)",
       "main.event.bought",
       {{1, Arg::Integer}, {2, Arg::Catalogue}}},
      {"trade",
       "Venda confirmada: \\+([0-9]{1,10}) moedas\\.",
       "main.event.sold",
       {{1, Arg::Integer}}},
      {"trade",
       "Depot: ([0-9]{1,10}) item\\(ns\\) guardado\\(s\\)\\.",
       "main.event.depot_stored",
       {{1, Arg::Integer}}},
      {"trade",
       "Retirado do depot: ([0-9]{1,10}) × (.+)",
       "main.event.depot_withdrawn",
       {{1, Arg::Integer}, {2, Arg::Catalogue}}},
      {"reward",
       "Recompensa da Jornada resgatada: nível ([0-9]{1,10})\\.",
       "main.event.reward",
       {{1, Arg::Integer}}},
      {"guild", "Guilda (.+) criada\\.", "main.event.guild_create", {{1, Arg::AsIs}}},
      {"guild", "Você entrou na guilda (.+)\\.", "main.event.guild_join", {{1, Arg::AsIs}}},
      {"guild",
       "Convite de guilda enviado para (.+)\\.",
       "main.event.guild_invite",
       {{1, Arg::AsIs}}},
      {"mail", "Mensagem enviada para (.+)\\.", "main.event.mail_sent", {{1, Arg::AsIs}}},
  };
  return rows;
}

// `row` points into the static vector of `patternRows`, which is not changed once built, so the
// pointer stays good.
struct Compiled {
  const PatternRow* row;
  droid::jregex::Pattern pattern;
};

// The patterns by type, in table order, compiled once on first use (a
// function-local static is safe to reach from two threads at once) and only
// read after that.
const std::unordered_map<std::string, std::vector<Compiled>>& patternsByType() {
  static const std::unordered_map<std::string, std::vector<Compiled>> byType = [] {
    std::unordered_map<std::string, std::vector<Compiled>> made;
    for (const PatternRow& row : patternRows()) {
      made[row.type].push_back({&row, droid::jregex::Pattern::compile(row.pattern)});
    }
    return made;
  }();
  return byType;
}

// Numbers are told by their position in the value's list of alternatives: 3 is read as an integer
// and 4 as a double. `whole` relies on the same positions, so the two must change together.
bool isNumber(const droid::Obj& value) { return value.index() == 3 || value.index() == 4; }

// A number the server sent, cut toward zero and held within 64 bits.
long long whole(const droid::Obj& value) {
  if (value.index() == 3) return std::get<3>(value);
  return saturated<long long>(std::get<4>(value));
}

// A key without its argument list is an error, not a text without arguments. `eventText` calls
// this before it looks the key up, so a missing list throws even for a key the bundles do not
// have.
droid::JSONArray formatArguments(const droid::JSONObject& holder, const std::string& name) {
  droid::JSONArray args = holder.optJSONArray(name);
  if (!args) throw droid::NullPointerException("event format arguments");
  return args;
}

// Fills the text of a key the server named. An argument becomes a coin text, a formatted integer
// or a text, by its position and its type.
std::string formatted(const std::string& key, const droid::JSONArray& args,
                      const std::shared_ptr<I18n>& i18n, const std::string& sex) {
  // Text arguments of these keys go in as the server wrote them; those of other keys pass through
  // the catalogue first.
  const bool raw = key.starts_with("main.socialEvent.") || key == "main.money.share";
  // The position of the argument shown as coins: the first for "main.money." keys, the second for
  // the collection sale. The -1 equals no index of the loop, so other keys have no coin argument.
  const int money = key.starts_with("main.money.")           ? 0
                    : key == "feedback.collection_sale_gold" ? 1
                                                             : -1;
  std::vector<droid::Obj> values;
  values.reserve(static_cast<size_t>(args.length()));
  for (int i = 0; i < args.length(); ++i) {
    const droid::Obj element = args.opt(i);
    // This test comes before the plain number test, which would otherwise take the amount and show
    // it as an ordinary integer. Anything but a number here throws.
    if (i == money) {
      if (!isNumber(element)) throw droid::IllegalArgumentException("event money argument");
      values.emplace_back(TradePresentation::coinText(whole(element), i18n, false));
    } else if (isNumber(element)) {
      values.emplace_back(i18n->integer(whole(element)));
    } else {
      const std::string text = element.toString();
      values.emplace_back(raw ? text : I18nCatalog::text(text, i18n));
    }
  }
  // A text that counts what its first number says takes that count's
  // grammatical number.
  if (args.length() > 0 && isNumber(args.opt(0)) && i18n->has(key + ".one")) {
    // The ".one" entry marks a key that has forms by count. With arguments 3 and a name, the form
    // for 3 is chosen, and both values are still filled in. The player's sex plays no part on this
    // path.
    return i18n->tpv(key, static_cast<double>(whole(args.opt(0))), values);
  }
  return i18n->tgv(key, sex, values);
}

}  // namespace

bool EventText::news(const droid::JSONObject& row) {
  // Of the mail's, the party's and the trade's lines the client knows those
  // that answer the player's own acts (a letter sent, her own decline, a
  // purchase); the rest tell of what others did. What arrives with a
  // receipt is the end of her own deal.
  const std::string type = row.optString("type");
  if (type != "mail" && type != "party" && type != "trade") return false;
  if (Json::object(row, "feedback").optJSONObject("itemReceipt")) return false;
  const std::string text = row.has("text") ? row.optString("text") : row.optString("message");
  for (const Fixed& fixed : kFixed) {
    if (type == fixed.type && text == fixed.text) return false;
  }
  // A text too long for the matcher counts as news untested.
  if (droid::jstr::length(text) > kLongestMatched) return true;
  const auto& patterns = patternsByType();
  const auto own = patterns.find(type);
  // No pattern row has the type "party", so a party line that is not the fixed refusal ends here
  // as news.
  if (own == patterns.end()) return true;
  for (const Compiled& compiled : own->second) {
    // "Compra confirmada: 3 × Espada" under "trade" matches the purchase pattern, so it is the
    // player's own act and no news.
    if (compiled.pattern.matcher(text).matches()) return false;
  }
  return true;
}

namespace {

std::string group(droid::jregex::Matcher& matcher, int index, Arg kind,
                  const std::shared_ptr<I18n>& i18n) {
  const std::string text = matcher.group(index);
  switch (kind) {
    case Arg::Catalogue:
      return I18nCatalog::text(text, i18n);
    case Arg::Integer:
      // At most ten digits: always within 64 bits.
      return i18n->integer(std::stoll(text));
    case Arg::Skill:
      // "shield" gives the key "item.stat.shieldSkill"; the other three names the pattern lets
      // through are appended as they are.
      return i18n->t("item.stat." + (text == "shield" ? std::string("shieldSkill") : text));
    case Arg::AsIs:
      break;
  }
  return text;
}

}  // namespace

std::string EventText::eventText(const droid::Obj& event, const std::shared_ptr<I18n>& i18n,
                                 const Missing& missing, const std::string& sex) {
  const droid::JSONObject row = event.asObject();
  // An event that is no object, or a row without a type, is treated as "info", so a bare "Porta
  // aberta." still finds its translation.
  std::string type = "info";
  std::string text;
  if (row) {
    if (row.has("type")) type = row.optString("type");
    text = row.has("text") ? row.optString("text") : row.optString("message");
  } else {
    text = event.toString();
  }
  // Returned ahead of the key look-up, so a key on such a row is not used.
  if (type == "gvg" || text.starts_with("GvG \xC2\xB7 ")) return text;

  // A key the server names, when the bundles know it.
  auto known = [&](const std::string& key) {
    if (i18n->has(key)) return true;
    if (missing) missing(key);
    return false;
  };
  if (row) {
    const droid::JSONObject feedback = row.optJSONObject("feedback");
    // "messageKey" wins over the feedback. If the bundles lack it, the server's text is returned
    // at once and the feedback's key is not tried.
    if (row.has("messageKey")) {
      const droid::JSONArray args = formatArguments(row, "messageArgs");
      const std::string key = row.optString("messageKey");
      if (known(key)) return formatted(key, args, i18n, sex);
      return text;
    }
    if (feedback) {
      if (feedback.has("key")) {
        const droid::JSONArray args = formatArguments(feedback, "args");
        const std::string key = feedback.optString("key");
        if (known(key)) return formatted(key, args, i18n, sex);
        return text;
      }
      // Reached when the feedback names no key: the error flag then sends the server's text to the
      // action errors.
      if (feedback.optBoolean("error", false)) return FeedbackText::actionError(text, i18n);
    }
  }
  // Placed after the keys, so a chat row that names one is still formatted. Neither table has a
  // "chat" row, so leaving here only spares the search.
  if (type == "chat") return text;

  for (const Fixed& fixed : kFixed) {
    if (type == fixed.type && text == fixed.text) return i18n->tg(fixed.key, sex);
  }
  // The matcher refuses very long texts; no server text of a pattern is one.
  if (droid::jstr::length(text) <= kLongestMatched) {
    const auto& byType = patternsByType();
    if (const auto found = byType.find(type); found != byType.end()) {
      for (const Compiled& compiled : found->second) {
        droid::jregex::Matcher matcher = compiled.pattern.matcher(text);
        if (!matcher.matches()) continue;
        std::vector<droid::Obj> values;
        // The first number counts what the text speaks of, so the text
        // takes that count's grammatical number.
        double count = std::nan("");
        // For "Lobo derrotado: +25 EXP." group 1 goes through the catalogue and group 2 is
        // formatted as an integer. The same 25 becomes `count`, and any later integer group would
        // leave it alone because it is no longer NaN.
        for (const auto& [index, kind] : compiled.row->args) {
          if (kind == Arg::Integer && std::isnan(count)) {
            count = static_cast<double>(std::stoll(matcher.group(index)));
          }
          values.emplace_back(group(matcher, index, kind, i18n));
        }
        // NaN means the row has no integer group, as in "(.+) usado\\.", and the text is filled
        // without a grammatical number.
        return std::isnan(count) ? i18n->tv(compiled.row->key, values)
                                 : i18n->tpv(compiled.row->key, count, values);
      }
    }
  }
  // Skill and rune texts that matched nothing above are looked up whole in the catalogue; other
  // types keep the server's wording.
  if (type == "skill" || type == "rune") return I18nCatalog::text(text, i18n);
  return text;
}

}  // namespace orvek
