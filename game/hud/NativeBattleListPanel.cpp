// The battle list's update, order and placement: which entities it lists,
// the count, the sort (at most once per 180 ms) and where it stands.
#include <algorithm>
#include <cmath>
#include <utility>

#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/hud/NativeBattleList.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"

namespace orvek {

// Works in a fixed sequence: party ids and target are gathered, entities are filtered and bound to
// rows, rows whose id was not met are put aside, and then the panel is counted, placed and sorted.
// The sequence matters, as bind reads partyIds, the clean-up reads a sorted shownIds, and position
// reads shownCount.
void NativeBattleList::update(const droid::JSONObject& snapshot,
                              NativePartyList::Overlay* partyOverlay) {
  const droid::JSONObject player = Json::object(snapshot, "player");
  // Without a player the panel is only hidden: rows and count stay as they are until a snapshot
  // with a player reaches position, which shows the panel again.
  if (player.length() == 0) {
    setVisibility(GONE);
    return;
  }
  partyIds.clear();
  for (const droid::JSONObject& m :
       Json::list(Json::array(Json::object(snapshot, "partyStatus"), "members"))) {
    partyIds.insert(m.opt("id").toString());
  }
  shownIds.clear();
  std::string target = player.optString("target");
  if (target.empty()) target = activity->state().targetId;

  const std::string selfId = player.optString("id");
  const int floor = intOf(player, "floor", 0);
  // The camera is asked once here and handed to each visibility test. Without a view no entity
  // passes, so the list empties.
  const std::optional<Camera> view = camera ? camera() : std::nullopt;
  const EntityRows& entities = entitiesById(snapshot);
  // Folded, an id of one row counts once as it is met; only the ids of
  // several rows are sorted to be counted once.
  int once = 0;
  for (const auto& entry : entities.entries()) {
    const EntityRead& read = entry.value.value;
    const int bit = read.kind == EntityRead::Kind::Monster  ? MONSTERS
                    : read.kind == EntityRead::Kind::Player ? PLAYERS
                    : read.kind == EntityRead::Kind::Npc    ? NPCS
                                                            : 0;
    if (bit == 0) continue;
    const std::string& id = entry.value.id;
    // partyOnly replaces the kind filters instead of adding to them, so a party member is listed
    // even while the PLAYERS bit is off.
    if (partyOnly ? (bit != PLAYERS || partyIds.count(id) == 0) : (filters & bit) == 0) continue;
    if (!visible(read, id, bit, selfId, floor, view)) continue;
    // A collapsed panel needs a number and no rows. With ids a, b, b the loop leaves once at 1 for
    // a and two entries for b, which unique later cuts to one, giving 2.
    if (collapsed) {
      if (entities.only(&entry)) {
        ++once;
      } else {
        shownIds.push_back(id);
      }
      continue;
    }
    shownIds.push_back(id);
    const droid::JSONObject& entity = entry.row;
    auto found = std::find_if(rows.begin(), rows.end(),
                              [&id](const auto& pair) { return pair.first == id; });
    std::shared_ptr<Row> row;
    if (found == rows.end()) {
      // A spare row is taken before a new one is made. Its id must be set before it is used,
      // because its click listener reads the id at the moment of the click.
      if (!spareRows.empty()) {
        row = spareRows.front();
        spareRows.pop_front();
      } else {
        row = std::make_shared<Row>(this);
      }
      row->id = id;
      rows.emplace_back(id, row);
      rowsList->addView(row);
      // The new view is added at the end of the list, so its place is right only after a sort.
      resortNeeded = true;
    } else {
      row = found->second;
    }
    row->bind(entity, player, id == target);
  }

  // Sorting serves both unique, which drops only neighbouring duplicates, and the binary search in
  // shown.
  std::sort(shownIds.begin(), shownIds.end());
  shownIds.erase(std::unique(shownIds.begin(), shownIds.end()), shownIds.end());
  for (auto it = rows.begin(); it != rows.end();) {
    if (!collapsed && shown(it->first)) {
      ++it;
      continue;
    }
    // Collapsing takes this path for each row. The view is removed and the row kept as a spare
    // before the erase drops the map's entry; once the spares are full, the panel's own reference
    // ends here.
    rowsList->removeView(it->second.get());
    if (spareRows.size() < MAX_SPARE_ROWS) spareRows.push_back(it->second);
    it = rows.erase(it);
  }

  const int n = once + static_cast<int>(shownIds.size());
  // From here until the next update shown has no ids to search, so it is of use only between the
  // sort above and this line.
  shownIds.clear();
  if (n != shownCount) {
    shownCount = n;
    countLabel->setText(collapsed ? std::to_string(n)
                        : n == 1  ? t("one")
                                  : activity->t("battle.count", activity->i18n->integer(n)));
  }

  position(partyOverlay);

  if (!collapsed && resortNeeded) {
    // If the last sort was 50 ms ago, wait is 130 and the task is posted; after 200 ms it is -20
    // and the rows are sorted at once. sortQueued keeps further updates from posting a second task
    // meanwhile.
    const int64_t wait = 180 - (droid::SystemClock::uptimeMillis() - lastSortAt);
    if (wait <= 0) {
      sortRows();
    } else if (!sortQueued) {
      sortQueued = true;
      postDelayed(sortTask, wait);
    }
  }
}

bool NativeBattleList::shown(std::string_view id) const {
  return std::binary_search(shownIds.begin(), shownIds.end(), id);
}

// Order 1 goes by name, 2 by rising health, 3 by falling health, 4 by higher threat first; any
// other value goes straight to distance. Ties fall to distance, then name, then id, so rows that
// otherwise match still keep a steady order.
int NativeBattleList::compare(const Row& a, const Row& b) const {
  int first = 0;
  if (order == 1) {
    first = collator.compare(a.name, b.name);
  } else if (order == 2 || order == 3) {
    // Unknown health is -1 and is handled apart from the subtraction, since under order 2 it would
    // otherwise come before 0%. It goes last in both directions; two unknowns fall through to
    // distance.
    if (a.hpPercent >= 0 && b.hpPercent >= 0) {
      first = order == 2 ? a.hpPercent - b.hpPercent : b.hpPercent - a.hpPercent;
    } else if (a.hpPercent < 0 && b.hpPercent >= 0) {
      first = 1;
    } else if (a.hpPercent >= 0 && b.hpPercent < 0) {
      first = -1;
    }
  } else if (order == 4) {
    first = b.threat - a.threat;
  }
  if (first != 0) return first;
  if (a.distance != b.distance) return a.distance < b.distance ? -1 : 1;
  const int names = collator.compare(a.name, b.name);
  if (names != 0) return names;
  return droid::jstr::compareTo(a.id, b.id);
}

// Sorts a copy and moves only the views that are out of place. With A, B, C on screen and C, A, B
// wanted, C is taken out and put at 0, after which A and B already stand right.
void NativeBattleList::sortRows() {
  std::vector<std::shared_ptr<Row>> sorted;
  sorted.reserve(rows.size());
  for (const auto& pair : rows) sorted.push_back(pair.second);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [this](const auto& a, const auto& b) { return compare(*a, *b) < 0; });
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (rowsList->getChildAt(static_cast<int>(i)) != sorted[i].get()) {
      rowsList->removeView(sorted[i].get());
      rowsList->addView(sorted[i], static_cast<int>(i));
    }
  }
  // Set for immediate and posted sorts alike, so both start the same waiting time.
  lastSortAt = droid::SystemClock::uptimeMillis();
  resortNeeded = false;
}

