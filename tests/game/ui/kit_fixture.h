#pragma once
// The real activity with an updater whose installed set holds the art
// windows' kit and the boards' art strips as the skin generator made them.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "droid/view/view_group.h"
#include "game/core/activity_fixture.h"
#include "game/support/content_store.h"
#include "game/ui/CartoonBoard.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek::test {

// The committed content of the local world.
inline std::string worldContent() {
  return std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated";
}

// Every file of a content folder ("/game-assets/…/") into the store.
inline void putFolder(ContentStore& store, const std::string& folder) {
  const std::filesystem::path root(worldContent() + folder);
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    store.put(folder + name, droid::Files::readAllBytes(droid::File(entry.path().string())));
  }
}

// The real activity, also keeping the keys of the windows it was told closed.
class DismissalLog : public MainActivity {
 public:
  using MainActivity::MainActivity;
  void npcDismissed(const std::string& key) override {
    dismissed.push_back(key);
    MainActivity::npcDismissed(key);
  }
  std::vector<std::string> dismissed;
};

class KitTest : public ActivityTest {
 protected:
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    return std::make_shared<DismissalLog>(std::move(setup));
  }
  std::vector<std::string>& dismissed() { return static_cast<DismissalLog&>(*activity).dismissed; }
  void SetUp() override {
    ActivityTest::SetUp();
    // The start-up check has answered and set the activity's content (the
    // sign-in interface); the kit's windows and screens stand over a plain
    // one, whatever the check showed.
    activity->setContentView(std::make_shared<droid::FrameLayout>(activity.get()));
  }
  void configure(MainActivity::Setup& setup) override {
    putFolder(store, ReferenceWindow::KIT);
    putFolder(store, "/game-assets/royal-windows/");
    setup.updater = store.install();
  }
  void TearDown() override {
    // Each test starts from empty caches: their keys are content paths, and
    // another test may have put other content under them.
    ReferenceWindow::layoutCache = droid::JSONObject(nullptr);
    ReferenceWindow::layoutObject.clear();
    ReferenceWindow::bitmaps.clear();
    CartoonBoard::icons.clear();
    // The windows go while the activity whose hooks they carry still lives.
    if (activity) activity->closeDialog();
    host->resetForTesting();
    droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis());
    ActivityTest::TearDown();
  }
  ContentStore store;
};

}  // namespace orvek::test
