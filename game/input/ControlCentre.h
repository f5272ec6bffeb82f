#pragma once
// What the controller bridge asks of the open control centre, which
// game/centre builds and the activity makes through the bridge's
// `makeCenter`: the controller's events while it is open, the draft that
// the input translator reads meanwhile, and the dialog it shows. UI thread
// only.

#include <cstdint>
#include <memory>
#include <string>

#include "game/pad/PadModel.h"

namespace droid {
class Dialog;
}  // namespace droid

namespace orvek {

class ControlCentre {
 public:
  virtual ~ControlCentre() = default;

  // Shows the centre's dialog over the game.
  virtual void show() = 0;
  // A controller came or went.
  virtual void connection() = 0;
  virtual void edge(const std::string& control, const std::string& alternative, bool down,
                    int64_t timeMs) = 0;
  virtual void stick(const std::string& whole, const std::string& direction, int64_t timeMs) = 0;
  // New values of the live controller.
  virtual void values() = 0;
  // The draft profile, and the draft calibration of a device (or null).
  virtual const PadModel::Profile& draftProfile() const = 0;
  virtual const PadModel::Center* draftCenter(const std::string& device) const = 0;
  // The dialog shown, or null before `show`.
  virtual const std::shared_ptr<droid::Dialog>& shownDialog() const = 0;
};

}  // namespace orvek
