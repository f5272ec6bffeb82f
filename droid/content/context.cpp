/*
 * Implements the process-wide services behind Context. The clipboard and display services keep no
 * data of their own: each call takes the host's current provider and falls back to a fixed answer
 * or an error when there is none. The folder calls build on detail::dataDir(), and the others pass
 * on to the shared assets, resources and preferences.
 */
#include "droid/content/context.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "droid/content/system_info.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace droid {

namespace {

// Guards the two provider pointers, not the providers' own methods.
std::mutex providerMutex;
std::shared_ptr<ClipboardProvider> clipboardProvider;
std::shared_ptr<DisplayModeProvider> displayModeProvider;

// Returns a counted copy, so the provider is called without the lock and stays alive even if the
// host replaces it meanwhile.
std::shared_ptr<ClipboardProvider> clipboard() {
  std::lock_guard<std::mutex> lock(providerMutex);
  return clipboardProvider;
}

std::shared_ptr<DisplayModeProvider> displayModes() {
  std::lock_guard<std::mutex> lock(providerMutex);
  return displayModeProvider;
}

// Throws when the data folder itself cannot be had, since dataDir() does; only a failure to make
// the subfolder is passed over.
File subFolder(const char* name) {
  std::string folder = detail::dataDir() + "/" + name;
  core::makePrivateFolders(folder);  // a failure shows at the first file operation inside
  return File(folder);
}

}  // namespace

namespace detail {

ClipboardManager& clipboardService() {
  // Made on the first call; the language makes that happen once even when threads race.
  static ClipboardManager service;
  return service;
}
WindowManagerService& windowManagerService() {
  static WindowManagerService service;
  return service;
}
ActivityManager& activityService() {
  static ActivityManager service;
  return service;
}
InputMethodManager& inputMethodService() {
  static InputMethodManager service;
  return service;
}

void setClipboardProvider(std::shared_ptr<ClipboardProvider> provider) {
  std::lock_guard<std::mutex> lock(providerMutex);
  clipboardProvider = std::move(provider);
}

void setDisplayModeProvider(std::shared_ptr<DisplayModeProvider> provider) {
  std::lock_guard<std::mutex> lock(providerMutex);
  displayModeProvider = std::move(provider);
}

std::string dataDir() {
  std::string folder = core::dataFolder();
  if (folder.empty()) throw std::runtime_error("Pasta LocalAppData indisponível.");
  if (!core::makePrivateFolders(folder))
    throw std::runtime_error("Não foi possível criar " + folder);
  return folder;
}

}  // namespace detail

std::string ClipboardManager::getText() const {
  std::shared_ptr<ClipboardProvider> provider = clipboard();
  if (!provider) return {};
  std::string text = provider->getText();
  // Text ends at the first NUL, so "ab", NUL, "cd" gives "ab".
  std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

void ClipboardManager::setPrimaryClip(const ClipData& clip) {
  std::shared_ptr<ClipboardProvider> provider = clipboard();
  // Without a provider the code is -1, so that case ends in the same exception as a refusal by the
  // system.
  int code = provider ? provider->setText(clip.text) : -1;
  if (code != 0) throw RuntimeException("Clipboard indisponível (" + std::to_string(code) + ")");
}

float WindowManagerService::getRefreshRate() const {
  std::shared_ptr<DisplayModeProvider> provider = displayModes();
  DisplayModeProvider::Mode mode;
  // Rates of 0 and 1 do not count as real ones and give 60, as does a failed query.
  if (provider && provider->currentMode(mode) && mode.refreshRate > 1)
    return static_cast<float>(mode.refreshRate);
  return 60.0f;
}

std::vector<float> WindowManagerService::getSupportedRefreshRates() const {
  std::vector<float> rates;
  if (std::shared_ptr<DisplayModeProvider> provider = displayModes()) {
    DisplayModeProvider::Mode current;
    // Clears whatever a failed query may have left behind. Modes with a real size then no longer
    // match, and the list falls back to the single rate below.
    if (!provider->currentMode(current)) current = {};
    for (const DisplayModeProvider::Mode& mode : provider->modes()) {
      // At 1920x1080, modes of 60 and 144 Hz in that size give {60, 144}, while a 1280x720 mode at
      // 75 Hz is passed over.
      if (mode.width != current.width || mode.height != current.height) continue;
      if (mode.refreshRate <= 1) continue;
      float rate = static_cast<float>(mode.refreshRate);
      // The same rate may be offered by several modes of one size. The rates come from whole
      // numbers, so comparing them for equality works.
      if (std::find(rates.begin(), rates.end(), rate) == rates.end()) rates.push_back(rate);
    }
  }
  // Callers can rely on at least one rate.
  if (rates.empty()) rates.push_back(getRefreshRate());
  std::sort(rates.begin(), rates.end());
  return rates;
}

void ActivityManager::getMemoryInfo(MemoryInfo& out) const {
  // Read once, so the sizes and the low-memory answer describe the same moment.
  detail::MemoryFigures figures = detail::readMemoryFigures();
  out.availMem = figures.availMem;
  out.totalMem = figures.totalMem;
  out.threshold = 0;
  out.lowMemory = detail::isLowMemory(figures);
}

// False tells the caller that no keyboard was shown or hidden.
bool InputMethodManager::showSoftInput(View*, int) const { return false; }
bool InputMethodManager::hideSoftInputFromWindow(const void*, int) const { return false; }
void InputMethodManager::restartInput(View*) const {}

Context::~Context() = default;

// Throws std::runtime_error when the folder has no name or cannot be made, as do the three calls
// below.
File Context::getDataDir() const { return File(detail::dataDir()); }
File Context::getFilesDir() const { return subFolder("files"); }
File Context::getCacheDir() const { return subFolder("cache"); }
File Context::getCodeCacheDir() const { return subFolder("code_cache"); }

SharedPreferences Context::getSharedPreferences(const std::string& name, int) const {
  return detail::preferences(name);
}

const AssetManager& Context::getAssets() const { return detail::assets(); }

Resources& Context::getResources() const { return detail::resources(); }

}  // namespace droid
