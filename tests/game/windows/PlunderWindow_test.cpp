// The server-laid-out window through the real activity: how a layout
// becomes nodes (pieces, sizes, variants, words, badges, art), its title and
// its refill in place.
#include "game/windows/PlunderWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "game/core/main_activity_probe.h"
#include "game/windows/plunder_fixture.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Feeds JSON layouts to a real activity and compares the views that come out with sizes worked out
// from the same numbers: layout units times scale(), rounded to pixels. Most tests build a window
// with open() and find its parts by a node's index in "nodes", either through node(i) or through
// tags such as "plunder.text.2". Builds that must fail go straight to MainActivityProbe::feature,
// where the exception can be caught. One activity serves a whole test, so a closeDialog() between
// layouts is what makes the next one a new window; without it the showing window is refilled.
class PlunderLayout : public test::PlunderTest {};

TEST_F(PlunderLayout, PanelsChunkyPiecesColoursAndTinyNodes) {
  open(R"({"width": 400, "height": 200, "nodes": [
      {"x": 0, "y": 0, "w": 400, "h": 200, "art": "panel"},
      {"x": 0, "y": 0, "w": 399, "h": 200, "art": "panel"},
      {"x": 10, "y": 10, "w": 0, "h": 0},
      {"x": 10, "y": 10, "w": 50, "h": 20, "color": 0},
      {"x": 10, "y": 40, "w": 50, "h": 20, "color": 0, "art": "cell"},
      {"x": 10, "y": 70, "w": 100, "h": 40, "art": "tab", "action": {"type": "marketPick"}},
      {"x": 10, "y": 120, "w": 100, "h": 40, "art": "tab"}]})");
  // The two panels differ by one unit of width. The one as large as the layout, 400 by 200, gets
  // no background of its own; the one 399 wide gets a drawn piece.
  EXPECT_EQ(node(0)->getBackground(), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<droid::GradientDrawable>(node(1)->getBackground()), nullptr);
  EXPECT_EQ(params(node(2)).width, 1);
  EXPECT_EQ(params(node(2)).height, 1);
  // Colour 0 counts as given, and it is painted opaque: 0x000000 becomes 0xFF000000. On node 4 the
  // same colour gives way to the drawable of its art.
  auto black = std::dynamic_pointer_cast<droid::ColorDrawable>(node(3)->getBackground());
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(black->getColor()), 0xFF000000u);
  EXPECT_NE(std::dynamic_pointer_cast<droid::GradientDrawable>(node(4)->getBackground()), nullptr);

  const float s = scale(400);
  for (int i : {5, 6}) {
    auto chunky = std::dynamic_pointer_cast<CartoonSkin::Chunky>(node(i)->getBackground());
    ASSERT_NE(chunky, nullptr) << i;
    const int d = static_cast<int>(std::lround(chunky->depth));
    EXPECT_GT(d, 0);
    // The depth comes on top of the 40 units and is given back as bottom padding, so the room for
    // the content stays 40 units high.
    EXPECT_EQ(params(node(i)).height, static_cast<int>(std::lround(40 * s)) + d) << i;
    EXPECT_EQ(node(i)->getPaddingBottom(), d) << i;
  }
  // Only the node with an action presses (sinks while held).
  auto sinks = [](droid::View* v) {
    const auto* slot = droid::t2::findState<droid::t2::ListAnimator>(v);
    return slot != nullptr && slot->animator != nullptr;
  };
  EXPECT_TRUE(sinks(node(5)));
  EXPECT_FALSE(sinks(node(6)));
}

