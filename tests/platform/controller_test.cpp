// The controller service against SDL's virtual joysticks.
#include "platform/controller.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using State = droid::GameControllerState;

// Each test starts SDL afresh, attaches one virtual joystick, has the service rescan and then
// polls. Without the rescan the service need not know the new device yet.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  }
  // The order matters: the service lets go of its controllers while the devices and SDL still
  // exist, then the devices go, then SDL.
  void TearDown() override {
    platform::closeControllers();
    for (int index : attached_) SDL_JoystickDetachVirtual(index);
    SDL_Quit();
  }

  // Attaches a virtual joystick and returns it opened (for setting its inputs).
  SDL_Joystick* attach(int type, int buttons, int hats, int axes, int vendor) {
    SDL_VirtualJoystickDesc desc{};
    // SDL refuses a description without the matching version. The fields not set here stay zero
    // from the braces above.
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.naxes = static_cast<Uint16>(axes);
    desc.vendor_id = static_cast<Uint16>(vendor);
    desc.product_id = 0x42;
    desc.name = "Test pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    // EXPECT and not ASSERT, which would not compile in a function that returns a value.
    EXPECT_GE(index, 0) << SDL_GetError();
    attached_.push_back(index);
    // The virtual inputs are set through an open joystick, so the test needs a handle of its own
    // beside the service's.
    SDL_Joystick* j = SDL_JoystickOpen(index);
    EXPECT_NE(j, nullptr) << SDL_GetError();
    opened_.push_back(j);
    return j;
  }

  // Collects the snapshots of one poll. An empty result means that no controller changed since the
  // last one.
  std::vector<State> poll() {
    std::vector<State> got;
    platform::pollControllers([&](const State& s) { got.push_back(s); });
    return got;
  }

  // The devices TearDown still has to detach. A test that detaches one itself must take it out of
  // here.
  std::vector<int> attached_;
  std::vector<SDL_Joystick*> opened_;
};

