// The activity: lifecycle and its window on the UI host, back-key routing,
// the view manager, runOnUiThread and web addresses.

#include "droid/app/activity.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "droid/content/resources.h"
#include "droid/content/test_support.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "support/temp_dir.h"
#include "ui_fixture.h"

namespace droid {
namespace {

using testing_support::FixedView;
using testing_support::HostedTest;

// Builds a key event for the tests below, where code 4 is the back key and 66 is enter. A repeat
// above 0 marks a down that comes from holding the key.
KeyEvent key(int action, int code, int repeat = 0) {
  KeyEvent e(action, code);
  e.repeatCount = repeat;
  return e;
}

// Records its callbacks; can consume keys.
class TestActivity : public Activity {
 public:
  void onCreate(Bundle*) override { calls += "create "; }
  void onStart() override { calls += "start "; }
  void onResume() override { calls += "resume "; }
  void onPause() override { calls += "pause "; }
  void onDestroy() override { calls += "destroy "; }
  // Calls the base method after logging, because the tests expect an unhandled back press to set
  // `finishing`.
  void onBackPressed() override {
    calls += "back ";
    Activity::onBackPressed();
  }
  // Logs the call even when it refuses the key, so a test can tell a key that was offered and
  // refused from one that never arrived.
  bool onKeyDown(int code, KeyEvent&) override {
    calls += "down" + std::to_string(code) + " ";
    return code == consumeDown;
  }
  bool onKeyUp(int code, KeyEvent&) override {
    calls += "up" + std::to_string(code) + " ";
    return code == consumeUp;
  }
  // Each callback appends a word and a space, so one string comparison checks which callbacks ran,
  // how often and in what order.
  std::string calls;
  // The default of -1 matches none of the key codes used here, so a plain TestActivity refuses
  // them all.
  int consumeDown = -1;
  int consumeUp = -1;
};

using ActivityTest = HostedTest;

// Finishing takes a first, unconsumed back down followed by an up. A repeated down, or one that
// onKeyDown consumes, does not arm the back tracking, so the same up then leaves the activity
// running.
TEST_F(ActivityTest, BackDownThenUpFinishesARepeatDoesNot) {
  struct Case {
    const char* name;
    int repeat;
    int consumeDown;
    bool finishes;
  };
  const Case cases[] = {
      {"plain press", 0, -1, true},
      {"auto-repeat", 1, -1, false},
      {"down consumed", 0, 4, false},
  };
  for (const Case& c : cases) {
    // A fresh activity for each row keeps an armed back press or a set `finishing` from leaking
    // into the next case.
    TestActivity a;
    a.consumeDown = c.consumeDown;
    KeyEvent down = key(KeyEvent::ACTION_DOWN, 4, c.repeat);
    KeyEvent up = key(KeyEvent::ACTION_UP, 4);
    // The back key is reported as handled in all three cases, including those where nothing
    // finishes.
    EXPECT_TRUE(t2::activityKey(&a, down)) << c.name;
    EXPECT_TRUE(t2::activityKey(&a, up)) << c.name;
    EXPECT_EQ(a.finishing, c.finishes) << c.name;
    EXPECT_EQ(a.calls.find("back") != std::string::npos, c.finishes) << c.name;
  }
}

TEST_F(ActivityTest, OtherKeysAndConsumedUps) {
  TestActivity a;
  KeyEvent down = key(KeyEvent::ACTION_DOWN, 66);
  KeyEvent up = key(KeyEvent::ACTION_UP, 66);
  // Both callbacks refuse 66, and unlike back it has no default handling, so the event is reported
  // as unhandled.
  EXPECT_FALSE(t2::activityKey(&a, down));
  EXPECT_FALSE(t2::activityKey(&a, up));
  KeyEvent other = key(2, 4);  // neither down nor up
  EXPECT_FALSE(t2::activityKey(&a, other));

  a.consumeDown = 66;
  EXPECT_TRUE(t2::activityKey(&a, down));
  // An up that the activity consumes leaves the back tracking alone.
  a.consumeUp = 4;
  KeyEvent backDown = key(KeyEvent::ACTION_DOWN, 4);
  KeyEvent backUp = key(KeyEvent::ACTION_UP, 4);
  // consumeDown is still 66 here, so this back down is refused by onKeyDown and arms the tracking.
  t2::activityKey(&a, backDown);
  EXPECT_TRUE(t2::activityKey(&a, backUp));
  EXPECT_FALSE(a.finishing);
  a.consumeUp = -1;
  EXPECT_TRUE(t2::activityKey(&a, backUp));  // still armed from the down
  EXPECT_TRUE(a.finishing);
}

// Follows one host window through the whole lifecycle: content set before the resume adds nothing,
// the first resume adds the window, later pauses and resumes keep it, and destroying the activity
// takes it off.
TEST_F(ActivityTest, LifecycleAddsTheWindowOnceAndDestroyRemovesIt) {
  TestActivity a;
  a.setContentView(std::make_shared<View>(nullptr));
  EXPECT_EQ(a.window.hostWindow, nullptr);  // not resumed yet
  EXPECT_EQ(stackSize(), 0);

  a.performCreate(nullptr);
  a.performResume();
  EXPECT_EQ(a.calls, "create start resume ");
  ASSERT_NE(a.window.hostWindow, nullptr);
  // The pointer is kept so that the later comparison can prove that pausing, resuming and
  // replacing the content reuse this very record instead of adding another.
  UiHost::Window* record = a.window.hostWindow;
  EXPECT_EQ(record->layer, 0);
  EXPECT_TRUE(record->keyModal);
  EXPECT_EQ(record->owner, &a);
  EXPECT_EQ(record->decor.get(), a.window.getDecorView());
  EXPECT_EQ(record->params.flags, 0x400);
  EXPECT_EQ(record->params.format, 1);
  EXPECT_EQ(t2::activity(), &a);

  a.performPause();
  a.performResume();
  a.setContentView(std::make_shared<View>(nullptr));
  EXPECT_EQ(a.window.hostWindow, record);
  EXPECT_EQ(stackSize(), 1);
  EXPECT_TRUE(a.resumed);

  a.performPause();
  a.performDestroy();
  // "start" appears once although the activity was resumed twice: a resume after a pause does not
  // start it again.
  EXPECT_EQ(a.calls, "create start resume pause resume pause destroy ");
  EXPECT_TRUE(a.destroyed);
  EXPECT_EQ(a.window.hostWindow, nullptr);
  EXPECT_EQ(stackSize(), 0);
  EXPECT_EQ(t2::activity(), nullptr);
  a.performResume();  // a destroyed activity never comes back on screen
  EXPECT_EQ(stackSize(), 0);
}

TEST_F(ActivityTest, SetContentViewAfterResumeAddsTheWindow) {
  {
    // The inner scope ends the activity's life without a call to performDestroy, so the checks
    // after it cover the destructor alone.
    Activity a;
    a.performResume();  // window added on resume already
    EXPECT_EQ(stackSize(), 1);
    auto lp = std::make_shared<FrameLayout::LayoutParams>(100, 50, 17);
    auto v = std::make_shared<View>(nullptr);
    a.setContentView(v, lp);
    // The view keeps the very params object that was passed in, not a copy of it.
    EXPECT_EQ(v->getLayoutParams(), lp);
    // The id 0x1020002 finds the container that setContentView puts the content into.
    EXPECT_EQ(a.findViewById(0x1020002), v->getParent());
    // A null content view is allowed: it detaches the previous one and leaves the container empty.
    a.setContentView(nullptr, nullptr);
    EXPECT_EQ(v->getParent(), nullptr);
  }
  // The destructor takes the window off the host and unregisters.
  EXPECT_EQ(stackSize(), 0);
  EXPECT_EQ(t2::activity(), nullptr);
}

// Sends the keys through the host instead of calling activityKey directly, so it also covers the
// route from the window to its owner. The down alone must not finish the activity; the up does.
TEST_F(ActivityTest, BackThroughTheHostFinishesTheActivity) {
  TestActivity a;
  auto content = std::make_shared<FixedView>(10, 10);
  a.setContentView(content);
  a.performResume();
  render();
  KeyEvent down = key(KeyEvent::ACTION_DOWN, 4);
  KeyEvent up = key(KeyEvent::ACTION_UP, 4);
  EXPECT_TRUE(host->dispatchKey(down));
  EXPECT_FALSE(a.finishing);
  EXPECT_TRUE(host->dispatchKey(up));
  EXPECT_TRUE(a.finishing);
  // A key the decor does not consume and the activity refuses is not consumed.
  KeyEvent enter = key(KeyEvent::ACTION_DOWN, 66);
  // Finishing does not take the window off the host in this test, so the key still reaches
  // onKeyDown, which logs "down66" and refuses it.
  EXPECT_FALSE(host->dispatchKey(enter));
  EXPECT_NE(a.calls.find("down66"), std::string::npos);
}

// Covers the whole life of a window added through the view manager: refused arguments, placement,
// an update in place, and a removal whose last reference goes only with the next render.
TEST_F(ActivityTest, ViewManagerAddsUpdatesAndRemovesWindows) {
  Activity a;
  WindowManager::LayoutParams lp(100, 40);
  try {
    a.viewManager.addView(nullptr, lp);
    FAIL();
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "view must not be null");
  }
  auto v = std::make_shared<FixedView>(100, 40);
  a.viewManager.addView(v, lp);
  ASSERT_EQ(a.viewManager.entries.size(), 1u);
  UiHost::Window* record = a.viewManager.entries[0].window;
  EXPECT_EQ(record->layer, 2);
  EXPECT_EQ(record->params.gravity, 51);  // 0 becomes top left
  try {
    // A view can be added once at a time; the second call throws although the view and params are
    // the same.
    a.viewManager.addView(v, lp);
    FAIL();
  } catch (const IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "View has already been added to the window manager.");
  }
  render();
  EXPECT_EQ(record->frame, Rect(0, 0, 100, 40));

