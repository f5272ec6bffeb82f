// Failures of malformed server replies reach the text log, the failure log and
// diagnostic records by the ordinary roads; none of them may carry what the
// reply held (a session token, a CSRF value).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "diag_support.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/diag/Diagnostics.h"
#include "game/diag/FailureLog.h"
#include "game/net/Api.h"
#include "game/net/NetTestSupport.h"

namespace orvek {
namespace {

constexpr const char* kSecret = "SESSION-TOKEN-XYZ";

// Every file under the folder, read whole.
std::string everything(const std::string& folder) {
  std::string all;
  if (!std::filesystem::exists(folder)) return all;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) all += diag_test::readText(entry.path().string()) + "\n";
  }
  return all;
}

TEST(ReplySecrets, MalformedRepliesLeaveNoTraceOfTheirContent) {
  const std::string token = kSecret;
  const std::vector<std::string> bodies = {
      "{\"csrfToken\":\"" + token + "\",\"session\":",    // cut short
      "[\"" + token + "\"]",                              // no object
      "{\"token\" \"" + token + "\"}",                    // no colon
      "{\"" + token + "\" 1}",                            // the secret as a name
      "{\"csrfToken\":\"\\u" + token + "\"}",             // a broken escape
      "<html><body>session " + token + "</body></html>",  // a proxy's page
  };
  droid::JSONArray list;
  for (const auto& body : bodies) list.put(Json::obj("status", 200, "body", body));
  list.put(Json::obj("status", 503, "body", "<html>" + token + "</html>"));
  droid::JSONObject routes;
  routes.put("/api/login", list);
  test::TestServer server(Json::obj("routes", routes));
  diag_test::TempDir files("orvek-secrets");
  const droid::File folder(files.path());
  Diagnostics diagnostics(folder);
  auto api = std::make_shared<Api>(server.base());
  for (size_t i = 0; i <= bodies.size(); ++i) {
    SCOPED_TRACE(i);
    try {
      api->call("/api/login", droid::JSONObject());
      ADD_FAILURE() << "the reply was accepted";
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()).find(token), std::string::npos) << e.what();
      // The roads of a failure: the boundary's log line, the failure log and
      // a diagnostic record of it.
      droid::Log::e("OrvekNet", FailureLog::className(e) + ": " + e.what());
      FailureLog::recordNow(folder, "account", e, 1000 + static_cast<long long>(i));
      droid::JSONObject record = diagnostics.base("report");
      record.put("failure", Diagnostics::exception(e));
      diagnostics.save("diagnostic-report.json", record);
    }
  }
  const std::string logs = droid::core::dataFolder() + "/logs";
  ASSERT_TRUE(std::filesystem::exists(logs + "/orvek-devizu.log"));
  EXPECT_NE(everything(logs).find("OrvekNet"), std::string::npos);
  EXPECT_EQ(everything(logs).find(token), std::string::npos);
  const std::string stored = everything(files.path());
  EXPECT_NE(stored.find("org.json.JSONException"), std::string::npos);
  EXPECT_EQ(stored.find(token), std::string::npos);
}

// A record or failure list that cannot be written whole (here a file-size
// limit, as a full disk would) leaves no ".next" file behind.
TEST(ReplySecrets, FailedWritesLeaveNoNextFiles) {
  diag_test::TempDir files("orvek-full");
  const droid::File folder(files.path());
  const diag_test::Death death = diag_test::runChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{64, 64};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    Diagnostics diagnostics(folder);
    droid::JSONObject record = diagnostics.base("report");
    record.put("pad", std::string(2000, 'p'));
    try {
      diagnostics.save("diagnostic-report.json", record);
      _exit(3);
    } catch (const droid::IOException&) {
    }
    try {
      FailureLog::write(
          droid::File(folder, FailureLog::FILE),
          {FailureLog::entry("update", "E", 0, std::string(2000, 'm'), droid::JSONArray(), 1)});
      _exit(4);
    } catch (const droid::IOException&) {
    }
  });
  ASSERT_TRUE(death.exited);
  EXPECT_EQ(death.code, 0);
  for (const auto& entry : std::filesystem::directory_iterator(files.path())) {
    EXPECT_NE(entry.path().extension(), ".next") << entry.path();
  }
}

}  // namespace
}  // namespace orvek
