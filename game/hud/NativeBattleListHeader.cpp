// The battle list's views and their two looks: the header with its title,
// count, sort and fold buttons, the divider, the filter chips and the row
// list; the text views they are made of and the icons the panel draws.
#include <algorithm>
#include <utility>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/typeface.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/NativeHud.h"
#include "game/input/CommandContext.h"

namespace orvek {

namespace {

constexpr int kTitleColour = static_cast<int>(0xFFFFF3E1u);
constexpr int kGold = static_cast<int>(0xFFE5BB72u);
using droid::LayoutParams;

// One sword of the title icon, in the 24-unit design square.
void sword(droid::Path& path) {
  // Three closed outlines around the origin. The last two have four corners; their {0, 0} entries
  // just fill the table, and the sizes below keep them out of the path.
  const float polygons[3][5][2] = {
      {{-10, -10}, {-6, -9}, {6, 3}, {3, 6}, {-9, -6}},
      {{1, 8}, {8, 1}, {10, 3}, {3, 10}, {0, 0}},
      {{5, 7}, {7, 5}, {11, 9}, {9, 11}, {0, 0}},
  };
  const int sizes[3] = {5, 4, 4};
  for (int p = 0; p < 3; ++p) {
    path.moveTo(polygons[p][0][0], polygons[p][0][1]);
    for (int i = 1; i < sizes[p]; ++i) path.lineTo(polygons[p][i][0], polygons[p][i][1]);
    path.close();
  }
}

}  // namespace

// --- Icons ---------------------------------------------------------------------------

NativeBattleList::BattleIcon::BattleIcon(int iconMode, int colour) : mode(iconMode) {
  paint.setColor(colour);
  // Modes 2 and 3 share the last branch: both get the chevron pointing up, and the drawing step
  // turns it for mode 3.
  if (mode == 0) {
    paint.setStyle(droid::Paint::FILL);
    sword(path);
  } else if (mode == 1) {
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(3);
    // With a stroke of 3 the ring covers radii 5 to 8. The teeth drawn later start at radius 7,
    // inside it, so no gap shows between them.
    path.addCircle(0, 0, 6.5f, droid::Path::CW);
  } else {
    paint.setStyle(droid::Paint::STROKE);
    paint.setStrokeWidth(3);
    paint.setStrokeCap(droid::Paint::ROUND);
    paint.setStrokeJoin(droid::Paint::ROUND_JOIN);
    path.moveTo(-7, 3.5f);
    path.lineTo(0, -3.5f);
    path.lineTo(7, 3.5f);
  }
}

NativeBattleList::BattleIcon::~BattleIcon() = default;

void NativeBattleList::BattleIcon::draw(droid::Canvas& canvas) {
  const droid::Rect& b = getBounds();
  const int w = b.right - b.left, h = b.bottom - b.top;
  // Empty bounds have nothing to show, and a bitmap needs a positive width and height.
  if (w <= 0 || h <= 0) return;
  // Drawn once into a picture of the bounds' size and copied from there: an
  // anti-aliased path filled under the narrow clip of a partial redraw can
  // come out a few levels off the same path filled whole, while a copied
  // picture gives every redraw the same pixels.
  if (!picture || picture->getWidth() != w || picture->getHeight() != h ||
      pictureColour != paint.getColor()) {
    // The picture is drawn at the origin and placed by the copy below, so bounds that move without
    // changing size reuse it. A new size or colour makes a new one.
    picture = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
    pictureColour = paint.getColor();
    droid::Canvas into(picture);
    shape(into, w, h);
  }
  canvas.drawBitmap(*picture, static_cast<float>(b.left), static_cast<float>(b.top), nullptr);
}

// Fits the 24-unit design to the smaller side and centres it. In a 48 x 30 picture the scale is 30
// / 24 = 1.25; the gear then uses 0.9 and the chevrons 0.75. The centre is set before the scale
// because the paths are laid out around (0, 0).
void NativeBattleList::BattleIcon::shape(droid::Canvas& canvas, int w, int h) {
  float s = static_cast<float>(std::min(w, h)) / 24;
  if (mode == 1) s *= 0.72f;
  if (mode == 2 || mode == 3) s *= 0.6f;
  canvas.save();
  canvas.translate(static_cast<float>(w) / 2, static_cast<float>(h) / 2);
  canvas.scale(s, s);
  if (mode == 3) canvas.rotate(90);
  canvas.drawPath(path, paint);
  if (mode == 0) {
    // The second sword is the first one mirrored left to right, which makes the pair cross.
    canvas.scale(-1, 1);
    canvas.drawPath(path, paint);
  } else if (mode == 1) {
    // Eight turns of 45 degrees make the full circle, one tooth each.
    for (int i = 0; i < 8; ++i) {
      canvas.drawLine(0, -7, 0, -10.5f, paint);
      canvas.rotate(45);
    }
  }
  canvas.restore();
}

// --- Views ---------------------------------------------------------------------------

std::shared_ptr<droid::TextView> NativeBattleList::label(const std::string& text, float size,
                                                         int colour, bool bold) const {
  auto view = std::make_shared<droid::TextView>(activity);
  view->setText(text);
  view->setTextColor(colour);
  view->setSingleLine(true);
  view->setIncludeFontPadding(false);
  view->setGravity(droid::Gravity::CENTER_VERTICAL);
  view->setTypeface(droid::Typeface::DEFAULT, bold ? 1 : 0);
  // Unit 0 means raw pixels. px has already applied the HUD unit, so any other unit would scale
  // the size twice.
  view->setTextSize(0, static_cast<float>(px(size)));
  return view;
}

// Needs self_ to be set beforehand: the listeners take a weak pointer from it, and one taken from
// an empty pointer could never be locked. The order of the addView calls is the order on screen,
// from the header down to the rows.
void NativeBattleList::build() {
  header = activity->row();
  header->setGravity(droid::Gravity::CENTER_VERTICAL);
  addView(header,
          std::make_shared<droid::LinearLayout::LayoutParams>(LayoutParams::MATCH_PARENT, px(21)));

  title = label(t("title"), 11, kTitleColour, true);
  auto swords = std::make_shared<BattleIcon>(0, kTitleColour);
  // Compound drawables are shown at the bounds they already have, so these must be set first; with
  // empty bounds the icon draws nothing.
  swords->setBounds(0, 0, px(11), px(11));
  title->setCompoundDrawables(swords, nullptr, nullptr, nullptr);
  header->addView(title);

  countLabel = label("", 9, static_cast<int>(0xFFCDB997u), false);
  countLabel->setPadding(px(4), 0, 0, 0);
  // Zero width with weight 1 gives the count all the width that is left, which pushes the two
  // buttons to the right end.
  header->addView(countLabel, std::make_shared<droid::LinearLayout::LayoutParams>(
                                  0, LayoutParams::MATCH_PARENT, 1.0f));

  sortButton = label("", 15, kGold, true);
  // The text stays empty; the icon is the background, so it is drawn at the size of the whole
  // button.
  sortButton->setBackground(std::make_shared<BattleIcon>(1, kGold));
  sortButton->setGravity(droid::Gravity::CENTER);
  sortButton->tooltipText = t("sort");
  header->addView(sortButton, std::make_shared<droid::LinearLayout::LayoutParams>(
                                  px(23), LayoutParams::MATCH_PARENT));

  foldButton = label("", 13, kGold, true);
  foldButton->setBackground(std::make_shared<BattleIcon>(2, kGold));
  foldButton->setGravity(droid::Gravity::CENTER);
  header->addView(foldButton, std::make_shared<droid::LinearLayout::LayoutParams>(
                                  px(22), LayoutParams::MATCH_PARENT));

  // The listeners see the panel weakly.
  const std::weak_ptr<NativeBattleList*> weak = self_;
  const auto panelOf = [weak]() -> NativeBattleList* {
    const auto self = weak.lock();
    return self ? *self : nullptr;
  };
  // A touch on the title goes to the drag listener set below, which takes the press and does its
  // own unfolding on a tap. This listener serves clicks that do not come from that touch path.
  title->setOnClickListener([panelOf](droid::View*) {
    NativeBattleList* panel = panelOf();
    if (panel && panel->collapsed) panel->fold();
  });
  sortButton->setOnClickListener([panelOf](droid::View*) {
    if (NativeBattleList* panel = panelOf()) panel->menu();
  });
  foldButton->setOnClickListener([panelOf](droid::View*) {
    if (NativeBattleList* panel = panelOf()) panel->fold();
  });
  // The panel owns the drag and the listeners hold it weakly, so they do not keep it alive.
  drag = std::make_shared<Drag>(this);
  const std::weak_ptr<Drag> weakDrag = drag;
  for (droid::View* view :
       {static_cast<droid::View*>(title.get()), static_cast<droid::View*>(countLabel.get()),
        static_cast<droid::View*>(header.get())}) {
    // Both checks are needed: the drag keeps a plain pointer to the panel, so a live drag alone
    // does not prove that the panel still exists. The three views share one drag, and with it one
    // start point and one moved flag.
    view->setOnTouchListener([panelOf, weakDrag](droid::View* v, droid::MotionEvent& event) {
      const auto moving = weakDrag.lock();
      return panelOf() && moving && moving->onTouch(v, event);
    });
  }

  divider = std::make_shared<droid::View>(activity);
  divider->setBackgroundColor(static_cast<int>(0x9978573Cu));
  // At least one pixel: with a HUD unit of 0.5, px(0.6) is floor(0.3 + 0.5) = 0 and the line would
  // vanish.
  addView(divider, std::make_shared<droid::LinearLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                       std::max(1, px(0.6f))));

