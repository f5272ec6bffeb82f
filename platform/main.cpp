// The entry point of the client: failures that reach a boundary are kept in
// the failure log, then the host runs the game activity.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/support.h"
#include "droid/data/io.h"
#include "droid/lang/system.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"
#include "game/net/Api.h"
#include "game/net/BuildInfo.h"
#include "game/net/Http.h"
#include "platform/platform.h"
#include "platform/ui_client.h"

namespace {

// The files folder of the data folder, made when missing.
droid::File filesFolder() {
  const std::string folder = platform::dataDir() + "/files";
  droid::core::makePrivateFolders(folder);
  return droid::File(folder);
}

// Failures that escape a looper entry, an executor task, the host's frame
// and input steps, or a network worker's task are logged where they are
// caught; these sinks also record them in the failure log. The game
// activity replaces the framework's sink with its own once it is created.
void keepFailures() {
  droid::detail::setFailureSink(
      [](const std::string&, const std::string&, std::exception_ptr failure) {
        orvek::FailureLog::record(filesFolder(), "game", failure);
      });
  orvek::SerialWorker::setFailureListener(
      [](const std::string& worker, std::exception_ptr failure) {
        // The failure log's own writer is not recorded through itself.
        if (worker == "Orvek-FailureLog") return;
        const bool connection = worker.rfind("Orvek-Game", 0) == 0;
        orvek::FailureLog::record(filesFolder(), connection ? "connection" : "game", failure);
      });
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  {
    std::string output;
    const int code = platform::checkCommandLine(args, output);
    if (code >= 0) {
      std::fputs(output.c_str(), code == 0 ? stdout : stderr);
      return code;
    }
  }
  keepFailures();
  // A build for the local world trusts that world's own CA, and only it.
  if (!orvek::BuildInfo::TRUST_FILE.empty()) {
    orvek::HttpURLConnection::trustCertificatesForTesting(orvek::BuildInfo::TRUST_FILE);
  }
  const int code = platform::run(args, [] { return orvek::createMainActivity(); });
  droid::detail::setFailureSink(nullptr);
  orvek::SerialWorker::setFailureListener(nullptr);
  return code;
}
