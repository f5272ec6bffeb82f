// The activity's notice and broadcast banner in the world: events with
// feedback and broadcasts from the state, the feedback line over the HUD,
// the HUD builds that place them again and the world's end that lets them go.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/popup.h"
#include "game/common/Json.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/social/BroadcastBanner.h"
#include "game/social/HudNotice.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

class NoticesInWorldTest : public test::InWorldTest {
 protected:
  void SetUp() override {
    InWorldTest::SetUp();
    frame();
    MainActivityProbe::buildHud(*activity, 1280, 720);
    ASSERT_NE(activity->hud(), nullptr);
    // The first state only takes note of the events it lists.
    deliver(withEvents("[]"), droid::JSONObject());
  }
  droid::JSONObject withEvents(const std::string& events) {
    droid::JSONObject s = state();
    s.put("events", droid::Obj(droid::JSONArray(events)));
    return s;
  }
  std::shared_ptr<HudNotice> notice() { return MainActivityProbe::notifier(*activity).notice; }
  std::shared_ptr<BroadcastBanner> banner() {
    return MainActivityProbe::notifier(*activity).banner;
  }
  droid::WindowManager::Window* layer() {
    return notice() ? droid::t2::findWindowOfRoot(notice()->layer.get()) : nullptr;
  }
  // The HUD's notice band on the screen: its top and its height.
  int bandTop() const {
    const NativeHudGeometry& g = activity->hud()->geometry;
    return static_cast<int>(std::floor(g.notice.y * g.unit + 0.5f));
  }
  int bandHeight() const {
    const NativeHudGeometry& g = activity->hud()->geometry;
    return static_cast<int>(std::floor(g.notice.height * g.unit + 0.5f));
  }
  // A view's rectangle on the screen.
  static droid::Rect onScreen(droid::View& view) {
    int at[2] = {0, 0};
    view.getLocationOnScreen(at);
    return {at[0], at[1], at[0] + view.getWidth(), at[1] + view.getHeight()};
  }
  // The notice layer's rectangle on the screen (it has to be there).
  droid::Rect strip() {
    const droid::WindowManager::LayoutParams& p = layer()->params;
    return {p.x, p.y, p.x + p.width, p.y + p.height};
  }
};

constexpr const char* kLoot = R"([{"id": "e1", "type": "loot", "text": "Saque coletado",
    "feedback": {"error": false, "itemReceipt": {"title": "Saque",
      "items": [{"iconIndex": 0, "count": 2}], "more": 0, "detail": "+15"}}}])";

