/*
 * Shows an amount of money as a row of coin pictures with counts, shrunk to the width it is
 * offered. setAmount builds the child rows at natural size and drops the cached width; the next
 * measure then runs fit, which picks one factor and scales the rows by it. Layout places the rows
 * from the sizes and the gap that measuring left behind, so it relies on a measure having run
 * first.
 */
#include "game/trade/MoneyView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/i18n/I18n.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/session/GameContext.h"
#include "game/session/WindowShell.h"
#include "game/trade/TradePresentation.h"
#include "game/ui/CartoonBoard.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {

namespace {

// Rounds halves upwards: 2.5 gives 3 and -2.5 gives -2.
int rounded(float x) { return static_cast<int>(std::floor(x + 0.5f)); }

constexpr int kPixels = droid::TypedValue::COMPLEX_UNIT_PX;

}  // namespace

MoneyView::MoneyView(GameContext* activity, long long amount, int size, float unit, int colour,
                     std::shared_ptr<droid::Typeface> typeface)
    : droid::ViewGroup(activity),
      activity(activity),
      size(size),
      baseGap(rounded(3 * unit)),
      unit(unit),
      colour(colour),
      typeface(std::move(typeface)) {
  // A throw from here leaves the constructor, so no view exists for a negative amount or missing
  // art.
  setAmount(amount);
}

std::shared_ptr<MoneyView> MoneyView::window(GameContext* activity, long long amount, int size) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  return std::make_shared<MoneyView>(activity, amount, size, skin->unit(), skin->palette.ink,
                                     skin->text(800));
}

std::shared_ptr<MoneyView> MoneyView::board(CartoonBoard& board, long long amount, int size,
                                            float x, float y, float w, float h,
                                            const std::string& tag) {
  auto view = std::make_shared<MoneyView>(board.activity, amount, size, board.scale,
                                          board.palette.ink, board.skin->text(800));
  view->setTag(droid::Obj(tag));
  board.placeView(view, x, y, w, h);
  return view;
}

void MoneyView::setAmount(long long amount) {
  // The new rows are built aside and swapped in only when every one of them
  // is complete, so that a failure leaves the old amount on screen.
  const std::vector<long long> counts = TradePresentation::coins(amount);
  std::vector<std::shared_ptr<droid::LinearLayout>> rows;
  std::vector<std::string> parts;
  // The picture is a little larger than the text: size 20 at unit 2 gives (20 + 3) * 2 = 46 pixels
  // a side.
  const int side = rounded(static_cast<float>(size + 3) * unit);
  for (size_t i = 0; i < TradePresentation::COINS.size(); ++i) {
    const std::string& name = TradePresentation::COINS[i];
    // counts runs parallel to COINS. Copper is kept at zero so that an amount of 0 still shows a
    // row.
    if (counts[i] == 0 && name != "copper") continue;
    std::shared_ptr<droid::LinearLayout> row = activity->row();
    auto picture = std::make_shared<droid::ImageView>(activity);
    try {
      droid::JSONObject item;
      item.put("icon", NativeItemCard::KIT + "currency/" + name + ".webp");
      const std::shared_ptr<droid::Bitmap> bitmap = activity->icon(item);
      // Thrown inside the try so that a null picture and a failed load reach the caller as the
      // same exception, with the cause attached.
      if (!bitmap) throw droid::IllegalStateException("No picture");
      picture->setImageBitmap(bitmap);
    } catch (const std::exception&) {
      throw droid::IllegalStateException("Currency art unavailable", std::current_exception());
    }
    row->addView(picture, std::make_shared<droid::LinearLayout::LayoutParams>(side, side));
    const std::string count = activity->i18n->integer(counts[i]);
    auto text = std::make_shared<droid::TextView>(activity);
    text->setText(count);
    text->setTextColor(colour);
    text->setTypeface(typeface);
    // Digits of equal width, so a count does not shift as its digits change.
    text->setFontFeatureSettings("tnum");
    text->setTextSize(kPixels, static_cast<float>(std::max(1, rounded(size * unit))));
    text->setPadding(rounded(2 * unit), 0, 0, 0);
    text->setSingleLine(true);
    row->addView(text, std::make_shared<droid::LinearLayout::LayoutParams>(
                           droid::LayoutParams::WRAP_CONTENT, droid::LayoutParams::WRAP_CONTENT));
    rows.push_back(std::move(row));
    // The accessible name is gathered from the same rows, so hidden coins are not read out either.
    parts.push_back(count + " " +
                    activity->i18n->tpv("money." + name, static_cast<double>(counts[i]), {}));
  }
  // The new rows stand at natural size. Without this reset, a measure at the same width as before
  // would skip fit and leave them unshrunk.
  cachedWidth = -1;
  removeAllViews();
  for (const auto& row : rows) {
    addView(row, std::make_shared<droid::LayoutParams>(droid::LayoutParams::WRAP_CONTENT,
                                                       droid::LayoutParams::WRAP_CONTENT));
  }
  contentDescription = droid::jstr::join(", ", parts);
  requestLayout();
}

