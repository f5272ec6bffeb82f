#pragma once
// The real activity in the world with its HUD at 1280 x 720 (or the size a
// test sets), the art windows' kit as the skin generator made it, and the
// lookups the friends and mail tests share: the open window's views by tag
// and their place in design pixels.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/data/io.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/support/text_fit.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/ReferenceWindow.h"
#include "game/windows/NativeMail.h"
#include "game/windows/NativeVip.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek::test {

// The text is ^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$.
inline bool uuid4(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return s[14] == '4' && (s[19] == '8' || s[19] == '9' || s[19] == 'a' || s[19] == 'b');
}

class SocialTest : public InWorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    InWorldTest::configure(setup);
    const std::filesystem::path kit(std::string(ORVEK_SOURCE_DIR) +
                                    "/tests/server/world/generated" + ReferenceWindow::KIT);
    for (const auto& entry : std::filesystem::directory_iterator(kit)) {
      store.put(ReferenceWindow::KIT + entry.path().filename().string(),
                droid::Files::readAllBytes(droid::File(entry.path().string())));
    }
    setup.updater = store.install();
  }
  void SetUp() override {
    InWorldTest::SetUp();
    setenv("TZ", "UTC", 1);
    tzset();
    activity->i18n->setLanguage("en");
    activity->account = "orvek";
    activity->characterId = "c1";
    activity->catalog = droid::JSONObject(
        R"({"classes": [{"id": "mago", "name": "Mage"}, {"id": "arqueiro", "name": "Archer"}]})");
    // The windows' process-wide state starts empty in every test.
    NativeVip::page = 0;
    NativeVip::lastSignature.clear();
    NativeMail::data = droid::JSONObject();
    NativeMail::contacts = droid::JSONArray();
    NativeMail::mode = "list";
    NativeMail::folder = "inbox";
    NativeMail::page = 0;
    NativeMail::letterId.clear();
    NativeMail::draft.reset();
    screen(1280, 720);
  }
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    InWorldTest::TearDown();
  }
  void screen(int width, int height) {
    host->setSurfaceSize(width, height, 1.0f);
    MainActivityProbe::buildHud(*activity, width, height);
    settle();
  }
  // Runs the queued turns and lays the window out.
  void settle() {
    advance(0);
    testing_support::settleFrames(*host);
  }

  droid::View* root() {
    return activity->openDialog ? activity->openDialog->getWindow()->getDecorView() : nullptr;
  }
  droid::View* view(const std::string& tag) {
    droid::View* top = root();
    return top ? top->findViewWithTag(droid::Obj(tag)) : nullptr;
  }
  std::string text(const std::string& tag) {
    auto* v = dynamic_cast<droid::TextView*>(view(tag));
    return v ? v->text.toString() : "<none: " + tag + ">";
  }
  // The views of the open window whose tag starts with the prefix, in order.
  std::vector<droid::View*> tagged(const std::string& prefix) {
    return testing_support::ViewTree::tagsFrom(root(), prefix);
  }
  // A view's top edge in the art window, in screen pixels from its params.
  static int top(droid::View* v) {
    auto params = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(v->getLayoutParams());
    return params ? params->topMargin : -1;
  }
  // Design pixels in screen pixels for the "vip" window at the present size.
  int p(float design) {
    return std::make_shared<ReferenceWindow>(activity.get(), "vip")->p(design);
  }

  // What a player cannot read whole of the views that `open` shows, in
  // every language at every screen size the game supports: one line a misfit
  // whose text `watched` accepts. A watched text may shrink to fill its box:
  // a name too long for its chip does so to stay whole.
  std::string unreadable(const std::function<void()>& open,
                         const std::function<bool(const std::string&)>& watched) {
    std::string report;
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{1920, 1080},
                                        std::pair{1280, 900}, std::pair{720, 1280}}) {
      screen(width, height);
      for (const char* code : I18n::CODES) {
        activity->changeLanguage(code);
        open();
        settle();
        const Fills names = [&](const droid::TextView* text) {
          return watched(text->text.toString());
        };
        for (const Misfit& m : misfits(root(), 9.0f, 2.0f, nullptr, {}, names)) {
          if (!watched(m.text)) continue;
          report += std::string(code) + " " + std::to_string(width) + "x" + std::to_string(height) +
                    ": \"" + m.text + "\" " + m.what + "\n";
        }
      }
    }
    return report;
  }

  // The snapshot's friends list.
  void vip(const std::string& array) {
    activity->snapshot = droid::JSONObject(R"({"player": {}, "social": {"vip": )" + array + "}}");
  }
  // n friends "p-f<i>/f<i>" named "Friend <i>", the even ones online.
  static std::string friends(int n) {
    std::string out = "[";
    for (int i = 0; i < n; ++i) {
      const std::string id = "f" + std::to_string(i);
      out += std::string(i ? "," : "") + R"({"key": "p-)" + id + "/" + id +
             R"(", "name": "Friend )" + std::to_string(i) + R"(", "devizu": )" +
             (i % 2 ? "false" : "true") + R"(, "classId": "mago", "level": )" +
             std::to_string(i + 1) + "}";
    }
    return out + "]";
  }
};

}  // namespace orvek::test
