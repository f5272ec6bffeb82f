/*
 * Builds NativeAudio over small asset folders in temporary directories, and once over the packaged
 * assets, then checks its public fields: cues, waiting, active, failure and policy. Samples finish
 * loading after the constructor returns, so a test that needs one pumps until its cue is marked
 * loaded. Settings go through a preferences object, which a test passes to a second player when a
 * stored value has to carry over. Play limits depend on the uptime clock, which ClockGuard holds
 * still.
 */
#include "game/audio/NativeAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "droid/content/assets.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/audio/NativeSoundPolicy.h"
#include "game/diag/FailureLog.h"
#include "tests/droid/content/test_support.h"
#include "tests/support/temp_dir.h"

namespace orvek {
namespace {

namespace fs = std::filesystem;
using testing_support::pumpUntil;

// Each call takes the next number, so the stores are named audio-test-0, audio-test-1 and so on,
// and no test sees the settings of another. To carry settings from one player to the next, keep
// the returned object and pass it again.
droid::SharedPreferences freshPreferences() {
  static std::atomic<int> next{0};
  return droid::detail::preferences("audio-test-" + std::to_string(next++));
}

// A folder for failure records that the test does not read.
droid::File scratch() {
  // Static, so that the folder outlives the returned File, which the player uses after this
  // function has ended. All callers share it.
  static testing_support::TempDir folder("audio-test");
  return droid::File(folder.path());
}

// Also true for an empty cue map, so it says something only after the constructor has filled the
// map from the metadata.
bool allLoaded(const NativeAudio& audio) {
  for (const auto& [name, cue] : audio.cues) {
    if (!cue->loaded) return false;
  }
  return true;
}

// An asset folder with the given metadata and a real sample for each name.
class CueFolder {
 public:
  // Every name in samples gets a copy of the same tone, so tests tell cues apart by name and
  // duration, not by sound. A name in broken gets a file that exists but holds no audio: it is
  // found at construction and fails only when decoded. A name that is in the metadata but in
  // neither list has no file at all.
  CueFolder(const std::string& metadata, std::initializer_list<const char*> samples,
            std::initializer_list<const char*> broken = {}) {
    const fs::path cues = fs::path(dir.path()) / "orvek-cues";
    fs::create_directories(cues);
    // The unnamed stream closes at the end of the statement, so the metadata is fully written
    // before a player reads it.
    std::ofstream(fs::path(dir.path()) / "orvek-audio.json") << metadata;
    for (const char* name : samples) {
      fs::copy_file(ORVEK_SOURCE_DIR "/tests/droid/content/data/tone.ogg",
                    cues / (std::string(name) + ".ogg"));
    }
    for (const char* name : broken) std::ofstream(cues / (std::string(name) + ".ogg")) << "junk";
  }
  // The manager reads from dir, so the CueFolder has to stay in scope for as long as a player uses
  // the manager.
  droid::AssetManager assets() const { return droid::AssetManager(dir.path()); }

