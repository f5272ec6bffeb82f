#pragma once
// Finds the texts of a laid-out view tree that a player cannot read whole:
// a text cut by its own box or by a box around it, a text ended with an
// ellipsis where its window does not end texts so, a text that auto-size shrank far below the size
// it asked for, a text that runs onto the border of the box it sits in or fills it to its edge,
// a text on a box of its own (its background, or a framed view beside it and
// under it) without a quarter of its size clear on each side,
// a text meant for one line that wraps, or one of a few lines cut past its last,
// two texts of one parent drawn over each other, a caption of a row of like ones shrunk further
// than its neighbours, an empty field's hint cut by the field, and a text off the screen.

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/text.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace orvek::test {

struct Misfit {
  std::string text;  // the text as shown
  std::string what;  // "clipped", "ellipsized", "wrapped onto … lines",
                     // "cut after … lines", "shrunk", "on the border",
                     // "tight in its box", "overlaps …",
                     // "smaller than …", "hint cut", "off the screen",
                     // "drawn at … px"
};

// Whether a text is one that its window ends with an ellipsis when it runs
// long; such a text may end so. Empty: no text may.
using Ellipsizes = std::function<bool(const droid::TextView*)>;
// Whether a text is one that its window's design shrinks to fill the box it
// gives it; such a text may reach its box's sides. Empty: no text may.
using Fills = std::function<bool(const droid::TextView*)>;

// Whether a text on a box of its own keeps its room from the inner edge of
// the border that box draws rather than from the box's edge. Empty: none.
using ToBorder = std::function<bool(const droid::TextView*)>;

namespace text_fit {

struct Box {
  float left, top, right, bottom;
  bool empty() const { return right <= left || bottom <= top; }
};

inline bool shown(const droid::View* view) {
  for (const droid::View* v = view; v; v = v->getParent()) {
    if (v->getVisibility() != droid::View::VISIBLE || v->getAlpha() <= 0.01f) return false;
  }
  return view->getWidth() > 0 && view->getHeight() > 0;
}

// The part of the view's box where its lines' letters are, in its own
// coordinates: from the cap height (or the ink, where it reaches higher)
// above the first baseline to the ink below the last (at least a fifth of
// the size), across the widest line.
inline Box letters(droid::TextView* view) {
  const auto& layout = view->layout;
  Box box{1e9f, 1e9f, -1e9f, -1e9f};
  if (!layout || layout->getLineCount() == 0) return {0, 0, 0, 0};
  float x = 0, y = 0;
  droid::t2::textOrigin(view, x, y);
  y -= static_cast<float>(view->getScrollY());
  x -= static_cast<float>(view->getScrollX());
  const float size = view->effectiveTextSize();
  const std::string shown = droid::t2::transformedText(view).toString();
  for (int line = 0; line < layout->getLineCount(); ++line) {
    if (layout->getLineWidth(line) <= 0.5f) continue;
    const float baseline = y + static_cast<float>(layout->getLineBaseline(line));
    droid::Rect ink;
    view->paint.getTextBounds(shown, layout->getLineStart(line), layout->getLineEnd(line), ink);
    box.left = std::min(box.left, x + layout->getLineLeft(line));
    box.right = std::max(box.right, x + layout->getLineRight(line));
    box.top = std::min(box.top, baseline + std::min(static_cast<float>(ink.top), -0.7f * size));
    box.bottom =
        std::max(box.bottom, baseline + std::max(static_cast<float>(ink.bottom), 0.2f * size));
  }
  return box;
}

inline std::string shownText(droid::TextView* view) { return view->text.toString(); }

// Whether two texts are captions of one kind in one row or column: one
// line each, shrinking by the same rule, in boxes of one size that stand
// side by side or one above the other.
inline bool oneLine(const droid::TextView* view) { return view->singleLine || view->maxLines == 1; }
inline bool alike(const droid::TextView* a, const droid::TextView* b) {
  return a->autoSizeTextType != 0 && a->autoSizeTextType == b->autoSizeTextType && oneLine(a) &&
         oneLine(b) && a->autoSizeMinTextSize == b->autoSizeMinTextSize &&
         a->autoSizeMaxTextSize == b->autoSizeMaxTextSize && a->getWidth() == b->getWidth() &&
         a->getHeight() == b->getHeight() &&
         (a->getLeft() == b->getLeft() || a->getTop() == b->getTop());
}

// The size a text is drawn at on the screen: its own times the scale of
// every box around it.
inline float drawnSize(const droid::TextView* view) {
  float size = view->effectiveTextSize();
  for (const droid::View* v = view; v; v = v->getParent()) size *= v->getScaleY();
  return size;
}

// Whether the view draws a box around what it holds: a background that
// paints nothing (a transparent colour) frames nothing.
inline bool framedBox(const droid::View* view) {
  const auto& background = view->getBackground();
  return background && background->getOpacity() != droid::Drawable::TRANSPARENT;
}

// The box, in the parent's coordinates, of the view as its parent draws it.
inline Box placedBox(const droid::View* view) {
  const float left = static_cast<float>(view->getLeft()) + view->getTranslationX();
  const float top = static_cast<float>(view->getTop()) + view->getTranslationY();
  return {left, top, left + static_cast<float>(view->getWidth()),
          top + static_cast<float>(view->getHeight())};
}

// The frame a text is drawn on when that frame is a view of its own beside
// it: the smallest shown sibling drawn before the text, with a background,
// whose box holds the text's box (within a pixel). None when there is none.
inline const droid::View* siblingFrame(const droid::View* text) {
  const droid::ViewGroup* parent = text->getParent();
  if (!parent) return nullptr;
  const Box own = placedBox(text);
  const droid::View* best = nullptr;
  float area = 0;
  for (int i = 0; i < parent->getChildCount(); ++i) {
    const droid::View* sibling = parent->getChildAt(i);
    if (sibling == text) break;
    if (!shown(sibling) || !framedBox(sibling) || sibling->getScaleX() != 1 ||
        sibling->getScaleY() != 1) {
      continue;
    }
    const Box frame = placedBox(sibling);
    if (frame.left > own.left + 1 || frame.top > own.top + 1 || frame.right < own.right - 1 ||
        frame.bottom < own.bottom - 1) {
      continue;
    }
    const float size = (frame.right - frame.left) * (frame.bottom - frame.top);
    if (!best || size < area) {
      best = sibling;
      area = size;
    }
  }
  return best;
}

// How far in from its left and right edges the frame the view's background
// draws reaches, along the row `y` of the view: the border and whatever lies
// outside it, up to where the face begins (the colour of the row's middle).
// {0, 0} where no such edge lies before `within` pixels from either side.
struct Sides {
  float left = 0, right = 0;
};
inline Sides borderAt(const droid::View* view, float y, float within) {
  const auto& background = view->getBackground();
  const int w = view->getWidth();
  const int h = view->getHeight();
  if (!background || w < 3 || h < 1) return {};
  const int row = std::clamp(static_cast<int>(y), 0, h - 1);
  auto bitmap = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(0);
  {
    droid::Canvas canvas(bitmap);
    const droid::Rect& bounds = background->getBounds();
    canvas.translate(static_cast<float>(-bounds.left), static_cast<float>(-bounds.top));
    background->draw(canvas);
  }
  const auto near = [](uint32_t a, uint32_t b) {
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (d > 24 || d < -24) return false;
    }
    return true;
  };
  const auto face = static_cast<uint32_t>(bitmap->getPixel(w / 2, row));
  if ((face >> 24) < 0xC0) return {};
  const int most = std::min(w / 2, static_cast<int>(within));
  Sides out;
  for (int x = 0; x < most; ++x) {
    if (near(static_cast<uint32_t>(bitmap->getPixel(x, row)), face)) {
      out.left = static_cast<float>(x);
      break;
    }
  }
  for (int x = 0; x < most; ++x) {
    if (near(static_cast<uint32_t>(bitmap->getPixel(w - 1 - x, row)), face)) {
      out.right = static_cast<float>(x);
      break;
    }
  }
  return out;
}

// The width of a layout's widest line.
inline float widest(const droid::StaticLayout& layout) {
  float out = 0;
  for (int line = 0; line < layout.getLineCount(); ++line) {
    out = std::max(out, layout.getLineWidth(line));
  }
  return out;
}

// Whether the view's box, from its place on the screen, lies inside the
// screen's `width` x `height` (within a pixel). A view in a scaled box is
// taken as on the screen: its place there is not its layout's.
inline bool onScreen(const droid::View* view, const Box& box, int width, int height) {
  for (const droid::View* v = view; v; v = v->getParent()) {
    if (v->getScaleX() != 1 || v->getScaleY() != 1) return true;
  }
  int at[2] = {0, 0};
  view->getLocationOnScreen(at);
  return at[0] + box.left >= -1 && at[1] + box.top >= -1 &&
         at[0] + box.right <= static_cast<float>(width) + 1 &&
         at[1] + box.bottom <= static_cast<float>(height) + 1;
}

}  // namespace text_fit

