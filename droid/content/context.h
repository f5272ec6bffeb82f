#pragma once
// The context: the door through which the framework and the game reach the
// process-wide services (data folders, assets, resources, shared preferences
// and the system services). Every answer is the same whichever context is
// asked. Beside it, droid::Build describes the device.
//
// The clipboard and the display modes belong to the host's window system; the
// host hands them in through ClipboardProvider and DisplayModeProvider.

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "droid/content/assets.h"
#include "droid/content/preferences.h"
#include "droid/content/resources.h"
#include "droid/data/io.h"

namespace droid {

class View;

// Device description, read once during static initialisation.
struct Build {
  static const std::string MANUFACTURER;  // the system vendor (DMI), trailing spaces removed
  static const std::string MODEL;         // the product name (DMI)
  static const std::string BRAND;         // = MANUFACTURER
  static const std::string PRODUCT;       // = MODEL
  static const std::string HARDWARE;      // the first processor's model name
  static const std::string DEVICE;        // "linux"
  static const std::string FINGERPRINT;   // "Linux/" + VERSION::RELEASE
  struct VERSION {
    // The kernel version as major "." minor "." patch ("6.1.0"); "0.0.0"
    // when it cannot be had.
    static const std::string RELEASE;
    static constexpr int SDK_INT = 34;
  };
};

struct ClipData {
  std::string label;
  std::string text;
};

// The system clipboard, as the host provides it.
class ClipboardProvider {
 public:
  virtual ~ClipboardProvider() = default;
  // The clipboard's text as UTF-8; empty when it holds none or cannot be read.
  virtual std::string getText() = 0;
  // Replaces the clipboard's content by the text: 0 when done, else the
  // system's error code.
  virtual int setText(const std::string& text) = 0;
};

// The display modes of the monitor that shows the host window (the primary
// monitor before there is a window), as the host provides them. The refresh
// rate queries may come from any thread.
class DisplayModeProvider {
 public:
  struct Mode {
    int width = 0;
    int height = 0;
    int refreshRate = 0;  // Hz; 0 when unknown
  };
  virtual ~DisplayModeProvider() = default;
  // The current mode, or false when it cannot be had.
  virtual bool currentMode(Mode& out) = 0;
  // Every mode the monitor offers, in the system's order.
  virtual std::vector<Mode> modes() = 0;
};

class ClipboardManager {
 public:
  // The clipboard's text, or empty text (no provider, no text, not readable).
  std::string getText() const;
  // Puts the clip's text (not its label) on the clipboard; RuntimeException
  // "Clipboard indisponível (<code>)" when it cannot be reached (-1 without a
  // provider).
  void setPrimaryClip(const ClipData& clip);
};

class WindowManagerService {
 public:
  // The current refresh rate; 60 when it is unknown or 1 Hz or less.
  float getRefreshRate() const;
  // The distinct rates above 1 Hz offered at the current resolution,
  // ascending; just getRefreshRate() when there is none.
  std::vector<float> getSupportedRefreshRates() const;
};

class ActivityManager {
 public:
  struct MemoryInfo {
    int64_t availMem = 0;  // bytes of physical memory available
    int64_t totalMem = 0;  // bytes of physical memory installed
    int64_t threshold = 0;
    bool lowMemory = false;
  };
  // Fills every field; zeros and false when the system does not answer.
  void getMemoryInfo(MemoryInfo& out) const;
};

// There is no on-screen keyboard: every request returns at once and does nothing.
class InputMethodManager {
 public:
  bool showSoftInput(View* view, int flags) const;
  bool hideSoftInputFromWindow(const void* windowToken, int flags) const;
  void restartInput(View* view) const;
  bool isActive() const { return false; }
};

namespace detail {
ClipboardManager& clipboardService();
WindowManagerService& windowManagerService();
ActivityManager& activityService();
InputMethodManager& inputMethodService();

// The host's clipboard and display modes (null: none). Safe from any thread.
void setClipboardProvider(std::shared_ptr<ClipboardProvider> provider);
void setDisplayModeProvider(std::shared_ptr<DisplayModeProvider> provider);

// The data folder, created (0700) when missing: "Pasta LocalAppData
// indisponível." when neither XDG_DATA_HOME nor HOME names one, "Não foi
// possível criar <path>" when it cannot be made (std::runtime_error).
std::string dataDir();
}  // namespace detail

class Context {
 public:
  virtual ~Context();

  // The data folder.
  File getDataDir() const;
  // "files", "cache" and "code_cache" of the data folder, created (0700) on
  // every call; a folder that cannot be made still gives its path.
  File getFilesDir() const;
  File getCacheDir() const;
  File getCodeCacheDir() const;

  // The store of that name; the mode is ignored.
  SharedPreferences getSharedPreferences(const std::string& name, int mode) const;
  const AssetManager& getAssets() const;
  Resources& getResources() const;

  // The one instance of a system service; never null.
  template <class T>
  T* getSystemService() const {
    if constexpr (std::is_same_v<T, ClipboardManager>) {
      return &detail::clipboardService();
    } else if constexpr (std::is_same_v<T, WindowManagerService>) {
      return &detail::windowManagerService();
    } else if constexpr (std::is_same_v<T, ActivityManager>) {
      return &detail::activityService();
    } else {
      static_assert(std::is_same_v<T, InputMethodManager>, "not a system service");
      return &detail::inputMethodService();
    }
  }
};

}  // namespace droid
