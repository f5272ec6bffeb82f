#pragma once
// A command test against the local world: its session and connection, a
// world view over the characters of the test catalogue and the HUD at
// 1280x720, made after the base's set-up and let go before its tear-down.
// The fixture fills `store` with the art it needs in its `configure`.

#include <memory>
#include <string>

#include "droid/data/json.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/input/local_world_session.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"

namespace orvek::test {

template <class Base>
class InTheLocalWorld : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    world = std::make_unique<WorldSession>();
    this->activity->socket = world->socket;
    droid::JSONObject characters = Json::obj("characters", Json::object(catalog(), "characters"));
    MainActivityProbe::worldView(*this->activity) = std::make_shared<WorldView>(
        this->activity.get(), this->activity->updater, characters, droid::JSONObject(), nullptr);
    MainActivityProbe::hud(*this->activity) =
        std::make_shared<NativeHud>(this->activity.get(), 1280, 720);
  }
  void TearDown() override {
    MainActivityProbe::hud(*this->activity).reset();
    MainActivityProbe::worldView(*this->activity).reset();
    this->activity->socket.reset();
    world.reset();
    Base::TearDown();
  }
  // The type of the action numbered `id` as the world took it, with its
  // body but the members every action carries.
  std::string sent(int id) {
    const droid::JSONObject entry = world->action(id);
    droid::JSONObject body = Json::object(entry, "action");
    for (const char* carried : {"type", "language", "terrainKey"}) body.remove(carried);
    return entry.optString("type") + " " + body.toString();
  }
  // The number the next action takes.
  int next() {
    return this->activity->commands().actionAfter("close", Json::obj(), droid::Runnable()) + 1;
  }

  ContentStore store;
  std::unique_ptr<WorldSession> world;
};

}  // namespace orvek::test
