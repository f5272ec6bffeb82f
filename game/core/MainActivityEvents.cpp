// The events log: the events of the latest snapshot, in the server's order,
// as plain paragraphs in the words of the notices. A picture taken when it
// opens; new states do not change it.
#include <exception>
#include <memory>
#include <string>

#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

std::string MainActivity::eventLine(const droid::Obj& event) {
  try {
    return eventText(event);
  } catch (const std::exception& e) {
    // A malformed row is told once (it stays in the list) and read as sent.
    const droid::JSONObject row = event.asObject();
    const std::string raw =
        !row ? event.toString()
             : (row.has("text") ? row.optString("text") : row.optString("message"));
    if (loggedOnce_.insert("event row " + raw).second) FailureLog::record(this, "game", e);
    return raw;
  }
}

void MainActivity::events() {
  const std::shared_ptr<CartoonSkin> skin = cartoon();
  auto column = col();
  const droid::JSONArray rows = Json::array(snapshot, "events");
  for (int i = 0; i < rows.length(); ++i) {
    column->addView(words(eventLine(rows.opt(i)), 14, skin->palette.ink));
  }
  NativeGameplayWindows::open(this, t("main.events.title"), scroll(column), "events");
}

}  // namespace orvek