TEST_F(ControllerTest, RawControllerNamesAndValues) {
  // Twelve buttons, two hats and three axes, of a type that gets no standard mapping.
  SDL_Joystick* j = attach(SDL_JOYSTICK_TYPE_UNKNOWN, 12, 2, 3, 0x1234);
  platform::detail::rescanControllersNow();
  std::vector<State> got = poll();
  ASSERT_EQ(got.size(), 1u);  // the first reading is delivered whatever it holds
  const State& s = got[0];
  EXPECT_FALSE(s.id.empty());
  EXPECT_EQ(s.name, "Test pad");
  EXPECT_EQ(s.family, "");
  EXPECT_EQ(s.connection, "usb");
  EXPECT_EQ(s.vendorId, 0x1234);
  EXPECT_TRUE(s.connected);
  EXPECT_FALSE(s.mapped);
  // Buttons come first, then four directions for each hat, then two halves for each axis: 12 + 2 *
  // 4 + 3 * 2 = 26. Names count from 1, so index 9 is B10. The second hat starts at 12 + 4 = 16,
  // in the order up, right, down, left, and the third axis at 20 + 2 * 2 = 24.
  ASSERT_EQ(s.raw.size(), 12u + 8u + 6u);
  EXPECT_EQ(s.raw[9].name, "B10");
  EXPECT_EQ(s.raw[16].name, "D2\u2191");
  EXPECT_EQ(s.raw[19].name, "D2\u2190");
  EXPECT_EQ(s.raw[24].name, "A3-");
  EXPECT_EQ(s.raw[25].name, "A3+");
  EXPECT_TRUE(s.raw[24].analog);
  EXPECT_FALSE(s.raw[9].analog);
  for (const State::Raw& r : s.raw) {
    EXPECT_TRUE(r.label.empty()) << r.name;
    EXPECT_EQ(r.value, 0) << r.name;  // axes rest at the centre
  }
  for (bool b : s.hasButton) EXPECT_FALSE(b);

  EXPECT_TRUE(poll().empty());  // nothing changed

  SDL_JoystickSetVirtualButton(j, 9, 1);
  // A diagonal is two directions at once, so both 16 and 17 read 1 below.
  SDL_JoystickSetVirtualHat(j, 1, SDL_HAT_RIGHTUP);
  // The lowest value of the axis: the negative half reads exactly 1 and the positive half stays 0.
  SDL_JoystickSetVirtualAxis(j, 2, -32768);
  got = poll();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].raw[9].value, 1);
  EXPECT_EQ(got[0].raw[16].value, 1);  // up
  EXPECT_EQ(got[0].raw[17].value, 1);  // right
  EXPECT_EQ(got[0].raw[18].value, 0);
  EXPECT_EQ(got[0].raw[19].value, 0);
  EXPECT_FLOAT_EQ(got[0].raw[24].value, 1);
  EXPECT_EQ(got[0].raw[25].value, 0);
  for (bool b : got[0].buttons) EXPECT_FALSE(b);  // unmapped: standard fields stay empty

  // Losing activation releases everything once.
  std::vector<State> released;
  // The virtual inputs are still held down here. The snapshot reports them all as 0 with the
  // controller still connected, and a second release has nothing left to report.
  platform::releaseControllers([&](const State& st) { released.push_back(st); });
  ASSERT_EQ(released.size(), 1u);
  EXPECT_TRUE(released[0].connected);
  for (const State::Raw& r : released[0].raw) EXPECT_EQ(r.value, 0) << r.name;
  released.clear();
  platform::releaseControllers([&](const State& st) { released.push_back(st); });
  EXPECT_TRUE(released.empty());

  // Unplugged: the final snapshot says so.
  SDL_JoystickClose(j);
  opened_.clear();
  ASSERT_EQ(SDL_JoystickDetachVirtual(attached_.back()), 0);
  // Keeps TearDown from detaching the same device a second time.
  attached_.clear();
  platform::detail::rescanControllersNow();
  got = poll();
  // Several snapshots would be accepted; the last one has to show the controller gone and its
  // inputs at 0.
  ASSERT_FALSE(got.empty());
  EXPECT_FALSE(got.back().connected);
  for (const State::Raw& r : got.back().raw) EXPECT_EQ(r.value, 0);
  EXPECT_TRUE(poll().empty());
}

TEST_F(ControllerTest, GamepadReportsStandardControls) {
  // As many buttons and axes as SDL's standard layout has, and no hats, so raw indices equal SDL's
  // button numbers.
  SDL_Joystick* j = attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_BUTTON_MAX, 0,
                           SDL_CONTROLLER_AXIS_MAX, 1118);
  platform::detail::rescanControllersNow();
  std::vector<State> got = poll();
  ASSERT_EQ(got.size(), 1u);
  const State& s = got[0];
  EXPECT_EQ(s.family, "xbox");
  EXPECT_TRUE(s.mapped);
  for (int b = 0; b < State::kButtons; ++b) EXPECT_EQ(s.hasButton[b], b != 10) << b;
  for (bool a : s.hasAxis) EXPECT_TRUE(a);
  EXPECT_EQ(s.raw[SDL_CONTROLLER_BUTTON_A].label, "south");
  // The entries after the buttons are the axis halves, which carry no label.
  for (std::size_t i = SDL_CONTROLLER_BUTTON_MAX; i < s.raw.size(); ++i)
    EXPECT_TRUE(s.raw[i].label.empty()) << s.raw[i].name;

  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_GUIDE, 1);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  got = poll();
  // Four inputs were set since the last poll, yet they arrive together in one snapshot.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].buttons[0]);
  EXPECT_FALSE(got[0].buttons[10]);                // "home" is never reported
  EXPECT_FLOAT_EQ(got[0].axes[State::kLeftY], 1);  // down is positive
  EXPECT_FLOAT_EQ(got[0].axes[State::kRightTrigger], 1);
}

}  // namespace
