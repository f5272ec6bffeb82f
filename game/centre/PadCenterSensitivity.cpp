// The sensitivity tab: calibrating the live controller's resting sticks, and
// the restore button of the bottom bar. The sliders and boxes write into the
// edited profile through the callbacks built with them.
#include <exception>
#include <memory>
#include <string>

#include "droid/view/view.h"
#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterShell.h"
#include "game/diag/FailureLog.h"
#include "game/input/CommandContext.h"
#include "game/pad/PadGlyph.h"
#include "game/pad/PadInput.h"

namespace orvek {

namespace {

constexpr int kSamples = 20;
constexpr long kSampleMs = 50;
constexpr int kBodyColor = static_cast<int>(0xffe1d9e8u);

// One sample of a calibration; re-posts itself until the last one.
void sample(const std::weak_ptr<PadCenter>& weak) {
  const std::shared_ptr<PadCenter> center = weak.lock();
  if (!center || !center->calibrating) return;
  try {
    const PadInput::Device* device = center->liveDevice();
    // A controller that went, or another one that took its place, ends the
    // calibration with nothing stored.
    if (!device || device->id != center->calibratingDevice) {
      center->calibrating = false;
      center->calibratingDevice.clear();
      center->refreshAll();
      return;
    }
    using State = droid::GameControllerState;
    center->sums[0] += static_cast<double>(device->axes[State::kLeftX]);
    center->sums[1] += static_cast<double>(device->axes[State::kLeftY]);
    center->sums[2] += static_cast<double>(device->axes[State::kRightX]);
    center->sums[3] += static_cast<double>(device->axes[State::kRightY]);
    ++center->samples;
    if (center->samples >= kSamples) {
      center->finishCalibration();
    } else if (center->stage) {
      center->stage->postDelayed(center->calibrationTick, kSampleMs);
    }
  } catch (const std::exception& e) {
    center->calibrating = false;
    FailureLog::record(center->activity, "game", e);
  }
}

}  // namespace

void PadCenter::calibrate() {
  const PadInput::Device* device = liveDevice();
  if (!device || calibrating || !stage) return;
  for (double& sum : sums) sum = 0;
  samples = 0;
  calibrating = true;
  calibratingDevice = device->id;
  if (parts) parts->calibrateButton->setEnabled(false);
  hintText(t("pad.hint.calibrating"));
  const std::weak_ptr<PadCenter> weak = self;
  calibrationTick = droid::Runnable([weak] { sample(weak); });
  stage->postDelayed(calibrationTick, kSampleMs);
}

void PadCenter::finishCalibration() {
  calibrating = false;
  const std::string id = calibratingDevice;
  calibratingDevice.clear();
  if (samples <= 0) return;
  PadModel::Center& centre = draft.calibration[id];
  const double n = samples;
  centre.lx = sums[0] / n;
  centre.ly = sums[1] / n;
  centre.rx = sums[2] / n;
  centre.ry = sums[3] / n;
  draftChanged();
  hintText(t("pad.hint.calibrated"));
  refreshAll();
}

void PadCenter::restore() {
  if (tab != Sensitivity) {
    restoreMappingQuestion(draftId);
    return;
  }
  PadCenter* center = this;
  confirm(t("pad.restore"), PadGlyph::text(t("pad.restore.sensitivity"), kBodyColor),
          {{t("pad.confirm"), droid::Runnable([center] {
              center->closeOverlay();
              PadModel::restoreSensitivity(center->editing());
              center->draftChanged();
              center->refreshAll();
            })},
           {t("pad.cancelEdit"), droid::Runnable([center] { center->closeOverlay(); })}});
}

}  // namespace orvek