TEST_F(NoticesInWorldTest, AnEventWithFeedbackShowsItsReceiptOverTheHudOnce) {
  deliver(withEvents(kLoot), droid::JSONObject());
  advance(120);
  ASSERT_NE(notice(), nullptr);
  ASSERT_NE(layer(), nullptr);
  EXPECT_EQ(notice()->getParent(), notice()->layer.get());
  EXPECT_EQ(notice()->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(notice()->receiptRow->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(notice()->text->text.toString(), "\u2713  Saque coletado");
  const NativeHudGeometry& g = activity->hud()->geometry;
  EXPECT_EQ(layer()->params.y, static_cast<int>(std::floor(g.notice.y * g.unit + 0.5f)));

  // The same event in the next states takes no effect again; the queue
  // clears the notice once its time is up.
  deliver(withEvents(kLoot), droid::JSONObject());
  advance(120);
  advance(2400);
  EXPECT_EQ(notice()->getVisibility(), droid::View::GONE);
  EXPECT_EQ(layer(), nullptr);
  deliver(withEvents(kLoot), droid::JSONObject());
  advance(120);
  EXPECT_EQ(notice()->getVisibility(), droid::View::GONE);
}

// What came to the player (a letter waiting or arriving, another player who
// joined, left or declined) is news and wears no tick; the answer to the
// player's own act (a send, her decline, a sale, a trade's receipt) is a
// success and does, and a refused line keeps its own mark.
TEST_F(NoticesInWorldTest, OnlyASuccessWearsTheTick) {
  const struct {
    const char* type;
    const char* text;
    bool error;
    const char* mark;
    bool receipt = false;
  } cases[] = {
      {"mail", "Você tem cartas não lidas: 1.", false, ""},
      {"mail", "Nova carta de Bia: Oi", false, ""},
      {"mail", "Mensagem enviada para Bia.", false, HudNotice::SUCCESS_MARK},
      {"mail", "Nova carta de Bia: Oi", true, HudNotice::FAILURE_MARK},
      {"loot", "Saque coletado", false, HudNotice::SUCCESS_MARK},
      {"party", "Bia entrou no grupo.", false, ""},
      {"party", "Bia saiu do grupo.", false, ""},
      {"party", "Bia recusou o convite de grupo.", false, ""},
      {"party", "Convite de grupo recusado.", false, HudNotice::SUCCESS_MARK},
      {"trade", "Bia recusou a troca.", false, ""},
      {"trade", "Bia cancelou a troca.", false, ""},
      {"trade", "Venda confirmada: +5 moedas.", false, HudNotice::SUCCESS_MARK},
      {"trade", "Troca concluída.", false, HudNotice::SUCCESS_MARK, true},
  };
  int n = 0;
  for (const auto& c : cases) {
    droid::JSONObject event = Json::obj("id", "m" + std::to_string(++n), "type",
                                        std::string(c.type), "text", std::string(c.text));
    droid::JSONObject feedback = Json::obj("error", c.error);
    if (c.receipt) {
      feedback.put("itemReceipt", droid::Obj(droid::JSONObject(R"({"title": "Troca",
          "items": [{"iconIndex": 0, "count": 1}], "more": 0, "detail": ""})")));
    }
    event.put("feedback", droid::Obj(feedback));
    droid::JSONArray events;
    events.put(droid::Obj(event));
    droid::JSONObject s = state();
    s.put("events", droid::Obj(events));
    deliver(s, droid::JSONObject());
    advance(120);
    ASSERT_NE(notice(), nullptr) << c.text;
    const std::string words = MainActivityProbe::eventText(*activity, droid::Obj(event));
    EXPECT_EQ(notice()->text->text.toString(), c.mark + words) << c.text;
    activity->clearFeedback();
  }
}

// A language change in the world rewords every window; the feedback line and
// what waits behind it were worded in the old language, so they go with it.
// The banner (a player's words) stays.
TEST_F(NoticesInWorldTest, ALanguageChangeLetsTheNoticesOfTheOldLanguageGo) {
  activity->showBroadcast("Ana: oi");
  deliver(withEvents(kLoot), droid::JSONObject());
  activity->queueFeedback("Você está longe demais.", true, true, droid::JSONObject(nullptr));
  activity->queueFeedback("Alvo inválido.", true, true, droid::JSONObject(nullptr));
  advance(120);
  ASSERT_NE(notice(), nullptr);
  ASSERT_EQ(notice()->getVisibility(), droid::View::VISIBLE);
  ASSERT_FALSE(MainActivityProbe::feedback(*activity)->waiting.empty());
  ASSERT_NE(banner(), nullptr);

  activity->changeLanguage(activity->i18n->code() == "es" ? "en" : "es");
  advance(120);
  EXPECT_EQ(notice()->getVisibility(), droid::View::GONE);
  EXPECT_TRUE(MainActivityProbe::feedback(*activity)->waiting.empty());
  EXPECT_EQ(MainActivityProbe::feedback(*activity)->shownUntil, 0);
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->getVisibility(), droid::View::VISIBLE);
  // Nothing of the old language comes back once the shown one's time is up.
  advance(4400);
  EXPECT_EQ(notice()->getVisibility(), droid::View::GONE);
}

TEST_F(NoticesInWorldTest, AWelcomeOnlyTakesNoteOfItsEvents) {
  // A state without events, or with rows that are no objects, is no failure.
  EXPECT_NO_THROW(MainActivityProbe::acceptEvents(*activity, state(), false));
  EXPECT_NO_THROW(
      MainActivityProbe::acceptEvents(*activity, withEvents(R"([7, "x", null])"), false));
  droid::JSONObject welcome;
  welcome.put("welcome", true);
  deliver(withEvents(kLoot), welcome);
  advance(120);
  EXPECT_EQ(notice(), nullptr);
  deliver(withEvents(kLoot), droid::JSONObject());
  advance(120);
  EXPECT_EQ(notice(), nullptr);
}

TEST_F(NoticesInWorldTest, ABroadcastShowsInTheBannerOverTheHud) {
  deliver(withEvents(R"([{"id": "b1", "type": "broadcast", "text": "Sistema: bom dia"}])"),
          droid::JSONObject());
  advance(0);
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->getParent(), content.get());
  EXPECT_EQ(banner()->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(banner()->sender, "Sistema");
  EXPECT_EQ(banner()->message, "bom dia");
  // Above the HUD in the frame.
  EXPECT_EQ(content->getChildAt(content->getChildCount() - 1), banner().get());

  // Outside the world a broadcast is dropped.
  MainActivityProbe::notifier(*activity).release();
  leaveWorld();
  activity->showBroadcast("Sistema: ninguém vê");
  advance(0);
  EXPECT_EQ(banner(), nullptr);
  enterWorld();
}

TEST_F(NoticesInWorldTest, ANewHudPlacesTheNoticeAndTheBannerAgain) {
  activity->showToast("abc", false, droid::JSONObject(nullptr));
  activity->showBroadcast("Ana: oi");
  advance(0);
  droid::WindowManager::Window* before = layer();
  ASSERT_NE(before, nullptr);

  host->setSurfaceSize(1000, 600, 1.0f);
  frame();
  MainActivityProbe::buildHud(*activity, 1000, 600);
  const NativeHudGeometry& g = activity->hud()->geometry;
  EXPECT_EQ(layer(), before);
  EXPECT_EQ(layer()->params.x, static_cast<int>(std::floor(g.notice.x * g.unit + 0.5f)));
  EXPECT_FLOAT_EQ(banner()->unit, g.unit);
  EXPECT_EQ(content->getChildAt(content->getChildCount() - 1), banner().get());
}

TEST_F(NoticesInWorldTest, LeavingTheWorldLetsThemGo) {
  activity->showToast("abc", false, droid::JSONObject(nullptr));
  activity->showBroadcast("Ana: oi");
  advance(0);
  const std::shared_ptr<BroadcastBanner> shown = banner();
  ASSERT_NE(shown, nullptr);
  const std::weak_ptr<HudNotice> weak = notice();

  activity->stopWorld();
  EXPECT_EQ(notice(), nullptr);
  EXPECT_EQ(banner(), nullptr);
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(shown->getParent(), nullptr);
  EXPECT_EQ(shown->getVisibility(), droid::View::GONE);
  frame();

  // The activity's end does the same.
  enterWorld();
  activity->showToast("abc", false, droid::JSONObject(nullptr));
  activity->showBroadcast("Ana: oi");
  advance(0);
  const std::shared_ptr<BroadcastBanner> again = banner();
  ASSERT_NE(again, nullptr);
  release();
  EXPECT_EQ(again->getParent(), nullptr);
}

TEST_F(NoticesInWorldTest, ADialogShownOverANoticeLeavesTheNoticeOnTop) {
  activity->showToast("abc", false, droid::JSONObject(nullptr));
  frame();
  ASSERT_NE(layer(), nullptr);
  auto dialog = std::make_shared<droid::Dialog>(activity.get(), 0);
  Immersive::show(dialog.get());
  frame();
  const auto& stack = host->windows();
  const auto index = [&](const droid::WindowManager::Window* w) {
    for (size_t i = 0; i < stack.size(); ++i)
      if (stack[i].get() == w) return static_cast<int>(i);
    return -1;
  };
  droid::WindowManager::Window* dialogWindow =
      droid::t2::findWindowOfRoot(dialog->getWindow()->getDecorView());
  ASSERT_NE(dialogWindow, nullptr);
  EXPECT_GT(index(layer()), index(dialogWindow));
  EXPECT_EQ(notice()->getVisibility(), droid::View::VISIBLE);

  // Dismissed, the notice is placed again one looper turn later.
  const int x = notice()->layerParams.x;
  notice()->layerParams.x = -1;  // forgotten: only a new placement restores it
  dialog->dismiss();
  EXPECT_EQ(notice()->layerParams.x, -1);
  advance(0);
  EXPECT_EQ(notice()->layerParams.x, x);
  EXPECT_EQ(layer()->params.x, x);
}

// A notice reads over any window: an opaque band of its own, above the
// window's views, and clear of the window's controls and text, here a
// button standing where the band would be.
TEST_F(NoticesInWorldTest, ANoticeOverAWindowStandsClearOfItsControlsOnABandOfItsOwn) {
  const int band = bandTop();
  // Where a window's content starts, read from a first window.
  NativeGameplayWindows::open(activity.get(), "Janela",
                              std::make_shared<droid::View>(activity.get()), "events");
  frame();
  droid::View* area = activity->openDialog->getWindow()->getDecorView()->findViewWithTag(
      droid::Obj(std::string(NativeGameplayWindows::CONTENT_TAG)));
  ASSERT_NE(area, nullptr);
  const int contentTop = onScreen(*area).top;

  auto column = std::make_shared<droid::LinearLayout>(activity.get());
  column->setOrientation(droid::LinearLayout::VERTICAL);
  auto above = std::make_shared<droid::View>(activity.get());
  column->addView(above, std::make_shared<droid::LinearLayout::LayoutParams>(
                             droid::LayoutParams::MATCH_PARENT, band - contentTop - 10));
  auto button = std::make_shared<droid::Button>(activity.get());
  button->setText("Aceitar");
  column->addView(button, std::make_shared<droid::LinearLayout::LayoutParams>(
                              droid::LayoutParams::MATCH_PARENT, 50));
  // A little below it, the content still fits the window at full size (a
  // taller one would be shrunk to fit, its button no longer on the band).
  column->addView(
      std::make_shared<droid::View>(activity.get()),
      std::make_shared<droid::LinearLayout::LayoutParams>(droid::LayoutParams::MATCH_PARENT, 10));
  NativeGameplayWindows::open(activity.get(), "Janela", column, "team");
  frame();
  const droid::Rect pressed = onScreen(*button);
  ASSERT_LT(pressed.top, band + bandHeight());
  ASSERT_GT(pressed.bottom, band);

  activity->showToast("Convite enviado.", false, droid::JSONObject(nullptr));
  frame();
  ASSERT_NE(layer(), nullptr);
  droid::Rect shown = strip();
  EXPECT_NE(layer()->params.y, band);
  EXPECT_FALSE(shown.intersect(pressed));
  auto* background = dynamic_cast<droid::GradientDrawable*>(notice()->getBackground().get());
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(static_cast<uint32_t>(background->solidColor) >> 24, 0xFFu);
  EXPECT_EQ(static_cast<uint32_t>(background->strokeColor) >> 24, 0xFFu);

  // Without the window it goes back to its band.
  activity->closeDialog();
  advance(0);
  frame();
  EXPECT_EQ(layer()->params.y, band);
}

// What stands over the open window (an item card opened from a cell) is as
// much in the way: the strip stands clear of the card's button on the band.
TEST_F(NoticesInWorldTest, ANoticeStandsClearOfACardOverTheOpenWindow) {
  const int band = bandTop();
  const int height = bandHeight();
  // A window with nothing on the band.
  NativeGameplayWindows::open(activity.get(), "Janela",
                              std::make_shared<droid::View>(activity.get()), "events");
  frame();
  // A card over it whose button stands where the band is, across its width.
  auto card = std::make_shared<droid::FrameLayout>(activity.get());
  auto use = std::make_shared<droid::Button>(activity.get());
  use->setText("Usar");
  card->addView(use, std::make_shared<droid::FrameLayout::LayoutParams>(
                         droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT));
  const int width = activity->contentSize().first;
  droid::PopupWindow popup(card, width, height + 20, false);
  popup.showAtLocation(activity->openDialog->getWindow()->getDecorView(),
                       droid::Gravity::TOP | droid::Gravity::LEFT, 0, band - 10);
  frame();
  popup.update(0, 2 * (band - 10) - onScreen(*card).top, width, height + 20);
  frame();
  const droid::Rect pressed = onScreen(*use);
  ASSERT_LT(pressed.top, band + height);
  ASSERT_GT(pressed.bottom, band);

  activity->showToast("Tu vida ya est\u00e1 llena.", true, droid::JSONObject(nullptr));
  frame();
  ASSERT_NE(layer(), nullptr);
  droid::Rect shown = strip();
  EXPECT_FALSE(shown.intersect(pressed)) << "the strip at " << layer()->params.y;

  // With the card gone it goes back to the band.
  popup.dismiss();
  frame();
  activity->showToast("Pronto.", false, droid::JSONObject(nullptr));
  frame();
  EXPECT_EQ(layer()->params.y, band);
}

TEST_F(NoticesInWorldTest, ABroadcastNeverLiesUnderAWindow) {
  // One that comes while a window is open waits for it to close.
  activity->events();
  frame();
  ASSERT_TRUE(activity->covered());
  deliver(withEvents(R"([{"id": "b1", "type": "broadcast", "text": "Sistema: bom dia"}])"),
          droid::JSONObject());
  advance(0);
  EXPECT_TRUE(banner() == nullptr || banner()->getVisibility() != droid::View::VISIBLE);
  activity->closeDialog();
  advance(0);
  frame();
  ASSERT_NE(banner(), nullptr);
  EXPECT_EQ(banner()->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(banner()->message, "bom dia");
  // One on screen when a window opens is taken down and shows again, from
  // its start, once the window has gone.
  advance(1000);
  activity->events();
  frame();
  EXPECT_NE(banner()->getVisibility(), droid::View::VISIBLE);
  activity->closeDialog();
  advance(0);
  frame();
  EXPECT_EQ(banner()->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(banner()->message, "bom dia");
  EXPECT_EQ(banner()->shownAt, droid::SystemClock::uptimeMillis());
}

// The player invited is told at once, once per invitation; one waiting
// since before a welcome is marked on the party button but not told again.
TEST_F(NoticesInWorldTest, AnInvitationIsToldOnceWhenItArrives) {
  activity->i18n->setLanguage("en");
  const auto invited = [&](const std::string& invites, bool welcome) {
    droid::JSONObject s = state();
    s.put("partyInvites", droid::Obj(droid::JSONArray(invites)));
    droid::JSONObject message;
    if (welcome) message.put("welcome", true);
    activity->clearFeedback();
    deliver(s, message);
    advance(200);
    return notice() && notice()->getVisibility() == droid::View::VISIBLE
               ? notice()->text->text.toString()
               : std::string();
  };
  const std::string bia = R"({"id": "p-c2", "name": "Bia"})";
  const std::string caio = R"({"id": "p-c3", "name": "Caio"})";
  // News: the words alone, without the tick of a success.
  EXPECT_EQ(invited("[" + bia + "]", false), activity->t("main.party.invited_notice", "Bia"));
  EXPECT_EQ(invited("[" + bia + "]", false), "");
  EXPECT_EQ(invited("[" + bia + "," + caio + "]", false),
            activity->t("main.party.invited_notice", "Caio"));
  EXPECT_EQ(NativeHudProbe::partyMark(*activity->hud())->text.toString(), "2");
  EXPECT_EQ(invited("[]", false), "");
  EXPECT_EQ(NativeHudProbe::partyMark(*activity->hud())->getVisibility(), droid::View::GONE);
  EXPECT_EQ(invited("[" + caio + "]", true), "");
  EXPECT_EQ(NativeHudProbe::partyMark(*activity->hud())->getVisibility(), droid::View::VISIBLE);
}

// A letter that waits or arrives marks the mail until it is read: the count
// the world tells at entry, one more per letter told of, the inbox's own
// when the mail comes; on the shortcuts toggle while the row with the mail
// button is folded away (beside the party's mark), else on the button.
TEST_F(NoticesInWorldTest, UnreadLettersMarkTheMailUntilRead) {
  activity->i18n->setLanguage("en");
  NativeHud& hud = *activity->hud();
  int n = 0;
  const auto told = [&](droid::JSONObject event) {
    event.put("id", "letter" + std::to_string(++n));
    event.put("type", std::string("mail"));
    event.put("feedback", Json::obj("error", false));
    droid::JSONArray events;
    events.put(droid::Obj(event));
    droid::JSONObject s = state();
    s.put("events", droid::Obj(events));
    deliver(s, droid::JSONObject());
    advance(120);
  };
  const auto keyed = [](const std::string& key, const std::string& args) {
    droid::JSONObject event = Json::obj("messageKey", key, "text", std::string("x"));
    event.put("messageArgs", droid::Obj(droid::JSONArray(args)));
    return event;
  };
  const auto spot = [&](const std::shared_ptr<droid::View>& owner, bool left) {
    auto at = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(owner->getLayoutParams());
    // A top corner, covering no more than half the button either way.
    const int size = hud.px(20), l = at->leftMargin, t = at->topMargin;
    int x = left ? l - hud.px(5) : l + at->width - hud.px(15);
    int y = t - hud.px(4);
    const int across = std::min(x + size, l + at->width) - std::max(x, l);
    if (2 * across > at->width + 1)
      x = left ? l + at->width / 2 - size : l + at->width - at->width / 2;
    if (2 * (y + size - t) > at->height + 1) y = t + at->height / 2 - size;
    return std::pair<int, int>{x, y};
  };
  const auto placed = [&] {
    auto p = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(
        NativeHudProbe::mailMark(hud)->getLayoutParams());
    return std::pair<int, int>{p->leftMargin, p->topMargin};
  };
  droid::JSONObject welcome;
  welcome.put("welcome", true);
  deliver(withEvents("[]"), welcome);
  ASSERT_TRUE(NativeHudProbe::mailMark(hud));
  ASSERT_TRUE(NativeHudProbe::shortcutsHidden(hud));
  EXPECT_EQ(NativeHudProbe::mailMark(hud)->getVisibility(), droid::View::GONE);

  const struct {
    droid::JSONObject event;
    const char* mark;
  } steps[] = {
      {keyed("main.event.mail_unread", "[2]"), "2"},
      {keyed("main.event.mail_new", R"(["Bia", "Oi"])"), "3"},
      {keyed("main.event.mail_new_untitled", R"(["Bia"])"), "4"},
      {Json::obj("text", std::string("Nova carta de Caio: Oi")), "5"},
      // The answer to the player's own send is no letter for her.
      {Json::obj("text", std::string("Mensagem enviada para Bia.")), "5"},
      {keyed("main.event.mail_unread", "[12]"), "9+"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.event.toString());
    told(step.event);
    EXPECT_EQ(NativeHudProbe::mailMark(hud)->getVisibility(), droid::View::VISIBLE);
    EXPECT_EQ(NativeHudProbe::mailMark(hud)->text.toString(), step.mark);
    EXPECT_EQ(placed(), spot(NativeHudProbe::shortcutsToggle(hud), true));
  }
  EXPECT_EQ(NativeHudProbe::mailMark(hud)->contentDescription,
            activity->t("hud.mail_unread", "12"));
  // A letter without a subject reads as one, with nothing after a colon.
  activity->clearFeedback();
  told(keyed("main.event.mail_new_untitled", R"(["Bia"])"));
  EXPECT_EQ(notice()->text->text.toString(), "New letter from Bia (no subject)");

  // The mail as the server sends it counts its own unread letters.
  droid::JSONObject mail(R"({"view": "mail", "data": {"inbox": [
      {"id": "a", "subject": "s", "read": false}, {"id": "b", "subject": "s", "read": true}],
      "sent": []}, "contacts": []})");
  droid::JSONObject message;
  message.put("feature", droid::Obj(mail));
  deliver(withEvents("[]"), message);
  EXPECT_EQ(NativeHudProbe::mailMark(hud)->text.toString(), "1");
  NativeHudProbe::shortcutsToggle(hud)->performClick();
  ASSERT_FALSE(NativeHudProbe::shortcutsHidden(hud));
  EXPECT_EQ(placed(), spot(NativeHudProbe::mailButton(hud), false));
  NativeHudProbe::shortcutsToggle(hud)->performClick();
  activity->closeDialog();

  // A new connection knows none until the world tells again.
  deliver(withEvents("[]"), welcome);
  EXPECT_EQ(NativeHudProbe::mailMark(hud)->getVisibility(), droid::View::GONE);
}

TEST_F(NoticesInWorldTest, ARefusalShowsAsOneWhateverItsFlagSays) {
  struct Case {
    const char* language;
    const char* text;
    bool refusal;
  } cases[] = {
      {"pt-BR", "Voc\u00ea n\u00e3o est\u00e1 em uma guilda.", true},
      {"en", "You are not in a guild.", true},
      {"es", "No est\u00e1s en un gremio.", true},
      {"en", "You examine the structure.", false},
  };
  int id = 0;
  for (const Case& c : cases) {
    activity->i18n->setLanguage(c.language);
    const std::string event = R"([{"id": "g)" + std::to_string(++id) +
                              R"(", "type": "gvg", "text": ")" + c.text +
                              R"(", "feedback": {"error": false}}])";
    deliver(withEvents(event), droid::JSONObject());
    advance(200);
    ASSERT_NE(notice(), nullptr) << c.text;
    EXPECT_EQ(notice()->error, c.refusal) << c.text;
    const std::string shown = notice()->text->text.toString();
    EXPECT_EQ(shown.rfind(c.refusal ? HudNotice::FAILURE_MARK : HudNotice::SUCCESS_MARK, 0), 0u)
        << shown;
    activity->clearFeedback();
  }
  // Before the world, on the card at the top of the screen, too.
  leaveWorld();
  activity->i18n->setLanguage("en");
  activity->toast("You are not in a guild.", false);
  advance(0);
  EXPECT_TRUE(notice()->error);
  enterWorld();
}

}  // namespace
}  // namespace orvek
