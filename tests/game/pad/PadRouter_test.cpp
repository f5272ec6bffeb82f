// Stick shaping, the debouncer and the router.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/pad/PadModel.h"
#include "pad_support.h"

namespace orvek {
namespace {

namespace pm = PadModel;
using Calls = std::vector<std::string>;

TEST(PadShaping, DeadZoneSensitivityTriggersAndDominance) {
  const struct {
    double value;
    int dead, sens;
    double out;
  } shapes[] = {{0.15, 15, 100, 0},  {0.1, 15, 100, 0},    {-0.5, 15, 100, 0},  {1.0, 15, 100, 1.0},
                {1.3, 15, 100, 1.0}, {0.4, 20, 100, 0.25}, {1.0, 15, 150, 1.5}, {1.0, 0, 200, 2.0}};
  for (const auto& c : shapes)
    EXPECT_DOUBLE_EQ(pm::shaped(c.value, {c.dead, c.sens}), c.out) << c.value << " " << c.dead;

  EXPECT_FALSE(pm::triggerDown(0.3, 50, false));
  EXPECT_TRUE(pm::triggerDown(0.3, 50, true));
  EXPECT_FALSE(pm::triggerDown(0.27, 50, true));
  EXPECT_TRUE(pm::triggerDown(0.5, 50, false));

  const struct {
    double x, y;
    const char* current;
    const char* out;
  } ways[] = {{1, 1, "", "right"},   {1, 1.1, "left", "right"}, {1, 1.2, "left", "down"},
              {1.1, -1, "up", "up"}, {1.2, -1, "up", "right"},  {-1, 0.5, "", "left"},
              {0.2, -1, "", "up"},   {-1, -1.2, "right", "up"}};
  for (const auto& c : ways)
    EXPECT_EQ(pm::dominant(c.x, c.y, c.current), c.out) << c.x << "," << c.y << " " << c.current;
}

TEST(PadDebounce, DropsQuickRepeatsWithTheirRelease) {
  pm::Debounce d;
  EXPECT_TRUE(d.press("south", 1000));
  EXPECT_TRUE(d.release("south"));
  EXPECT_FALSE(d.press("south", 1059));
  EXPECT_FALSE(d.release("south"));     // swallowed with its press
  EXPECT_TRUE(d.press("south", 1060));  // 60 ms after the last accepted press
  EXPECT_TRUE(d.release("south"));
  EXPECT_TRUE(d.press("east", 1061));  // each control on its own
  d.clear();
  EXPECT_TRUE(d.press("south", 1061));
}

// A router over the bindings, with an output that writes down its calls.
struct Routed {
  explicit Routed(pm::Bindings bindings) : router(&output) {
    pm::Profile p;
    p.bindings = std::move(bindings);
    router.apply(p);
  }
  Calls take() { return std::exchange(output.calls, {}); }
  pad_test::Output output;
  pm::Router router;
};

TEST(PadRouter, CombinationsAndTapsOfTheModifier) {
  Routed r({{"lb", "heal"}, {"lb+south", "spell.1"}, {"south", "attack"}, {"rb", "menu"}});
  r.router.press("lb", 0);
  r.router.press("south", 10);
  r.router.release("south", 20);
  r.router.release("lb", 30);
  EXPECT_EQ(r.take(), (Calls{"run spell.1"}));

  r.router.press("lb", 100);
  r.router.release("lb", 400);  // a tap of 300 ms
  r.router.press("lb", 500);
  r.router.release("lb", 900);  // of 400 ms, the longest
  EXPECT_EQ(r.take(), (Calls{"run heal", "run heal"}));
  r.router.press("lb", 1000);
  r.router.release("lb", 1401);  // held too long
  EXPECT_EQ(r.take(), Calls{});
  r.router.press("lb", 2000);
  r.router.press("east", 2010);  // unbound: consumes the hold
  r.router.release("lb", 2020);
  EXPECT_EQ(r.take(), Calls{});

  r.router.press("rb", 3000);  // in no combination: at once
  EXPECT_EQ(r.take(), (Calls{"run menu"}));
  r.router.press("south", 3100);
  EXPECT_EQ(r.take(), (Calls{"run attack"}));
}

TEST(PadRouter, WalkingKeepsTheNewestDirection) {
  Routed r({{"dpad", "move"}, {"lb", "heal"}, {"lb+south", "spell.1"}, {"east", "up"}});
  r.router.press("dpad.up", 0);
  r.router.press("dpad.left", 10);
  r.router.release("dpad.left", 20);
  r.router.release("dpad.up", 30);
  EXPECT_EQ(r.take(), (Calls{"steer up", "steer left", "steer up", "steer "}));

  // Walking while "lb" is held keeps its tap alive, by the pad and by a
  // control bound to a direction.
  r.router.press("lb", 100);
  r.router.press("dpad.down", 110);
  r.router.press("east", 120);
  r.router.release("east", 130);
  r.router.release("dpad.down", 140);
  r.router.release("lb", 150);
  EXPECT_EQ(r.take(), (Calls{"steer down", "steer up", "steer down", "steer ", "run heal"}));

  r.router.press("dpad.right", 200);
  pm::Profile other;
  r.router.apply(other);  // stops once, before the new bindings
  r.router.press("dpad.right", 300);
  r.router.releaseAll();
  EXPECT_EQ(r.take(), (Calls{"steer right", "steer "}));
}

TEST(PadRouter, WholeSticksSteer) {
  Routed r(pm::Bindings{{"ls", "move"}});
  r.router.stick("ls", "up");
  r.router.stick("ls", "up");
  r.router.stick("ls", "");
  r.router.stick("rs", "up");  // unbound
  r.router.press("ls.up", 0);  // stick directions arrive through stick()
  EXPECT_EQ(r.take(), (Calls{"steer up", "steer "}));

  r.router.stick("ls", "left");
  r.router.stopWalking();  // silent
  r.router.stick("ls", "left");
  r.router.drop("ls");  // silent too: the heading stays until the next steer
  r.router.releaseAll();
  EXPECT_EQ(r.take(), (Calls{"steer left", "steer left", "steer "}));
  r.router.releaseAll();  // nothing active
  EXPECT_EQ(r.take(), Calls{});
}

TEST(PadRouter, ResolvesAndPreviews) {
  Routed r({{"raw:B0", "attack"},
            {"east", "heal"},
            {"lb+east", "spell.2"},
            {"dpad", "move"},
            {"lb", "loot"},
            {"north", "up"}});
  const std::string south = "south", rawSouth = "raw:B0", none;
  const std::string east = "east", rawEast = "raw:B1";
  EXPECT_EQ(&r.router.resolve(south, rawSouth), &rawSouth);  // only the raw name is bound
  EXPECT_EQ(&r.router.resolve(east, rawEast), &east);
  EXPECT_EQ(&r.router.resolve(none, rawEast), &rawEast);
  EXPECT_EQ(&r.router.resolve(south, none), &south);

  EXPECT_EQ(r.router.preview("east"), "heal");
  EXPECT_EQ(r.router.preview("dpad.left"), "left");
  EXPECT_EQ(r.router.preview("west"), "");
  r.router.press("lb", 0);
  EXPECT_EQ(r.router.preview("east"), "spell.2");
  EXPECT_EQ(r.router.preview("raw:B0"), "");  // only walking passes a held modifier
  EXPECT_EQ(r.router.preview("north"), "up");
  EXPECT_EQ(r.router.preview("lb"), "loot");
  EXPECT_EQ(r.take(), Calls{});
}

// An output that applies another profile from inside its calls.
struct Reapplying : pm::Router::Output {
  void run(const std::string& action) override {
    router->apply(pm::Profile());
    seen.push_back(action);
  }
  void steer(const std::string& direction) override {
    router->releaseAll();
    seen.push_back("steer " + direction);
  }
  pm::Router* router = nullptr;
  std::vector<std::string> seen;
};

TEST(PadRouter, OutputMayCallBackIntoTheRouter) {
  Reapplying output;
  pm::Router router(&output);
  output.router = &router;
  pm::Profile p;
  p.bindings = {{"south", "attack"}, {"dpad", "move"}};
  router.apply(p);
  router.press("dpad.up", 0);  // the output releases everything while told "up"
  router.apply(p);
  router.press("south", 10);  // the output drops the bindings while running
  EXPECT_EQ(output.seen, (std::vector<std::string>{"steer ", "steer up", "attack"}));
}

}  // namespace
}  // namespace orvek