  lp.gravity = 0;
  lp.x = 30;
  // The update changes the existing record and applies the same gravity default as addView. With x
  // at 30 the 100 wide window then spans 30 to 130.
  a.viewManager.updateViewLayout(v.get(), lp);
  EXPECT_EQ(record->params.gravity, 51);
  render();
  EXPECT_EQ(record->frame, Rect(30, 0, 130, 40));

  FixedView stranger(1, 1);
  // Updating and removing a view that was never added must fail with the same exception and
  // message.
  for (auto op : {0, 1}) {
    try {
      if (op == 0) {
        a.viewManager.updateViewLayout(&stranger, lp);
      } else {
        a.viewManager.removeViewImmediate(&stranger);
      }
      FAIL();
    } catch (const IllegalArgumentException& e) {
      EXPECT_STREQ(e.what(), "View not attached to window manager");
    }
  }
  a.viewManager.removeViewImmediate(v.get());
  EXPECT_TRUE(a.viewManager.entries.empty());
  // Asked before the next render, while the retired record still holds a reference to the view:
  // the host already reports no decor for it.
  EXPECT_EQ(host->decorOf(record), nullptr);
  EXPECT_EQ(v.use_count(), 2);  // the test and the retired record until the next render
  render();
  EXPECT_EQ(v.use_count(), 1);
}

