#pragma once
// The parts of a crash record that a crashing thread builds itself: the
// exception code of a signal, its name, and the record text written into a
// caller's buffer. Nothing here allocates, locks or calls the system, so it is
// safe inside a signal handler.

#include <cstddef>
#include <cstdint>

namespace orvek::detail {

// Whether the bytes are a dotted identifier "[A-Za-z_$][A-Za-z0-9_.$]*" of at
// most 192 characters.
bool isIdentifier(const char* text, size_t size) noexcept;
// The "line" of a native frame: the offset when it is at most 99,999,999
// (taken as unsigned), else -2.
long long recordLine(long long offset) noexcept;

// The Windows exception code that stands for a fatal signal: SIGSEGV
// 0xC0000005 (0xC00000FD in a stack guard page), SIGBUS 0x80000002 for a
// misaligned access else 0xC0000006, SIGFPE by its kind, SIGILL 0xC0000096
// for a privileged opcode else 0xC000001D, SIGTRAP 0x80000003, SIGABRT
// 0x40000015 (an application's fatal exit).
uint32_t exceptionCode(int signal, int signalCode, bool guardPage) noexcept;
// The name of an exception code; "EXCEPTION_NATIVE" for a code without one.
const char* exceptionName(uint32_t code) noexcept;

// One resolved frame of a crashing thread.
struct CrashFrame {
  char module[256];  // file name of the module, NUL-terminated; "unknown" when none
  long long offset;  // offset into the module, else the absolute address
};

// Writes the crash record {"schema", "package", "code", "kind": "crash",
// "exceptions": [{"class", "frames"}], "thread", "legacy": false} into `out`,
// with at most 24 frames and dropping frames from the end until it is at most
// `limit` bytes. The length written, or 0 when it does not fit.
size_t formatCrashRecord(char* out, size_t capacity, size_t limit, const char* package,
                         int buildCode, const char* className, const CrashFrame* frames,
                         int frameCount, const char* thread) noexcept;

}  // namespace orvek::detail
