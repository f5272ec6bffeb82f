/*
 * Runs the diagnostics code directly in the test process, with no real crash, and compares the
 * exact text, sizes and files it produces. Tests that need a Diagnostics object build one on a
 * temporary folder of their own, so they share no state. Records start from base(), are shrunk by
 * bounded() to 8000 bytes, and go through save() and load() under fixed file names. The last tests
 * cover the separate path for signals, which writes the same record into a plain buffer and maps
 * signals to exception codes. Both paths must give the same text, so a change of format has to be
 * made in both.
 */
#include "game/diag/Diagnostics.h"

#include <gtest/gtest.h>

#include <string>

#include "diag_support.h"
#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/diag/CrashRecord.h"
#include "game/diag/FailureLog.h"

namespace orvek {
namespace {

using diag_test::TempDir;

// Builds a record whose size is set by its three numbers. A frame's line is e * 100 + i, so 302
// can only be frame 2 of exception 3, and a test can tell which frames survived the shrinking.
droid::JSONObject crashRecord(Diagnostics& d, int exceptions, int frames, int moduleLength) {
  droid::JSONObject record = d.base("crash");
  droid::JSONArray list;
  for (int e = 0; e < exceptions; ++e) {
    droid::JSONArray f;
    for (int i = 0; i < frames; ++i) {
      f.put(Json::obj("class", std::string(static_cast<size_t>(moduleLength), 'm'), "method",
                      "native", "line", e * 100 + i));
    }
    list.put(Json::obj("class", "E" + std::to_string(e), "frames", f));
  }
  record.put("exceptions", list);
  record.put("thread", "main");
  record.put("legacy", false);
  return record;
}

TEST(DiagnosticsTest, EnvelopeComesFirst) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  // Comparing the whole text fixes the order of the keys as well as their values.
  EXPECT_EQ(d.base("metrics").toString(),
            "{\"schema\":1,\"package\":\"devizu.orvek.client\",\"code\":70,\"kind\":\"metrics\"}");
}

TEST(DiagnosticsTest, BeatAndFrameRingsWrapAround) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  // Two samples more than the ring holds. Time, presented and state follow different formulas of
  // n, so a slot shows which sample it holds.
  for (int n = 0; n < Diagnostics::BEATS + 2; ++n) d.beat(1000 + n, n * 15, n % 3);
  // The count is the total ever taken and isn't reduced to the ring's size. Sample n lands in slot
  // n modulo BEATS.
  EXPECT_EQ(d.beatCount, Diagnostics::BEATS + 2);
  // Samples 128 and 129 overwrote slots 0 and 1; slot 2 keeps sample 2.
  EXPECT_EQ(d.beatTime[0], 1000 + Diagnostics::BEATS);
  // Sample 129 sits in slot 1: 129 * 15 is 1935 and 129 % 3 is 0, where the sample 1 it replaced
  // had 15 and 1.
  EXPECT_EQ(d.beatPresented[1], (Diagnostics::BEATS + 1) * 15);
  EXPECT_EQ(d.beatState[1], (Diagnostics::BEATS + 1) % 3);
  EXPECT_EQ(d.beatTime[2], 1002);
  for (int n = 0; n < Diagnostics::FRAMES + 1; ++n)
    d.frame(5000 + n, 16.5f + static_cast<float>(n));
  EXPECT_EQ(d.frameCount, Diagnostics::FRAMES + 1);
  EXPECT_EQ(d.frameTime[0], 5000 + Diagnostics::FRAMES);
  // Just one sample went past the end, so slot 1 still holds sample 1: 16.5 + 1.
  EXPECT_FLOAT_EQ(d.frameMs[1], 17.5f);
}