TEST_F(PlunderLayout, TheWideVariantAndThePortraitScreen) {
  const std::string layout = R"({"width": 400, "height": 200, "wide": {"width": 800, "height": 200},
      "nodes": [{"x": 10, "y": 10, "w": 100, "h": 50, "wide": {"x": 20, "y": 10, "w": 300, "h": 50}},
                {"x": 10, "y": 100, "w": 100, "h": 50, "mark": "x2"}]})";
  open(layout);
  // The screen starts out landscape, so the "wide" size is the one in use and the scale comes from
  // 800 units, not 400.
  float s = scale(800);
  EXPECT_EQ(params(node(0)).width, static_cast<int>(std::lround(300 * s)));
  EXPECT_EQ(params(node(0)).leftMargin, static_cast<int>(std::lround(20 * s)));
  // Node 1 has no "wide" box of its own: it keeps its base 100 units, but at the wide scale.
  EXPECT_EQ(params(node(1)).width, static_cast<int>(std::lround(100 * s)));
  droid::View* badge = view("plunder.mark.1");
  ASSERT_NE(badge, nullptr);
  const int landscapePad = badge->getPaddingTop();
  EXPECT_GT(landscapePad, 0);

  // Closed before the screen turns, so that the same layout is built anew instead of refilling the
  // landscape window.
  activity->closeDialog();
  screen(720, 1280);
  open(layout);
  s = scale(400);
  EXPECT_EQ(params(node(0)).width, static_cast<int>(std::lround(100 * s)));
  EXPECT_EQ(params(node(0)).leftMargin, static_cast<int>(std::lround(10 * s)));
  // Still the fixed-unit skin of a layout with "wide": its badge padding.
  badge = view("plunder.mark.1");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->getPaddingTop(), activity->cartoon()->at(s)->u(2));
  EXPECT_GT(badge->getPaddingTop(), 0);

  // Without "wide" the badge has no vertical padding.
  activity->closeDialog();
  open(
      R"({"width": 400, "height": 200, "nodes": [{"x": 0, "y": 0, "w": 50, "h": 50, "mark": "1"}]})");
  EXPECT_EQ(view("plunder.mark.0")->getPaddingTop(), 0);
}

TEST_F(PlunderLayout, WordsCheckBoxesAndUnknownKeys) {
  open(R"({"width": 400, "height": 200, "nodes": [
      {"x": 0, "y": 0, "w": 200, "h": 40, "checkbox": true, "text": "Auto"},
      {"x": 0, "y": 50, "w": 200, "h": 40, "textKey": "menu.wallet"},
      {"x": 0, "y": 100, "w": 200, "h": 40, "textKey": "no.such.key", "text": "Fallback"},
      {"x": 0, "y": 150, "w": 200, "h": 40, "art": "heading", "text": "Mercado"},
      {"x": 200, "y": 0, "w": 200, "h": 40, "number": 1234.5, "text": ""}]})");
  ASSERT_EQ(node(0)->getChildCount(), 1);
  auto* check = dynamic_cast<droid::CheckBox*>(node(0)->getChildAt(0));
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text.toString(), "Auto");
  EXPECT_TRUE(check->checked);
  // A textKey alone draws nothing, even a known one. It picks the words for a node that also has
  // "text", which stands in when the key is unknown, as on node 2.
  EXPECT_EQ(node(1)->getChildCount(), 0);
  EXPECT_EQ(text("plunder.text.2"), "Fallback");
  EXPECT_EQ(text("plunder.text.3"), "MERCADO");
  EXPECT_EQ(text("plunder.text.4"), activity->i18n->number(1234.5));
}