void NativeBattleList::onDetachedFromWindow() {
  removeCallbacks(sortTask);
  // The flag must fall with the removed task; left true, it would stop update from ever posting a
  // sort again.
  sortQueued = false;
  droid::LinearLayout::onDetachedFromWindow();
}

// --- Placement -----------------------------------------------------------------------

void NativeBattleList::position(NativePartyList::Overlay* partyOverlay) {
  // Kept apart from top, which may move below the target, because the guild offset is measured
  // from this base.
  const int baseTop = px(geometry.statusRow.y + geometry.statusRow.height + 3);
  int top = baseTop;
  if (geometry.portrait && targetBottom) {
    if (const std::optional<float> bottom = targetBottom()) top = px(*bottom + 3);
  }
  int defaultX = collapsed ? px(25) : px(6);
  if (partyOverlay && partyOverlay->getVisibility() == VISIBLE) defaultX = px(127);
  const int width = collapsed          ? px(54)
                    : widthChoice == 0 ? px(174)
                    : widthChoice == 2 ? px(248)
                                       : px(208);
  const int chrome = px(collapsed ? 14 : 21) + 2 * px(2);
  const int fixed = chrome + px(18) + std::max(1, px(0.6f));
  const float padTop = geometry.joystick.y;
  // Four rows share the space between the list's top and the joystick. At unit 1, with the
  // joystick at 300, top at 100 and an expanded panel, fixed is 44 and rowH is (296 - 100 - 44) /
  // 4 = 38, cut to 33 when not compact. Six entries then give 44 + 4 * 33 = 176, as rows past the
  // fourth add no height.
  int rowH = (px(padTop - 4) - top - fixed) / 4;
  rowH = std::min(std::max(rowH, px(14)), px(compact ? 21 : 33));
  const int height = collapsed ? chrome : fixed + std::min(shownCount, 4) * rowH;

  for (const auto& pair : rows) {
    auto params = std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(
        pair.second->getLayoutParams());
    if (!params) continue;
    // The bottom margin is part of rowH, so the height gives it up. Unchanged rows are left alone
    // to avoid a new layout pass on each update.
    if (params->height != rowH - px(1) || params->bottomMargin != px(1)) {
      params->height = rowH - px(1);
      params->bottomMargin = px(1);
      pair.second->setLayoutParams(params);
    }
  }

  const int maxX = std::max(0, px(geometry.width) - width);
  const int maxY = std::max(0, px(geometry.height) - height);
  // A negative fraction means no chosen place. Otherwise it is a share of the free span, so 0.25
  // of a maxX of 400 puts the panel at 100.
  const int x = xFraction < 0 ? std::min(defaultX, maxX)
                              : static_cast<int>(std::floor(maxX * xFraction + 0.5f));
  int y;
  if (yFraction < 0) {
    y = std::min(top, maxY);
    // The default place moves down by the whole offset, while a chosen place is only kept from
    // lying above baseTop plus offset. With baseTop 40 and offset 30, a default of 40 becomes 70,
    // a chosen 60 becomes 70 and a chosen 200 stays.
    if (guildOffset > 0) y = std::min(std::max(y + guildOffset, baseTop + guildOffset), maxY);
  } else {
    y = static_cast<int>(std::floor(maxY * yFraction + 0.5f));
    if (guildOffset > 0) y = std::min(std::max(y, baseTop + guildOffset), maxY);
  }
  // Never under the war's panel.
  if (guildRight > guildLeft && x < guildRight && x + width > guildLeft && y < guildBottom)
    y = std::min(guildBottom + px(3), maxY);

  auto current = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(getLayoutParams());
  if (current && (current->width != width || current->height != height ||
                  current->leftMargin != x || current->topMargin != y)) {
    auto params = std::make_shared<droid::FrameLayout::LayoutParams>(width, height, -1);
    params->leftMargin = x;
    params->topMargin = y;
    setLayoutParams(params);
  }
  // This undoes the hiding done by the constructor and by an update without a player.
  if (getVisibility() != VISIBLE) setVisibility(VISIBLE);
}

// Stores the edges that position keeps clear of; a right edge not beyond the left one turns that
// avoidance off. Unchanged edges return early without a new placement.
void NativeBattleList::setGuildPanel(int left, int right, int bottom,
                                     NativePartyList::Overlay* partyOverlay) {
  if (left == guildLeft && right == guildRight && bottom == guildBottom) return;
  guildLeft = left;
  guildRight = right;
  guildBottom = bottom;
  position(partyOverlay);
}

void NativeBattleList::setGuildOffset(int offset, NativePartyList::Overlay* partyOverlay) {
  if (offset == guildOffset) return;
  guildOffset = offset;
  position(partyOverlay);
}

}  // namespace orvek