  filterStrip = activity->row();
  filterStrip->setGravity(droid::Gravity::CENTER_VERTICAL);
  addView(filterStrip,
          std::make_shared<droid::LinearLayout::LayoutParams>(LayoutParams::MATCH_PARENT, px(18)));
  const std::string texts[4] = {t("all"), t("mon"), t("players_short"), "NPCs"};
  for (std::size_t i = 0; i < chips.size(); ++i) {
    chips[i] = label(texts[i], 9, kGold, false);
    chips[i]->setGravity(droid::Gravity::CENTER);
    // The widths come from the weights, 4.45 in total. If 445 pixels remain after the margins, the
    // second chip gets 145 and each of the others 100.
    auto params =
        std::make_shared<droid::LinearLayout::LayoutParams>(0, px(15), i == 1 ? 1.45f : 1.0f);
    params->rightMargin = px(2);
    filterStrip->addView(chips[i], params);
    const int mask = MASKS[i];
    chips[i]->setOnClickListener([panelOf, mask](droid::View*) {
      NativeBattleList* panel = panelOf();
      if (!panel) return;
      // A chip replaces the whole filter with its own mask, so players alone is 2 and "all" is 7.
      // The menu's kind items toggle single bits instead, which is how mixed filters come about.
      panel->filters = mask;
      panel->partyOnly = false;
      if (panel->activity->preferences) {
        panel->activity->preferences->edit()
            .putBoolean("battle.partyOnly", false)
            .putInt("battle.filters", mask)
            .apply();
      }
      panel->changed();
    });
  }

