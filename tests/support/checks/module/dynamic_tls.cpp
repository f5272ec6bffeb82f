// A loaded module whose only data is thread-local: each thread that touches
// it gets a dynamic TLS block of its own, allocated by ld.so on first use.
namespace {
thread_local char block[16];
}

// Writes this thread's block and returns where it starts.
extern "C" [[gnu::visibility("default")]] char* orvek_touch_dynamic_tls() {
  block[0] = 1;
  return block;
}
