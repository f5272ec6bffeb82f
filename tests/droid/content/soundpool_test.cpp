/*
 * Drives a SoundPool through loads, plays and renders, and compares the mixed frames with exact
 * counts and levels. The fixture switches the audio to manual output, so a test pulls frames
 * itself and neither a device nor a clock decides the result. Load notices arrive while the main
 * looper is pumped, so the usual order is load, pump, play, render. The last two tests need a
 * different choice of output and therefore run in child processes.
 */
#include "droid/content/soundpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "droid/content/audio_mixer.h"
#include "test_support.h"

namespace {

using droid::SoundPool;
using testing_support::pumpUntil;
using testing_support::TempDir;

// Builds a 16-bit PCM WAV in memory: 44 header bytes, then the samples. Samples are interleaved,
// so a stereo list must run left, right, left, right. Three mono samples give 6 data bytes, a RIFF
// size of 42 and a file of 50 bytes.
std::vector<std::uint8_t> wave16(int channels, int rate, const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> b;
  // Appends the low n bytes of v, lowest first: put(42, 4) gives 2A 00 00 00.
  auto put = [&](std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(s[i]));
  };
  std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  text("RIFF");
  // The RIFF size leaves out the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for
  // the data chunk's header make the 36.
  put(36 + dataBytes, 4);
  text("WAVE");
  text("fmt ");
  put(16, 4);
  put(1, 2);
  put(static_cast<std::uint32_t>(channels), 2);
  put(static_cast<std::uint32_t>(rate), 4);
  // Bytes per second, then bytes per frame: stereo at 48000 gives 192000 and 4.
  put(static_cast<std::uint32_t>(rate * channels * 2), 4);
  put(static_cast<std::uint32_t>(channels * 2), 2);
  put(16, 2);
  text("data");
  put(dataBytes, 4);
  for (std::int16_t s : samples) put(static_cast<std::uint16_t>(s), 2);
  return b;
}

class SoundPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    droid::Looper::getMainLooper();  // this thread is the main thread
    // The process's engine keeps the output it was made with, so this comes before the first pool
    // is built.
    droid::detail::useManualAudioOutput();
    pool = SoundPool::Builder().setMaxStreams(4).setAudioAttributes(14, 4).build();
    pool->setOnLoadCompleteListener([this](SoundPool* p, int id, int status) {
      EXPECT_EQ(p, pool.get());
      loads.emplace_back(id, status);
    });
  }
  // The listener captures this fixture, and loads is destroyed before pool, so the pool is
  // released while both still exist. A test may have released it already; this is then a second
  // call.
  void TearDown() override { pool->release(); }

  // Loads a sample and waits for its load notice.
  int loadReady(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::string path = dir.file(name);
    testing_support::writeBytes(path, bytes);
    int id = pool->load(path, 1);
    EXPECT_GT(id, 0);
    // Counting after load() misses nothing, because notices are delivered only while the looper is
    // pumped. Any notice ends the wait, whatever its status, so this also serves for files that
    // fail to decode.
    std::size_t before = loads.size();
    EXPECT_TRUE(pumpUntil([&] { return loads.size() > before; }));
    return id;
  }
  // The default value 16384 is half of full scale (16384 / 32768), so gain 1 mixes to 0.5. At the
  // default rate and speed one sample frame fills one rendered frame, which lets the tests count
  // frames. The counter gives each file its own name.
  int loadConstant(int frames, std::int16_t value = 16384, int rate = 48000) {
    return loadReady(
        "c" + std::to_string(++made) + ".wav",
        wave16(1, rate, std::vector<std::int16_t>(static_cast<std::size_t>(frames), value)));
  }
  // Renders frames and returns the left and right channels.
  std::pair<std::vector<float>, std::vector<float>> render(int frames) {
    // The mix is interleaved stereo, two floats for each frame. Every call moves the playing
    // streams forward, so consecutive renders continue where the last one stopped.
    std::vector<float> mix(static_cast<std::size_t>(frames) * 2);
    droid::detail::renderAudio(mix.data(), frames);
    std::pair<std::vector<float>, std::vector<float>> lr;
    for (int i = 0; i < frames; ++i) {
      lr.first.push_back(mix[2 * i]);
      lr.second.push_back(mix[2 * i + 1]);
    }
    return lr;
  }
  // Counts the frames that are not exactly zero. This measures playing time only for samples
  // without zero values, played with a gain above zero on that channel.
  static int sounding(const std::vector<float>& channel) {
    return static_cast<int>(
        std::count_if(channel.begin(), channel.end(), [](float v) { return v != 0.0f; }));
  }

  TempDir dir;
  std::shared_ptr<SoundPool> pool;
  std::vector<std::pair<int, int>> loads;
  int made = 0;
};

