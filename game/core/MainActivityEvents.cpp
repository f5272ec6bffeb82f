// The events log: the events of the latest snapshot, in the server's order
// (the first thousand), as plain paragraphs in the words of the notices,
// each cut to a few lines, as many to a page as the window holds at full
// size. A picture taken when it opens; new states do not change it.
#include <algorithm>
#include <exception>
#include <memory>
#include <string>
#include <vector>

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

// The most rows the log lists, and the most of one row that is laid out: a
// few lines of the window, however long a text the server sends.
constexpr int kEventsKept = 1000;
constexpr int kEventUnits = 400;

}  // namespace

std::shared_ptr<droid::TextView> MainActivity::eventRow(const droid::JSONArray& rows, int i) {
  return words(plaintext::cut(eventLine(rows.opt(i)), kEventUnits), 14, cartoon()->palette.ink);
}

void MainActivity::events() {
  const droid::JSONArray rows = Json::array(snapshot, "events");
  // Where each page starts: a page holds the rows that fit the window's
  // room at full size (at least one), with the pager's row under them when
  // there is more than one page.
  const int count = std::min(rows.length(), kEventsKept);
  const NativeGameplayWindows::Room room = NativeGameplayWindows::room(this);
  const int pager = NativeGameplayWindows::heightAt(NativeGameplayWindows::pager(
                                                        this, 0, 2, [](int) {}, "events")
                                                        .get(),
                                                    room.width) +
                    hu(8);
  std::vector<int> heights;
  heights.reserve(static_cast<size_t>(count));
  int total = 0;
  for (int i = 0; i < count; ++i) {
    heights.push_back(NativeGameplayWindows::heightAt(eventRow(rows, i).get(), room.width));
    total += heights.back();
  }
  const int page = total <= room.height ? room.height : room.height - pager;
  std::vector<int> starts{0};
  for (int i = 0, used = 0; i < count; ++i) {
    if (used > 0 && used + heights[static_cast<size_t>(i)] > page) {
      starts.push_back(i);
      used = 0;
    }
    used += heights[static_cast<size_t>(i)];
  }
  starts.push_back(count);
  eventsPage(rows, starts, 0);
}

void MainActivity::eventsPage(const droid::JSONArray& rows, const std::vector<int>& starts,
                              int page) {
  const int pages = std::max(1, static_cast<int>(starts.size()) - 1);
  page = std::clamp(page, 0, pages - 1);
  auto column = col();
  const int end = starts.size() > 1 ? starts[static_cast<size_t>(page) + 1] : 0;
  for (int i = starts[static_cast<size_t>(page)]; i < end; ++i) column->addView(eventRow(rows, i));
  if (pages > 1) {
    // The picture taken at opening pages on; a new state does not change it.
    NativeGameplayWindows::full(this, column.get(),
                                NativeGameplayWindows::pager(
                                    this, page, pages,
                                    [this, rows, starts](int chosen) {
                                      // Built on a later turn: the arrow's own window is the one
                                      // replaced.
                                      handler.post(droid::Runnable([this, rows, starts, chosen] {
                                        eventsPage(rows, starts, chosen);
                                      }));
                                    },
                                    "events"),
                                8);
  }
  NativeGameplayWindows::open(this, t("main.events.title"), scroll(column), "events");
}

}  // namespace orvek
