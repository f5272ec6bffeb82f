// libasound's messages go into the client's log, once per text, and never
// straight onto standard error.
#include "platform/alsa_log.h"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "droid/lang/subprocess.h"
#include "support/temp_dir.h"

namespace {

std::string read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The lines that name the unknown device.
int mentions(const std::string& text) {
  std::istringstream lines(text);
  int n = 0;
  for (std::string line; std::getline(lines, line);)
    n += line.find("orvek_no_such_device") != std::string::npos;
  return n;
}

// Opens a playback device that no configuration names, twice, with standard
// error going to `errors`.
void openUnknownDeviceTwice(const std::string& errors) {
  const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDERR_FILENO);
  ::close(fd);
  for (int i = 0; i < 2; ++i) {
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, "orvek_no_such_device", SND_PCM_STREAM_PLAYBACK, 0) == 0)
      snd_pcm_close(pcm);
  }
}

TEST(AlsaLog, MessagesGoIntoTheLogOnceEachInsteadOfStandardError) {
  testing_support::TempDir home("orvek-alsa-log");
  const std::string errors = home.path() + "/stderr.txt";
  // The process's own log, which an earlier test may already have open: the
  // child writes where its parent would, and only what it adds is read.
  const std::string log =
      std::string(std::getenv("XDG_DATA_HOME")) + "/Orvek Devizu/logs/orvek-devizu.log";
  for (const bool routed : {false, true}) {
    SCOPED_TRACE(routed ? "routed" : "as libasound does");
    const std::size_t logBefore = read(log).size();
    const auto r = testing_support::runInChild({}, [&errors, routed] {
      // The child inherits the handler an earlier test of this process set.
      snd_lib_error_set_handler(nullptr);
      if (routed) platform::routeAlsaMessages();
      openUnknownDeviceTwice(errors);
      return std::string();
    });
    ASSERT_EQ(r.status, 0);
    const std::string said = read(errors);
    if (!routed) {
      // The fixture: libasound itself says something about each opening.
      EXPECT_GE(mentions(said), 2) << said;
      continue;
    }
    EXPECT_EQ(said.find("ALSA lib"), std::string::npos) << said;
    const std::string logged = read(log).substr(logBefore);
    EXPECT_NE(logged.find(" ALSA: "), std::string::npos) << logged;
    // The second opening said the same: logged once.
    EXPECT_EQ(mentions(logged), 1) << logged;
  }
}

}  // namespace