// Relies on the child order setAmount gives a row: picture first, count second. Sizes are worked
// out from size and unit, not from the present ones, so repeated calls do not pile up rounding
// errors.
void MoneyView::scaleRow(int index, float factor, bool natural) {
  auto* row = static_cast<droid::ViewGroup*>(getChildAt(index));
  droid::View* picture = row->getChildAt(0);
  auto* count = static_cast<droid::TextView*>(row->getChildAt(1));
  const int side = natural ? rounded(static_cast<float>(size + 3) * unit)
                           : std::max(1, rounded(static_cast<float>(size + 3) * unit * factor));
  const std::shared_ptr<droid::LayoutParams>& params = picture->getLayoutParams();
  params->width = side;
  params->height = side;
  picture->setLayoutParams(params);
  count->setTextSize(
      kPixels, static_cast<float>(std::max(1, rounded(static_cast<float>(size) * unit * factor))));
  // The size changes in the middle of a measure pass; this makes the row measure itself again
  // instead of reusing its earlier result for the same spec.
  row->forceLayout();
}

void MoneyView::fit(int available) {
  const int unspecified = droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED);
  long long natural = 0;
  for (int i = 0; i < getChildCount(); ++i) {
    // Back to natural size first, since the rows may still be shrunk from an earlier, narrower
    // fit.
    scaleRow(i, 1, true);
    getChildAt(i)->measure(unspecified, unspecified);
    natural += getChildAt(i)->getMeasuredWidth() + (i > 0 ? baseGap : 0);
  }
  // Offered 150 for a natural 200, the factor is 0.75, and a base gap of 6 becomes floor(4.5 +
  // 0.5) = 5. The upper limit of 1 prevents growth; the lower limit on natural prevents a division
  // by zero.
  const double factor =
      std::min(static_cast<double>(available) / static_cast<double>(std::max(1LL, natural)), 1.0);
  gap = static_cast<int>(std::floor(baseGap * factor + 0.5));
  for (int i = 0; i < getChildCount(); ++i) scaleRow(i, static_cast<float>(factor), false);
  cachedWidth = available;
}

void MoneyView::onMeasure(int widthSpec, int heightSpec) {
  const int mode = droid::MeasureSpec::getMode(widthSpec);
  const int available =
      mode == droid::MeasureSpec::UNSPECIFIED ? UNBOUNDED : droid::MeasureSpec::getSize(widthSpec);
  // Fitting measures the rows an extra time, so it is skipped while the offered width stays the
  // same.
  if (available != cachedWidth) fit(available);
  const int childWidth =
      droid::MeasureSpec::makeMeasureSpec(available, droid::MeasureSpec::AT_MOST);
  const int childHeight = droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED);
  int width = 0;
  int height = 0;
  for (int i = 0; i < getChildCount(); ++i) {
    droid::View* row = getChildAt(i);
    row->measure(childWidth, childHeight);
    width += row->getMeasuredWidth() + (i > 0 ? gap : 0);
    height = std::max(height, row->getMeasuredHeight());
  }
  // The wanted size is fitted to what the parent's specs allow.
  setMeasuredDimension(resolveSize(width, widthSpec), resolveSize(height, heightSpec));
}

void MoneyView::onLayout(bool, int, int top, int, int bottom) {
  const int h = bottom - top;
  int x = 0;
  for (int i = 0; i < getChildCount(); ++i) {
    droid::View* row = getChildAt(i);
    const int w = row->getMeasuredWidth();
    const int rh = row->getMeasuredHeight();
    // Centres the row in the height: a row of 30 in a view of 50 runs from 10 to 40.
    row->layout(x, (h - rh) / 2, x + w, (h + rh) / 2);
    x += w + gap;
  }
}

}  // namespace orvek