// A finite loop count stops at 254 because 255 is what -1, endless, turns into. Rates are held
// between 0.5 and 2.0, and NaN falls back to 1.0.
TEST_F(SoundPoolTest, LoopAndRateLimits) {
  EXPECT_EQ(droid::detail::streamLoopCount(-1), 255);
  EXPECT_EQ(droid::detail::streamLoopCount(300), 254);
  EXPECT_EQ(droid::detail::streamLoopCount(0), 0);
  EXPECT_EQ(droid::detail::streamRate(3.0f), 2.0f);
  EXPECT_EQ(droid::detail::streamRate(0.25f), 0.5f);
  EXPECT_EQ(droid::detail::streamRate(std::nanf("")), 1.0f);
}

// Up to the endless stream, each render asks for more frames than the stream has left, so it has
// ended and the next count starts from silence.
TEST_F(SoundPoolTest, MixHonoursGainsLoopsAndRate) {
  int hundred = loadConstant(100);
  int one = loadConstant(1);
  ASSERT_EQ(loads, (std::vector<std::pair<int, int>>{{hundred, 0}, {one, 0}}));

  // A mono sample at 0.5 with left 0.2 and right 0.8, played once.
  int s = pool->play(hundred, 0.2f, 0.8f, 1, 0, 1.0f);
  ASSERT_GT(s, 0);
  auto [left, right] = render(150);
  EXPECT_FLOAT_EQ(left[0], 0.1f);
  EXPECT_FLOAT_EQ(right[99], 0.4f);
  EXPECT_EQ(sounding(left), 100);

  // Two extra passes, then rate 3.0 played at 2.0 (half as many frames).
  pool->play(hundred, 1, 1, 1, 2, 1.0f);
  EXPECT_EQ(sounding(render(400).first), 300);
  pool->play(hundred, 1, 1, 1, 0, 3.0f);
  EXPECT_EQ(sounding(render(100).first), 50);
  // Rate 0.25 is raised to 0.5, so 100 sample frames last 200 rendered ones.
  pool->play(hundred, 1, 1, 1, 0, 0.25f);
  EXPECT_EQ(sounding(render(300).first), 200);

  // Loop 300 is 254 extra passes: a one-frame sample sounds 255 frames.
  pool->play(one, 1, 1, 1, 300, 1.0f);
  EXPECT_EQ(sounding(render(1000).first), 255);

  // Endless until setLoop(id, 0) lets the current pass end.
  int endless = pool->play(hundred, 1, 1, 1, -1, 1.0f);
  // Fifty passes with no silent frame where one pass joins the next.
  EXPECT_EQ(sounding(render(5000).first), 5000);
  pool->setLoop(endless, 2);
  EXPECT_EQ(sounding(render(300).first), 300);
  pool->setLoop(endless, 0);
  EXPECT_EQ(sounding(render(300).first), 100);  // 300 frames: positions 0..99 remained
}

TEST_F(SoundPoolTest, StereoGainsAndVolumeChanges) {
  int id = loadReady("st.wav", wave16(2, 48000, {16384, -8192, 16384, -8192}));
  int s = pool->play(id, 1.0f, 0.5f, 1, -1, 1.0f);
  auto [left, right] = render(2);
  // Left is 16384 / 32768 at gain 1.0; right is -8192 / 32768 = -0.25 at gain 0.5, hence -0.125.
  EXPECT_FLOAT_EQ(left[0], 0.5f);
  EXPECT_FLOAT_EQ(right[0], -0.125f);
  // A volume above 1 is not capped: -0.25 times 2.0 gives -0.5. The first render used up both
  // frames of the sample, so the next one starts a new pass.
  pool->setVolume(s, 0.0f, 2.0f);
  auto lr = render(2);
  EXPECT_FLOAT_EQ(lr.first[0], 0.0f);
  EXPECT_FLOAT_EQ(lr.second[0], -0.5f);
}

