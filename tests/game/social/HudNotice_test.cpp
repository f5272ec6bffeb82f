// The notice on the real activity and UI host: its marks and looks, the
// screen card before the world (timers, sizes, a root not laid out yet) and
// the strip over the HUD in a window of its own, with item receipts.
#include "game/social/HudNotice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/drawable.h"
#include "droid/lang/jstr.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/session/NativeHudGeometry.h"
#include "tests/droid/content/test_support.h"

namespace orvek {
namespace {

constexpr int GONE = droid::View::GONE;
constexpr int VISIBLE = droid::View::VISIBLE;

int round(float value) { return static_cast<int>(std::floor(value + 0.5f)); }

const droid::FrameLayout::LayoutParams& params(const droid::View& view) {
  return *std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(view.getLayoutParams());
}

class NoticeTest : public test::ActivityTest {
 protected:
  droid::FrameLayout* content() {
    return dynamic_cast<droid::FrameLayout*>(activity->findViewById(droid::Window::ID_CONTENT));
  }
  // The content root laid out at width x height dp.
  droid::FrameLayout* layOut(int width, int height, float density = 1) {
    host->setSurfaceSize(round(static_cast<float>(width) * density),
                         round(static_cast<float>(height) * density), density);
    frame();
    return content();
  }
  // The activity's notice, made by its first showToast.
  HudNotice& notice() { return *MainActivityProbe::notifier(*activity).notice; }
  std::string shown() { return notice().text->text.toString(); }
};

TEST_F(NoticeTest, MarksAndLooks) {
  auto notice = std::make_shared<HudNotice>(activity.get());
  EXPECT_EQ(notice->marked("abc", false), "\u2713  abc");
  EXPECT_EQ(notice->marked("abc", true), "!  abc");

  const struct {
    bool hud, error;
    uint32_t colour;
  } looks[] = {{true, false, 0xFFDCEBD2u},
               {true, true, 0xFFFFD6D4u},
               {false, false, 0xFFE4F3DAu},
               {false, true, 0xFFFFE1E0u}};
  for (const auto& look : looks) {
    SCOPED_TRACE(std::string(look.hud ? "hud" : "screen") + (look.error ? " failure" : ""));
    notice->style(2, look.error, look.hud);
    EXPECT_EQ(static_cast<uint32_t>(notice->text->getCurrentTextColor()), look.colour);
    EXPECT_EQ(notice->text->effectiveTextSize(), look.hud ? 20 : 24);
    EXPECT_EQ(notice->text->maxLines, look.hud ? 1 : 2);
    // The same arguments again change nothing, not even the background.
    const std::shared_ptr<droid::Drawable> background = notice->getBackground();
    notice->text->setTextColor(0);
    notice->style(2, look.error, look.hud);
    EXPECT_EQ(notice->getBackground(), background);
    EXPECT_EQ(notice->text->getCurrentTextColor(), 0);
  }
}

// Where a strip may stand over a window laid out on the screen: not on text
// or a control, not across a panel's edge or on its border (its padding),
// wholly on a panel is fine;
// hidden views are no obstacles; with no clear height it keeps its place.
TEST_F(NoticeTest, AStripOverAWindowFindsTheNearestClearHeight) {
  layOut(400, 400);
  auto window = std::make_shared<droid::FrameLayout>(activity.get());
  auto at = [&](const std::shared_ptr<droid::View>& view, int x, int y, int w, int h) {
    auto p = std::make_shared<droid::FrameLayout::LayoutParams>(w, h, -1);
    p->setMargins(x, y, 0, 0);
    window->addView(view, p);
  };
  auto panel = std::make_shared<droid::FrameLayout>(activity.get());
  panel->setBackground(std::make_shared<droid::ColorDrawable>(static_cast<int>(0xFF336699u)));
  // Its border: the strip lies on it only inside its padding.
  panel->setPadding(10, 10, 10, 10);
  at(panel, 0, 100, 400, 200);
  auto label = std::make_shared<droid::TextView>(activity.get());
  label->setText("Texto");
  at(label, 150, 180, 100, 30);
  auto hidden = std::make_shared<droid::TextView>(activity.get());
  hidden->setText("Oculto");
  hidden->setVisibility(GONE);
  at(hidden, 0, 0, 400, 400);
  content()->addView(window, std::make_shared<droid::FrameLayout::LayoutParams>(400, 400, -1));
  frame();

  struct Case {
    int preferred, expected;
    const char* why;
  };
  for (const Case& c : {Case{40, 40, "on nothing"}, Case{120, 120, "wholly on the panel"},
                        Case{185, 210, "on the text: below it, as near as above"},
                        Case{165, 160, "on the text: above it, nearer"},
                        Case{90, 80, "across the panel's top edge: above it, nearer"},
                        Case{95, 110, "across the panel's top edge: inside its padding, nearer"},
                        Case{290, 300, "across its bottom edge"}}) {
    EXPECT_EQ(HudNotice::clearTop(window.get(), 100, 200, 20, c.preferred, 0, 380), c.expected)
        << c.why;
  }
  // A strip beside the text's columns keeps its place.
  EXPECT_EQ(HudNotice::clearTop(window.get(), 260, 100, 20, 185, 0, 380), 185);
  // A control everywhere: nothing clear.
  auto wall = std::make_shared<droid::View>(activity.get());
  wall->setClickable(true);
  at(wall, 0, 0, 400, 400);
  frame();
  EXPECT_EQ(HudNotice::clearTop(window.get(), 100, 200, 20, 185, 0, 380), 185);
}

TEST_F(NoticeTest, BeforeTheWorldANoticeHidesAfterItsDisplayTime) {
  layOut(1280, 720);
  const struct {
    const char* name;
    bool error;
    int ms;
  } cases[] = {{"information", false, 2400}, {"failure", true, 4200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    activity->toast("abc", c.error);
    advance(0);
    EXPECT_EQ(shown(), c.error ? "!  abc" : "\u2713  abc");
    EXPECT_EQ(notice().getVisibility(), VISIBLE);
    advance(c.ms - 1);
    EXPECT_EQ(notice().getVisibility(), VISIBLE);
    advance(1);
    EXPECT_EQ(notice().getVisibility(), GONE);
  }
  // A new notice within the time replaces the text and starts its own time.
  activity->toast("um", false);
  advance(2000);
  activity->toast("dois", true);
  advance(0);
  EXPECT_EQ(shown(), "!  dois");
  advance(4199);
  EXPECT_EQ(notice().getVisibility(), VISIBLE);
  advance(1);
  EXPECT_EQ(notice().getVisibility(), GONE);
}

TEST_F(NoticeTest, InTheWorldWithoutAHudTheScreenNoticeStays) {
  layOut(1280, 720);
  enterWorld();
  activity->showToast("abc", false, droid::JSONObject(nullptr));
  EXPECT_EQ(notice().getParent(), content());
  advance(60000);
  EXPECT_EQ(notice().getVisibility(), VISIBLE);
  leaveWorld();
}

TEST_F(NoticeTest, TheScreenCardFollowsTheRoot) {
  const struct {
    int width, height;
    float density;
    int w, x, h;  // dp, except h: pixels
  } cases[] = {
      {1000, 720, 1, 520, 240, 40}, {1000, 720, 2, 520, 240, 80}, {400, 720, 1, 360, 20, 40},
      {400, 60, 1, 360, 20, 28},    {400, 20, 1, 360, 20, 1},     {400, 32, 2, 360, 20, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " dp at " +
                 std::to_string(c.density));
    droid::FrameLayout* root = layOut(c.width, c.height, c.density);
    activity->showToast("abc", false, droid::JSONObject(nullptr));
    ASSERT_EQ(notice().getParent(), root);
    const auto& p = params(notice());
    EXPECT_EQ(p.width, round(static_cast<float>(c.w) * c.density));
    EXPECT_EQ(p.leftMargin, round(static_cast<float>(c.x) * c.density));
    EXPECT_EQ(p.topMargin, round(16 * c.density));
    EXPECT_EQ(p.height, c.h);
    EXPECT_EQ(notice().text->maxLines, 2);
  }
}

TEST_F(NoticeTest, NoticesAskedForBeforeTheFirstLayoutShowTheLastOnce) {
  droid::FrameLayout* root = content();
  ASSERT_EQ(root->getWidth(), 0);
  const size_t listeners = root->layoutChangeListeners.size();
  activity->showToast("um", false, droid::JSONObject(nullptr));
  activity->showToast("dois", false, droid::JSONObject(nullptr));
  activity->showToast("tr\u00EAs", true, droid::JSONObject(nullptr));
  EXPECT_EQ(root->layoutChangeListeners.size(), listeners + 1);
  EXPECT_EQ(notice().getParent(), nullptr);

  frame();
  EXPECT_EQ(notice().getParent(), root);
  EXPECT_EQ(shown(), "!  tr\u00EAs");
  EXPECT_EQ(notice().getVisibility(), VISIBLE);
  EXPECT_EQ(root->layoutChangeListeners.size(), listeners);
}

TEST_F(NoticeTest, AWaitingNoticeKeepsNeitherItselfNorItsRootAlive) {
  droid::FrameLayout* root = content();
  ASSERT_EQ(root->getWidth(), 0);
  const size_t listeners = root->layoutChangeListeners.size();
  // Released by the activity, and dropped by hand without a release.
  activity->showToast("um", false, droid::JSONObject(nullptr));
  std::weak_ptr<HudNotice> released = MainActivityProbe::notifier(*activity).notice;
  MainActivityProbe::notifier(*activity).release();
  EXPECT_TRUE(released.expired());
  EXPECT_EQ(root->layoutChangeListeners.size(), listeners);

  auto dropped = std::make_shared<HudNotice>(activity.get());
  dropped->presentScreen(root, "dois", false);
  EXPECT_EQ(root->layoutChangeListeners.size(), listeners + 1);
  std::weak_ptr<HudNotice> weak = dropped;
  dropped.reset();
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(root->layoutChangeListeners.size(), listeners);
  frame();
}

TEST_F(NoticeTest, WithoutAContentRootNothingShowsAndItIsLoggedOnce) {
  testing_support::LogLines log;
  auto notice = std::make_shared<HudNotice>(activity.get());
  notice->presentScreen(nullptr, "abc", false);
  notice->presentScreen(nullptr, "abc", true);
  EXPECT_EQ(notice->getVisibility(), GONE);
  EXPECT_EQ(notice->getParent(), nullptr);
  const std::vector<std::string> lines = log.lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("HudNotice") != std::string::npos;
                          }),
            1);
}