// The screen the texts must stay on; none when its width is 0. No text on
// it is drawn smaller than `smallest` pixels (none when 0).
struct Screen {
  int width = 0;
  int height = 0;
  float smallest = 0;
};

// Every misfit of the tree under `root`. `legible` is the smallest text size
// in pixels that auto-size may shrink a text to; `inset` how close in pixels
// a text may come to the edge of the nearest box with a background around it;
// a text that auto-size shrank keeps at least a fifth of its size from the
// sides of the room its padding leaves it, or it reads as cut.
inline std::vector<Misfit> misfits(droid::View* root, float legible, float inset,
                                   const Ellipsizes& ellipsizes = nullptr,
                                   const Screen& screen = {}, const Fills& fills = nullptr,
                                   const ToBorder& toBorder = nullptr) {
  using text_fit::Box;
  std::vector<Misfit> out;
  std::vector<std::pair<droid::TextView*, Box>> placed;  // in the parent's coordinates
  std::function<void(droid::View*)> visit = [&](droid::View* view) {
    auto* group = dynamic_cast<droid::ViewGroup*>(view);
    if (group) {
      const size_t first = placed.size();
      for (int i = 0; i < group->getChildCount(); ++i) visit(group->getChildAt(i));
      // Texts of one parent drawn over each other.
      std::vector<std::pair<droid::TextView*, Box>> siblings;
      for (int i = 0; i < group->getChildCount(); ++i) {
        for (size_t k = first; k < placed.size(); ++k) {
          if (placed[k].first == group->getChildAt(i)) siblings.push_back(placed[k]);
        }
      }
      for (size_t a = 0; a < siblings.size(); ++a) {
        // One row or column of like one-line captions reads in one size: a
        // caption that shrank further than its neighbours stands out.
        droid::TextView* caption = siblings[a].first;
        droid::TextView* largest = caption;
        for (const auto& [other, box] : siblings) {
          if (text_fit::alike(caption, other) &&
              other->effectiveTextSize() > largest->effectiveTextSize()) {
            largest = other;
          }
        }
        if (largest->effectiveTextSize() - caption->effectiveTextSize() > 0.5f) {
          out.push_back({text_fit::shownText(caption),
                         "smaller than \"" + text_fit::shownText(largest) + "\""});
        }
        for (size_t b = a + 1; b < siblings.size(); ++b) {
          const Box& p = siblings[a].second;
          const Box& q = siblings[b].second;
          const Box meet{std::max(p.left, q.left), std::max(p.top, q.top),
                         std::min(p.right, q.right), std::min(p.bottom, q.bottom)};
          if (meet.right - meet.left > 1 && meet.bottom - meet.top > 1) {
            out.push_back({text_fit::shownText(siblings[a].first),
                           "overlaps \"" + text_fit::shownText(siblings[b].first) + "\""});
          }
        }
      }
      return;
    }
    auto* text = dynamic_cast<droid::TextView*>(view);
    if (!text || !text_fit::shown(text)) return;
    if (text->onCheckIsTextEditor()) {
      // An empty field shows its hint, which must fit the field.
      const auto& hinted = droid::t2::textState(text).hintLayout;
      const float room = static_cast<float>(text->getWidth() - text->getCompoundPaddingLeft() -
                                            text->getCompoundPaddingRight());
      if (text->text.toString().empty() && !text->hint.text.empty() && hinted &&
          text_fit::widest(*hinted) > room + 1) {
        out.push_back({text->hint.text, "hint cut"});
      }
      return;
    }
    if (text->text.toString().empty()) return;
    const std::string words = text_fit::shownText(text);
    Box box = text_fit::letters(text);
    if (box.empty()) return;
    const auto& layout = text->layout;
    bool ellipsized = false;
    for (int line = 0; line < layout->getLineCount(); ++line) {
      ellipsized = ellipsized || layout->getEllipsisCount(line) > 0;
    }
    if (ellipsized && !(ellipsizes && ellipsizes(text))) out.push_back({words, "ellipsized"});
    // A text meant for one line reads on one line, and one of a few lines
    // shows its last: the lines past its count are cut off.
    if (const int lines = layout->getLineCount(); text_fit::oneLine(text) && lines > 1) {
      out.push_back({words, "wrapped onto " + std::to_string(lines) + " lines"});
    } else if (lines > text->maxLines) {
      out.push_back({words, "cut after " + std::to_string(text->maxLines) + " lines"});
    }
    // A line that ends between two letters breaks a word in two.
    const std::u16string& units = layout->impl().utf16;
    const auto letter = [](char16_t c) {
      return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
             (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7);
    };
    for (int line = 0; line + 1 < layout->getLineCount(); ++line) {
      const auto end = static_cast<size_t>(layout->getLineEnd(line));
      if (end > 0 && end < units.size() && letter(units[end - 1]) && letter(units[end])) {
        out.push_back({words, "a word broken over two lines"});
        break;
      }
    }
    const float width = static_cast<float>(text->getWidth());
    const float height = static_cast<float>(text->getHeight());
    const float cpl = static_cast<float>(text->getCompoundPaddingLeft());
    const float cpr = static_cast<float>(text->getCompoundPaddingRight());
    bool clipped = box.left < cpl - 1 || box.right > width - cpr + 1 || box.top < -1 ||
                   box.bottom > height + 1;
    if (text->autoSizeTextType != 0 && text->effectiveTextSize() < legible - 0.01f) {
      out.push_back({words, "shrunk to " + std::to_string(text->effectiveTextSize())});
    }
    if (const float drawn = text_fit::drawnSize(text); drawn < screen.smallest - 0.01f) {
      out.push_back({words, "drawn at " + std::to_string(drawn) + " px"});
    }
    // A text that auto-size had to shrink reaches across the room its
    // padding leaves it; it must keep a margin there, unless the padding
    // itself is a wide one (a ribbon's ends).
    const float size = text->effectiveTextSize();
    const float margin = std::max(inset, 0.2f * size);
    if (text->autoSizeTextType != 0 && size < text->autoSizeMaxTextSize - 0.5f &&
        ((box.left < cpl + margin && cpl < size) ||
         (box.right > width - cpr - margin && cpr < size)) &&
        !(fills && fills(text))) {
      out.push_back({words, "fills its box"});
    }
    // Up through the boxes around it: cut by one that clips, or against the
    // border of the nearest one drawn with a background.
    bool bordered = false;
    Box here = box;
    droid::View* child = text;
    // A text must be on the screen, but for one in a scrolling box: that is
    // the player's to scroll to.
    bool scrolled = false;
    // A text drawn on a box of its own (a button, a chip: its background, or
    // a framed view beside it and under it) keeps a quarter of its size
    // clear of that box's border on each side, not only the border's inset.
    bool tight = false;
    const droid::View* frame = nullptr;
    if (!clipped) frame = text_fit::framedBox(text) ? text : text_fit::siblingFrame(text);
    bool framed = frame != nullptr;
    if (frame) {
      const Box at = frame == text ? Box{0, 0, width, height} : text_fit::placedBox(text);
      const Box around = frame == text ? at : text_fit::placedBox(frame);
      float left = at.left + box.left - around.left;
      float right = around.right - (at.left + box.right);
      // From the inner edge of the border the frame draws, where told so.
      if (toBorder && toBorder(text)) {
        const float middle = at.top + (box.top + box.bottom) / 2 - around.top;
        const text_fit::Sides sides = text_fit::borderAt(frame, middle, std::max(left, right));
        if (sides.left < left) left -= sides.left;
        if (sides.right < right) right -= sides.right;
      }
      bordered = left < inset || right < inset;
      const float room = std::max(inset, 0.25f * size);
      tight = !bordered && (left < room || right < room);
    }
    for (droid::ViewGroup* parent = child->getParent(); parent && !clipped;
         child = parent, parent = parent->getParent()) {
      if (child->getScaleX() != 1 || child->getScaleY() != 1) break;
      // What a scrolling box hides is the player's to scroll to.
      if (dynamic_cast<droid::ScrollView*>(parent) ||
          dynamic_cast<droid::HorizontalScrollView*>(parent)) {
        scrolled = true;
        break;
      }
      const float dx = static_cast<float>(child->getLeft()) + child->getTranslationX() -
                       static_cast<float>(parent->getScrollX());
      const float dy = static_cast<float>(child->getTop()) + child->getTranslationY() -
                       static_cast<float>(parent->getScrollY());
      here = {here.left + dx, here.top + dy, here.right + dx, here.bottom + dy};
      const float w = static_cast<float>(parent->getWidth());
      const float h = static_cast<float>(parent->getHeight());
      if (parent->getClipChildren()) {
        const bool pad = parent->clipToPadding;
        const float l = pad ? static_cast<float>(parent->getPaddingLeft()) : 0;
        const float t = pad ? static_cast<float>(parent->getPaddingTop()) : 0;
        const float r = w - (pad ? static_cast<float>(parent->getPaddingRight()) : 0);
        const float b = h - (pad ? static_cast<float>(parent->getPaddingBottom()) : 0);
        clipped =
            here.left < l - 1 || here.right > r + 1 || here.top < t - 1 || here.bottom > b + 1;
      }
      if (!framed && text_fit::framedBox(parent) && !clipped) {
        framed = true;
        bordered = here.left < inset || here.right > w - inset;
      }
    }
    if (clipped) out.push_back({words, "clipped"});
    if (bordered && !clipped) out.push_back({words, "on the border"});
    if (tight && !clipped) out.push_back({words, "tight in its box"});
    if (screen.width > 0 && !scrolled &&
        !text_fit::onScreen(text, box, screen.width, screen.height)) {
      out.push_back({words, "off the screen"});
    }
    placed.push_back({text,
                      {box.left + static_cast<float>(text->getLeft()),
                       box.top + static_cast<float>(text->getTop()),
                       box.right + static_cast<float>(text->getLeft()),
                       box.bottom + static_cast<float>(text->getTop())}});
  };
  visit(root);
  return out;
}

}  // namespace orvek::test
