#pragma once
// The settings window (window key "settings"): its audio, video and
// controls tabs, and the binding list ("binding-list"). UI thread only.

#include <memory>
#include <string>
#include <unordered_map>

namespace droid {
class CompoundButton;
}  // namespace droid

namespace orvek {

class CommandContext;

class NativeSettingsWindow {
 public:
  NativeSettingsWindow() = delete;

  // --- Settings (window key "settings") and the binding list ("binding-list") ----

  // The tab last opened per activity. An entry names its activity weakly:
  // one made later at the same address starts afresh.
  struct SettingsTab {
    std::weak_ptr<CommandContext> owner;
    std::string tab;
  };
  static std::unordered_map<CommandContext*, SettingsTab> SETTINGS;
  // On the tab last opened for the activity, else "audio".
  static void settings(CommandContext* activity);
  // "audio", "video", or the controls for any other text; only "controls"
  // itself also offers the languages.
  static void settings(CommandContext* activity, const std::string& tab);
  // The conversation-source indicator toggle (genesis) or the quick loot one.
  static std::shared_ptr<droid::CompoundButton> quickLoot(CommandContext* activity, bool genesis);
  // Seven buttons, one per hotbar slot, each opening the slot's picker.
  static void bindingEditor(CommandContext* activity);
};

}  // namespace orvek
