// The leak check at the end of a sanitized test process survives threads
// that hold dynamic TLS blocks of a loaded module, wherever the allocator
// placed those blocks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>

namespace {

// Exit codes of the child that runs the check.
constexpr int kNoModule = 3;
constexpr int kNoBlockAtTheTrickyOffset = 4;

// Starts threads, one at a time, that touch the module's thread-local data,
// and keeps alive the first few whose block starts 16 bytes past a page
// boundary (where the runtime's TLS hook takes the allocator's chunk header
// for a block header of an old glibc); then stops every thread for the leak
// check, as the end of each test process does.
[[noreturn]] void checkLeaksBesideTrickyBlocks() {
  void* module = dlopen(ORVEK_DYNAMIC_TLS_MODULE, RTLD_NOW);
  if (module == nullptr) std::_Exit(kNoModule);
  auto touch = reinterpret_cast<char* (*)()>(dlsym(module, "orvek_touch_dynamic_tls"));
  if (touch == nullptr) std::_Exit(kNoModule);

  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::vector<std::thread> kept;
  for (int tries = 0; tries < 20000 && kept.size() < 3; ++tries) {
    std::uintptr_t start = 0;
    bool started = false;
    std::condition_variable touched;
    std::thread thread([&] {
      std::uintptr_t at = reinterpret_cast<std::uintptr_t>(touch());
      std::unique_lock lock(mutex);
      start = at;
      started = true;
      touched.notify_one();
      if (at % 4096 != 16) return;
      released.wait(lock, [&] { return release; });
    });
    std::unique_lock lock(mutex);
    touched.wait(lock, [&] { return started; });
    bool keep = start % 4096 == 16;
    lock.unlock();
    if (keep) {
      kept.push_back(std::move(thread));
    } else {
      thread.join();
    }
  }
  if (kept.empty()) std::_Exit(kNoBlockAtTheTrickyOffset);

  __lsan_do_leak_check();

  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  for (auto& thread : kept) thread.join();
  std::_Exit(0);
}

TEST(LeakCheck, SurvivesThreadsHoldingDynamicTlsBlocksAtAnyOffset) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(checkLeaksBesideTrickyBlocks(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
#endif