TEST_F(ActivityTest, RunOnUiThreadRunsAtOnceOnTheUiThreadAndPostsElsewhere) {
  Looper::getMainLooper();  // this thread owns the main looper
  Activity a;
  int ran = 0;
  a.runOnUiThread([&] { ++ran; });
  EXPECT_EQ(ran, 1);
  a.runOnUiThread(Runnable());  // empty: nothing

  std::atomic<int> fromWorker{0};
  // The worker only posts. The flag is still 0 after the join, which shows that the task did not
  // run on the worker; drain() then runs it on this thread.
  std::thread worker([&] { a.runOnUiThread([&] { fromWorker = 1; }); });
  worker.join();
  EXPECT_EQ(fromWorker.load(), 0);
  drain();
  EXPECT_EQ(fromWorker.load(), 1);
}

TEST_F(ActivityTest, StartActivityOpensOnlyWebAddresses) {
  std::vector<std::string> opened;
  // Replaces the launcher for the whole process, so the addresses are collected here and no
  // browser is started.
  detail::setWebLauncherForTesting([&](const std::string& url) { opened.push_back(url); });
  Activity a;
  // The scheme is matched without regard to case, yet the address is handed on exactly as written.
  a.startActivity(Intent(Intent::ACTION_VIEW, Uri::parse("HTTPS://Example.org/pay?x=1")));
  a.startActivity(Intent(Intent::ACTION_VIEW, Uri::parse("http://127.0.0.1:8080/")));
  EXPECT_EQ(opened,
            (std::vector<std::string>{"HTTPS://Example.org/pay?x=1", "http://127.0.0.1:8080/"}));

  // Three fail by their scheme, the one with a leading dash included. The last has an https
  // address but the wrong action, so both action and scheme must fit.
  const Intent refused[] = {
      Intent(Intent::ACTION_VIEW, Uri::parse("mailto:someone@example.org")),
      Intent(Intent::ACTION_VIEW, Uri::parse("file:///etc/passwd")),
      Intent(Intent::ACTION_VIEW, Uri::parse("-http://x")),
      Intent("android.intent.action.SEND", Uri::parse("https://example.org/")),
  };
  for (const Intent& i : refused) {
    try {
      a.startActivity(i);
      // ADD_FAILURE records the failure and goes on, so the remaining intents are still tried;
      // FAIL would leave the test.
      ADD_FAILURE() << i.data.toString();
    } catch (const UnsupportedOperationException& e) {
      // The message ends with the intent's type, which is empty here, hence the trailing space.
      EXPECT_EQ(std::string(e.what()), "startActivity: " + i.action + " ");
    }
  }
  Intent typed(Intent::ACTION_VIEW, Uri::parse("ftp://x"));
  typed.type = "text/plain";
  // The inner catch checks the message and rethrows, so that EXPECT_THROW can check the type and
  // also fails when nothing is thrown.
  EXPECT_THROW(
      {
        try {
          a.startActivity(typed);
        } catch (const UnsupportedOperationException& e) {
          EXPECT_STREQ(e.what(), "startActivity: android.intent.action.VIEW text/plain");
          throw;
        }
      },
      UnsupportedOperationException);
  EXPECT_EQ(opened.size(), 2u);

  // The launcher itself refuses anything but http and https.
  EXPECT_FALSE(detail::openWebAddress("javascript:alert(1)"));
  // An address that starts with dashes could be read as an option by the program that opens it.
  EXPECT_FALSE(detail::openWebAddress("--help"));
  EXPECT_TRUE(detail::openWebAddress("https://example.org/"));
  EXPECT_EQ(opened.size(), 3u);
  // The launcher above refers to the local `opened`, so it must be removed before this test
  // returns; the xdg-open test below also needs it gone.
  detail::setWebLauncherForTesting(nullptr);
}