// The strip over the HUD: a frame of the activity at 1280 x 720 and the
// geometry of that viewport.
class HudStripTest : public NoticeTest {
 protected:
  void SetUp() override {
    NoticeTest::SetUp();
    root = std::make_shared<droid::FrameLayout>(activity.get());
    activity->setContentView(root);
    frame();
    notice = std::make_shared<HudNotice>(activity.get());
  }
  void TearDown() override {
    notice->release();
    notice.reset();
    NoticeTest::TearDown();
  }
  void present(const std::string& text,
               const droid::JSONObject& receipt = droid::JSONObject(nullptr)) {
    notice->presentHud(root.get(), geometry, false, false, text, false, receipt);
  }
  droid::WindowManager::Window* window() {
    return droid::t2::findWindowOfRoot(notice->layer.get());
  }
  // The window's place in the stack, bottom first; -1 when not in it.
  int stackIndex(droid::WindowManager::Window* which) {
    const auto& stack = host->windows();
    for (size_t i = 0; i < stack.size(); ++i)
      if (stack[i].get() == which && !which->removed) return static_cast<int>(i);
    return -1;
  }
  size_t liveWindows() {
    size_t n = 0;
    for (const auto& w : host->windows()) n += w->removed ? 0 : 1;
    return n;
  }