TEST_F(PlunderLayout, AHostileLayoutCostsWhatAScreenShows) {
  // Cells of 2^31 - 1 by 1e9 layout pixels, long words at size 1e6, in a
  // window that says it is 2^31 - 1 wide.
  const std::string words(10000, 'W');
  std::string nodes;
  for (int i = 0; i < 600; ++i) {
    nodes += std::string(i ? "," : "") + R"({"x": -1e300, "y": 1e300, "w": 2147483647, "h": 1e9,
        "art": "cell", "size": 1e6, "text": ")" +
             words + R"(", "mark": ")" + words + R"("})";
  }
  open(R"({"width": 2147483647, "height": 2147483647, "nodes": [)" + nodes + "]}");
  // Values out of range are cut to the limits, not refused, so the window does open.
  ASSERT_EQ(activity->windowKey, "plunder");
  // The claimed 2^31 - 1 units each way count as 4096, and the limits of a node's box follow from
  // that number: here the width ends at 8192, x at -4096 and y at 8192.
  const float s = scale(4096, 4096);
  EXPECT_TRUE(node(511));
  EXPECT_FALSE(node(512));
  for (const int i : {0, 511}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(params(node(i)).width, static_cast<int>(std::lround(2 * 4096 * s)));
    EXPECT_EQ(params(node(i)).leftMargin, static_cast<int>(std::lround(-4096 * s)));
    EXPECT_EQ(params(node(i)).topMargin, static_cast<int>(std::lround(2 * 4096 * s)));
    EXPECT_EQ(text("plunder.text." + std::to_string(i)), words.substr(0, 200));
    // A badge is cut to 16 characters and ends in an ellipsis; the longer text above is cut at 200
    // without one.
    EXPECT_EQ(text("plunder.mark." + std::to_string(i)), words.substr(0, 16) + "\u2026");
    auto* label = dynamic_cast<droid::TextView*>(view("plunder.text." + std::to_string(i)));
    ASSERT_NE(label, nullptr);
    EXPECT_LE(label->effectiveTextSize(), 256 * s + 1);
  }
  ASSERT_NO_THROW(frame());
}

TEST_F(PlunderLayout, TheTitle) {
  struct Case {
    std::string view;
    std::string nodes;
    std::string title;
  };
  // The views "wallet" and "market" have fixed titles, which win over a heading. For other views
  // the first heading with words decides: "menu.market" wins since the textKey before it comes
  // without "text", and "Segundo" comes too late. A text that is not a heading does not count,
  // which leaves the default title.
  const Case cases[] = {
      {"wallet", R"([{"x": 0, "y": 0, "w": 9, "h": 9, "art": "heading", "text": "Ouro"}])",
       activity->t("menu.wallet")},
      {"market", "[]", activity->t("menu.market")},
      {"other",
       R"([{"x": 0, "y": 0, "w": 9, "h": 9, "art": "heading", "text": ""},
           {"x": 0, "y": 0, "w": 9, "h": 9, "art": "heading", "textKey": "menu.wallet"},
           {"x": 0, "y": 0, "w": 9, "h": 9, "art": "heading", "textKey": "menu.market",
            "text": "x"},
           {"x": 0, "y": 0, "w": 9, "h": 9, "art": "heading", "text": "Segundo"}])",
       activity->t("menu.market")},
      {"other", R"([{"x": 0, "y": 0, "w": 9, "h": 9, "text": "Sem titulo"}])", "Orvek Devizu"},
  };
  for (const Case& c : cases) {
    activity->closeDialog();
    open(R"({"width": 100, "height": 100, "nodes": )" + c.nodes + "}", c.view);
    // The ribbon shows its title in capitals.
    EXPECT_EQ(text("plunder.title"), droid::jstr::toUpperCase(c.title)) << c.view << " " << c.nodes;
  }
}

TEST_F(PlunderLayout, FailedBuildsShowNothingNew) {
  struct Case {
    const char* node;
    const char* message;
  };
  // The message is a fragment to look for in the exception's text. In the last row it is "w", the
  // missing key.
  const Case cases[] = {
      {R"({"x": 0, "y": 0, "w": 9, "h": 9, "avatar": true, "motion": "walk"})",
       "Pose de avatar desconhecida: walk"},
      {R"({"x": 0, "y": 0, "w": 9, "h": 9, "art": "../x"})", "Art not packaged: ../x"},
      {R"({"x": 0, "y": 0, "w": 9, "h": 9, "statIcon": "../../x"})", "Stat icon not packaged"},
      {R"({"x": 0, "y": 0, "w": 9, "h": 9, "art": "no-such-art"})", "no-such-art"},
      {R"({"x": 0, "y": 0, "h": 9})", "w"},
  };
  for (const Case& c : cases) {
    activity->closeDialog();
    // Stays as it is when nothing is thrown, and holds none of the fragments, so a build that
    // succeeds fails the check below.
    std::string failure = "<none>";
    try {
      MainActivityProbe::feature(
          *activity,
          JSONObject(
              std::string(R"({"view": "x", "layout": {"width": 10, "height": 10, "nodes": [)") +
              c.node + "]}}"));
    } catch (const std::exception& e) {
      failure = e.what();
    }
    EXPECT_NE(failure.find(c.message), std::string::npos) << c.node << ": " << failure;
    EXPECT_EQ(activity->openDialog, nullptr) << c.node;
    EXPECT_EQ(activity->windowKey, "") << c.node;
  }
  // Variant sizes of 0 or less fail like missing ones.
  for (const char* size :
       {R"("width": 0, "height": 10)", R"("width": 10, "height": -3)", R"("height": 10)"}) {
    EXPECT_THROW(MainActivityProbe::feature(*activity, JSONObject(std::string(R"({"layout": {)") +
                                                                  size + R"(, "nodes": []}})")),
                 droid::JSONException)
        << size;
  }
}