TEST_F(SoundPoolTest, PriorityDecidesEvictionInAFullPool) {
  int id = loadConstant(10);
  // Distinct gains tell which streams still sound.
  const float gains[] = {0.01f, 0.02f, 0.04f, 0.08f};
  std::vector<int> streams;
  for (float g : gains) streams.push_back(pool->play(id, g, g, 1, -1, 1.0f));
  EXPECT_EQ(streams, (std::vector<int>{1, 2, 3, 4}));
  // Priority 0 is below that of all four streams, so the play is refused with 0. It uses up no id:
  // the next successful play gets 5.
  EXPECT_EQ(pool->play(id, 0.16f, 0.16f, 0, -1, 1.0f), 0);
  EXPECT_NEAR(render(1).first[0], 0.5f * 0.15f, 1e-6);
  // An equal priority is enough to evict, and the oldest stream goes: 0.15 - 0.01 + 0.16 = 0.30.
  EXPECT_EQ(pool->play(id, 0.16f, 0.16f, 1, -1, 1.0f), 5);
  EXPECT_NEAR(render(1).first[0], 0.5f * (0.30f), 1e-6);  // the first stream went
}

TEST_F(SoundPoolTest, PauseResumeAndAutoPause) {
  int id = loadConstant(1000);
  int a = pool->play(id, 0.1f, 0.1f, 1, -1, 1.0f);
  int b = pool->play(id, 0.2f, 0.2f, 1, -1, 1.0f);
  pool->pause(a);
  // Only b is still playing here, so only b is marked for autoResume(), which then gives 0.5 * 0.2
  // = 0.1.
  pool->autoPause();
  EXPECT_EQ(sounding(render(10).first), 0);
  pool->autoResume();  // a stays paused: the user paused it
  EXPECT_NEAR(render(1).first[0], 0.1f, 1e-6);
  pool->autoPause();
  // The direct resume comes before autoResume(), and b must simply be playing afterwards. With a
  // resumed too, the level is 0.5 * 0.3 = 0.15.
  pool->resume(b);
  pool->autoResume();
  pool->resume(a);
  EXPECT_NEAR(render(1).first[0], 0.15f, 1e-6);
  pool->stop(b);
  EXPECT_NEAR(render(1).first[0], 0.05f, 1e-6);
}

TEST_F(SoundPoolTest, FinishedStreamsStayUntilTheNextPlay) {
  int id = loadConstant(10);
  int s = pool->play(id, 1, 1, 1, 0, 1.0f);
  render(20);
  pool->setVolume(s, 0.5f, 0.5f);  // still known, nothing to hear
  pool->stop(s);
  // Four plays fill the pool, whose limit is 4.
  for (int i = 0; i < 4; ++i) pool->play(id, 1, 1, 1, 0, 1.0f);
  // The play below has priority 0 and would get 0 if the finished streams still held their places
  // against it.
  render(20);
  // All four finished: the next plays find room without evicting anything.
  EXPECT_GT(pool->play(id, 1, 1, 0, -1, 1.0f), 0);
}

TEST_F(SoundPoolTest, UnloadKeepsPlayingStreams) {
  int id = loadConstant(100);
  int s = pool->play(id, 1, 1, 1, 0, 1.0f);
  ASSERT_GT(s, 0);
  // The id is gone at once, so a second unload and a later play both fail, yet the stream already
  // started plays its full 100 frames.
  EXPECT_TRUE(pool->unload(id));
  EXPECT_FALSE(pool->unload(id));
  EXPECT_EQ(sounding(render(200).first), 100);
  EXPECT_EQ(pool->play(id, 1, 1, 1, 0, 1.0f), 0);
}

TEST_F(SoundPoolTest, FailedLoadsAndMissingFiles) {
  testing_support::LogLines log;
  std::string folder = dir.path();
  // A folder is refused like a missing file: load() returns 0 and logs a line.
  EXPECT_EQ(pool->load(folder, 1), 0);
  EXPECT_EQ(pool->load(dir.file("missing.ogg"), 1), 0);
  // This file exists, so load() hands out an id and the failure comes later, as status 1 in the
  // notice. Callers have to check both the id and the status.
  int bad = loadReady("bad.ogg", {'O', 'g', 'g', 'S', 1, 2, 3});
  EXPECT_EQ(bad, 1);  // the refused paths used no id
  EXPECT_EQ(loads.back(), std::make_pair(bad, 1));
  EXPECT_EQ(pool->play(bad, 1, 1, 1, 0, 1.0f), 0);
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);  // undecodable content is not logged
  EXPECT_EQ(lines[0], "E SoundPool: load: missing file " + folder);
  EXPECT_EQ(lines[1], "E SoundPool: load: missing file " + dir.file("missing.ogg"));
}

