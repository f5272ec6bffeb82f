#pragma once
// The real activity in the world with its HUD at 1280 x 720 and a state
// whose "social" section a test writes; the chat opens through the
// activity's own chat command.

#include <memory>
#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/core/ChatUnread.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"

namespace orvek::test {

class ChatTest : public InWorldTest {
 protected:
  void SetUp() override {
    InWorldTest::SetUp();
    activity->account = "orvek";
    activity->characterId = "c1";
    social(R"({"selfId": "c1/c1", "epoch": "7", "messages": [], "devizu": []})");
    MainActivityProbe::buildHud(*activity, 1280, 720);
    ASSERT_NE(activity->hud(), nullptr);
    frame();
  }
  // The snapshot: its "social" and "player" as given, the rest empty.
  void social(const std::string& social, const std::string& player = "{\"team\": \"\"}",
              const std::string& rest = "") {
    activity->snapshot = droid::JSONObject(R"({"player": )" + player + R"(, "social": )" + social +
                                           (rest.empty() ? "" : ", " + rest) + "}");
  }
  // A message record.
  static std::string message(const std::string& id, const std::string& channel, double time,
                             const std::string& text = "x") {
    droid::JSONObject m = Json::obj("id", id, "channel", channel, "senderId", "p-b/b", "senderName",
                                    "Bruna", "text", text);
    m.put("time", time);
    return m.toString();
  }
  std::shared_ptr<NativeChatPopover> popover() { return NativeChatPopover::open(activity.get()); }
  std::shared_ptr<NativeChatPopover> openChat() {
    activity->chat();
    frame();
    return popover();
  }
  void click(const std::string& tab) {
    const auto p = popover();
    for (size_t i = 0; i < NativeChatPopover::CHANNELS.size(); ++i) {
      if (NativeChatPopover::CHANNELS[i] == tab) p->tabButtons[i]->performClick();
    }
  }
  // The texts of the shown lines.
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    const auto list = popover()->messageList;
    for (int i = 0; i < list->getChildCount(); ++i) {
      out.push_back(static_cast<droid::TextView*>(list->getChildAt(i))->text.toString());
    }
    return out;
  }
  bool key(int code) {
    droid::KeyEvent event(droid::KeyEvent::ACTION_DOWN, code);
    return activity->onKeyDown(code, event);
  }
  void type(const std::string& text) { popover()->input->setText(text); }
  // Enter in the composer.
  void enterInField() { popover()->input->onEditorAction(6); }
};

}  // namespace orvek::test
