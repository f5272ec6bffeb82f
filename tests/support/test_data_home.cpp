// Linked into every test process: each test process gets its own data folder
// (XDG_DATA_HOME), so that logs, preferences, records and the update store
// never touch the user's files. The folder is removed when the process ends.
//
// In a sanitized build the leak check runs as soon as the tests have ended
// and their results are printed, and the sanitizer leaves __tls_get_addr
// alone (below).
#include <gtest/gtest.h>

#include "support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>

// The sanitizer runtime of this toolchain hooks __tls_get_addr to learn where
// each thread's dynamic TLS blocks lie, and takes a block that starts 16 bytes
// past a page boundary for one with a header from glibc before 2.25, reading
// the two words in front of it as the block's place and size. Since glibc 2.25
// those words are the allocator's own chunk header, so the leak check's tracer
// then scans a made-up range and dies ("Tracer caught signal 11") after every
// test has passed. Loaded modules with thread-local data (the graphics
// drivers among them) meet that now and then. Without the hook a
// block is what ld.so allocated it as, a heap chunk reachable from the
// thread's vector of blocks, so what it points at is still found.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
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