TEST_F(SoundPoolTest, NoticesArriveInLoadOrderAndNotAfterRelease) {
  std::string path = dir.file("a.wav");
  testing_support::writeBytes(path, wave16(1, 8000, {1, 2, 3}));
  int first = pool->load(path, 1);
  int second = pool->load(path, 1);
  EXPECT_EQ(second, first + 1);
  ASSERT_TRUE(pumpUntil([&] { return loads.size() == 2; }));
  EXPECT_EQ(loads, (std::vector<std::pair<int, int>>{{first, 0}, {second, 0}}));

  // Five loads are requested and the looper is not pumped before the release, so none of their
  // notices has been delivered yet.
  for (int i = 0; i < 5; ++i) pool->load(path, 1);
  pool->release();
  pumpUntil([] { return false; }, 300);  // nothing may arrive
  EXPECT_EQ(loads.size(), 2u);
  EXPECT_EQ(pool->load(path, 1), 0);
  EXPECT_EQ(pool->play(first, 1, 1, 1, 0, 1.0f), 0);
}

TEST_F(SoundPoolTest, BuilderWithNoStreamsHoldsOne) {
  auto single = SoundPool::Builder().setMaxStreams(0).build();
  std::string path = dir.file("s.wav");
  testing_support::writeBytes(path, wave16(1, 8000, std::vector<std::int16_t>(800, 100)));
  bool ready = false;
  single->setOnLoadCompleteListener([&](SoundPool*, int, int status) { ready = status == 0; });
  int id = single->load(path, 1);
  ASSERT_TRUE(pumpUntil([&] { return ready; }));
  // A limit of 0 acts as 1: the second play takes the place of the first at equal priority, and
  // the third, at priority 0, is refused.
  int a = single->play(id, 1, 1, 1, -1, 1.0f);
  int b = single->play(id, 1, 1, 1, -1, 1.0f);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(single->play(id, 1, 1, 0, -1, 1.0f), 0);
  single->release();
}

// Without manual output the engine opens the device (the dummy driver in CI),
// and plays still hand out ids. The process's engine is made once, with the
// output chosen then: in a process of its own, whatever the tests before this
// one made.
TEST(SoundPoolDevice, PlaysThroughTheOutputDevice) {
  // The threadsafe style runs the test binary again for the child, so it starts without an engine.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        [] {
          // The inner lambda gives the ASSERT macros a void function to return from and destroys
          // the locals before the exit, whose code carries any failure to the parent.
          droid::Looper::getMainLooper();
          TempDir dir;
          auto pool = SoundPool::Builder().setMaxStreams(2).build();
          EXPECT_TRUE(droid::detail::audioDeviceOpen());
          std::string path = dir.file("d.wav");
          testing_support::writeBytes(path,
                                      wave16(1, 44100, std::vector<std::int16_t>(4410, 1000)));
          // Starts at -1 so that only a notice of success can end the wait.
          int status = -1;
          pool->setOnLoadCompleteListener([&](SoundPool*, int, int s) { status = s; });
          int id = pool->load(path, 1);
          ASSERT_TRUE(pumpUntil([&] { return status == 0; }));
          EXPECT_GT(pool->play(id, 1, 1, 1, 0, 1.0f), 0);
          pool->release();
          droid::detail::shutdownAudio();
          EXPECT_FALSE(droid::detail::audioDeviceOpen());
        }();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A device that cannot be opened is logged, in English like every line of
// the log, whatever the player's language.
TEST(SoundPoolDevice, AMissingDeviceIsLoggedInEnglish) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        [] {
          ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
          // The capture has to be in place before the pool is built, or the warning would be
          // missed.
          testing_support::LogLines log;
          SoundPool::Builder().setMaxStreams(1).build()->release();
          EXPECT_FALSE(droid::detail::audioDeviceOpen());
          const std::vector<std::string> lines = log.lines();
          ASSERT_EQ(lines.size(), 1u);
          // rfind with position 0 tests for a prefix; the text after the parenthesis is left open.
          EXPECT_EQ(lines[0].rfind("W SoundPool: Audio output unavailable (", 0), 0u) << lines[0];
        }();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