TEST_F(PlunderLayout, FigureSpritesAndFillBars) {
  open(R"({"width": 400, "height": 200, "nodes": [
      {"x": 0, "y": 0, "w": 40, "h": 40, "gvg": 41, "frame": 2},
      {"x": 50, "y": 0, "w": 40, "h": 40, "gvg": 34},
      {"x": 0, "y": 50, "w": 200, "h": 30, "fill": 1.5},
      {"x": 0, "y": 90, "w": 200, "h": 30, "fill": "x"},
      {"x": 0, "y": 130, "w": 200, "h": 30, "fill": -1}]})");
  const std::shared_ptr<droid::InputStream> stream = activity->getAssets().open("gvg/sprites.webp");
  const std::shared_ptr<droid::Bitmap> sheet = droid::BitmapFactory::decodeStream(*stream);
  ASSERT_NE(sheet, nullptr);
  struct Cut {
    int node, x, y, side;
  };
  // Rows and frames of the sheet are 96 pixels apart. Figure 41, frame 2: x is 2 * 96 + 24 = 216
  // and y is 41 * 96 + 24 = 3960, a 48 pixel square in the middle of its cell. Figure 34 has no
  // frame given and takes the first: x 32, y 34 * 96 + 64 = 3328, a 32 pixel square that ends at
  // the cell's lower edge.
  for (const Cut& c : {Cut{0, 216, 3960, 48}, Cut{1, 32, 34 * 96 + 64, 32}}) {
    auto* image = dynamic_cast<droid::ImageView*>(node(c.node)->getChildAt(0));
    ASSERT_NE(image, nullptr);
    auto drawn = std::dynamic_pointer_cast<droid::BitmapDrawable>(image->getDrawable());
    ASSERT_NE(drawn, nullptr);
    const std::shared_ptr<droid::Bitmap> cell = drawn->getBitmap();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->getWidth(), c.side);
    ASSERT_EQ(cell->getHeight(), c.side);
    for (int p : {0, c.side / 3, c.side - 1}) {
      EXPECT_EQ(cell->getPixel(p, p), sheet->getPixel(c.x + p, c.y + p)) << c.node << " " << p;
    }
  }
  const float s = scale(400);
  const int w = static_cast<int>(std::lround(200 * s));
  const int inset = std::max(activity->cartoon()->u(5), static_cast<int>(std::lround(4 * s)));
  // A fill of 1.5 counts as 1, the whole width inside the two insets. Text and negative numbers
  // count as 0; the bar's view is still there, with no width.
  EXPECT_EQ(params(node(2)->getChildAt(0)).width, w - 2 * inset);
  EXPECT_EQ(params(node(3)->getChildAt(0)).width, 0);
  EXPECT_EQ(params(node(4)->getChildAt(0)).width, 0);
}

