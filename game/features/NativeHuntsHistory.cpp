// The hunt history window: the player's past contract events, newest
// first, eight to a page, and the way back to the hunts window.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/features/NativeHunts.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

// Builds the history window from the "history" array of `latest`, reversed, and shows one page of
// it. The page lives in `historyPage`: history() resets it and opens the window, while the pager
// sets it and calls showHistory() again. The button at the end returns to the hunts window through
// show().
void NativeHunts::showHistory() {
  CommandContext* a = activity;
  std::vector<droid::JSONObject> rows = Json::list(Json::array(latest, "history"));
  std::reverse(rows.begin(), rows.end());
  const int count = static_cast<int>(rows.size());
  // Rounds up: at eight to a page, 17 rows give (17 + 7) / 8 = 3 pages. No rows still give one
  // page, which keeps the clamp's range below valid.
  const int pages = count <= HISTORY_PAGE ? 1 : (count + HISTORY_PAGE - 1) / HISTORY_PAGE;
  // The history is read anew at each call, so a kept page number may lie past the end.
  historyPage = std::clamp(historyPage, 0, pages - 1);

  auto column = a->col();
  const droid::JSONArray monsters = Json::array(a->state().catalog, "monsters");
  for (int i = historyPage * HISTORY_PAGE; i < std::min(count, (historyPage + 1) * HISTORY_PAGE);
       ++i) {
    const droid::JSONObject& row = rows[static_cast<size_t>(i)];
    const std::string action = row.optString("action");
    label(column.get(), plaintext::name(Json::find(monsters, row.optString("id")), "name") +
                            " \u00B7 " + t("stage") + " " + std::to_string(whole(row, "stage")) +
                            " \u00B7 " + serverText("hunt." + action, action));
  }
  if (pages > 1) {
    NativeGameplayWindows::full(a, column.get(),
                                NativeGameplayWindows::pager(
                                    a, historyPage, pages,
                                    [this](int chosen) {
                                      historyPage = chosen;
                                      showHistory();
                                    },
                                    "hunt.history"),
                                8);
  }
  column->addView(
      NativeGameplayWindows::button(a, t("title"), false, droid::Runnable([this] { show(); })));
  a->windows().show(t("history"), column, "huntHistory");
}

// Entry from the footer; the pager must not come through here, or every page change would land on
// the first page.
void NativeHunts::history() {
  historyPage = 0;
  showHistory();
}

}  // namespace orvek
