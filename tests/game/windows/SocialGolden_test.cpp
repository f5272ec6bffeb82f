// The friends window in portrait (both of its two pages) and the mail list
// and reading view at 1280 x 720 on the real activity, composed by the UI
// host and compared with golden images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "game/windows/social_fixture.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

class SocialGolden : public test::SocialTest {
 protected:
  // A plain backdrop in place of the HUD, whatever the HUD draws.
  void backdrop() {
    testing_support::grassInPlace(*activity, *content);
    settle();
  }
  ::testing::AssertionResult matches(const std::string& name) {
    settle();
    return testing_support::layerMatchesGolden(*host, "tests/game/windows/golden", name);
  }
};

TEST_F(SocialGolden, TheFriendsWindowInPortrait) {
  screen(720, 1280);
  backdrop();
  vip(friends(9));
  NativeVip::open(activity.get());
  EXPECT_TRUE(matches("vip_portrait"));
  view("vip.next")->performClick();
  EXPECT_TRUE(matches("vip_portrait_page2"));
}

TEST_F(SocialGolden, TheMailListAndALetter) {
  backdrop();
  const long long time = 1772719620;
  NativeMail::receive(
      activity.get(),
      droid::JSONObject(R"({"view": "mail", "data": {"inbox": [
        {"id": "a", "subject": "Boas-vindas!", "text": "Oi! Que bom ver você por aqui.\nMe chame se precisar de ajuda.",
         "time": )" + std::to_string(time) +
                        R"(, "from": "Bruna", "fromId": "bruna", "to": "Eu", "read": false},
        {"id": "b", "subject": "Caçada de amanhã", "text": "Levo as poções.", "time": )" +
                        std::to_string(time - 86400) +
                        R"(, "from": "Caio", "to": "Eu", "read": true},
        {"id": "c", "subject": "Ratos no porão", "text": "Cuidado.", "time": )" +
                        std::to_string(time - 172800) +
                        R"(, "from": "Bruna", "to": "Eu", "read": true},
        {"id": "d", "subject": "Mais uma", "text": "x", "time": 0, "from": "Ana", "to": "Eu", "read": true}],
        "sent": []}, "contacts": []})"));
  EXPECT_TRUE(matches("mail_list"));
  NativeMail::folder = "inbox";
  NativeMail::letterId = "a";
  NativeMail::mode = "read";
  NativeMail::render(activity.get());
  EXPECT_TRUE(matches("mail_letter"));
}

}  // namespace
}  // namespace orvek
