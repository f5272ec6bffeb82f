/*
 * Fills a content store with art files from the source tree, hands its updater to the activity
 * during setup, and builds HUDs whose outgoing actions land in a list instead of being sent. A
 * test builds a HUD from a player's JSON, changes it through refresh(), and reads what was sent.
 */
#pragma once
// The HUD on the real activity and UI host, with the HUD art as the local
// world serves it; the actions the HUD sends are recorded as
// "<name> <payload>".

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "game/core/activity_fixture.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/support/content_store.h"

namespace orvek::test {

class HudFixture : public ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    const std::string content = ORVEK_SOURCE_DIR "/tests/server/world/generated";
    for (const auto& folder :
         {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions", "hud-royal",
          "status-icons", "hud-sky", "world/tilesets", "class-attack-weapons"}) {
      const auto dir = std::filesystem::path(content) / "game-assets" / folder;
      for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        store.put("/game-assets/" + std::string(folder) + "/" + entry.path().filename().string(),
                  droid::Files::readAllBytes(droid::File(entry.path().string())));
      }
    }
    setup.updater = store.install();
  }

  std::shared_ptr<NativeHud> build(const std::string& player, int w = 1280, int h = 720) {
    // The player is JSON text spliced in unquoted, so it must be a whole value such as {"level":
    // 5}. The snapshot is set before the HUD is constructed from the activity.
    activity->snapshot = droid::JSONObject(R"({"player": )" + player + "}");
    return record(std::make_shared<NativeHud>(activity.get(), w, h));
  }
  std::shared_ptr<NativeHud> record(std::shared_ptr<NativeHud> hud) {
    // Both recorders capture the fixture, so the HUD must not send once the fixture is gone.
    NativeHudProbe::sendAction(*hud) = [this](const std::string& name,
                                              const droid::JSONObject& payload) {
      sent.push_back(name + " " + payload.toString());
    };
    NativeHudProbe::sendActionAfter(*hud) = [this](const std::string& name,
                                                   const droid::JSONObject& payload,
                                                   droid::Runnable onSuccess) {
      sent.push_back(name + " " + payload.toString());
      // Kept rather than run: the test calls it to play a successful answer. A later action of
      // this kind replaces it.
      succeeded = std::move(onSuccess);
    };
    return hud;
  }
  void refresh(NativeHud& hud, const std::string& player) {
    activity->snapshot = droid::JSONObject(R"({"player": )" + player + "}");
    hud.update(activity->snapshot);
  }
  static const droid::FrameLayout::LayoutParams& params(const droid::View& view) {
    // The view must carry FrameLayout parameters, since the cast yields null for any other kind
    // and the result is dereferenced.
    return *std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(view.getLayoutParams());
  }

  ContentStore store;
  std::vector<std::string> sent;
  // The success runnable of the last action sent with one.
  droid::Runnable succeeded;
};

}  // namespace orvek::test