// Records what it is told; can unregister another callback when told.
class Recorder : public ComponentCallbacks {
 public:
  Recorder(std::string name, std::string* log) : name(std::move(name)), log(log) {}
  void onConfigurationChanged(Configuration&) override {
    *log += name + ".config ";
    // Runs in the middle of the activity's own round of calls, which is the case under test.
    // `activity` must be set whenever `drop` is.
    if (drop) activity->unregisterComponentCallbacks(drop);
  }
  void onLowMemory() override { *log += name + ".low "; }
  std::string name;
  // Neither the log nor the two pointers below are owned; the test keeps their targets alive.
  std::string* log;
  Activity* activity = nullptr;
  ComponentCallbacks* drop = nullptr;
};

TEST(ComponentCallbacks, AreToldInOrderUntilUnregistered) {
  Activity activity;
  std::string log;
  Recorder a("a", &log);
  Recorder b("b", &log);
  activity.registerComponentCallbacks(&a);
  activity.registerComponentCallbacks(&b);
  Configuration configuration;
  activity.onConfigurationChanged(configuration);
  activity.onLowMemory();
  activity.onTrimMemory(20);  // the default does nothing
  EXPECT_EQ(log, "a.config b.config a.low b.low ");
  // One unregistered while they are told is not told after.
  log.clear();
  a.activity = &activity;
  a.drop = &b;
  // The first recorder logs and then unregisters the second, so the round has to cope with its
  // list shrinking and must skip the removed entry.
  activity.onConfigurationChanged(configuration);
  EXPECT_EQ(log, "a.config ");
  activity.unregisterComponentCallbacks(&a);
  activity.onLowMemory();
  EXPECT_EQ(log, "a.config ");
  EXPECT_TRUE(activity.componentCallbacks.empty());
}

// Runs the real launch path against a script that writes down its argument count and first
// argument, so an address that was split or expanded on the way would show.
TEST(WebAddress, GoesToXdgOpenAsOneArgumentWithoutAShell) {
  // A stand-in xdg-open early on the search path records its arguments.
  testing_support::TempDir dir;
  const std::string bin = dir.path() + "/bin";
  const std::string record = dir.path() + "/args";
  const std::string marker = dir.path() + "/ran-a-shell";
  // The script writes to a temporary name and then renames it, so the wait below, which looks only
  // for the file's existence, cannot see a half-written record.
  testing_support::writeText(bin + "/xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" +
                                                    record + ".tmp\"\nmv \"" + record +
                                                    ".tmp\" \"" + record + "\"\n");
  // Without the execute permission the search of PATH would not run this script.
  ASSERT_EQ(::chmod((bin + "/xdg-open").c_str(), 0700), 0);
  const char* oldPath = std::getenv("PATH");
  // The value is copied because the pointer from getenv may no longer be valid after setenv
  // changes the variable.
  const std::string saved = oldPath ? oldPath : "";
  ::setenv("PATH", (bin + ":" + saved).c_str(), 1);
  // The space, the ampersand, the semicolon and the command substitution would each mean something
  // to a shell, and the substitution would create the marker file.
  const std::string url = "https://example.org/a b?x=1&y=$(touch " + marker + ");z";
  EXPECT_TRUE(detail::openWebAddress(url));
  ::setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(testing_support::pumpUntil([&] { return std::filesystem::exists(record); }));
  // The leading 1 is the argument count: the space did not split the address, and the rest matches
  // it character for character.
  EXPECT_EQ(testing_support::readText(record), "1|" + url);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(Bundle, PutStoresJsonValues) {
  Bundle b;
  b.put("resumeAccount", Obj(std::string("ana")));
  // The empty default differs from the stored "ana", so a missing value or one that is not kept as
  // text would fail the comparison.
  EXPECT_EQ(b.values.optString("resumeAccount", ""), "ana");
}

}  // namespace
}  // namespace droid
