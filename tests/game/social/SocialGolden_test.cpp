// A receipt notice over the HUD and a broadcast with a sender 600 ms after
// it arrived, as the UI host composes them at 1280 x 720.
#include <gtest/gtest.h>

#include <memory>

#include "droid/lang/system.h"
#include "game/core/intake_fixture.h"
#include "game/session/NativeHudGeometry.h"
#include "game/social/BroadcastBanner.h"
#include "game/social/HudNotice.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

// Adds nothing to the in-world fixture; it only gives this suite a name of its own.
class SocialGolden : public test::InWorldTest {};

TEST_F(SocialGolden, ReceiptAndBroadcast) {
  testing_support::paintGrass(*content);
  frame();
  const NativeHudGeometry geometry(1280, 720, 1.0f);
  auto notice = std::make_shared<HudNotice>(activity.get());
  // The receipt carries two item rows, a count of 3 more and a detail line, so that each of these
  // parts has data in the one picture.
  notice->presentHud(content.get(), geometry, false, false, "Saque coletado", false,
                     droid::JSONObject(R"({"title": "Saque", "items": [
                       {"iconIndex": 0, "count": 2}, {"iconIndex": 11, "count": 1}],
                       "more": 3, "detail": "+15 moedas"})"));
  auto banner = std::make_shared<BroadcastBanner>(activity.get());
  banner->show(content.get(), geometry, false, std::nullopt,
               "Sistema: O festival da colheita come\u00E7a em cinco minutos na pra\u00E7a!");
  // The clock is set from the banner's own shownAt, so this must come after show(); the frames
  // that follow are then composed at 600 ms of its life, however long the setup took.
  droid::SystemClock::setUptimeForTesting(banner->shownAt + 600);
  testing_support::settleFrames(*host, 4);
  // Full scale and full alpha are required before the picture is compared, so a banner still in
  // motion fails here and not as a puzzling image difference.
  ASSERT_EQ(banner->getScaleX(), 1.0f);
  ASSERT_EQ(banner->getAlpha(), 1.0f);
  EXPECT_TRUE(testing_support::layerMatchesGolden(*host, "tests/game/social/golden",
                                                  "receipt_and_broadcast"));
  banner->release();
  notice->release();
}

}  // namespace
}  // namespace orvek