  NativeHudGeometry geometry{1280, 720, 1.0f};
  std::shared_ptr<droid::FrameLayout> root;
  std::shared_ptr<HudNotice> notice;
};

TEST_F(HudStripTest, AShortTextIsAsWideAsItselfAndCentredInTheBand) {
  present("abc");
  const float u = geometry.unit;
  const int band = round(313 * u);
  droid::WindowManager::Window* layer = window();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->params.flags, 0x318);
  EXPECT_EQ(layer->params.type, 2);
  EXPECT_EQ(layer->params.format, 1);
  EXPECT_EQ(layer->params.gravity, 51);
  EXPECT_EQ(layer->params.width, band);
  EXPECT_EQ(layer->params.height, round(22 * u));
  EXPECT_EQ(layer->params.x, round(geometry.notice.x * u));
  EXPECT_EQ(layer->params.y, round(geometry.notice.y * u));

  const int width = static_cast<int>(std::ceil(notice->text->paint.measureText("\u2713  abc"))) +
                    2 * round(9 * u) + 2;
  ASSERT_LT(width, band);
  EXPECT_EQ(params(*notice).width, width);
  EXPECT_EQ(params(*notice).leftMargin, (band - width) / 2);
  EXPECT_EQ(params(*notice).height, round(22 * u));
  frame();
  EXPECT_EQ(notice->getWidth(), width);
  EXPECT_EQ(notice->text->layout->getLineCount(), 1);

  // A text longer than the strip's lines hold fills them, as wide as the
  // band, and is cut on the last with an ellipsis.
  present(std::string(200, 'w'));
  EXPECT_EQ(params(*notice).width, band);
  EXPECT_EQ(params(*notice).leftMargin, 0);
  frame();
  ASSERT_NE(notice->text->layout, nullptr);
  EXPECT_EQ(notice->text->layout->getLineCount(), HudNotice::MAX_HUD_LINES);
  EXPECT_GT(notice->text->layout->getEllipsisCount(HudNotice::MAX_HUD_LINES - 1), 0);
}