  scroll = std::make_shared<droid::ScrollView>(activity);
  rowsList = std::make_shared<droid::LinearLayout>(activity);
  rowsList->setOrientation(VERTICAL);
  scroll->addView(rowsList);
  // Zero height with weight 1 lets the list fill what the header, divider and chips leave; rows
  // beyond that scroll.
  addView(scroll,
          std::make_shared<droid::LinearLayout::LayoutParams>(LayoutParams::MATCH_PARENT, 0, 1.0f));

  // Comes last because it touches all the views made above.
  styles();
}

// --- Looks ---------------------------------------------------------------------------

void NativeBattleList::styles() {
  const bool c = collapsed;
  setBackground(c ? frame(static_cast<int>(0xD3421C30u), static_cast<int>(0x90632E3Cu), 7)
                  : frame(static_cast<int>(0x99211429u), static_cast<int>(0xFFAC854Bu), 7));
  setPadding(c ? px(6) : px(3), px(2), px(3), px(2));
  // Replaces the height given when the header was built: 14 units folded, 21 unfolded.
  header->setLayoutParams(std::make_shared<droid::LinearLayout::LayoutParams>(
      LayoutParams::MATCH_PARENT, px(c ? 14 : 21)));

  countLabel->setGravity(c ? droid::Gravity::CENTER
                           : droid::Gravity::CENTER_VERTICAL | droid::Gravity::LEFT);
  countLabel->setPadding(c ? 0 : px(4), 0, 0, 0);
  countLabel->setTextColor(c ? static_cast<int>(0xFFFFFFFFu) : static_cast<int>(0xFFCDB997u));
  // The floor keeps the count readable when a small HUD unit would shrink it below the smallest
  // text size.
  countLabel->setTextSize(0,
                          std::max(NativeHud::SMALLEST_TEXT, static_cast<float>(px(c ? 11 : 9))));

  foldButton->setBackground(std::make_shared<BattleIcon>(c ? 3 : 2, kGold));
  foldButton->setLayoutParams(std::make_shared<droid::LinearLayout::LayoutParams>(
      px(c ? 13 : 22), LayoutParams::MATCH_PARENT));

  // Folded, the title keeps its swords and loses its words. The gap between icon and text goes
  // too, or it would leave empty space in the badge.
  title->setText(c ? std::string() : t("title"));
  title->setCompoundDrawablePadding(c ? 0 : px(3));
  title->requestLayout();

  foldButton->tooltipText = t(c ? "expand" : "minimize");
  title->tooltipText = t(c ? "expand" : "title");

  // GONE also gives up the space, so the folded panel can shrink to its header. Title, count and
  // fold button are left out here because they make up the badge.
  const int shown = c ? GONE : VISIBLE;
  divider->setVisibility(shown);
  filterStrip->setVisibility(shown);
  sortButton->setVisibility(shown);
  scroll->setVisibility(shown);

  for (std::size_t i = 0; i < chips.size(); ++i) {
    const int mask = MASKS[i];
    // "All" lights up only at 7, and the single kinds only below it. Filters of 3 light players
    // (2) and NPCs (1); with party only on, no chip is lit.
    const bool active = !partyOnly && ((i == 0 && filters == 7) ||
                                       (i > 0 && filters != 7 && (filters & mask) != 0));
    chips[i]->setBackground(
        active ? frame(static_cast<int>(0xFF684729u), static_cast<int>(0xFF8B643Cu), 4)
               : frame(static_cast<int>(0xFF38263Eu), static_cast<int>(0xFF38263Eu), 4));
    chips[i]->setSelected(active);
  }
  // No real count equals -1, so the next update sees a difference and writes the text.
  shownCount = -1;
}

}  // namespace orvek
