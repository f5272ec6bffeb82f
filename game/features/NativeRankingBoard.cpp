#include "game/features/NativeRankingBoard.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>

#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "game/art/CharacterArt.h"
#include "game/art/CharacterView.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/features/RankingScreens.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonBoard.h"

namespace orvek {

const std::vector<std::string> NativeRankingBoard::MODES = {"general", "level",  "experience",
                                                            "pvp",     "guilds", "weekly"};

namespace {

using droid::Gravity;
constexpr int kDefaultPerPage = 20;
constexpr const char* kTag = "OrvekRanking";

int pick(const CartoonBoard& board, int portrait, int landscape) {
  return board.portrait ? portrait : landscape;
}

// Read saturated into an int.
int number(const droid::JSONObject& object, const std::string& key, int fallback) {
  const long long value = object.optLong(key, fallback);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// A class id the class strip has no cell for is told once.
void unknownClass(const std::string& id) {
  static std::set<std::string> told;
  if (told.size() >= 16 || !told.insert(id).second) return;
  droid::Log::w(kTag, "Unknown ranked class: " + id);
}

// The row's character in its wardrobe; null, told once, when the art or the
// look cannot be had: the entry is drawn without its portrait.
std::shared_ptr<droid::View> portraitOf(CommandContext* activity, const droid::JSONObject& row) {
  try {
    const std::shared_ptr<CharacterArt> art = activity->characterArt();
    return std::make_shared<CharacterView>(activity, art, art->look(Json::object(row, "wardrobe")));
  } catch (const std::exception& e) {
    static bool told = false;
    if (!told) droid::Log::w(kTag, std::string("Ranked character without a portrait: ") + e.what());
    told = true;
    return nullptr;
  }
}

void place(CartoonBoard& board, const std::shared_ptr<droid::View>& view, int x, int y, int w,
           int h) {
  if (view) board.placeView(view, x, y, w, h);
}

}  // namespace

std::string NativeRankingBoard::scoreKey(const std::string& mode) {
  if (mode == "experience") return "experience";
  if (mode == "pvp") return "frags";
  if (mode == "guilds") return "guild_score";
  if (mode == "weekly") return "weekly_score";
  return "level";
}

int NativeRankingBoard::classCell(const std::string& id) {
  static const char* const kClasses[] = {"mago",     "paladino",  "guerreiro",
                                         "arqueiro", "sacerdote", "ladino"};
  for (int i = 0; i < 6; ++i) {
    if (id == kClasses[i]) return i;
  }
  return -1;
}

void NativeRankingBoard::page(CommandContext* activity, int32_t& section, const std::string& mode,
                              long long page, int32_t target) {
  section = target;
  activity->actions().action(
      "socialView", Json::obj("view", "ranking", "mode", mode, "page", static_cast<int64_t>(page)));
}

void NativeRankingBoard::line(CartoonBoard& board, const std::string& rank, const std::string& name,
                              const std::string& third, const std::string& score, int x, int y,
                              int w, int h, int colour) {
  // Half the line: its plate's face is inset from the line's box by the
  // plate's outline and its rim below, and a larger text runs over them.
  const float t = static_cast<float>(std::min(h / 2, 28));
  board.label(rank, t, colour, Gravity::CENTER, true, 1, x, y, w / 9, h);
  board.label(name, t, colour, (Gravity::START | Gravity::CENTER_VERTICAL), true, 1, x + w / 5, y,
              3 * w / 8, h);
  board.label(third, t, colour, (Gravity::START | Gravity::CENTER_VERTICAL), false, 1,
              x + 63 * w / 100, y, 19 * w / 100, h);
  board.label(score, t, colour, Gravity::CENTER, true, 1, x + 5 * w / 6, y, w / 6, h);
}

void NativeRankingBoard::identity(CartoonBoard& board, CommandContext* activity,
                                  const droid::JSONObject& row, int x, int y, int w, int h,
                                  bool raised, bool guild, bool own) {
  const droid::JSONObject found =
      Json::find(Json::array(activity->state().catalog, "classes"), row.optString("classId"));
  const droid::JSONObject type = found ? found : droid::JSONObject();
  std::string name = plaintext::cut(row.optString("name"), plaintext::kNameUnits);
  if (own) name = activity->t(guild ? "royal.ranking.own_guild" : "royal.ranking.own_player", name);
  board.card(x, y, w, h - 6, raised);
  I18n& i18n = *activity->i18n;
  // The player's own entry names her class in her own gender.
  const bool hers = own || row.optBoolean("self", false);
  const std::string third =
      guild  ? i18n.integer(row.optLong("members", 0))
      : hers ? activity->state().className(type.optString("id"),
                                           Json::text(activity->state().player(), "sex"), i18n)
             : type.optString("name");
  line(board, i18n.integer(row.optLong("rank", 0)), name, third,
       i18n.integer(row.optLong("score", 0)), x, y, w, h - 6, board.palette.ink);
  if (!type.has("id")) return;
  const std::string id = type.optString("id");
  const int cell = classCell(id);
  if (cell < 0) {
    // Drawn without its class art.
    unknownClass(id);
    return;
  }
  const int s = std::min(h - 16, 43);
  board.icon("ranking-classes", cell, x + 57 * w / 100, y + (h - 6 - s) / 2, s);
  const int d = std::min(own ? h - 22 : h - 13, w / 16);
  place(board, portraitOf(activity, row), x + 5 * w / 32 - d / 2, y + (h - 6 - d) / 2, d, d);
}

namespace {

// The ranking's rows gathered across the pages the server has sent.
RankingScreens gathered;

// The podium of the first screen: its places that have come.
void drawPodium(CartoonBoard& b, CommandContext* activity, const std::string& mode) {
  static const int kPortraitX[] = {510, 247, 790};
  static const int kLandscapeX[] = {854, 558, 1180};
  const int frame = pick(b, 150, 118);
  for (int k = 0; k < static_cast<int>(gathered.podium()); ++k) {
    const droid::JSONObject row = gathered.row(k);
    if (!row) continue;
    const int centre = b.portrait ? kPortraitX[k] : kLandscapeX[k];
    const int top = pick(b, 262, 132) + (k >= 1 ? 24 : 0);
    b.card(centre - 125, top - 12, 250, frame + 92, k == 0);
    const droid::JSONObject type =
        Json::find(Json::array(activity->state().catalog, "classes"), row.optString("classId"));
    if (type && type.has("id")) {
      b.field(centre - frame / 2, top, frame, frame);
      place(b, portraitOf(activity, row), centre - frame / 2 + 6, top + 6, frame - 12, frame - 12);
    }
    b.centered(plaintext::cut(row.optString("name"), plaintext::kNameUnits), 27, b.palette.ink,
               true, centre - 115, top + frame + 8, 230, 34);
    std::string score = activity->i18n->integer(row.optLong("score", 0));
    if (mode == "level" || mode == "general") score = activity->t("training.characterLevel", score);
    // Clear of the card's lower rim.
    b.centered(score, 21, b.palette.label, true, centre - 115, top + frame + 42, 230, 28);
  }
}

}  // namespace

void NativeRankingBoard::forget() { gathered.forget(); }

void NativeRankingBoard::show(CommandContext* activity, int32_t& section,
                              const droid::JSONObject& given) {
  const droid::JSONObject data = given ? given : droid::JSONObject();
  auto board = std::make_shared<CartoonBoard>(activity, 1024, 1390, 1536, 980);
  CartoonBoard& b = *board;
  const int pageNumber = number(data, "page", 1);
  const int pages = number(data, "pages", 1);
  // A page is from 1 to the page count: outside that the board shows that
  // page's rows alone, with no page label, and asks for nothing.
  const bool paged = pages >= 1 && pageNumber >= 1 && pageNumber <= pages;
  const std::string mode = data.optString("mode");
  const bool guild = mode == "guilds";
  I18n& i18n = *activity->i18n;
  int32_t* current = &section;
  b.title(activity->t("main.ranking.title"));
  if (!b.portrait) b.group(52, 139, 248, 520);
  const std::vector<droid::JSONObject> rows = Json::list(Json::array(data, "rows"));
  const int contentX = pick(b, 68, 331);
  const int contentW = pick(b, 889, 1141);
  // Below 1 would divide by nothing: the usual page size then.
  long long perPage = data.optLong("perPage", kDefaultPerPage);
  if (perPage < 1) perPage = kDefaultPerPage;
  if (paged) {
    // A ranking gathered anew from its start (the section of a fresh open
    // or of a tab) opens on the screen of the page that came.
    if (gathered.take(mode, pageNumber, pages, perPage, rows) && section == 0) {
      section = static_cast<int32_t>(std::min<long long>(
          gathered.screenOf((pageNumber - 1LL) * std::min(perPage, RankingScreens::kMostPerPage)),
          INT32_MAX));
    }
  } else {
    gathered.takeAlone(mode, rows, pageNumber == 1 ? RankingScreens::kPodium : 0);
  }

  std::vector<std::shared_ptr<droid::View>> captions;
  for (size_t i = 0; i < MODES.size(); ++i) {
    const std::string& m = MODES[i];
    const int n = static_cast<int>(i);
    const int x = pick(b, 66 + 149 * n, 64);
    const int y = pick(b, 120, 151 + 83 * n);
    const int w = pick(b, 145, 224);
    const int h = pick(b, 99, 66);
    const bool selected = m == mode;
    b.card(x, y, w, h, selected);
    const std::string caption = activity->t("royal.ranking." + m);
    if (b.portrait) {
      b.icon("ranking-categories", n, x + 50, y + 8, 44);
      // The name keeps a quarter of its size clear of the card's border.
      captions.push_back(b.label(caption, 23, b.palette.ink, Gravity::CENTER, true, 1, x + 16,
                                 y + 56, w - 32, 36));
    } else {
      b.icon("ranking-categories", n, x + 12, y + 10, 46);
      b.label(caption, 25, b.palette.ink, (Gravity::START | Gravity::CENTER_VERTICAL), true, 1,
              x + 66, y, w - 74, 66);
    }
    auto tab = b.hit(caption,
                     droid::Runnable([activity, current, m] { page(activity, *current, m, 1, 0); }),
                     x, y, w, h);
    tab->setSelected(selected);
    tab->setTag(droid::Obj("ranking.tab." + m));
  }
  // The row of tab names reads in one size.
  if (!captions.empty()) CartoonBoard::sameSize(captions, b.px(145 - 32));

  const long long screens = gathered.screens();
  const long long last = screens - 1;
  section =
      static_cast<int32_t>(std::clamp<long long>(section, 0, std::min<long long>(last, INT32_MAX)));
  // A later screen, or a ranking with no rows, has a pale panel where the
  // podium stands on the first.
  if (section == 0 && gathered.podium() > 0) {
    drawPodium(b, activity, mode);
  } else {
    b.group(contentX, pick(b, 250, 138), contentW, pick(b, 376, 253));
  }
  if (gathered.total() == 0) {
    b.centered(activity->t("royal.ranking.empty"), 30, b.palette.help, true, contentX,
               pick(b, 736, 487), contentW, 65);
  }
  line(b, "#", activity->t(guild ? "royal.ranking.guild" : "royal.ranking.player"),
       activity->t(guild ? "royal.ranking.members" : "royal.ranking.class"),
       activity->t(mode == "hunters" ? std::string("hunt.points")
                                     : "royal.ranking." + scoreKey(mode)),
       contentX, pick(b, 654, 405), contentW, 49, b.palette.label);

  // The table's rows that have come, each in its line; the first and last
  // shown name the label's range.
  const int rowH = pick(b, 64, 46);
  const int tableTop = pick(b, 708, 459);
  droid::JSONObject firstShown(nullptr);
  droid::JSONObject lastShown(nullptr);
  const long long start = gathered.tableStart(section);
  for (long long at = start; at < gathered.tableEnd(section); ++at) {
    const droid::JSONObject row = gathered.row(at);
    if (!row) continue;
    identity(b, activity, row, contentX, tableTop + static_cast<int>(at - start) * rowH, contentW,
             rowH, row.optBoolean("self", false), guild, false);
    if (!firstShown) firstShown = row;
    lastShown = row;
  }
  // What this screen still lacks, and the last page for the total.
  for (const long long wanted : gathered.wanted(section)) {
    page(activity, *current, mode, wanted, section);
  }

  if (const droid::JSONObject self = data.optJSONObject("self")) {
    const int ownY = pick(b, 1232, 842);
    const int ownH = pick(b, 88, 68);
    identity(b, activity, self, contentX, ownY, contentW, ownH, true, guild, true);
    // A place is from 1 and within the ranking: another one offers no jump.
    const long long rank = self.optLong("rank", 0);
    const bool placed = paged && rank >= 1 && rank <= gathered.total();
    const int32_t target =
        placed ? static_cast<int32_t>(std::min<long long>(gathered.screenOf(rank - 1), INT32_MAX))
               : 0;
    if (placed && target != section) {
      auto jump = b.hit(activity->t("main.ranking.mine"),
                        droid::Runnable([activity, current, data, target] {
                          *current = target;
                          show(activity, *current, data);
                        }),
                        contentX, ownY, contentW, ownH);
      jump->setTag(droid::Obj(std::string("ranking.mine")));
    }
  }

  // The label counts the screens the arrows turn, over the whole ranking.
  std::string label;
  if (paged)
    label = activity->t("main.ranking.page", i18n.integer(section + 1LL), i18n.integer(screens));
  if (firstShown && last > 0) {
    label = i18n.integer(firstShown.optLong("rank", 0)) + "\u2013" +
            i18n.integer(lastShown.optLong("rank", 0)) + (paged ? "  \u00b7  " : "") + label;
  }
  const int labelY = pick(b, 1166, 786);
  const int labelH = pick(b, 52, 44);
  b.centered(label, 26, b.palette.label, true, pick(b, 290, 616), labelY, pick(b, 444, 570),
             labelH);
  // A screen another page holds is asked for when it is turned to.
  const auto turn = [activity, current, data](int step) {
    return droid::Runnable([activity, current, data, step] {
      *current += step;
      show(activity, *current, data);
    });
  };
  if (section > 0) {
    b.arrow(false, activity->t("main.shop.previous"), turn(-1), contentX + 30, labelY, 92, labelH,
            "ranking.previous");
  }
  if (section < last) {
    b.arrow(true, activity->t("main.shop.next"), turn(1), contentX + contentW - 122, labelY, 92,
            labelH, "ranking.next");
  }
  b.close(droid::Runnable([activity] { activity->windows().closeDialog(); }), pick(b, 933, 1428),
          18);
  board->show("ranking");
}

}  // namespace orvek
