// The HUD of the real activity at the window sizes a desktop player meets,
// in every language: each control inside the window, the badges clear of
// each other and on a corner of their buttons, and the party list clear of
// the target card and of the broadcast banner.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeMinimap.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/social/BroadcastBanner.h"
#include "game/social/NativePartyList.h"
#include "game/social/Notifier.h"
#include "support/view_tree.h"

namespace orvek {
namespace {

using droid::JSONObject;
using droid::Rect;

const std::vector<std::pair<int, int>> kSizes = {
    {1280, 720}, {1024, 640}, {800, 600}, {1280, 900}, {720, 1280}};

Rect onScreen(droid::View& view) {
  int at[2] = {0, 0};
  view.getLocationOnScreen(at);
  return Rect(at[0], at[1], at[0] + view.getWidth(), at[1] + view.getHeight());
}

bool shown(const droid::View* view) {
  for (; view; view = view->getParent()) {
    if (view->getVisibility() != droid::View::VISIBLE) return false;
  }
  return true;
}

bool meet(Rect a, const Rect& b) { return a.intersect(b); }

// Whether `above` is drawn after `below`: a later child of the group where
// their lines of parents meet.
bool drawnOver(const droid::View* above, const droid::View* below) {
  for (const droid::View* a = above; a; a = a->getParent()) {
    const droid::ViewGroup* group = a->getParent();
    if (!group) break;
    for (const droid::View* b = below; b; b = b->getParent()) {
      if (b->getParent() == group) return group->indexOfChild(a) > group->indexOfChild(b);
    }
  }
  return false;
}

// Whether `view` is `outer` or lies inside it.
bool within(const droid::View* view, const droid::View* outer) {
  for (; view; view = view->getParent()) {
    if (view == outer) return true;
  }
  return false;
}

bool inside(const Rect& outer, const Rect& r) {
  return r.left >= outer.left && r.top >= outer.top && r.right <= outer.right &&
         r.bottom <= outer.bottom;
}

std::string text(const Rect& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + " " +
         std::to_string(r.width()) + "x" + std::to_string(r.height()) + ")";
}

std::string name(const droid::View& view) {
  std::string out = view.getTag().toString();
  if (const auto* label = dynamic_cast<const droid::TextView*>(&view)) {
    out += " \"" + label->text.toString() + "\"";
  }
  return out.empty() ? view.contentDescription : out;
}

class HudLayout : public test::InWorldTest {
 protected:
  // The base state with a party of three, one of them in sight.
  static JSONObject party() {
    JSONObject s = state();
    const JSONObject data = JSONObject(
        droid::Files::readString(droid::File(ORVEK_SOURCE_DIR "/tests/game/social/party.json")));
    s.put("partyStatus", data.getJSONObject("partyStatus"));
    s.put("entities", data.getJSONArray("entities"));
    return s;
  }
  // The HUD for the size and language, with counts on its badges; held
  // here, as a change of language builds the activity's HUD again.
  NativeHud& stage(int w, int h, const char* code) {
    host->setSurfaceSize(w, h, 1.0f);
    activity->changeLanguage(code);
    activity->snapshot = party();
    activity->targetId = "p-bruna";
    frame();
    MainActivityProbe::buildHud(*activity, w, h);
    frame();
    held = activity->hud();
    held->update(activity->snapshot);
    held->setChatUnread(12);
    held->setUnreadLetters(3);
    NativeHudProbe::setPartyInvites(*held, 2);
    frame();
    EXPECT_EQ(held, activity->hud());
    return *held;
  }
  std::shared_ptr<NativeHud> held;
};

// Every view the HUD shows lies inside the window; every key and count
// badge stands on a corner of its button, covering no more of it and no
// other badge, and no control is drawn over a badge, with the shortcut row
// folded away and shown.
TEST_F(HudLayout, ControlsStayInsideTheWindowAndBadgesOnTheirCorners) {
  std::vector<std::string> found;
  for (const auto& [w, h] : kSizes) {
    for (const char* code : I18n::CODES) {
      NativeHud& hud = stage(w, h, code);
      for (const bool folded : {true, false}) {
        if (NativeHudProbe::shortcutsHidden(hud) != folded) {
          NativeHudProbe::shortcutsToggle(hud)->performClick();
          frame();
        }
        const std::string where = std::string(code) + " " + std::to_string(w) + "x" +
                                  std::to_string(h) + (folded ? " folded" : " open") + ": ";
        const Rect window(0, 0, w, h);
        std::vector<droid::View*> views;
        testing_support::ViewTree::walk(hud.content.get(),
                                        [&](droid::View* v) { views.push_back(v); });
        for (droid::View* v : views) {
          if (v == hud.content.get() || !shown(v) || v->getWidth() <= 0) continue;
          // A frame as large as the HUD holds views; its own bounds are the HUD's.
          if (v->getWidth() >= w && v->getHeight() >= h) continue;
          const Rect r = onScreen(*v);
          if (!inside(window, r)) found.push_back(where + name(*v) + " " + text(r) + " outside");
        }
        // The shortcut row keeps clear of the clock and coordinate strips
        // under the minimap, however tall the smallest text makes them.
        if (!folded) {
          NativeMinimap& map = *NativeHudProbe::minimap(hud);
          for (droid::View* strip : {map.clockView.get(), map.coordinateView.get()}) {
            if (!shown(strip)) continue;
            for (droid::View* button : std::initializer_list<droid::View*>{
                     NativeHudProbe::mailButton(hud).get(), NativeHudProbe::partyButton(hud).get(),
                     NativeHudProbe::menuButton(hud).get(), NativeHudProbe::guildButton(hud).get(),
                     NativeHudProbe::mountSoon(hud).get()}) {
              if (shown(button) && meet(onScreen(*strip), onScreen(*button))) {
                found.push_back(where + name(*button) + " " + text(onScreen(*button)) +
                                " meets the strip " + text(onScreen(*strip)));
              }
            }
          }
        }
        // Each badge with the button it stands on.
        std::vector<std::pair<droid::View*, droid::View*>> badges;
        for (const auto& [control, badge] : NativeHudProbe::keyBadgeViews(hud)) {
          badges.emplace_back(badge.get(), hud.keybindControl(control).get());
        }
        badges.emplace_back(NativeHudProbe::chatBadge(hud).get(),
                            NativeHudProbe::chatButton(hud).get());
        badges.emplace_back(NativeHudProbe::partyMark(hud).get(),
                            folded ? NativeHudProbe::shortcutsToggle(hud).get()
                                   : NativeHudProbe::partyButton(hud).get());
        badges.emplace_back(NativeHudProbe::mailMark(hud).get(),
                            folded ? NativeHudProbe::shortcutsToggle(hud).get()
                                   : NativeHudProbe::mailButton(hud).get());
        std::erase_if(badges, [](const auto& b) { return !shown(b.first) || !shown(b.second); });
        // No control is drawn over a badge, the mount button's "soon" word
        // on its disc among them.
        std::vector<droid::View*> marks;
        for (const auto& b : badges) marks.push_back(b.first);
        if (shown(NativeHudProbe::mountSoon(hud).get())) {
          marks.push_back(NativeHudProbe::mountSoon(hud).get());
        }
        for (droid::View* mark : marks) {
          for (droid::View* v : views) {
            if (v == hud.content.get() || !shown(v) || !v->isClickable() || v->getWidth() <= 0 ||
                within(mark, v) || within(v, mark) || !drawnOver(v, mark)) {
              continue;
            }
            if (meet(onScreen(*mark), onScreen(*v))) {
              found.push_back(where + name(*mark) + " " + text(onScreen(*mark)) + " is under " +
                              name(*v) + " " + text(onScreen(*v)));
            }
          }
        }
        for (size_t i = 0; i < badges.size(); ++i) {
          const Rect badge = onScreen(*badges[i].first);
          const Rect button = onScreen(*badges[i].second);
          Rect over = badge;
          const bool meets = over.intersect(button);
          // Within half the button each way (a pixel for rounding), or a
          // strip along one of its edges.
          const bool corner =
              2 * over.width() <= button.width() + 1 && 2 * over.height() <= button.height() + 1;
          const bool strip =
              4 * over.width() <= button.width() || 4 * over.height() <= button.height();
          // A badge of the shortcut row follows its button wherever the row
          // moves it.
          const auto& row = NativeHudProbe::shortcutButtons(hud);
          const bool inRow = std::any_of(
              row.begin(), row.end(), [&](const auto& b) { return b.get() == badges[i].second; });
          if (inRow && !meets) {
            found.push_back(where + name(*badges[i].first) + " " + text(badge) + " is off " +
                            name(*badges[i].second) + " " + text(button));
          }
          if (meets && !corner && !strip) {
            found.push_back(where + name(*badges[i].first) + " " + text(badge) + " covers " +
                            text(over) + " of " + name(*badges[i].second) + " " + text(button));
          }
          for (size_t j = i + 1; j < badges.size(); ++j) {
            if (meet(badge, onScreen(*badges[j].first))) {
              found.push_back(where + name(*badges[i].first) + " " + text(badge) + " meets " +
                              name(*badges[j].first) + " " + text(onScreen(*badges[j].first)));
            }
          }
        }
      }
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

// The party list keeps clear of the selected player's card (its meters and
// buttons) and of a broadcast's banner.
TEST_F(HudLayout, ThePartyListKeepsClearOfTheTargetCardAndTheBanner) {
  std::vector<std::string> found;
  for (const auto& [w, h] : kSizes) {
    for (const char* code : I18n::CODES) {
      NativeHud& hud = stage(w, h, code);
      activity->showBroadcast(activity->t("hud.shortcuts.show") + ": " +
                              std::string(120, 'a').replace(40, 1, " ").replace(80, 1, " "));
      advance(0);
      frame();
      const std::string where =
          std::string(code) + " " + std::to_string(w) + "x" + std::to_string(h) + ": ";
      droid::View& list = *NativeHudProbe::partyList(hud);
      if (!shown(&list)) {
        found.push_back(where + "no party list");
        continue;
      }
      const Rect own = onScreen(list);
      droid::View& card = *NativeHudProbe::targetCard(hud);
      if (!shown(&card)) found.push_back(where + "no target card");
      if (shown(&card) && meet(own, onScreen(card))) {
        found.push_back(where + "the list " + text(own) + " meets the card " +
                        text(onScreen(card)));
      }
      const auto& banner = MainActivityProbe::notifier(*activity).banner;
      if (!banner || !shown(banner.get())) {
        found.push_back(where + "no banner");
      } else if (meet(own, onScreen(*banner))) {
        found.push_back(where + "the list " + text(own) + " meets the banner " +
                        text(onScreen(*banner)));
      }
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

// The world built again at the size of the last HUD (the character list and
// back) has a HUD of its own once its frame is laid out, in whatever order
// the build, the frame's first layout and the posted build run.
TEST_F(HudLayout, AGameBuiltAgainAtTheSameSizeGetsItsHud) {
  host->setSurfaceSize(1280, 720, 1.0f);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    activity->stopWorld();
    activity->snapshot = state();
    activity->worldDocument = JSONObject(R"({"width":16,"height":12,"tilesets":{}})");
    activity->catalog = JSONObject(R"({"classes":[{"id":"guerreiro","abilities":[{"id":"a1"},
      {"id":"a2"},{"id":"a3"},{"id":"a4"},{"id":"a5"}]}],"characters":{"count":4,
      "sheet":"/game-assets/characters/sheet.webp","perRow":11,"columns":3,"frameWidth":16,
      "frameHeight":20}})");
    ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
    // The posted build runs before the frame's first layout.
    advance(0);
    for (int i = 0; i < 4; ++i) {
      frame();
      advance(0);
    }
    ASSERT_TRUE(MainActivityProbe::hudView(*activity));
    EXPECT_EQ(MainActivityProbe::hudView(*activity)->getParent(), activity->contentFrame.get());
  }
  MainActivityProbe::worldView(*activity).reset();
}

}  // namespace
}  // namespace orvek
