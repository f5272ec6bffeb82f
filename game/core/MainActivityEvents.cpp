// The events log: the events of the latest snapshot, in the server's order,
// as plain paragraphs in the words of the notices, each cut to a few lines,
// fifty to a page. A picture taken when it opens; new states do not change
// it.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

std::string MainActivity::eventLine(const droid::Obj& event) {
  try {
    return eventText(event);
  } catch (const std::exception& e) {
    // A malformed row is told once for all such rows (it stays in the
    // list) and read as sent.
    const droid::JSONObject row = event.asObject();
    const std::string raw =
        !row ? event.toString()
             : (row.has("text") ? row.optString("text") : row.optString("message"));
    if (loggedOnce_.first("event row")) FailureLog::record(this, "game", e);
    return raw;
  }
}

namespace {

// The rows of one page, and the most of one row that is laid out: a few
// lines of the window, however long a text the server sends.
constexpr int kEventsPage = 50;
constexpr int kEventUnits = 400;

}  // namespace

void MainActivity::events() { eventsPage(Json::array(snapshot, "events"), 0); }

void MainActivity::eventsPage(const droid::JSONArray& rows, int page) {
  const std::shared_ptr<CartoonSkin> skin = cartoon();
  const int count = rows.length();
  const int pages = std::max(1, (count + kEventsPage - 1) / kEventsPage);
  page = std::clamp(page, 0, pages - 1);
  auto column = col();
  for (int i = page * kEventsPage; i < std::min(count, (page + 1) * kEventsPage); ++i) {
    column->addView(
        words(plaintext::cut(eventLine(rows.opt(i)), kEventUnits), 14, skin->palette.ink));
  }
  if (pages > 1) {
    // The picture taken at opening pages on; a new state does not change it.
    NativeGameplayWindows::full(
        this, column.get(),
        NativeGameplayWindows::pager(
            this, page, pages,
            [this, rows](int chosen) {
              // Built on a later turn: the arrow's own window is the one replaced.
              handler.post(droid::Runnable([this, rows, chosen] { eventsPage(rows, chosen); }));
            },
            "events"),
        8);
  }
  NativeGameplayWindows::open(this, t("main.events.title"), scroll(column), "events");
}

}  // namespace orvek