TEST(DiagnosticsTest, IdentifiersAndLabels) {
  EXPECT_EQ(Diagnostics::identifier("java.io.IOException"), "java.io.IOException");
  EXPECT_EQ(Diagnostics::identifier("$inner_1.x"), "$inner_1.x");
  // 192 characters is the longest name accepted, and 193 below is refused whole, not cut.
  EXPECT_EQ(Diagnostics::identifier(std::string(192, 'a')), std::string(192, 'a'));
  // Refused for a '-', for being empty, for length, for a leading digit, for a letter outside
  // ASCII and for a space. One bad character loses the whole name, unlike label, which replaces
  // it.
  for (const std::string& bad :
       {std::string("libc-2.36.so"), std::string(""), std::string(193, 'a'), std::string("1abc"),
        std::string("Api\u00e9"), std::string("a b")}) {
    EXPECT_EQ(Diagnostics::identifier(bad), "unknown") << bad;
  }
  EXPECT_EQ(Diagnostics::label("a#b", 10), "a_b");
  EXPECT_EQ(Diagnostics::label("  Intel (R) HD 620+  ", 40), "Intel (R) HD 620+");
  // The text is trimmed again after the cut: seven characters give "abcdef " and the space at the
  // end goes.
  EXPECT_EQ(Diagnostics::label("abcdef gh", 7), "abcdef");
  EXPECT_EQ(Diagnostics::label("   ", 10), "unknown");
  EXPECT_EQ(Diagnostics::label("", 10), "unknown");
  // The accented letter takes two bytes but is one character, so it becomes a single underscore.
  EXPECT_EQ(Diagnostics::label("caf\u00e9", 10), "caf_");
}

TEST(DiagnosticsTest, BoundingDropsFramesFromTheLastExceptionFirst) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  droid::JSONObject record = crashRecord(d, 4, 24, 40);
  // Makes sure that the record really is too long. 96 frames of roughly 80 characters pass 8000 by
  // a little, so a few frames have to go, not whole lists.
  ASSERT_GT(record.toString().size(), 8000u);
  const std::vector<uint8_t> bytes = d.bounded(record);
  EXPECT_LE(bytes.size(), 8000u);
  // bounded changes the record it is given and returns the bytes of that changed record, so a
  // caller must not expect its object to stay whole.
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), record.toString());
  const droid::JSONArray ex = record.getJSONArray("exceptions");
  EXPECT_EQ(ex.getJSONObject(0).getJSONArray("frames").length(), 24);
  EXPECT_LT(ex.getJSONObject(3).getJSONArray("frames").length(), 24);
  // The frames kept are the first ones.
  EXPECT_EQ(ex.getJSONObject(3).getJSONArray("frames").getJSONObject(0).getInt("line"), 300);

  // So many frames that whole exceptions lose theirs: still the last first.
  droid::JSONObject huge = crashRecord(d, 4, 24, 150);
  // At about 190 characters a frame, some 40 of the 96 fit. The last two exceptions end up empty,
  // the second loses part of its frames and the first keeps its 24.
  d.bounded(huge);
  const droid::JSONArray hx = huge.getJSONArray("exceptions");
  EXPECT_EQ(hx.getJSONObject(3).getJSONArray("frames").length(), 0);
  EXPECT_EQ(hx.getJSONObject(0).getJSONArray("frames").length(), 24);

  // A record without exceptions has nothing that may be dropped, so going over the limit is an
  // error here.
  droid::JSONObject metrics = d.base("metrics");
  metrics.put("samples", std::string(8000, 'x'));
  try {
    d.save("diagnostic-metrics.json", metrics);
    FAIL() << "no exception";
  } catch (const droid::IOException& e) {
    EXPECT_STREQ(e.what(), "Diagnostic bound");
  }
  // The bound is checked before the record gets its real name, so a refused record leaves no file.
  EXPECT_FALSE(diag_test::exists(dir.file("diagnostic-metrics.json")));
}

TEST(DiagnosticsTest, SaveReplacesTheRecordThroughANextFile) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  d.save("diagnostic-trace-inventory.json", d.base("trace"));
  droid::JSONObject second = d.base("trace");
  second.put("n", 2);
  d.save("diagnostic-trace-inventory.json", second);
  EXPECT_EQ(diag_test::readText(dir.file("diagnostic-trace-inventory.json")), second.toString());
  // The temporary file must have become the record, not stayed beside it.
  EXPECT_FALSE(diag_test::exists(dir.file("diagnostic-trace-inventory.json.next")));
}

TEST(DiagnosticsTest, ReadIsBounded) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  // Reading accepts 8192 bytes, the limit itself included. That is more than the 8000 a record is
  // cut to, so a saved record can be read back.
  diag_test::writeText(dir.file("a"), std::string(8192, 'a'));
  EXPECT_EQ(d.read(droid::File(dir.file("a"))).size(), 8192u);
  diag_test::writeText(dir.file("b"), std::string(8193, 'b'));
  try {
    d.read(droid::File(dir.file("b")));
    FAIL() << "no exception";
  } catch (const droid::IOException& e) {
    EXPECT_STREQ(e.what(), "Diagnostic bound");
  }
  EXPECT_THROW(d.read(droid::File(dir.file("missing"))), droid::FileNotFoundException);
}

