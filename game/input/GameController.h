#pragma once
// The bridge between game controllers and the game: each snapshot the host
// delivers goes through the input translator, whose presses, releases and
// stick directions are routed by the profile in use into the same commands
// and the same movement intent as the keyboard's. It also keeps the
// character's controller configuration ("pad.v2", migrated once from the
// older per-binding "gamepad." keys), chooses the profile for the connected
// controller, gives the texts of actions and the glyphs of controls, and
// keeps the HUD's controller badges current.
//
// Until `load` has run (the first HUD build) nothing is routed, no profile
// is chosen and no badge is drawn. Everything runs on the UI thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/game_controller.h"
#include "game/input/ControlCentre.h"
#include "game/pad/PadInput.h"
#include "game/pad/PadModel.h"

namespace orvek {

class CommandContext;

class GameController : public PadInput::Listener, public PadModel::Router::Output {
 public:
  // The activity is not owned and outlives the bridge.
  explicit GameController(CommandContext& activity);
  ~GameController() override;
  GameController(const GameController&) = delete;
  GameController& operator=(const GameController&) = delete;

  // Feeds one snapshot: with the profile in use and the device's calibration
  // once loaded and in the world, else values only.
  void onController(const droid::GameControllerState& state);

  // The profile in use. IllegalStateException "Controller profile in use not
  // found: <id>" when the configuration has none of that id.
  const PadModel::Profile& profile() const;
  // Picks the profile for the current controller and loads it into the router.
  void choose();
  // The family glyphs are drawn for: the current controller's, else the
  // profile's, else "xbox".
  std::string family(const PadModel::Profile& profile) const;
  // Translates a key of the interface language, without arguments.
  PadModel::Translator text() const;
  // The name of a controller family ("pad.model." + family); a family the
  // bundles do not name (unknown to the host, or stored by another build)
  // reads as the generic controller.
  std::string modelName(const std::string& family) const;
  std::vector<PadModel::Token> glyph(const std::string& control, const std::string& family) const;
  // The long and short texts of an action; the long text of a spell names
  // the spell on that HUD button.
  std::string actionText(const std::string& action) const;
  std::string shortText(const std::string& action) const;
  // In the world with a HUD, and no window open but the inventory or the
  // skills book.
  bool playing() const;
  // Gives the HUD the glyph of the first trigger of each action that has a
  // HUD control; an empty map while not loaded or no controller is known.
  void refreshHud();
  // Reads the character's configuration: "pad.v2", else the migrated older
  // keys (written once as "pad.v2"), else the defaults in memory. A stored
  // document that cannot be read fails and changes nothing.
  void load();
  // Adopts and saves a configuration.
  void store(const PadModel::Config& config);
  // Opens the control centre, only while loaded and in the game: releases
  // what the router holds, then shows a new centre in place of an older
  // one. False when nothing opened.
  bool open();
  // The open centre's dialog was dismissed: forgets the centre (dropped on a
  // later looper turn), releases the routed inputs, chooses the profile
  // again and refreshes the HUD badges.
  void closed();
  CommandContext& context() const { return activity; }
  // Releases every held control, in the translator and in the router.
  void releaseAll();
  // Forgets the held directions without steering.
  void stopWalking();

  // From the input translator.
  void padConnection(const std::string& deviceId, const std::string& model,
                     bool connected) override;
  void padEdge(const std::string& deviceId, const std::string& control,
               const std::string& alternative, bool down, int64_t timeMs) override;
  void padStick(const std::string& deviceId, const std::string& whole, const std::string& direction,
                int64_t timeMs) override;
  void padValues(const std::string& deviceId) override;
  // From the router.
  void run(const std::string& action) override;
  void steer(const std::string& direction) override;

  PadInput input{this};
  PadModel::Router router{this};
  PadModel::Config config;
  bool ready = false;
  std::string profileId;
  // While open, every controller event goes to it instead of the router.
  std::shared_ptr<ControlCentre> center;
  // Makes the centre; set by the activity, which composes the areas.
  std::function<std::shared_ptr<ControlCentre>(GameController&)> makeCenter;

 private:
  CommandContext& activity;
};

}  // namespace orvek
