/*
 * Paints a panel's background in two layers: one drawable over the whole bounds, then a second one
 * clipped to patches behind the visible lines of text. Each draw walks the panel's view tree again
 * and collects one box per line in panel coordinates, so the patches follow the layout as it is at
 * that moment. Both drawables get the same bounds, which keeps the patches aligned with the base.
 */
#include "game/ui/TextGround.h"

#include <utility>

#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/text.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace orvek {

// The panel is taken as a plain pointer: under() makes the panel hold this drawable, so owning it
// back would form a cycle. With a null panel no text patches are drawn.
TextGround::TextGround(droid::View* panel, std::shared_ptr<droid::Drawable> shown,
                       std::shared_ptr<droid::Drawable> solid, bool clears)
    : panel_(panel), shown_(std::move(shown)), solid_(std::move(solid)), clears_(clears) {}

void TextGround::under(droid::View& panel, std::shared_ptr<droid::Drawable> shown,
                       std::shared_ptr<droid::Drawable> solid, bool clears) {
  panel.setBackground(
      std::make_shared<TextGround>(&panel, std::move(shown), std::move(solid), clears));
}

namespace {

// The lines of one shown text view, in the panel's coordinates, cut to the
// views between the two.
void textLines(const droid::View& panel, const droid::TextView& view, float pad,
               std::vector<droid::RectF>& out) {
  const droid::StaticLayout* layout = view.layout.get();
  // A view without a text layout yet, or with empty text, adds no boxes.
  if (!layout || view.text.text.empty()) return;
  const float left = static_cast<float>(view.getCompoundPaddingLeft());
  const float top = static_cast<float>(view.getCompoundPaddingTop() + view.verticalOffset(false));
  for (int i = 0; i < layout->getLineCount(); ++i) {
    const float l = layout->getLineLeft(i), r = layout->getLineRight(i);
    // Skips blank lines, and also a NaN edge, which a plain r <= l test would let through.
    if (!(r > l)) continue;
    // The line inside the text view's own box (a line cut there is not
    // shown past it), with the pad around it.
    droid::RectF box(left + l, top + static_cast<float>(layout->getLineTop(i)), left + r,
                     top + static_cast<float>(layout->getLineBottom(i)));
    bool shown = box.intersect(droid::RectF(0, 0, static_cast<float>(view.getWidth()),
                                            static_cast<float>(view.getHeight())));
    // Padded after the cut to the text view, so the patch may reach past that view's box, though
    // not past the parents checked below.
    box.inset(-pad, -pad);
    // Up to the panel, inside every view on the way.
    const droid::View* at = &view;
    // Climbs one parent at a time and stops as soon as nothing of the line is left, for example
    // when it is scrolled out of a container.
    while (shown && at != &panel && at->getParent()) {
      const droid::View* up = at->getParent();
      box = droid::t2::mapRectToAncestor(at, box, up);
      shown = box.intersect(droid::RectF(0, 0, static_cast<float>(up->getWidth()),
                                         static_cast<float>(up->getHeight())));
      at = up;
    }
    // If the parents end before the panel is reached, the box is in some other view's coordinates
    // and is dropped.
    if (shown && at == &panel) out.push_back(box);
  }
}

void walk(const droid::View& panel, const droid::View& view, float pad,
          std::vector<droid::RectF>& out) {
  // Returning here drops the whole subtree, since children of a hidden or fully transparent view
  // do not show either.
  if (view.getVisibility() != droid::View::VISIBLE || view.getAlpha() <= 0) return;
  if (const auto* text = dynamic_cast<const droid::TextView*>(&view)) {
    textLines(panel, *text, pad, out);
  }
  if (const auto* group = dynamic_cast<const droid::ViewGroup*>(&view)) {
    for (int i = 0; i < group->getChildCount(); ++i) walk(panel, *group->getChildAt(i), pad, out);
  }
}

}  // namespace

// Appends to out without clearing it; draw() empties its list first.
void TextGround::lines(const droid::View& panel, float pad, std::vector<droid::RectF>& out) {
  walk(panel, panel, pad, out);
}

void TextGround::draw(droid::Canvas& canvas) {
  // What the window layer holds under the panel (the HUD, a veil) is taken
  // away first: through the panel's alpha only the world shows.
  if (clears_) {
    const droid::Rect& b = getBounds();
    const droid::RectF area(static_cast<float>(b.left), static_cast<float>(b.top),
                            static_cast<float>(b.right), static_cast<float>(b.bottom));
    droid::Paint erase;
    // DST_OUT removes as much of what is already there as the layer is opaque: a layer alpha of
    // 0.25 leaves 75 percent. Only the alpha of solid_ counts, not its colours.
    erase.setXfermode(droid::PorterDuff::DST_OUT);
    const int erased = canvas.saveLayer(&area, &erase);
    solid_->draw(canvas);
    // The erasing happens here, when the layer is merged back, so it must come before shown_ is
    // drawn.
    canvas.restoreToCount(erased);
  }
  shown_->draw(canvas);
  if (!panel_) return;
  lines_.clear();
  // Two density-independent pixels, 6 pixels at density 3; it serves as both the padding and the
  // corner radius.
  const float pad = 2 * droid::t2::densityOf(panel_->getContext());
  lines(*panel_, pad, lines_);
  if (lines_.empty()) return;
  droid::Path path;
  // All boxes run in the same direction, so overlapping ones join into one area under the winding
  // rule instead of cutting holes in each other.
  for (const droid::RectF& box : lines_) path.addRoundRect(box, pad, pad, droid::Path::CW);
  const int saved = canvas.save();
  canvas.clipPath(path);
  solid_->draw(canvas);
  canvas.restoreToCount(saved);
}

// Alpha, opacity and padding are those of shown_ alone; solid_ keeps its own alpha.
void TextGround::setAlpha(int alpha) { shown_->setAlpha(alpha); }
int TextGround::getAlpha() const { return shown_->getAlpha(); }
int TextGround::getOpacity() const { return shown_->getOpacity(); }
bool TextGround::getPadding(droid::Rect& padding) const { return shown_->getPadding(padding); }

void TextGround::onBoundsChange(const droid::Rect& bounds) {
  shown_->setBounds(bounds);
  solid_->setBounds(bounds);
}

}  // namespace orvek