TEST(DiagnosticsTest, BrokenRecordsAreSetAside) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  // A missing record is a normal answer, not an error: load gives back an empty object and doesn't
  // throw.
  EXPECT_FALSE(d.load("diagnostic-crash.json"));
  diag_test::writeText(dir.file("diagnostic-crash.json"), "{\"kind\":");
  // Blank text above the reading limit, so this one is set aside for its size, while the one
  // before it is cut-off JSON.
  diag_test::writeText(dir.file("diagnostic-metrics.json"), std::string(9000, ' '));
  EXPECT_FALSE(d.load("diagnostic-crash.json"));
  EXPECT_FALSE(d.load("diagnostic-metrics.json"));
  EXPECT_FALSE(diag_test::exists(dir.file("diagnostic-crash.json")));
  // The broken text is kept unchanged under ".bad", which also frees the real name for the next
  // record.
  EXPECT_EQ(diag_test::readText(dir.file("diagnostic-crash.json.bad")), "{\"kind\":");
  EXPECT_TRUE(diag_test::exists(dir.file("diagnostic-metrics.json.bad")));
  // The next record of the kind is written and read as usual.
  d.save("diagnostic-crash.json", d.base("crash"));
  EXPECT_EQ(d.load("diagnostic-crash.json").getString("kind"), "crash");
}

TEST(DiagnosticsTest, ExceptionDescriptions) {
  std::exception_ptr chain = std::make_exception_ptr(droid::IOException("6"));
  // Wraps the same chain five times, which makes six exceptions with the IOException innermost.
  // The description keeps the four outermost.
  for (int i = 0; i < 5; ++i) chain = std::make_exception_ptr(droid::RuntimeException("x", chain));
  const droid::JSONArray six = Diagnostics::exception(chain).getJSONArray("exceptions");
  ASSERT_EQ(six.length(), 4);
  EXPECT_EQ(six.getJSONObject(0).getString("class"), "java.lang.RuntimeException");

  std::vector<NativeFrame> frames;
  frames.push_back({"OrvekDevizu", 0x1f2e0});
  frames.push_back({"libc-2.36.so", 12});
  frames.push_back({"unknown", 0x7f0000001000});
  // Brings the total to 33 frames, above the 24 that a description keeps.
  for (int i = 0; i < 30; ++i) frames.push_back({"m", i});
  const NativeCrash crash("code 0xC0000005 at OrvekDevizu+0x1f2e0", "EXCEPTION_ACCESS_VIOLATION",
                          frames);
  const droid::JSONObject one =
      Diagnostics::exception(crash).getJSONArray("exceptions").getJSONObject(0);
  EXPECT_EQ(one.getString("class"), "EXCEPTION_ACCESS_VIOLATION");
  const droid::JSONArray f = one.getJSONArray("frames");
  ASSERT_EQ(f.length(), 24);
  // The offset is written as a decimal number: 0x1f2e0 is 127712.
  EXPECT_EQ(f.getJSONObject(0).toString(),
            "{\"class\":\"OrvekDevizu\",\"method\":\"native\",\"line\":127712}");
  // Module names go through the identifier rule, and the '-' in "libc-2.36.so" fails it.
  EXPECT_EQ(f.getJSONObject(1).getString("class"), "unknown");
  // The offset 0x7f0000001000 doesn't fit in an int. This frame gets -2 as its line, not a cut-off
  // number.
  EXPECT_EQ(f.getJSONObject(2).getInt("line"), -2);

  EXPECT_EQ(Diagnostics::exception(std::make_exception_ptr(3)).toString(),
            "{\"exceptions\":[{\"class\":\"unknown\",\"frames\":[]}]}");
  // A thrown value that is no std::exception is described as "unknown", but a null pointer means
  // there was no failure at all and is refused.
  EXPECT_THROW(Diagnostics::exception(std::exception_ptr()), droid::NullPointerException);
}

