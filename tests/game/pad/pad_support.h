#pragma once
// Fixtures of the controller tests: a translator over the packaged bundles,
// an output and a listener that write down every call, and snapshots.

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/content/assets.h"
#include "droid/content/game_controller.h"
#include "droid/content/preferences.h"
#include "game/i18n/I18n.h"
#include "game/pad/PadInput.h"
#include "game/pad/PadModel.h"

namespace pad_test {

// The translation service over the packaged bundles, in a language of
// I18n::CODES, on a preference store no other test uses.
inline std::shared_ptr<orvek::I18n> bundles(const std::string& language) {
  static std::atomic<int> next{0};
  auto i18n = std::make_shared<orvek::I18n>(
      droid::detail::preferences("pad-test-" + std::to_string(next++)),
      orvek::I18n::read(droid::AssetManager(std::string(ORVEK_SOURCE_DIR) + "/assets")));
  i18n->setLanguage(language);
  return i18n;
}

inline orvek::PadModel::Translator translator(std::shared_ptr<orvek::I18n> i18n) {
  return [i18n](const std::string& key) { return i18n->t(key); };
}

// Writes down each call as "run <action>" or "steer <direction>".
struct Output : orvek::PadModel::Router::Output {
  void run(const std::string& action) override { calls.push_back("run " + action); }
  void steer(const std::string& direction) override { calls.push_back("steer " + direction); }
  std::vector<std::string> calls;
};

// Writes down each call in one line of text.
struct Listener : orvek::PadInput::Listener {
  void padConnection(const std::string& id, const std::string& model, bool connected) override {
    calls.push_back("connection " + id + " " + model + (connected ? " on" : " off"));
    if (input) presentOnConnection.push_back(input->device(id) != nullptr);
    if (input) currentOnConnection.push_back(input->current());
  }
  void padEdge(const std::string& id, const std::string& control, const std::string& alternative,
               bool down, int64_t t) override {
    calls.push_back("edge " + id + " " + (control.empty() ? "-" : control) + " " +
                    (alternative.empty() ? "-" : alternative) + (down ? " down " : " up ") +
                    std::to_string(t));
  }
  void padStick(const std::string& id, const std::string& whole, const std::string& direction,
                int64_t t) override {
    calls.push_back("stick " + id + " " + whole + " " + (direction.empty() ? "-" : direction) +
                    " " + std::to_string(t));
  }
  void padValues(const std::string& id) override { calls.push_back("values " + id); }

  // Taken out of the list.
  std::vector<std::string> take() { return std::exchange(calls, {}); }

  std::vector<std::string> calls;
  // Read during padConnection when set: whether the device is still there,
  // and the current device.
  const orvek::PadInput* input = nullptr;
  std::vector<bool> presentOnConnection;
  std::vector<std::string> currentOnConnection;
};

// A connected, mapped controller with every button and axis, at rest.
inline droid::GameControllerState pad(const std::string& id,
                                      std::vector<droid::GameControllerState::Raw> raws = {}) {
  droid::GameControllerState s;
  s.id = id;
  s.name = "Pad " + id;
  s.family = "xbox";
  s.connection = "usb";
  s.vendorId = 0x045E;
  s.connected = true;
  s.mapped = true;
  s.hasButton.fill(true);
  s.hasAxis.fill(true);
  s.raw = std::move(raws);
  return s;
}

// The index of a standard button in the snapshot.
inline int buttonIndex(const std::string& name) {
  for (int i = 0; i < droid::GameControllerState::kButtons; ++i)
    if (name == droid::GameControllerState::BUTTON_NAMES[i]) return i;
  return -1;
}

}  // namespace pad_test
