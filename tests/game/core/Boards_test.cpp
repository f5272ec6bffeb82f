// The loading and start-error boards on the real activity and UI host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "activity_fixture.h"
#include "droid/view/text_view.h"
#include "game/core/NativeLoading.h"
#include "game/core/NativeStartError.h"
#include "game/ui/CartoonBoard.h"
#include "support/window_golden.h"

namespace orvek::test {
namespace {

// Checks the loading and start-error boards in two ways: by asking their factories for a board in
// a given space and reading its measures, and by showing them in a live activity and checking
// texts, positions, clicks and the drawn layer. The helpers look views up by tag under the
// activity's current root, so a test first requests a board, then lays the screen out at a size,
// and reads after that.
const char* const kGolden = "tests/game/core/golden";
const char* const kFailure =
    "Não foi possível conectar ao servidor do jogo. Verifique a sua conexão com a internet e "
    "tente novamente em alguns instantes; se o problema continuar, fale com o suporte.";

class Boards : public ActivityTest {
 protected:
  droid::View* tagged(const std::string& tag) {
    return activity->screenRoot ? activity->screenRoot->findViewWithTag(droid::Obj(tag)) : nullptr;
  }
  // Lays the screen out at the size; the board is made on the turn after.
  void show(int width, int height) {
    host->setSurfaceSize(width, height, 1.0f);
    frame();
    // Runs the turn in which the board is made; the frame after it then lays out and draws the new
    // views.
    advance(0);
    frame();
  }
  std::string text(const std::string& tag) {
    auto* view = dynamic_cast<droid::TextView*>(tagged(tag));
    return view ? view->text.toString() : "<none>";
  }
};

TEST_F(Boards, TheSpaceIs94PercentAndTheNarrowerSideChoosesTheDesign) {
  // Width is 94% of the space, rounded, and height follows the design's ratio: 1920 gives 1804.8,
  // so 1805, and 1805 * 300 / 1672 = 323.9 gives 324. A square space counts as landscape; one
  // pixel less in width, 999 by 1000, turns it to portrait.
  const struct {
    bool loading;
    int width, height;
    bool portrait;
    int designWidth, designHeight, boardWidth, boardHeight;
  } cases[] = {
      {true, 1000, 1000, false, 1672, 300, 940, 169},
      {true, 999, 1000, true, 1024, 300, 939, 275},
      {true, 1920, 1080, false, 1672, 300, 1805, 324},
      {false, 1000, 1000, false, 1672, 640, 940, 360},
      {false, 999, 1000, true, 1024, 820, 939, 752},
  };
  for (const auto& c : cases) {
    const std::shared_ptr<CartoonBoard> board =
        c.loading ? NativeLoading::board(activity.get(), c.width, c.height)
                  : NativeStartError::board(activity.get(), c.width, c.height, "x",
                                            droid::Runnable([] {}));
    const std::string name = std::string(c.loading ? "loading " : "error ") +
                             std::to_string(c.width) + "x" + std::to_string(c.height);
    EXPECT_EQ(board->portrait, c.portrait) << name;
    EXPECT_EQ(board->designWidth, c.designWidth) << name;
    EXPECT_EQ(board->designHeight, c.designHeight) << name;
    EXPECT_EQ(board->width, c.boardWidth) << name;
    EXPECT_EQ(board->height, c.boardHeight) << name;
  }
}

TEST_F(Boards, TheLoadingBoardSaysTheWorldIsLoading) {
  NativeLoading::show(activity.get());
  show(1280, 720);
  EXPECT_EQ(text("loading.text"), activity->t("main.loading.world"));
  EXPECT_TRUE(testing_support::layerMatchesGolden(*host, kGolden, "loading_1280x720"));
}

TEST_F(Boards, TheErrorBoardKeepsItsTextAndRetryAcrossARotation) {
  int retries = 0;
  NativeStartError::show(activity.get(), kFailure, droid::Runnable([&retries] { ++retries; }));
  show(1280, 720);
  EXPECT_EQ(text("startError.diagnostic"), kFailure);
  auto* diagnostic = dynamic_cast<droid::TextView*>(tagged("startError.diagnostic"));
  ASSERT_NE(diagnostic, nullptr);
  // The line limit goes with the design: three lines on the wide one, four on the narrower
  // portrait one below.
  EXPECT_EQ(diagnostic->maxLines, 3);
  EXPECT_EQ(text("startError.retry"), activity->t("royal.error.retry"));
  EXPECT_EQ(text("startError.back"), activity->t("main.characters.back"));
  // Landscape: back on the left, retry on the right.
  EXPECT_LT(tagged("startError.back")->getLeft(), tagged("startError.retry")->getLeft());
  EXPECT_TRUE(testing_support::layerMatchesGolden(*host, kGolden, "start_error_1280x720"));
  tagged("startError.retry")->performClick();
  EXPECT_EQ(retries, 1);

  // Only the size changes here; the error is not shown again, so text and retry action must carry
  // over from the first call.
  show(720, 1280);
  // Looked up again, because the pointer from the landscape layout need not belong to the portrait
  // one.
  diagnostic = dynamic_cast<droid::TextView*>(tagged("startError.diagnostic"));
  ASSERT_NE(diagnostic, nullptr);
  EXPECT_EQ(diagnostic->text.toString(), kFailure);
  EXPECT_EQ(diagnostic->maxLines, 4);
  // Portrait: retry above back.
  EXPECT_LT(tagged("startError.retry")->getTop(), tagged("startError.back")->getTop());
  EXPECT_TRUE(testing_support::layerMatchesGolden(*host, kGolden, "start_error_720x1280"));
  tagged("startError.retry")->performClick();
  // One click before the turn and one after make 2: the rotation neither loses the action nor runs
  // it by itself.
  EXPECT_EQ(retries, 2);
}

}  // namespace
}  // namespace orvek::test
