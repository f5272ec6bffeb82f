// SDL virtual joysticks through the platform's controller service into
// PadInput, and an older binding of the same input through the router.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/pad/PadInput.h"
#include "pad_support.h"
#include "platform/controller.h"

namespace orvek {
namespace {

namespace pm = PadModel;
using State = droid::GameControllerState;

// Hands each edge to a router, as the game's controller bridge does.
struct Routing : pad_test::Listener {
  // The base records the edge first, so take() still lists it. The router then picks one of the
  // two names, and that same name gets the press or the release.
  void padEdge(const std::string& id, const std::string& control, const std::string& alternative,
               bool down, int64_t t) override {
    pad_test::Listener::padEdge(id, control, alternative, down, t);
    const std::string& name = router->resolve(control, alternative);
    down ? router->press(name, t) : router->release(name, t);
  }
  // Must be set before the first poll that yields an edge, since padEdge uses it unchecked.
  pm::Router* router = nullptr;
};

class PadSdlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  // Handles go before the devices under them, and SDL_Quit comes last because the calls above
  // still need SDL running.
  void TearDown() override {
    platform::closeControllers();
    for (SDL_Joystick* j : opened_) SDL_JoystickClose(j);
    for (int index : attached_) SDL_JoystickDetachVirtual(index);
    SDL_Quit();
  }

  // Adds a virtual pad and returns its open handle, which the fixture owns and closes in TearDown.
  // The type matters: the tests get raw names alone from an UNKNOWN pad, but standard names as
  // well from a GAMECONTROLLER one.
  SDL_Joystick* attach(int type, int buttons, int hats, int axes, int vendor) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.naxes = static_cast<Uint16>(axes);
    desc.vendor_id = static_cast<Uint16>(vendor);
    desc.product_id = 0x42;
    desc.name = "Test pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    attached_.push_back(index);
    // SDL's setters for virtual buttons and hats take an open joystick, not a device index.
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    opened_.push_back(j);
    platform::detail::rescanControllersNow();
    return j;
  }

  // One polling step into the input; the snapshots it made.
  std::vector<State> poll(int64_t t, const pm::Profile* profile) {
    std::vector<State> got;
    platform::pollControllers([&](const State& s) {
      got.push_back(s);
      input.update(s, t, profile, nullptr);
    });
    return got;
  }

  pad_test::Output output;
  // Declaration order counts: the router points at output and the input at listener, so each
  // target is built before its user and destroyed after it.
  pm::Router router{&output};
  Routing listener;
  PadInput input{&listener};
  std::vector<int> attached_;
  std::vector<SDL_Joystick*> opened_;
};

TEST_F(PadSdlTest, UnmappedPadGivesRawEdgesAndItsOlderBindingsMigrate) {
  SDL_Joystick* j = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 1, 2, 0x1234);
  listener.router = &router;
  const pm::Profile none;
  std::vector<State> got = poll(1000, &none);
  ASSERT_EQ(got.size(), 1u);
  const std::string id = got[0].id;
  EXPECT_EQ(listener.take(),
            (std::vector<std::string>{"connection " + id + " usb on", "values " + id}));

  // SDL counts buttons from 0 and the raw names from 1, so button 0 arrives as raw:B1. The dash
  // stands where a mapped pad would have its standard name.
  SDL_JoystickSetVirtualButton(j, 0, 1);
  ASSERT_EQ(poll(1100, &none).size(), 1u);
  EXPECT_EQ(listener.take(),
            (std::vector<std::string>{"edge " + id + " - raw:B1 down 1100", "values " + id}));

  // The hat's older binding, by the name the platform gives it.
  const std::string hatUp = got[0].raw[4].name;
  // The four buttons fill raw[0] to raw[3], so raw[4] is the first entry of the hat.
  EXPECT_EQ(hatUp, "D1\u2191");
  const pm::Config config = pm::migrate({{id, {{hatUp, "up"}, {"B1", "attack"}}}});
  const pm::Profile& mine = *config.find(pm::profileFor(config, id, ""));
  EXPECT_EQ(mine.bindings, (pm::Bindings{{"raw:B1", "attack"}, {"raw:D1\u2191", "up"}}));
  EXPECT_EQ(pm::fromJson(pm::toJson(config)), config);

  router.apply(mine);
  // The button has been down since 1100. Letting it go at 1200 is what makes the press at 1300 a
  // new edge; the release itself adds no call to the output.
  SDL_JoystickSetVirtualButton(j, 0, 0);
  SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_UP);
  poll(1200, &mine);
  SDL_JoystickSetVirtualButton(j, 0, 1);
  poll(1300, &mine);
  EXPECT_EQ(output.calls, (std::vector<std::string>{"steer up", "run attack"}));
}

TEST_F(PadSdlTest, MappedPadNamesTheRawInputOfAStandardButton) {
  SDL_Joystick* j = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_BUTTON_MAX, 0,
                           SDL_CONTROLLER_AXIS_MAX, 1118);
  listener.router = &router;
  const pm::Profile profile = pm::defaults().profiles[0];
  router.apply(profile);
  std::vector<State> got = poll(1000, &profile);
  ASSERT_EQ(got.size(), 1u);
  const std::string id = got[0].id;
  // Drops what connecting and applying the profile left behind, so the checks below see the button
  // press alone.
  listener.take();
  output.calls.clear();
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
  poll(1100, &profile);
  // The edge carries both names of one button. The default profile binds it to attack, which the
  // router's output confirms below.
  EXPECT_EQ(listener.take(),
            (std::vector<std::string>{"edge " + id + " south raw:B1 down 1100", "values " + id}));
  EXPECT_EQ(input.device(id)->model, "xbox");
  EXPECT_EQ(output.calls, (std::vector<std::string>{"run attack"}));
}

}  // namespace
}  // namespace orvek
