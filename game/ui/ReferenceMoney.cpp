// The money row of reference windows: coin pictures named by the layout's
// currency art, with their counts in the current language, shrunk as one to
// fit the row's room.

#include <algorithm>
#include <cmath>
#include <utility>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/i18n/I18n.h"
#include "game/session/GameContext.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {

namespace {

// The coin names in the order the money rules count them.
const char* const COINS[] = {"ruby", "gold", "silver", "copper"};

// The room between a coin's picture and its count, in the row's gaps.
constexpr float kCountGap = 0.35f;

int nearest(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

int rowGravity(const std::string& align) {
  if (align == "center") return droid::Gravity::CENTER;
  if (align == "right") return droid::Gravity::END | droid::Gravity::CENTER_VERTICAL;
  return droid::Gravity::START | droid::Gravity::CENTER_VERTICAL;
}

}  // namespace

ReferenceWindow::Money::Money(ReferenceWindow* window, droid::JSONObject style, float room,
                              const std::string& align)
    : droid::LinearLayout(window->activity), window(window), style(std::move(style)), room(room) {
  setOrientation(HORIZONTAL);
  setGravity(rowGravity(align));
}

void ReferenceWindow::Money::set(long long value) {
  if (value == amount) return;
  if (!window->moneyRules) throw droid::IllegalStateException("Money rules unavailable");
  const std::vector<long long> counts = window->moneyRules->moneyCoins(value);
  const droid::JSONObject currency = ReferenceWindow::o(window->arts, "currency");
  const droid::JSONArray coin = ReferenceWindow::list(style, "coinSize");
  const float cw = static_cast<float>(coin.optDouble(0, 0));
  const float ch = static_cast<float>(coin.optDouble(1, 0));
  const float g = static_cast<float>(style.optDouble("gap", 10));

  struct Shown {
    const char* name;
    std::string count;
    long long number;
  };
  std::vector<Shown> shown;
  for (size_t i = 0; i < 4 && i < counts.size(); ++i) {
    if (counts[i] != 0 || i == 3)
      shown.push_back({COINS[i], window->activity->i18n->integer(counts[i]), counts[i]});
  }
  float sum = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    sum += (i >= 1 ? g : 0) + cw + kCountGap * g + window->measure(shown[i].count, style);
  }
  // However small the window is drawn, the row's natural size draws its
  // counts no smaller than the smallest size: coins, gaps and counts grow
  // as one to it, and the row shrinks from there to fit its room.
  const float drawn = window->px(style);
  const float least = static_cast<float>(NativeGameplayWindows::SMALLEST);
  const float natural = drawn > 0 && drawn < least ? least / drawn : 1.0f;
  float f = sum > 1 ? (room - 2) / sum : room - 2;
  if (std::isnan(f)) f = 1;
  f = std::min(f, natural);
  const float s = window->scale;

  // The new row is built aside: a failure leaves the old one showing.
  std::vector<
      std::pair<std::shared_ptr<droid::View>, std::shared_ptr<droid::LinearLayout::LayoutParams>>>
      children;
  std::vector<std::string> parts;
  for (size_t n = 0; n < shown.size(); ++n) {
    auto picture = std::make_shared<droid::ImageView>(window->activity);
    picture->setScaleType(droid::ImageView::FIT_CENTER);
    try {
      // A bare name is a picture of the kit, like every other art name of
      // the layout; a path is taken as it is.
      std::string icon = currency.getString(shown[n].name);
      if (!droid::jstr::startsWith(icon, "/")) {
        icon = KIT + (droid::jstr::endsWith(icon, ".webp") ? icon : icon + ".webp");
      }
      const std::shared_ptr<droid::Bitmap> bitmap = window->activity->icon(Json::obj("icon", icon));
      if (!bitmap) throw droid::IllegalStateException("No picture: " + icon);
      picture->setImageBitmap(bitmap);
    } catch (const std::exception&) {
      throw droid::IllegalStateException("Currency art unavailable", std::current_exception());
    }
    auto pictureParams = std::make_shared<droid::LinearLayout::LayoutParams>(
        std::max(1, nearest(cw * f * s)), std::max(1, nearest(ch * f * s)));
    pictureParams->leftMargin = n == 0 ? 0 : nearest(g * f * s);
    children.emplace_back(picture, pictureParams);

    auto text = std::make_shared<droid::TextView>(window->activity);
    window->styleText(*text, style);
    text->setText(shown[n].count);
    text->setSingleLine(true);
    text->setTextSize(droid::TypedValue::COMPLEX_UNIT_PX, std::max(1.0f, window->px(style) * f));
    auto textParams = std::make_shared<droid::LinearLayout::LayoutParams>(
        droid::LayoutParams::WRAP_CONTENT, droid::LayoutParams::WRAP_CONTENT);
    textParams->leftMargin = nearest(kCountGap * g * f * s);
    children.emplace_back(text, textParams);

    parts.push_back(shown[n].count + " " +
                    window->activity->i18n->tpv(std::string("money.") + shown[n].name,
                                                static_cast<double>(shown[n].number), {}));
  }
  removeAllViews();
  for (auto& [child, params] : children) addView(child, params);
  contentDescription = droid::jstr::join(", ", parts);
  amount = value;
  ++builds;
}

std::shared_ptr<ReferenceWindow::Money> ReferenceWindow::money(long long value,
                                                               const droid::JSONObject& style,
                                                               float x, float y, float w, float h,
                                                               const std::string* align) {
  const std::string chosen = align ? *align : style.optString("align", "left");
  auto row = std::make_shared<Money>(this, style, w, chosen);
  row->set(value);
  atView(row, x, y, w, h);
  return row;
}

std::shared_ptr<ReferenceWindow::Money> ReferenceWindow::money(long long value,
                                                               const droid::JSONObject& style) {
  const std::vector<float> r = rect(style);
  return money(value, style, r[0], r[1], r[2], r[3]);
}

}  // namespace orvek