  testing_support::TempDir dir;
};

// Cue "a" counts as playing for 100 ms and "b" for 50 ms, and casting the skill "hit" plays "a".
const char* kTwo = R"({"durations":{"a":100,"b":50},"casts":{"hit":"a"}})";

// Holds the uptime at a chosen value for one scope. The destructor gives the real clock back even
// when an ASSERT leaves the test early, so later tests do not run on a frozen clock.
struct ClockGuard {
  explicit ClockGuard(long long at) { droid::SystemClock::setUptimeForTesting(at); }
  ~ClockGuard() { droid::SystemClock::resetUptimeForTesting(); }
};

TEST(NativeAudio, ThePackagedCuesLoadAndCoverEveryCueTheClientNames) {
  droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
  NativeAudio audio(assets, freshPreferences(), scratch());
  for (const char* name :
       {"login",         "fail",           "open_backpack", "open_bag",
        "close_chest",   "open_chest",     "depot",         "purchase",
        "coin",          "teleport",       "expedition",    "expedition_complete",
        "prize",         "level_up",       "loot_enhanced", "inlay_star",
        "success",       "blessing",       "no_hit",        "death",
        "block",         "fire",           "frost",         "energy",
        "divine",        "mort",           "poison_rune",   "earth",
        "simple_attack", "fist_attack",    "wand_attack",   "distance_attack",
        "weapon_attack", "explosion_rune", "health_potion", "mana_potion",
        "eating",        "Private_Message"}) {
    EXPECT_EQ(audio.cues.count(name), 1u) << name;
  }
  // Each skill in the casts table must point to a cue that exists. A value that is not a known cue
  // name is counted as 0 and reported with its skill.
  for (const std::string& skill : audio.policy->casts.keys()) {
    EXPECT_EQ(audio.cues.count(audio.policy->casts.optString(skill)), 1u) << skill;
  }
  ASSERT_TRUE(pumpUntil([&] { return allLoaded(audio); }));
  // Checked after loading, because a sample that cannot be decoded is noticed only then.
  EXPECT_FALSE(audio.failure);
}

TEST(NativeAudio, SavedSettingsAndConstructionFailures) {
  CueFolder folder(kTwo, {"a", "b"});
  auto assets = folder.assets();
  auto prefs = freshPreferences();
  {
    NativeAudio audio(assets, prefs, scratch());
    EXPECT_EQ(audio.volume, 1.0);
    EXPECT_FALSE(audio.muted);
    audio.setVolume(0.25);
    // A volume above 1 is refused before anything changes: both the field and, as read after the
    // block, the stored value stay at 0.25.
    EXPECT_THROW(audio.setVolume(1.5), droid::IllegalArgumentException);
    EXPECT_EQ(audio.volume, 0.25);
  }
  EXPECT_FLOAT_EQ(prefs.getFloat("effectsVolume", 0), 0.25f);
  // A bad stored volume is put back to full and written back; the player is
  // made all the same.
  for (const float stored : {1.5f, -0.25f}) {
    prefs.edit().putFloat("effectsVolume", stored).apply();
    NativeAudio audio(assets, prefs, scratch());
    EXPECT_EQ(audio.volume, 1.0) << stored;
    // The default given here is 0, so a key that had merely been removed would fail the check too;
    // 1.0 must really be stored.
    EXPECT_FLOAT_EQ(prefs.getFloat("effectsVolume", 0), 1.0f) << stored;
  }

  struct Case {
    const char* metadata;
    const char* message;
  };
  // A duration of 0, a cue without a sample file, and metadata without durations each stop the
  // construction. A null message asks only that something is thrown.
  const Case cases[] = {
      {R"({"durations":{"a":0}})", "Invalid combat audio metadata: a"},
      {R"({"durations":{"a":10,"missing":10}})", "orvek-cues/missing.ogg"},
      {R"({"casts":{}})", nullptr},
  };
  for (const Case& c : cases) {
    CueFolder bad(c.metadata, {"a"});
    auto badAssets = bad.assets();
    try {
      NativeAudio audio(badAssets, freshPreferences(), scratch());
      ADD_FAILURE() << c.metadata << " was accepted";
    } catch (const droid::Throwable& e) {
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message) << c.metadata;
      }
    }
  }
}

