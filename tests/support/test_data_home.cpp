// Linked into every test binary: each test process gets its own data folder
// (XDG_DATA_HOME), so that logs, preferences, records and the update store
// never touch the user's files. The folder is removed when the process ends.
//
// In a sanitized build the leak check runs as soon as the tests have ended
// and their results are printed, not from the process's last exit handler:
// there, the graphics drivers' worker threads may be ending under their own
// exit handlers, and stopping the threads for the check while one of them
// exits now and then crashed inside the sanitizer ("Tracer caught signal
// 11") after every test had passed. A leak is still found: what the
// tests left unreachable stays so.
#include <gtest/gtest.h>

#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

const testing_support::PrivateDataHome dataHome("orvek-test-data");

#if defined(__SANITIZE_ADDRESS__)
class LeakCheckAtTheEnd : public ::testing::EmptyTestEventListener {
  void OnTestProgramEnd(const ::testing::UnitTest&) override { __lsan_do_leak_check(); }
};

[[maybe_unused]] const bool leakCheckAtTheEnd = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new LeakCheckAtTheEnd);
  return true;
}();
#endif

}  // namespace
