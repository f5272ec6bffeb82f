// The client executable itself, copied into an installation folder of the
// test's own (its folder is the installation folder).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "test_install.h"

namespace {

namespace fs = std::filesystem;

// The code stays -1 when the client could not be started. The output holds standard output and
// standard error together, and the seconds leave out the copying of the executable.
struct Result {
  int code = -1;
  std::string output;
  double seconds = 0;
};

// Runs the client to its end through a shell. The arguments go in unquoted, so that spaces part
// the options; the path is in single quotes and must not contain one itself.
Result runClient(const std::string& folder, const std::string& args) {
  const std::string exe = folder + "/OrvekDevizu";
  // Overwriting lets one test run the client several times in the same folder.
  fs::copy_file(std::string(ORVEK_BINARY_DIR) + "/client/OrvekDevizu", exe,
                fs::copy_options::overwrite_existing);
  Result r;
  const auto start = std::chrono::steady_clock::now();
  // Drivers unloaded at exit leave allocations the leak checker cannot name.
  FILE* out = popen(("ASAN_OPTIONS=detect_leaks=0 '" + exe + "' " + args + " 2>&1").c_str(), "r");
  if (!out) return r;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, out)) r.output.append(buf, n);
  // The loop has read up to the end of the output by now. Closing the pipe earlier could end a
  // client that is still writing with SIGPIPE.
  const int status = pclose(out);
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The status is the shell's. A client killed by a signal shows up as 128 plus the signal number
  // or as -1, never as the 0, 1 or 2 expected below.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(ClientBinary, IncompleteInstallationEndsWithCodeOne) {
  testing_support::TempDir folder("orvek-client-bare");
  fs::create_directories(folder.path() + "/assets/i18n");
  // An empty but present translation file, so that the font is what the message names as missing.
  std::ofstream(folder.file("assets/i18n/main.json")) << "{}";
  const Result r = runClient(folder.path(), "--window=800x600");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("Instalação incompleta: falta \"assets/fonts/Roboto-400.ttf\" na pasta "
                          "do OrvekDevizu."),
            std::string::npos)
      << r.output;
}

TEST(ClientBinary, TimedQaExitEndsWithCodeZero) {
  testing_support::TempDir folder("orvek-client-full");
  testing_support::layOutTestInstall(folder.path());
  const Result r = runClient(folder.path(), "--opengl --window=800x600 --qa-exit-after=2.5");
  EXPECT_EQ(r.code, 0) << r.output;
  // Leaves a tenth of a second below the 2.5 asked for. The upper bound is wide because starting
  // up counts too.
  EXPECT_GE(r.seconds, 2.4);
  EXPECT_LT(r.seconds, 60);
}

TEST(ClientBinary, HelpListsTheOptionsAndAnUnknownOneIsRefused) {
  // Nothing is installed: the command line is read before anything starts.
  testing_support::TempDir folder("orvek-client-args");
  // Code 2 marks a refused command line, apart from the 1 of an incomplete installation.
  const struct {
    const char* args;
    int code;
    std::vector<std::string> said;
  } cases[] = {
      {"--help",
       0,
       {"--window=<w>x<h>", "--vulkan", "--opengl", "--qa-screenshot=", "--qa-screenshot-every=",
        "--qa-exit-after=", "--qa-frame-log=", "--help"}},
      {"--window=800x600 -h", 0, {"--window=<w>x<h>"}},
      {"--window=800x600 --fullscreen", 2, {"\"--fullscreen\"", "--help"}},
      {"extra", 2, {"\"extra\""}},
      {"--qa-exit-after", 2, {"\"--qa-exit-after\""}},
  };
  for (const auto& c : cases) {
    const Result r = runClient(folder.path(), c.args);
    EXPECT_EQ(r.code, c.code) << c.args << ": " << r.output;
    for (const std::string& text : c.said)
      EXPECT_NE(r.output.find(text), std::string::npos) << c.args << ": " << r.output;
    // Had the installation been checked first, this text would be there, as in the first test.
    EXPECT_EQ(r.output.find("Instalação incompleta"), std::string::npos) << c.args;
  }
}

}  // namespace
