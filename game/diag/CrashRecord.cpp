/*
 * Turns a fatal signal into a numeric code and a name, and writes a crash as one line of JSON into
 * a buffer the caller supplies. Nothing here allocates or keeps state between calls, so a signal
 * handler can use it on prepared buffers. The signal is first mapped to a code, the code to a
 * name, and the name then goes into the record as its class. A record that is too long is
 * formatted again with fewer frames until it fits.
 */
#include "game/diag/CrashRecord.h"

#include <csignal>
#include <cstring>

namespace orvek::detail {

namespace {

constexpr int RECORD_FRAMES = 24;

bool leading(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// None of these characters needs escaping inside a JSON string, which is what lets identifier()
// write a checked text unchanged.
bool following(char c) { return leading(c) || (c >= '0' && c <= '9') || c == '.'; }

// Appends to a fixed buffer; once full it only remembers that it overflowed.
struct Out {
  char* data;
  size_t capacity;
  size_t size = 0;
  bool full = false;

  void text(const char* s) {
    for (; *s != '\0'; ++s) byte(*s);
  }
  void byte(char c) {
    if (size < capacity) {
      data[size++] = c;
    } else {
      full = true;
    }
  }
  // The value is negated as unsigned, so even the smallest long long has a valid magnitude. Digits
  // come out lowest first and are written backwards; 64 bits need at most 20 of them.
  void number(long long value) {
    char digits[24];
    int n = 0;
    unsigned long long v = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                     : static_cast<unsigned long long>(value);
    // The body runs at least once, so zero is written as "0".
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v != 0);
    if (value < 0) byte('-');
    while (n > 0) byte(digits[--n]);
  }
  // A text known to need no escaping, or "unknown" when it is no identifier.
  void identifier(const char* s) {
    byte('"');
    text(isIdentifier(s, std::strlen(s)) ? s : "unknown");
    byte('"');
  }
};

// Returns 0 when the text did not fit, never a cut-off length. The package and thread are written
// as they stand, so callers must pass text that needs no JSON escaping.
size_t format(Out& out, const char* package, int buildCode, const char* className,
              const CrashFrame* frames, int count, const char* thread) {
  out.text("{\"schema\":1,\"package\":\"");
  out.text(package);
  out.text("\",\"code\":");
  out.number(buildCode);
  out.text(",\"kind\":\"crash\",\"exceptions\":[{\"class\":");
  out.identifier(className);
  out.text(",\"frames\":[");
  for (int i = 0; i < count; ++i) {
    if (i > 0) out.byte(',');
    out.text("{\"class\":");
    out.identifier(frames[i].module);
    out.text(",\"method\":\"native\",\"line\":");
    out.number(recordLine(frames[i].offset));
    out.byte('}');
  }
  out.text("]}],\"thread\":\"");
  out.text(thread);
  out.text("\",\"legacy\":false}");
  return out.full ? 0 : out.size;
}

}  // namespace

bool isIdentifier(const char* text, size_t size) noexcept {
  if (size == 0 || size > 192 || !leading(text[0])) return false;
  for (size_t i = 1; i < size; ++i) {
    if (!following(text[i])) return false;
  }
  return true;
}

long long recordLine(long long offset) noexcept {
  // The cast turns a negative offset into a huge value, so one comparison rejects both ends:
  // 99999999 is kept, while 100000000 and -1 both become -2.
  return static_cast<unsigned long long>(offset) <= 99999999ULL ? offset : -2;
}

uint32_t exceptionCode(int signal, int signalCode, bool guardPage) noexcept {
  switch (signal) {
    case SIGSEGV:
      // Only the caller can tell an overflowed stack from another bad access, so it passes that in
      // as guardPage.
      return guardPage ? 0xC00000FDu : 0xC0000005u;
    case SIGBUS:
      return signalCode == BUS_ADRALN ? 0x80000002u : 0xC0000006u;
    case SIGFPE:
      switch (signalCode) {
        case FPE_INTDIV:
          return 0xC0000094u;
        case FPE_INTOVF:
          return 0xC0000095u;
        case FPE_FLTDIV:
          return 0xC000008Eu;
        case FPE_FLTOVF:
          return 0xC0000091u;
        case FPE_FLTUND:
          return 0xC0000093u;
        case FPE_FLTRES:
          return 0xC000008Fu;
        case FPE_FLTSUB:
          return 0xC000008Cu;
        default:
          return 0xC0000090u;  // FPE_FLTINV and anything unnamed
      }
    case SIGILL:
      return signalCode == ILL_PRVOPC ? 0xC0000096u : 0xC000001Du;
    case SIGTRAP:
      return 0x80000003u;
    default:
      return 0x40000015u;  // SIGABRT: the application ended itself
  }
}

// Codes without a case share the default name. An abort, 0x40000015, is therefore recorded as
// EXCEPTION_NATIVE, as is a floating-point overflow, 0xC0000091.
const char* exceptionName(uint32_t code) noexcept {
  switch (code) {
    case 0xC0000005u:
      return "EXCEPTION_ACCESS_VIOLATION";
    case 0x80000002u:
      return "EXCEPTION_DATATYPE_MISALIGNMENT";
    case 0x80000003u:
      return "EXCEPTION_BREAKPOINT";
    case 0xC0000006u:
      return "EXCEPTION_IN_PAGE_ERROR";
    case 0xC000001Du:
      return "EXCEPTION_ILLEGAL_INSTRUCTION";
    case 0xC0000025u:
      return "EXCEPTION_NONCONTINUABLE_EXCEPTION";
    case 0xC000008Cu:
      return "EXCEPTION_ARRAY_BOUNDS_EXCEEDED";
    case 0xC000008Eu:
      return "EXCEPTION_FLT_DIVIDE_BY_ZERO";
    case 0xC0000090u:
      return "EXCEPTION_FLT_INVALID_OPERATION";
    case 0xC0000094u:
      return "EXCEPTION_INT_DIVIDE_BY_ZERO";
    case 0xC0000095u:
      return "EXCEPTION_INT_OVERFLOW";
    case 0xC0000096u:
      return "EXCEPTION_PRIV_INSTRUCTION";
    case 0xC00000FDu:
      return "EXCEPTION_STACK_OVERFLOW";
    case 0xC0000374u:
      return "STATUS_HEAP_CORRUPTION";
    case 0xC0000409u:
      return "STATUS_STACK_BUFFER_OVERRUN";
    default:
      return "EXCEPTION_NATIVE";
  }
}

size_t formatCrashRecord(char* out, size_t capacity, size_t limit, const char* package,
                         int buildCode, const char* className, const CrashFrame* frames,
                         int frameCount, const char* thread) noexcept {
  int count = frameCount < RECORD_FRAMES ? frameCount : RECORD_FRAMES;
  if (count < 0) count = 0;
  // Each pass starts over at the front of the buffer with one frame fewer, taken from the end of
  // the list; with innermost frames first, those nearest the fault survive. For 63 frames it tries
  // 24, then 23, and so on.
  for (;; --count) {
    Out o{out, capacity < limit ? capacity : limit};
    const size_t n = format(o, package, buildCode, className, frames, count, thread);
    // The text is not null-terminated, so the caller must use this length. On 0 the buffer may
    // hold part of a record and must not be written out.
    if (n > 0) return n;
    if (count == 0) return 0;
  }
}

}  // namespace orvek::detail