// The turned-on PvP warning is read whole on the smallest and the usual
// screen in every language: the strip takes the lines it needs, grown up
// from the band's foot, its text never cut and never under 11 px.
TEST_F(HudStripTest, ALongNoticeShowsWholeOnMoreLines) {
  for (const auto& [width, height] : {std::pair{800, 600}, {1280, 720}}) {
    const NativeHudGeometry hud(width, height, 1.0f);
    const float u = hud.unit;
    for (const char* code : {"pt-BR", "en", "es"}) {
      activity->changeLanguage(code);
      for (const char* key : {"main.event.pvp_on", "main.event.pvp_on.female"}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height << " " << code << " " << key);
        const std::string message = activity->t(key);
        notice->presentHud(root.get(), hud, false, false, message, false,
                           droid::JSONObject(nullptr));
        frame();
        const droid::TextView& text = *notice->text;
        ASSERT_NE(text.layout, nullptr);
        const int lines = text.layout->getLineCount();
        EXPECT_GE(lines, 2);
        for (int line = 0; line < lines; ++line) EXPECT_EQ(text.layout->getEllipsisCount(line), 0);
        EXPECT_EQ(text.layout->getLineEnd(lines - 1),
                  static_cast<int>(droid::jstr::length(notice->marked(message, false))));
        EXPECT_GE(text.effectiveTextSize(), 11.0f);
        // Every line inside the strip, the strip inside the layer, whose foot
        // is the band's.
        EXPECT_LE(text.layout->getHeight(),
                  text.getHeight() - text.getPaddingTop() - text.getPaddingBottom());
        EXPECT_EQ(notice->getHeight(), window()->params.height);
        EXPECT_EQ(window()->params.y + window()->params.height,
                  round(hud.notice.y * u) + round(hud.notice.height * u));
        EXPECT_LE(notice->getWidth(), round(hud.notice.width * u));
      }
    }
  }
  // A short one goes back to the band's one line.
  notice->presentHud(root.get(), geometry, false, false, "abc", false, droid::JSONObject(nullptr));
  frame();
  EXPECT_EQ(notice->text->layout->getLineCount(), 1);
  EXPECT_EQ(window()->params.height, round(22 * geometry.unit));
  EXPECT_EQ(window()->params.y, round(geometry.notice.y * geometry.unit));
}

TEST_F(HudStripTest, AFreshNoticeComesBackOnTopAndAReflowMovesItInPlace) {
  present("um");
  frame();
  auto later = std::make_shared<droid::FrameLayout>(activity.get());
  activity->viewManager.addView(later, droid::test::params(100, 100));
  frame();
  droid::WindowManager::Window* laterWindow = droid::t2::findWindowOfRoot(later.get());
  ASSERT_LT(stackIndex(window()), stackIndex(laterWindow));

  present("dois");
  droid::WindowManager::Window* layer = window();
  EXPECT_GT(stackIndex(layer), stackIndex(laterWindow));

  // A reflow for another viewport moves the same window.
  const NativeHudGeometry smaller(1000, 600, 1.0f);
  notice->reflowHud(root.get(), smaller, false, false);
  EXPECT_EQ(window(), layer);
  EXPECT_EQ(layer->params.x, round(smaller.notice.x * smaller.unit));
  EXPECT_EQ(layer->params.width, round(313 * smaller.unit));
  EXPECT_EQ(notice->text->text.toString(), "\u2713  dois");
  // raise() puts it on top again without a new notice.
  activity->viewManager.removeViewImmediate(later.get());
  activity->viewManager.addView(later, droid::test::params(100, 100));
  notice->raise();
  EXPECT_GT(stackIndex(window()), stackIndex(droid::t2::findWindowOfRoot(later.get())));
  activity->viewManager.removeViewImmediate(later.get());
}