// Feeds the same 30 frames to the buffer formatter and to the JSON writer and demands equal bytes.
// Frame 1 has a module name that fails the identifier rule, frame 2 has a much longer number, and
// 30 frames are more than the 24 kept.
TEST(DiagnosticsTest, CrashRecordTextMatchesTheJsonWriter) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  detail::CrashFrame frames[30];
  std::vector<NativeFrame> native;
  for (int i = 0; i < 30; ++i) {
    const std::string module = i == 1 ? "libc-2.36.so" : "OrvekDevizu";
    snprintf(frames[i].module, sizeof frames[i].module, "%s", module.c_str());
    frames[i].offset = i == 2 ? 123456789 : 1000 + i;
    native.push_back({module, frames[i].offset});
  }
  char out[8001];
  // The result is the length written, and the tests build their strings from it without relying on
  // a terminator.
  const size_t n = detail::formatCrashRecord(out, sizeof out, 8000, "devizu.orvek.client", 70,
                                             "EXCEPTION_ACCESS_VIOLATION", frames, 30, "main");
  droid::JSONObject record = d.base("crash");
  Json::merge(record,
              Diagnostics::exception(NativeCrash("m", "EXCEPTION_ACCESS_VIOLATION", native)));
  record.put("thread", "main");
  record.put("legacy", false);
  EXPECT_EQ(std::string(out, n), record.toString());

  // Too small a limit drops frames from the end, and nothing fits in nothing.
  const size_t small = detail::formatCrashRecord(out, sizeof out, 300, "devizu.orvek.client", 70,
                                                 "E", frames, 30, "main");
  EXPECT_GT(small, 0u);
  EXPECT_LE(small, 300u);
  // Parsing the shortened text shows that frames were dropped whole and the JSON was still closed
  // properly. The first frame, with offset 1000, is the last to go.
  EXPECT_EQ(droid::JSONObject(std::string(out, small))
                .getJSONArray("exceptions")
                .getJSONObject(0)
                .getJSONArray("frames")
                .getJSONObject(0)
                .getInt("line"),
            1000);
  // When not even the envelope fits in 20 bytes, the answer is 0 and not a piece of JSON.
  EXPECT_EQ(detail::formatCrashRecord(out, sizeof out, 20, "devizu.orvek.client", 70, "E", frames,
                                      30, "main"),
            0u);
}

TEST(DiagnosticsTest, SignalsNameTheirExceptionCodes) {
  // The guard flag decides between cases that signal and code can't tell apart: the same SIGSEGV
  // with SEGV_MAPERR is a stack overflow when it is set.
  struct Case {
    int signal;
    int code;
    bool guard;
    const char* name;
  };
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, false, "EXCEPTION_ACCESS_VIOLATION"},
      {SIGSEGV, SEGV_MAPERR, true, "EXCEPTION_STACK_OVERFLOW"},
      {SIGBUS, BUS_ADRALN, false, "EXCEPTION_DATATYPE_MISALIGNMENT"},
      {SIGBUS, BUS_ADRERR, false, "EXCEPTION_IN_PAGE_ERROR"},
      {SIGFPE, FPE_INTDIV, false, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
      {SIGFPE, FPE_INTOVF, false, "EXCEPTION_INT_OVERFLOW"},
      {SIGFPE, FPE_FLTDIV, false, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
      {SIGFPE, FPE_FLTINV, false, "EXCEPTION_FLT_INVALID_OPERATION"},
      {SIGFPE, FPE_FLTOVF, false, "EXCEPTION_NATIVE"},
      {SIGILL, ILL_PRVOPC, false, "EXCEPTION_PRIV_INSTRUCTION"},
      {SIGILL, ILL_ILLOPN, false, "EXCEPTION_ILLEGAL_INSTRUCTION"},
      {SIGTRAP, TRAP_BRKPT, false, "EXCEPTION_BREAKPOINT"},
      {SIGABRT, SI_TKILL, false, "EXCEPTION_NATIVE"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(detail::exceptionName(detail::exceptionCode(c.signal, c.code, c.guard)), c.name)
        << c.signal << " " << c.code;
  }
  EXPECT_EQ(detail::exceptionCode(SIGSEGV, SEGV_ACCERR, false), 0xC0000005u);
  // A floating-point overflow has a code of its own but no name of its own, so the table above
  // expects EXCEPTION_NATIVE for it while the number stays exact.
  EXPECT_EQ(detail::exceptionCode(SIGFPE, FPE_FLTOVF, false), 0xC0000091u);
  // No signal in the table leads to this code, but its name must be known all the same.
  EXPECT_STREQ(detail::exceptionName(0xC0000374u), "STATUS_HEAP_CORRUPTION");
}

}  // namespace
}  // namespace orvek
