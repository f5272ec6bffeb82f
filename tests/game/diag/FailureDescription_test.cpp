/*
 * Checks how a failure is turned into text and JSON, on values in memory and with no log folder.
 * The small steps come first: cutting a message, then finding class name, message, cause and HTTP
 * status. The later tests check trace() and entry(), which put those pieces together, so a change
 * to cut() also shows in the expected entry. Failures are passed both as exception objects and as
 * exception_ptr, and the pointer may be null or hold something that is no std::exception.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "game/diag/FailureLog.h"
#include "game/net/Api.h"

namespace orvek {
namespace {

// Plain ASCII, so here one unit is also one byte.
std::string units(int n, char c = 'a') { return std::string(static_cast<size_t>(n), c); }

std::vector<std::string> lines(const droid::JSONArray& a) {
  std::vector<std::string> out;
  for (int i = 0; i < a.length(); ++i) out.push_back(a.optString(i));
  return out;
}

// Frame i has the offset 0x100 + i, so a trace line shows which frame it came from.
NativeCrash crashWith(int frameCount) {
  std::vector<NativeFrame> frames;
  for (int i = 0; i < frameCount; ++i) frames.push_back({"OrvekDevizu", 0x100 + i});
  return NativeCrash("code 0xC0000005 at OrvekDevizu+0x100", "EXCEPTION_ACCESS_VIOLATION", frames);
}

TEST(FailureDescriptionTest, CutKeepsOneTrimmedLineWithinTheLimit) {
  EXPECT_EQ(FailureLog::cut(units(300), 300), units(300));
  // The ellipsis is added after the 300 units kept, so a cut text is one unit longer than the
  // limit.
  EXPECT_EQ(FailureLog::cut(units(301), 300), units(300) + "\u2026");
  // Each line-break character becomes a space of its own, so "\r\n" gives two. Trimming comes on
  // top of that, which is why the text of breaks and blanks below ends up empty.
  EXPECT_EQ(FailureLog::cut("a\r\nb", 300), "a  b");
  EXPECT_EQ(FailureLog::cut("a\rb\nc", 300), "a b c");
  EXPECT_EQ(FailureLog::cut("  \r\n text \n", 300), "text");
  EXPECT_EQ(FailureLog::cut(" \r\n \n ", 300), "");
  // "é" is one unit of two bytes: the limit counts units, not bytes.
  EXPECT_EQ(FailureLog::cut(units(300) + "\u00e9", 301), units(300) + "\u00e9");
}

TEST(FailureDescriptionTest, CutNeverSplitsASurrogatePair) {
  const std::string text = units(299) + "\U0001F600" + "b";  // the pair is units 299 and 300
  const std::string cut = FailureLog::cut(text, 300);
  // A plain cut at 300 would keep the first half of the pair, so the text ends one unit earlier,
  // at 299.
  EXPECT_EQ(cut, units(299) + "\u2026");
  // Here the pair is units 298 and 299 and fits exactly, so just the "b" is lost.
  EXPECT_EQ(FailureLog::cut(units(298) + "\U0001F600" + "b", 300), units(298) + "\U0001F600\u2026");
}

TEST(FailureDescriptionTest, ClassNamesMessagesAndCauses) {
  const droid::IOException io("disk");
  EXPECT_EQ(FailureLog::className(io), "java.io.IOException");
  // Standard C++ exceptions keep their C++ name, while the droid ones go by the Java name.
  EXPECT_EQ(FailureLog::className(std::out_of_range("x")), "std::out_of_range");
  EXPECT_EQ(FailureLog::className(std::exception_ptr()), "unknown");
  EXPECT_EQ(FailureLog::className(std::make_exception_ptr(42)), "unknown");
  EXPECT_EQ(FailureLog::className(std::make_exception_ptr(droid::JSONException("j"))),
            "org.json.JSONException");

  EXPECT_EQ(FailureLog::message(io), std::optional<std::string>("disk"));
  // An empty message counts as no message.
  EXPECT_FALSE(FailureLog::message(droid::IOException("")).has_value());
  EXPECT_FALSE(FailureLog::message(std::exception_ptr()).has_value());

  const auto inner = std::make_exception_ptr(droid::EOFException("end"));
  // Comparing exception_ptr values asks for the very same exception object, not an equal copy.
  EXPECT_EQ(FailureLog::cause(droid::IOException("outer", inner)), inner);
  EXPECT_FALSE(FailureLog::cause(std::runtime_error("plain")));
  EXPECT_FALSE(FailureLog::cause(std::make_exception_ptr(7)));
}

TEST(FailureDescriptionTest, HttpStatusOnlyForTheWebApiFailure) {
  const Api::HttpFailure notFound(404, "Not found");
  EXPECT_EQ(FailureLog::httpStatus(notFound), 404);
  EXPECT_EQ(FailureLog::className(notFound), "devizu.orvek.client.Api$HttpFailure");
  EXPECT_EQ(FailureLog::httpStatus(droid::IOException("x")), -1);
  EXPECT_EQ(FailureLog::httpStatus(std::exception_ptr()), -1);
  // Only the failure itself is looked at, not its causes.
  EXPECT_EQ(
      FailureLog::httpStatus(droid::IOException("wrapped", std::make_exception_ptr(notFound))), -1);

  const droid::JSONObject e = FailureLog::entry("account", notFound, 5);
  EXPECT_EQ(e.optInt("status", -1), 404);
  // The status key is left out when there is no status; -1 is never written as a value.
  EXPECT_FALSE(FailureLog::entry("account", droid::IOException("x"), 5).has("status"));
}

TEST(FailureDescriptionTest, FrameTextIsModulePlusHexOffset) {
  EXPECT_EQ((NativeFrame{"game", 4660}).toString(), "game+0x1234");
  // The offset is printed as an unsigned 64-bit number, so -1 comes out as sixteen f digits.
  EXPECT_EQ((NativeFrame{"game", -1}).toString(), "game+0xffffffffffffffff");
  EXPECT_EQ(FailureLog::frames(crashWith(3)).size(), 3u);
  EXPECT_TRUE(FailureLog::frames(droid::IOException("x")).empty());
}

TEST(FailureDescriptionTest, TraceOfElevenFramesShowsEightAndCountsTheRest) {
  const std::vector<std::string> t = lines(FailureLog::trace(crashWith(11)));
  // One headline, eight frames and one line for the rest: 11 - 8 leaves the 3 shown at the end.
  ASSERT_EQ(t.size(), 10u);
  EXPECT_EQ(t[0], "EXCEPTION_ACCESS_VIOLATION: code 0xC0000005 at OrvekDevizu+0x100");
  for (int i = 1; i <= 8; ++i) {
    EXPECT_EQ(t[i], "  at OrvekDevizu+0x" + droid::jstr::toHexString(0x100LL + i - 1));
  }
  EXPECT_EQ(t[9], "  \u2026 3");
}

TEST(FailureDescriptionTest, TraceDescribesAtMostThreeOfTheCauseChain) {
  std::exception_ptr chain = std::make_exception_ptr(droid::IOException("e5"));
  // Built from the inside out: e5 is the innermost cause and e1, added last, is what trace
  // receives.
  for (int i = 4; i >= 1; --i) {
    chain = std::make_exception_ptr(droid::RuntimeException("e" + std::to_string(i), chain));
  }
  const std::vector<std::string> t = lines(FailureLog::trace(chain));
  // Five exceptions are linked but three are described, and unlike dropped frames the other two
  // aren't counted in a last line.
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], "java.lang.RuntimeException: e1");
  EXPECT_EQ(t[1], "Caused by: java.lang.RuntimeException: e2");
  EXPECT_EQ(t[2], "Caused by: java.lang.RuntimeException: e3");

  // A cause that is no std::exception ends the walk; an empty message has no ": ".
  const std::vector<std::string> odd =
      lines(FailureLog::trace(droid::IllegalStateException("", std::make_exception_ptr(1))));
  EXPECT_EQ(odd, std::vector<std::string>{"java.lang.IllegalStateException"});
  EXPECT_EQ(FailureLog::trace(std::make_exception_ptr(1)).length(), 0);
  EXPECT_EQ(FailureLog::trace(std::exception_ptr()).length(), 0);
}

TEST(FailureDescriptionTest, EntryHoldsItsKeysInOrder) {
  const droid::JSONObject e =
      FailureLog::entry("world", droid::IOException("line1\r\nline2"), 1234);
  // The whole text is compared, so the order of the keys counts too. A new entry has the same time
  // in "at" and "last" and a count of 1. The version is part of the expected text and has to
  // change with the client's.
  EXPECT_EQ(e.toString(),
            "{\"at\":1234,\"last\":1234,\"count\":1,\"stage\":\"world\",\"version\":\"1.0.74\","
            "\"error\":\"java.io.IOException\",\"message\":\"line1  line2\","
            "\"trace\":[\"java.io.IOException: line1  line2\"]}");
  const droid::JSONObject empty = FailureLog::entry("game", droid::IOException(""), 1);
  // The default "missing" shows that the key is there with an empty value, not left out.
  EXPECT_EQ(empty.optString("message", "missing"), "");
  const droid::JSONObject odd = FailureLog::entry("game", std::make_exception_ptr(3.5), 1);
  EXPECT_EQ(odd.optString("error"), "unknown");
  EXPECT_EQ(odd.optJSONArray("trace").length(), 0);
  EXPECT_FALSE(odd.has("status"));
}

TEST(FailureDescriptionTest, StagesAreChecked) {
  // A known stage comes back unchanged, which lets callers check and use it in one step.
  for (std::string_view s : FailureLog::STAGES) EXPECT_EQ(FailureLog::stage(std::string(s)), s);
  try {
    FailureLog::stage("x");
    FAIL() << "no exception";
  } catch (const droid::IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Failure stage x");
  }
  // The comparison is case-sensitive: "crash" is a stage, "Crash" isn't.
  EXPECT_THROW(FailureLog::stage("Crash"), droid::IllegalArgumentException);
  try {
    // The stage is a real one, so the exception can only come from the null error.
    FailureLog::entry("crash", std::exception_ptr(), 1);
    FAIL() << "no exception";
  } catch (const droid::NullPointerException& e) {
    EXPECT_STREQ(e.what(), "error");
  }
}

}  // namespace
}  // namespace orvek