TEST_F(HudStripTest, WithoutALayerTheOperationsDoNothing) {
  const size_t windows = liveWindows();
  notice->raise();
  notice->leaveGame();
  notice->reflowHud(root.get(), geometry, false, false);
  notice->clear();
  notice->clear();
  EXPECT_EQ(liveWindows(), windows);
  EXPECT_EQ(notice->getParent(), nullptr);

  // Shown, then cleared twice and left: one window came and went.
  present("abc");
  EXPECT_EQ(liveWindows(), windows + 1);
  notice->clear();
  notice->clear();
  notice->leaveGame();
  notice->raise();
  notice->reflowHud(root.get(), geometry, false, false);
  EXPECT_EQ(liveWindows(), windows);
  EXPECT_EQ(notice->getVisibility(), GONE);
}

TEST_F(HudStripTest, AReceiptShowsItsTitleIconsCountsMoreAndDetail) {
  // `n` items of one each, and the row of a card that lists 16 of them.
  const auto many = [](int n, const std::string& rest) {
    std::string items;
    for (int i = 0; i < n; ++i) items += std::string(i ? "," : "") + R"({"iconIndex": 0})";
    return R"({"title": "T", "items": [)" + items + "]" + rest + "}";
  };
  const auto sixteen = [](std::vector<std::string> tail) {
    std::vector<std::string> row{"T"};
    row.insert(row.end(), 16, "icon");
    row.insert(row.end(), tail.begin(), tail.end());
    return row;
  };
  const struct {
    const char* name;
    std::string receipt;
    std::vector<std::string> row;  // a text, or "icon"
  } cases[] = {
      {"sixteen fit", many(16, ""), sixteen({})},
      {"the rest counted", many(19, ""), sixteen({"+3"})},
      {"the rest counted with more", many(18, R"(, "more": 5, "detail": "D")"),
       sixteen({"+7", "D"})},
      {"everything",
       R"({"title": "T", "items": [{"iconIndex": 0, "count": 1}, 7,
           {"iconIndex": 1, "count": 3}], "more": 2, "detail": "D"})",
       {"T", "icon", "icon", "\u00D73", "+2", "D"}},
      {"no title", R"({"items": [{"iconIndex": 2}], "more": 0, "detail": ""})", {"", "icon"}},
      {"only a detail", R"({"title": "T", "items": [], "detail": "+250"})", {"T", "+250"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    present("abc", droid::JSONObject(c.receipt));
    std::vector<std::string> row;
    for (int i = 0; i < notice->receiptRow->getChildCount(); ++i) {
      droid::View* child = notice->receiptRow->getChildAt(i);
      if (auto* label = dynamic_cast<droid::TextView*>(child)) {
        row.push_back(label->text.toString());
        EXPECT_EQ(static_cast<uint32_t>(label->getCurrentTextColor()), 0xFFDCEBD2u);
      } else if (auto* image = dynamic_cast<droid::ImageView*>(child)) {
        EXPECT_NE(image->getDrawable(), nullptr);
        row.push_back("icon");
      }
    }
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(notice->text->getVisibility(), GONE);
    EXPECT_EQ(notice->receiptRow->getVisibility(), VISIBLE);
    // The card as wide as it measures, centred in the band.
    const int band = round(313 * geometry.unit);
    EXPECT_EQ(params(*notice).width, notice->receiptRow->getMeasuredWidth());
    EXPECT_EQ(params(*notice).leftMargin, (band - params(*notice).width) / 2);
  }
  // The next notice without a receipt is text again, and so is one whose
  // receipt names nothing received: its words say what happened.
  for (const char* nothing : {"", R"({"title": "T", "items": {"a": 1}})",
                              R"({"title": "T", "items": [7], "more": 0, "detail": ""})", "{}"}) {
    SCOPED_TRACE(nothing);
    if (*nothing)
      present("Troca concluída.", droid::JSONObject(nothing));
    else
      present("Troca concluída.");
    EXPECT_EQ(notice->text->getVisibility(), VISIBLE);
    EXPECT_EQ(notice->receiptRow->getVisibility(), GONE);
    EXPECT_EQ(notice->text->text.toString(), "\u2713  Troca concluída.");
  }
}

}  // namespace
}  // namespace orvek
