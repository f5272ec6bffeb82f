#pragma once
// The HUD tutorial: five steps that teach a new character the HUD. While it
// is shown, a layer above the HUD's controls holds the step's card and, for
// the steps that teach a control (the basic attack, the loot button, the
// bag), a glow frame around it and an arrow pointing at it. The player moves
// on with the control itself, the arrow, the card's buttons or Enter, and
// leaves with the skip button or Escape; either end stores the character's
// "tutorialDone", and a character with it set starts with the tutorial off.
//
// The activity makes one per built game and calls `sync(false)` after every
// HUD refresh; the commands and the HUD reach it as `TutorialSteps`. Only
// "tutorialDone" is stored, never the step. UI thread only.

#include <memory>
#include <set>
#include <string>

#include "droid/graphics/geometry.h"
#include "droid/view/view.h"
#include "game/input/TutorialSteps.h"

namespace droid {
class Bitmap;
class FrameLayout;
class Canvas;
}  // namespace droid

namespace orvek {

class CommandContext;
class NativeHud;

class NativeTutorial : public TutorialSteps {
 public:
  explicit NativeTutorial(CommandContext* activity);
  ~NativeTutorial() override;
  NativeTutorial(const NativeTutorial&) = delete;
  NativeTutorial& operator=(const NativeTutorial&) = delete;

  void sync(bool force) override;
  bool practice(const std::string& event) override;
  bool shortcut(int keyCode, bool repeat) override;
  // The connection went up ("welcome") or down.
  void connected(bool online);
  // The next step; step 5 finishes.
  void advance();
  // Stores "tutorialDone" and takes the layer down.
  void finish();
  // Step 1 again ("tutorialDone" stays set).
  void replay() override;
  // The control that the shown step teaches, "" for none.
  std::string target() const;

  // The arrow beside the highlighted control, pointing right before rotation.
  // It runs under the key captions of `controls`, the HUD's controls.
  class Pointer : public droid::View {
   public:
    Pointer(droid::Context* context, const std::shared_ptr<droid::FrameLayout>& controls);
    ~Pointer() override;
    void onDraw(droid::Canvas& canvas) override;

   private:
    std::weak_ptr<droid::FrameLayout> controls;
  };

  CommandContext* activity;
  // The layer over the HUD while the tutorial is shown.
  std::shared_ptr<droid::FrameLayout> layer;
  // 0 off, 1 to 5 the step.
  int step = 0;
  bool isConnected = false;
  // How many times a card was built (for tests and the benchmark).
  int builds = 0;

 private:
  NativeHud* hud() const;
  bool showing(NativeHud* hud) const;
  void build(NativeHud& hud);
  // Adds the glow frame and the arrow around `control`; the card's place.
  droid::RectF highlight(NativeHud& hud, const std::string& control, float cardHeight);
  void once(const std::string& what, const std::exception& e);

  std::set<std::string> recorded_;
  std::shared_ptr<NativeTutorial*> self_;
};

}  // namespace orvek
