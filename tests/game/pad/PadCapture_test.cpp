// The binding capture.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/pad/PadModel.h"

namespace orvek {
namespace {

using Capture = PadModel::Capture;

// One event: "+x" presses x, "-x" releases it, "ls=up" points a stick
// ("ls=" centres it).
Capture::Result feed(Capture& c, const std::string& event, int64_t t) {
  // The '=' test comes first because a stick event has no sign: "rs=left" splits into "rs" and
  // "left", and "ls=" gives an empty direction.
  if (const auto eq = event.find('='); eq != std::string::npos)
    return c.stick(event.substr(0, eq), event.substr(eq + 1), t);
  // Drops just the leading sign, so a raw name that ends in one keeps it: "+raw:A1-" presses
  // "raw:A1-" and is not read as a release.
  const std::string control = event.substr(1);
  return event[0] == '+' ? c.press(control, t) : c.release(control, t);
}

TEST(PadCapture, TakesControlsCombinationsAndSticks) {
  const struct {
    const char* action;
    // Controls already down when the capture starts. In the "rt" row, south is pressed while rt is
    // still down and its release stays Pending; the capture ends on the later press and release of
    // east.
    std::set<std::string> held;
    std::vector<std::string> events;
    std::vector<Capture::Result> results;
    const char* taken;  // nullptr: still running
  } cases[] = {
      {"attack", {}, {"+south", "-south"}, {Capture::Pending, Capture::Done}, "south"},
      {"attack", {}, {"+lb", "+south"}, {Capture::Pending, Capture::Done}, "lb+south"},
      {"attack",
       {},
       {"+south", "+east", "-east", "-south"},
       {Capture::Pending, Capture::Pending, Capture::Pending, Capture::Done},
       "south"},
      {"attack", {}, {"+dpad.up"}, {Capture::Done}, "dpad.up"},
      {"attack", {}, {"+rb", "+dpad.up"}, {Capture::Pending, Capture::Done}, "rb+dpad.up"},
      {"attack", {}, {"+south", "+dpad.up"}, {Capture::Pending, Capture::Pending}, nullptr},
      {"attack", {}, {"+raw:B3", "+raw:A1-"}, {Capture::Pending, Capture::Done}, "raw:B3+raw:A1-"},
      {"attack", {}, {"+lb", "+lb"}, {Capture::Pending, Capture::Pending}, nullptr},
      {"attack", {}, {"rs=left"}, {Capture::Pending}, nullptr},
      {"move", {}, {"+south"}, {Capture::StickOnly}, nullptr},
      {"move", {}, {"+dpad.left"}, {Capture::Done}, "dpad"},
      {"move", {}, {"+ls.up", "ls=up"}, {Capture::Pending, Capture::Done}, "ls"},
      {"attack",
       {"rt"},
       {"+south", "-rt", "-south", "+east", "-east"},
       {Capture::Pending, Capture::Pending, Capture::Pending, Capture::Pending, Capture::Done},
       "east"},
      {"move",
       {"ls"},
       {"ls=up", "ls=", "rs=down"},
       {Capture::Pending, Capture::Pending, Capture::Done},
       "rs"},
  };
  for (const auto& c : cases) {
    Capture capture;
    capture.start(c.action, c.held, 5);
    // Must stop the test on a mismatch, since the loop below reads results at the index of the
    // event.
    ASSERT_EQ(c.events.size(), c.results.size());
    for (std::size_t i = 0; i < c.events.size(); ++i)
      EXPECT_EQ(feed(capture, c.events[i], 10 + static_cast<int64_t>(i)), c.results[i])
          << c.action << " " << c.events[i];
    // A finished capture is inactive and one without a taken control still runs, so a single
    // comparison covers both kinds of row.
    EXPECT_EQ(capture.active(), c.taken == nullptr) << c.events.back();
    if (c.taken) {
      EXPECT_EQ(capture.result(), c.taken);
    }
    // Event i arrives at 10 + i, so two events leave last() at 11. The event that completes the
    // capture counts too.
    EXPECT_EQ(capture.last(), 10 + static_cast<int64_t>(c.events.size()) - 1);
  }
}

TEST(PadCapture, InactiveAnswersPendingAndKeepsItsResult) {
  Capture capture;
  EXPECT_EQ(capture.press("south", 1), Capture::Pending);
  capture.start("attack", {}, 2);
  capture.press("lb", 3);
  // finish() ends the capture with the given name, although lb is still down and would otherwise
  // be a candidate.
  EXPECT_EQ(capture.finish("west"), Capture::Done);
  for (const char* event : {"+south", "-south", "ls=up", "-lb"})
    EXPECT_EQ(feed(capture, event, 9), Capture::Pending) << event;
  EXPECT_EQ(capture.result(), "west");
  // Still the time of the lb press: neither finish(), which carries no time, nor the four ignored
  // events at 9 move it.
  EXPECT_EQ(capture.last(), 3);

  capture.start("attack", {}, 20);
  // start() clears the previous result, so "west" cannot be mistaken for the outcome of the new
  // capture.
  EXPECT_EQ(capture.result(), "");
  capture.press("lb", 21);
  capture.cancel();
  EXPECT_FALSE(capture.active());
  EXPECT_EQ(capture.press("south", 22), Capture::Pending);
  capture.start("attack", {}, 23);  // nothing pending from before
  // Had the cancelled lb been kept, this press would complete "lb+south" and answer Done, as in
  // the table of the first test.
  EXPECT_EQ(capture.press("south", 24), Capture::Pending);
  EXPECT_EQ(capture.release("south", 25), Capture::Done);
  EXPECT_EQ(capture.result(), "south");
}

}  // namespace
}  // namespace orvek
