/*
 * Tests what a Context hands out: private data folders, shared preferences, and the clipboard,
 * display, memory and input services, together with the parsers behind the system figures. The
 * clipboard and display reach the host through process-wide providers, which the tests replace
 * with fakes and set back to null before they end. Folder tests depend on XDG_DATA_HOME, so those
 * that change the environment restore it for whatever runs later in the same process. Parsers get
 * fixed texts, while the memory service and the Build values are checked against the running
 * machine.
 */
#include "droid/content/context.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/utsname.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "droid/content/system_info.h"
#include "droid/lang/exceptions.h"

namespace {

using droid::ClipData;
using droid::Context;
using droid::DisplayModeProvider;

// Stands in for the host's clipboard. A nonzero failure is returned as the error code before
// anything is stored, so neither the text nor the count of writes changes.
class FakeClipboard : public droid::ClipboardProvider {
 public:
  std::string getText() override { return text; }
  int setText(const std::string& value) override {
    if (failure != 0) return failure;
    text = value;
    sets++;
    return 0;
  }
  std::string text;
  int failure = 0;
  int sets = 0;
};

class FakeDisplay : public DisplayModeProvider {
 public:
  // Leaves the caller's mode untouched and returns false when no current mode is set.
  bool currentMode(Mode& out) override {
    if (!current) return false;
    out = *current;
    return true;
  }
  std::vector<Mode> modes() override { return all; }
  std::optional<Mode> current;
  std::vector<Mode> all;
};

// Returns the message of the failed write, or "no failure" when the clip was accepted.
std::string clipFailure(const ClipData& clip) {
  try {
    Context().getSystemService<droid::ClipboardManager>()->setPrimaryClip(clip);
  } catch (const droid::RuntimeException& e) {
    return e.what();
  }
  return "no failure";
}

TEST(ContextTest, FoldersLieInTheDataFolderAndAreMadePrivate) {
  const char* home = getenv("XDG_DATA_HOME");
  ASSERT_NE(home, nullptr);
  const std::string data = std::string(home) + "/Orvek Devizu";
  Context context;
  EXPECT_EQ(context.getDataDir().getPath(), data);
  // Pointers to member functions let one loop put the three folder getters through the same
  // checks.
  struct Case {
    droid::File (Context::*get)() const;
    const char* name;
  } cases[] = {{&Context::getFilesDir, "files"},
               {&Context::getCacheDir, "cache"},
               {&Context::getCodeCacheDir, "code_cache"}};
  for (const Case& c : cases) {
    droid::File first = (context.*c.get)();
    EXPECT_EQ(first.getPath(), data + "/" + c.name);
    struct stat st;
    ASSERT_EQ(::stat(first.getPath().c_str(), &st), 0) << c.name;
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
    EXPECT_EQ((Context().*c.get)(), first);  // again, with the folder already there
  }
}

TEST(ContextTest, FolderMadeAgainAfterRemoval) {
  Context context;
  std::string files = context.getFilesDir().getPath();
  // Whatever earlier tests stored there goes with it.
  std::filesystem::remove_all(files);
  ASSERT_FALSE(std::filesystem::exists(files));
  // The getter makes the folder again on a later call, so a Context that has already returned it
  // does not rely on it still being there.
  EXPECT_TRUE(context.getFilesDir().isDirectory());
}

TEST(ContextTest, NoDataFolderIsReported) {
  // Both values are copied into strings first, because the pointers from getenv need not survive
  // the unsetenv calls.
  std::string home = getenv("HOME") ? getenv("HOME") : "";
  std::string dataHome = getenv("XDG_DATA_HOME");
  // The XDG rules fall back to a folder under HOME when XDG_DATA_HOME is unset, so both have to go
  // for no data folder to be found.
  unsetenv("HOME");
  unsetenv("XDG_DATA_HOME");
  try {
    Context().getFilesDir();
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Pasta LocalAppData indisponível.");
  }
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

TEST(ContextTest, DataFolderThatCannotBeMadeIsReported) {
  std::string dataHome = getenv("XDG_DATA_HOME");
  // A plain file stands where the parent folder should be. Creating a folder below it fails even
  // for root, which a test based on permissions could not count on.
  std::string blocker = dataHome + "/blocker";
  FILE* f = fopen(blocker.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fclose(f);
  setenv("XDG_DATA_HOME", blocker.c_str(), 1);
  try {
    Context().getDataDir();
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "Não foi possível criar " + blocker + "/Orvek Devizu");
  }
  setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
}

TEST(ContextTest, ProcessWideObjectsAreShared) {
  Context a, b;
  // Addresses are compared, not contents: two contexts must hand out the very same object.
  EXPECT_EQ(&a.getAssets(), &droid::detail::assets());
  EXPECT_EQ(&a.getAssets(), &b.getAssets());
  EXPECT_EQ(a.getSystemService<droid::ClipboardManager>(),
            b.getSystemService<droid::ClipboardManager>());
  EXPECT_EQ(a.getSystemService<droid::WindowManagerService>(),
            b.getSystemService<droid::WindowManagerService>());
  EXPECT_EQ(a.getSystemService<droid::ActivityManager>(),
            b.getSystemService<droid::ActivityManager>());
  droid::InputMethodManager* ime = a.getSystemService<droid::InputMethodManager>();
  ASSERT_NE(ime, nullptr);
  EXPECT_EQ(ime, b.getSystemService<droid::InputMethodManager>());
  EXPECT_FALSE(ime->showSoftInput(nullptr, 0));
  EXPECT_FALSE(ime->hideSoftInputFromWindow(nullptr, 0));
}

TEST(ContextTest, PreferencesByNameIgnoreTheMode) {
  Context context;
  // The value is written through one Context with mode 0 and read back with modes 4 and 1, the
  // last time through another Context, so the name alone selects the store.
  context.getSharedPreferences("context-test", 0).edit().putInt("n", 7).apply();
  EXPECT_EQ(context.getSharedPreferences("context-test", 4).getInt("n", 0), 7);
  EXPECT_EQ(Context().getSharedPreferences("context-test", 1).getInt("n", 0), 7);
}

TEST(ContextTest, ClipboardThroughTheHost) {
  droid::ClipboardManager* clipboard = Context().getSystemService<droid::ClipboardManager>();
  // Without a provider a read gives an empty text, while a write fails with the code -1.
  droid::detail::setClipboardProvider(nullptr);
  EXPECT_EQ(clipboard->getText(), "");
  EXPECT_EQ(clipFailure({"", "x"}), "Clipboard indisponível (-1)");

  auto fake = std::make_shared<FakeClipboard>();
  droid::detail::setClipboardProvider(fake);
  clipboard->setPrimaryClip({"label", "olá\r\nmundo"});
  EXPECT_EQ(fake->text, "olá\r\nmundo");  // the text only; line breaks as given
  EXPECT_EQ(clipboard->getText(), "olá\r\nmundo");
  // An empty clip is still a write: the count goes to 2 and the former text is gone.
  clipboard->setPrimaryClip({"", ""});
  EXPECT_EQ(fake->sets, 2);
  EXPECT_EQ(clipboard->getText(), "");
  // The explicit length keeps the zero byte inside the string. Reading stops there, so only "cut"
  // comes back.
  fake->text = std::string("cut\0here", 8);
  EXPECT_EQ(clipboard->getText(), "cut");
  // The provider's own code ends up in the exception's message.
  fake->failure = -5;
  EXPECT_EQ(clipFailure({"", "y"}), "Clipboard indisponível (-5)");
  EXPECT_EQ(fake->text, std::string("cut\0here", 8));
  // The provider is shared by the whole process; without this reset later tests would see the
  // fake.
  droid::detail::setClipboardProvider(nullptr);
}

TEST(ContextTest, RefreshRates) {
  droid::WindowManagerService* wm = Context().getSystemService<droid::WindowManagerService>();
  droid::detail::setDisplayModeProvider(nullptr);
  EXPECT_EQ(wm->getRefreshRate(), 60.0f);
  EXPECT_EQ(wm->getSupportedRefreshRates(), std::vector<float>{60.0f});

  using Mode = DisplayModeProvider::Mode;
  // In the first case the 1280x720 mode drops out, and 144, 59 and 60 come back sorted as 59, 60,
  // 144. Rates of 0 and 1 Hz give the default of 60. When no mode matches the current size, the
  // current rate is the whole list. With no current mode the rate is 60, and of the listed modes
  // only the 0x0 one counts, hence 75.
  struct Case {
    const char* what;
    std::optional<Mode> current;
    std::vector<Mode> modes;
    float rate;
    std::vector<float> rates;
  } cases[] = {
      {"other resolution left out",
       Mode{1920, 1080, 60},
       {{1920, 1080, 144}, {1280, 720, 75}, {1920, 1080, 59}, {1920, 1080, 60}},
       60.0f,
       {59.0f, 60.0f, 144.0f}},
      {"a rate listed twice",
       Mode{1920, 1080, 60},
       {{1920, 1080, 60}, {1920, 1080, 60}},
       60.0f,
       {60.0f}},
      {"0 Hz", Mode{1920, 1080, 0}, {{1920, 1080, 0}, {1920, 1080, 1}}, 60.0f, {60.0f}},
      {"1 Hz", Mode{1920, 1080, 1}, {}, 60.0f, {60.0f}},
      {"no mode at the current size", Mode{2560, 1440, 165}, {{1920, 1080, 60}}, 165.0f, {165.0f}},
      {"no current mode", std::nullopt, {{1920, 1080, 60}, {0, 0, 75}}, 60.0f, {75.0f}},
  };
  auto display = std::make_shared<FakeDisplay>();
  droid::detail::setDisplayModeProvider(display);
  for (const Case& c : cases) {
    display->current = c.current;
    display->all = c.modes;
    EXPECT_EQ(wm->getRefreshRate(), c.rate) << c.what;
    EXPECT_EQ(wm->getSupportedRefreshRates(), c.rates) << c.what;
  }
  droid::detail::setDisplayModeProvider(nullptr);
}

TEST(ContextTest, MemoryFigures) {
  droid::detail::MemoryFigures figures = droid::detail::parseMemInfo(
      "MemTotal:       16305524 kB\nMemFree:          812340 kB\n"
      "MemAvailable:    9261732 kB\nBuffers:          500000 kB\n");
  // The source text counts in units of 1024 bytes and the figures are in bytes.
  EXPECT_EQ(figures.totalMem, 16305524LL * 1024);
  EXPECT_EQ(figures.availMem, 9261732LL * 1024);
  figures = droid::detail::parseMemInfo("MemTotal: 2048 kB\nMemFree: 1024 kB\n");
  EXPECT_EQ(figures.availMem, 1024LL * 1024);  // an old kernel without MemAvailable
  // A word in place of the number and a value too large for 64 bits both read as 0.
  figures = droid::detail::parseMemInfo("MemTotal: lots\nMemAvailable: 99999999999999999999 kB\n");
  EXPECT_EQ(figures.totalMem, 0);
  EXPECT_EQ(figures.availMem, 0);

  constexpr int64_t MiB = 1024 * 1024, GiB = 1024 * MiB;
  // The limit itself is not low: 63 MiB of 16 GiB is, 64 MiB is not, and with 2 GiB the change
  // lies at 16 MiB. It does not keep growing with the total, since 70 MiB is still enough at 64
  // GiB. Unknown figures, 0 of 0, do not count as low.
  struct Case {
    int64_t avail, total;
    bool low;
  } cases[] = {{63 * MiB, 16 * GiB, true},
               {64 * MiB, 16 * GiB, false},
               {15 * MiB, 2 * GiB, true},
               {16 * MiB, 2 * GiB, false},
               {0, 0, false},
               {70 * MiB, 64 * GiB, false}};
  for (const Case& c : cases)
    EXPECT_EQ(droid::detail::isLowMemory({c.avail, c.total}), c.low) << c.avail << "/" << c.total;

  droid::ActivityManager::MemoryInfo info;
  // A value other than the expected 0, to show that the call overwrites the field.
  info.threshold = 5;
  Context().getSystemService<droid::ActivityManager>()->getMemoryInfo(info);
  EXPECT_GT(info.totalMem, 0);
  EXPECT_GT(info.availMem, 0);
  EXPECT_LE(info.availMem, info.totalMem);
  EXPECT_EQ(info.threshold, 0);
}

TEST(ContextTest, DeviceTexts) {
  // Trailing spaces and line ends go, while leading spaces and tabs stay. The length limit of 255
  // applies after the line end is removed, so 255 letters with a newline pass. One letter more
  // gives an empty text, not a shortened one.
  struct Case {
    std::string raw, text;
  } cases[] = {
      {"LENOVO\n", "LENOVO"},
      {"Dell Inc.   \n", "Dell Inc."},
      {"  spaced", "  spaced"},
      {"tab\t ", "tab\t"},
      {"   ", ""},
      {std::string(255, 'a'), std::string(255, 'a')},
      {std::string(256, 'a'), ""},
      {std::string(255, 'a') + "\n", std::string(255, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(droid::detail::deviceText(c.raw), c.text) << c.raw;

  // The first "model name" line wins over the second, and its trailing spaces are cut.
  EXPECT_EQ(droid::detail::cpuModelName("processor\t: 0\nvendor_id\t: GenuineIntel\n"
                                        "model name\t: Intel(R) Core(TM) i7 CPU  \n"
                                        "processor\t: 1\nmodel name\t: other\n"),
            "Intel(R) Core(TM) i7 CPU");
  EXPECT_EQ(droid::detail::cpuModelName("processor : 0\nHardware : BCM2835\n"), "");

  // The result has three numbers, with 0 for a missing one: "5.10" becomes "5.10.0". A number that
  // is too large becomes 0 without stopping the rest, so "99999999999.1.2" gives "0.1.2", whereas
  // "x.1" yields zeros throughout.
  struct Version {
    const char* release;
    const char* version;
  } versions[] = {{"6.1.0-18-amd64", "6.1.0"},
                  {"5.10", "5.10.0"},
                  {"4.19.0.7", "4.19.0"},
                  {"", "0.0.0"},
                  {"x.1", "0.0.0"},
                  {"99999999999.1.2", "0.1.2"}};
  for (const Version& v : versions)
    EXPECT_EQ(droid::detail::kernelVersion(v.release), v.version) << v.release;
}

TEST(ContextTest, BuildDescribesThisMachine) {
  struct utsname u;
  ASSERT_EQ(uname(&u), 0);
  EXPECT_EQ(droid::Build::VERSION::RELEASE, droid::detail::kernelVersion(u.release));
  EXPECT_EQ(droid::Build::FINGERPRINT, "Linux/" + droid::Build::VERSION::RELEASE);
  EXPECT_EQ(droid::Build::DEVICE, "linux");
  EXPECT_EQ(droid::Build::BRAND, droid::Build::MANUFACTURER);
  EXPECT_EQ(droid::Build::PRODUCT, droid::Build::MODEL);
  EXPECT_EQ(droid::Build::VERSION::SDK_INT, 34);
  // All zeros is what an unreadable release gives, so this shows that the running kernel's release
  // was understood.
  EXPECT_NE(droid::Build::VERSION::RELEASE, "0.0.0");
}

}  // namespace
