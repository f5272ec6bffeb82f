#pragma once
// The lobby after a real sign-in against the scripted server: the catalogue
// of the six classes (plus a staff class), the character art of the test
// sheet, and a roster that each test scripts.

#include <functional>
#include <string>
#include <vector>

#include "droid/view/text_view.h"
#include "game/net/Api.h"
#include "game/support/content_store.h"
#include "login_fixture.h"
#include "support/view_tree.h"

namespace orvek::test {

// A roster entry with a drawable look.
inline droid::JSONObject hero(const std::string& id, const std::string& name,
                              const std::string& classId = "mago",
                              const std::string& sex = "female", int level = 1) {
  return Json::obj("id", id, "name", name, "level", level, "classId", classId, "sex", sex,
                   "wardrobe",
                   Json::obj("character", 1, "hue", 0, "saturation", 100, "brightness", 100));
}

inline std::string roster(const std::vector<droid::JSONObject>& characters,
                          const std::string& defaultSex = "") {
  droid::JSONArray list;
  for (const auto& c : characters) list.put(c);
  return Json::obj("characters", list, "defaultSex", defaultSex, "vipUntil", 0).toString();
}

// The catalogue reply: the local world's classes, the staff's class moved to
// the third place, and the test sheet's characters.
inline std::string lobbyCatalog() {
  const droid::JSONObject world(droid::Files::readString(
      droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/catalog.json")));
  droid::JSONArray classes;
  droid::JSONObject staff;
  for (const droid::JSONObject& record : Json::list(world.getJSONArray("classes"))) {
    if (record.optBoolean("administrativeOnly", false)) {
      staff = record;
    } else {
      classes.put(record);
    }
  }
  droid::JSONArray ordered;
  for (int i = 0; i < classes.length(); ++i) {
    if (i == 2) ordered.put(staff);
    ordered.put(classes.get(i));
  }
  return Json::obj("classes", ordered, "characters", catalog().getJSONObject("characters"))
      .toString();
}

// The first text view showing exactly this text.
inline droid::TextView* showing(droid::View* root, const std::string& text) {
  droid::TextView* found = nullptr;
  if (!root) return nullptr;
  testing_support::ViewTree::walk(root, [&](droid::View* v) {
    auto* t = dynamic_cast<droid::TextView*>(v);
    if (!found && t && t->getVisibility() == droid::View::VISIBLE && t->text.toString() == text) {
      found = t;
    }
  });
  return found;
}

class LobbyTest : public LoginTest {
 protected:
  // The replies of "/api/game/characters" in turn.
  virtual std::vector<droid::JSONObject> rosters() {
    return {reply(200, roster({hero("c1", "Lia"), hero("c2", "Sombra", "guerreiro", "male", 7)}))};
  }
  // Routes beyond sign-in, catalogue and roster.
  virtual void more(droid::JSONObject&) {}
  droid::JSONObject routes() override {
    droid::JSONObject r = LoginTest::routes();
    droid::JSONArray catalogs;
    catalogs.put(reply(200, lobbyCatalog()));
    r.put("/api/game/catalog", catalogs);
    droid::JSONArray list;
    for (const auto& each : rosters()) list.put(each);
    r.put("/api/game/characters", list);
    more(r);
    return r;
  }
  void configure(MainActivity::Setup& setup) override {
    LoginTest::configure(setup);
    store.putFixture("/game-assets/characters/bodies.webp");
    store.putFixture("/game-assets/branding/orvek-devizu.webp");
    setup.updater = store.install();
  }
  void SetUp() override {
    LoginTest::SetUp();
    signIn("Ana", "pw-123");
    ASSERT_TRUE(waitFor([this] { return landed(); }))
        << ui->mode << " " << ui->busy << " " << ui->statusText << " " << [this] {
             std::string paths;
             for (const auto& r : server->requests()) paths += r.optString("path") + " ";
             return paths;
           }();
  }
  // Where the sign-in ends: the lobby, once it has its answer.
  virtual bool landed() { return ui->mode != "login" && !ui->busy; }
  bool settled() {
    return waitFor([this] { return !ui->busy; });
  }
  std::string t(const std::string& key) { return activity->t(key); }
  // The server text that the client translates by its digest key.
  std::string serverText(const std::string& text) { return activity->t(Api::errorKey(text)); }

  ContentStore store;
};

}  // namespace orvek::test