TEST_F(PlunderLayout, ANewLayoutRefillsTheShowingWindow) {
  open(
      R"({"width": 100, "height": 100, "nodes": [{"x": 0, "y": 0, "w": 9, "h": 9, "text": "um"}]})");
  const std::shared_ptr<droid::Dialog> dialog = activity->openDialog;
  ASSERT_NE(dialog, nullptr);
  droid::View* before = node(0);
  open(
      R"({"width": 100, "height": 100, "nodes": [{"x": 0, "y": 0, "w": 9, "h": 9, "text": "dois"}]})");
  EXPECT_EQ(activity->openDialog, dialog);
  EXPECT_EQ(activity->windowKey, PlunderWindow::KEY);
  EXPECT_NE(node(0), before);
  EXPECT_EQ(text("plunder.text.0"), "dois");
  // A player walking with a window open keeps walking through a refill.
  activity->commands().moving = true;
  activity->commands().heldDirection = {1, 0};
  open(
      R"({"width": 100, "height": 100, "nodes": [{"x": 0, "y": 0, "w": 9, "h": 9, "text": "tres"}]})");
  EXPECT_EQ(text("plunder.text.0"), "tres");
  EXPECT_TRUE(activity->commands().moving);
  EXPECT_EQ(activity->commands().heldDirection, (std::pair<int32_t, int32_t>{1, 0}));
  activity->commands().moving = false;
  activity->commands().heldDirection = {0, 0};
  // A refill that fails keeps what shows.
  EXPECT_THROW(
      MainActivityProbe::feature(*activity, JSONObject(R"({"layout": {"width": 100, "height": 100,
      "nodes": [{"x": 0, "y": 0, "w": 9, "h": 9, "avatar": true, "motion": "fly"}]}})")),
      droid::IllegalStateException);
  settle();
  // Unlike a failed first build, which leaves no window, this one leaves the third layout in the
  // same dialog.
  EXPECT_EQ(activity->openDialog, dialog);
  EXPECT_EQ(text("plunder.text.0"), "tres");
  // Closing drops the window and its key.
  view("plunder.close")->performClick();
  settle();
  EXPECT_EQ(activity->openDialog, nullptr);
  EXPECT_EQ(activity->windowKey, "");
}

TEST_F(PlunderLayout, ArtNamesAreCheckedAndFailuresAreNotCached) {
  // A path, a file extension or a letter outside ASCII (the last name is one, in two UTF-8 bytes)
  // ends in the same exception as a missing file.
  for (const char* name : {"../x", "", "a/b", "x.png", "\xC3\xA9"}) {
    EXPECT_THROW(PlunderWindow::art(activity.get(), name), droid::FileNotFoundException) << name;
  }
  EXPECT_THROW(PlunderWindow::art(activity.get(), std::string(65, 'a')),
               droid::FileNotFoundException);
  EXPECT_THROW(PlunderWindow::art(activity.get(), "missing"), droid::FileNotFoundException);
  // Asked twice on purpose: had the first failure been kept, the second call could return an empty
  // result instead of throwing.
  EXPECT_THROW(PlunderWindow::art(activity.get(), "missing"), droid::FileNotFoundException);
  const auto icon = PlunderWindow::art(activity.get(), "stat-counterattack");
  ASSERT_NE(icon, nullptr);
  // A success is kept: the second call gives the same object. The first is still held, so a fresh
  // copy could not have its address.
  EXPECT_EQ(PlunderWindow::art(activity.get(), "stat-counterattack"), icon);
}

TEST(PlunderPrice, TheTextsAPricePromptTakes) {
  struct Case {
    const char* text;
    long long price;
  };
  // A price is made of digits only and lies between 1 and 1000000000; the other rows give -1.
  // Leading zeros are allowed, signs, separators and spaces are not, and a number too long for 64
  // bits is refused, not wrapped around.
  for (const Case& c : {Case{"7", 7}, Case{"007", 7}, Case{"1000000000", 1000000000}, Case{"0", -1},
                        Case{"-5", -1}, Case{"+5", -1}, Case{"1000000001", -1}, Case{"1,000", -1},
                        Case{"4.5", -1}, Case{"", -1}, Case{"-", -1}, Case{"4 2", -1},
                        Case{"99999999999999999999", -1}, Case{"4294967296", -1}, Case{"-0", -1}}) {
    EXPECT_EQ(PlunderWindow::price(c.text), c.price) << c.text;
  }
}

}  // namespace
}  // namespace orvek