// A stored volume or mute switch of another type is reset, recorded in the
// failure log once and removed, so the next player reads the default
// without a second record.
TEST(NativeAudio, AStoredSettingOfAnotherTypeIsRecordedOnceAndReset) {
  CueFolder cues(kTwo, {"a", "b"});
  auto assets = cues.assets();
  struct Case {
    const char* key;
    std::function<void(droid::SharedPreferences::Editor&)> store;
  };
  const Case cases[] = {
      {"effectsVolume", [](auto& e) { e.putString("effectsVolume", "0.5"); }},
      {"effectsVolume", [](auto& e) { e.putBoolean("effectsVolume", true); }},
      {"effectsMuted", [](auto& e) { e.putInt("effectsMuted", 1); }},
      {"effectsMuted", [](auto& e) { e.putString("effectsMuted", "true"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    testing_support::TempDir folder("audio-failures");
    const droid::File files(folder.path());
    auto prefs = freshPreferences();
    auto editor = prefs.edit();
    c.store(editor);
    editor.commit();
    // Adds up the counts instead of the records, so a failure that was merged into an existing
    // record with a higher count is still seen as repeated. A record without a count is taken as
    // one.
    const auto records = [&] {
      int n = 0;
      for (const droid::JSONObject& f : FailureLog::read(droid::File(files, FailureLog::FILE))) {
        if (f.toString().find(std::string("unreadable stored setting ") + c.key) !=
            std::string::npos)
          n += f.optInt("count", 1);
      }
      return n;
    };
    // Both players share the preferences and the failure folder. The first meets the value of the
    // wrong type; the second must find the key gone and add nothing, so the total after the loop
    // is still 1.
    for (int entry = 0; entry < 2; ++entry) {
      NativeAudio audio(assets, prefs, files);
      EXPECT_EQ(audio.volume, 1.0);
      EXPECT_FALSE(audio.muted);
      ASSERT_TRUE(pumpUntil([&] { return records() >= 1; }));
    }
    EXPECT_EQ(records(), 1);
    EXPECT_FALSE(prefs.contains(c.key));
  }
}

TEST(NativeAudio, RequestsWaitForTheirSampleAndPlaysAreLimited) {
  CueFolder folder(kTwo, {"a", "b"});
  auto assets = folder.assets();
  NativeAudio audio(assets, freshPreferences(), scratch());
  // Three requests before the load: three plays once it completes.
  for (int i = 0; i < 3; ++i) audio.sound("a");
  // Nothing has been pumped yet, so the requests are still queued.
  EXPECT_EQ(audio.waiting.size(), 3u);
  ASSERT_TRUE(pumpUntil([&] { return allLoaded(audio); }));
  EXPECT_TRUE(audio.waiting.empty());
  EXPECT_EQ(audio.active.size(), 3u);
  EXPECT_THROW(audio.sound("zzz"), droid::IllegalStateException);

  // The clock stands still from here, so none of the plays started below can run out while the
  // loop is counting. The list is then emptied by hand to drop the three earlier plays.
  ClockGuard clock(droid::SystemClock::uptimeMillis() + 10000);
  audio.active.clear();
  for (int i = 0; i < 13; ++i) audio.sound("a");
  // The thirteenth request is dropped: twelve plays at a time is the limit.
  EXPECT_EQ(audio.active.size(), 12u);
  droid::SystemClock::advanceUptimeForTesting(100);  // "a" counts 100 ms
  audio.sound("b");
  // All twelve plays of "a" have used up their 100 ms, so the request for "b" clears them and
  // leaves only itself.
  EXPECT_EQ(audio.active.size(), 1u);

  // Volume 0: nothing starts or waits, but the policy still records.
  audio.setVolume(0);
  audio.accept(droid::JSONObject(R"({"combatEvents":[{"id":"c1","type":"cast","skillId":"hit"}]})"),
               false);
  // The one entry is still "b", as the clock has not moved; the cast of "hit" added no play of
  // "a".
  EXPECT_EQ(audio.active.size(), 1u);
  EXPECT_EQ(audio.policy->seenKeys.size(), 1u);
}

TEST(NativeAudio, MutePauseAndClose) {
  CueFolder folder(kTwo, {"a", "b"});
  auto assets = folder.assets();
  auto prefs = freshPreferences();
  NativeAudio audio(assets, prefs, scratch());
  // The sample is not loaded yet, so this request waits.
  audio.sound("a");
  audio.toggle();  // muting empties the waiting list
  EXPECT_TRUE(audio.muted);
  EXPECT_TRUE(prefs.getBoolean("effectsMuted", false));
  EXPECT_TRUE(audio.waiting.empty());
  ASSERT_TRUE(pumpUntil([&] { return allLoaded(audio); }));
  // The muted request was dropped, not put off: nothing starts when its sample arrives.
  EXPECT_TRUE(audio.active.empty());
  audio.toggle();
  audio.sound("a");
  EXPECT_EQ(audio.active.size(), 1u);

  audio.pause();
  EXPECT_TRUE(audio.active.empty());
  audio.sound("a");
  EXPECT_TRUE(audio.active.empty());
  // Requests made during the pause are not kept, so the single play counted below comes from the
  // request after this line.
  audio.resume();
  audio.sound("a");
  EXPECT_EQ(audio.active.size(), 1u);

  audio.close();
  // A second close must do nothing. After closing, a named sound is ignored, while a state is
  // refused with an exception.
  audio.close();
  audio.sound("a");
  try {
    audio.accept(droid::JSONObject("{}"), false);
    ADD_FAILURE() << "accept after close";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Combat audio is closed");
  }
  audio.setVolume(0.5);  // still stored
  EXPECT_FLOAT_EQ(prefs.getFloat("effectsVolume", 0), 0.5f);
}

TEST(NativeAudio, ADecodeFailureIsThrownOncePerPlayer) {
  // "bad" has a valid duration and an existing file, so the constructor accepts it and the fault
  // shows up only in decoding.
  CueFolder folder(R"({"durations":{"a":100,"bad":100},"casts":{"hit":"a"}})", {"a"}, {"bad"});
  auto assets = folder.assets();
  // Each world entry builds its own player, which meets the same broken
  // sample: each one reports it on its first state, and only then.
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    NativeAudio audio(assets, freshPreferences(), scratch());
    ASSERT_TRUE(pumpUntil([&] { return static_cast<bool>(audio.failure); }));
    // The failure may be known before "a" has loaded, and the last check of the loop needs "a"
    // ready to play.
    ASSERT_TRUE(pumpUntil([&] { return audio.cues.at("a")->loaded; }));
    try {
      audio.accept(droid::JSONObject("{}"), false);
      ADD_FAILURE() << "the decode failure was not reported";
    } catch (const droid::IllegalStateException& e) {
      EXPECT_STREQ(e.what(), "Combat audio sample could not be decoded");
    }
    // Later states play nothing, and the policy still records them.
    EXPECT_NO_THROW(audio.accept(
        droid::JSONObject(R"({"combatEvents":[{"id":"c1","type":"cast","skillId":"hit"}]})"),
        false));
    EXPECT_TRUE(audio.active.empty());
    // One key, "c1": the state that threw was empty and left nothing to record.
    EXPECT_EQ(audio.policy->seenKeys.size(), 1u);
    // A named cue still sounds.
    audio.sound("a");
    EXPECT_EQ(audio.active.size(), 1u);
  }
}

}  // namespace
}  // namespace orvek
