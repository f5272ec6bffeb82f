// The support report's sections: device, renderer, network, memory and
// storage, built from plain values the report collects.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/diag/Diagnostics.h"

namespace orvek {

namespace {

namespace fs = std::filesystem;

// Bytes and files under the folder, walked without following links.
void walk(const fs::path& folder, long long& bytes, long long& files) {
  // The error-code overloads report trouble without throwing, so a folder that is missing,
  // unreadable or not a directory adds nothing to the totals.
  std::error_code error;
  fs::directory_iterator entries(folder, fs::directory_options::none, error);
  if (error) return;
  // A failed step also ends the loop. What was added before it stays in the totals, so the result
  // can be partial.
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) return;
    const fs::directory_entry& entry = *entries;
    std::error_code statusError;
    // This asks about the entry itself, not what it points to. A link is then neither counted nor
    // entered, so one that points back to a parent folder cannot cause endless recursion.
    const fs::file_status own = entry.symlink_status(statusError);
    if (!statusError && fs::is_symlink(own)) continue;
    std::error_code typeError;
    // If the entry's own status could not be read, a second query decides. If that fails too it
    // gives false, and the entry is counted as a file.
    const bool directory = statusError ? entry.is_directory(typeError) : fs::is_directory(own);
    if (directory) {
      walk(entry.path(), bytes, files);
      continue;
    }
    // Counted before the size is read, so a file whose size cannot be had still adds 1 to the
    // files and 0 to the bytes. Folders themselves are not counted.
    ++files;
    std::error_code sizeError;
    const std::uintmax_t length = entry.file_size(sizeError);
    if (!sizeError) bytes += static_cast<long long>(length);
  }
}

}  // namespace

droid::JSONObject Diagnostics::device(const std::string& manufacturer, const std::string& model,
                                      const std::string& release, int sdk, const std::string& abi) {
  return Json::obj("manufacturer", label(manufacturer, 32), "model", label(model, 64), "android",
                   label(release, 16), "sdk", sdk, "abi", abi);
}

droid::JSONObject Diagnostics::render(const std::string& renderer, const std::string& adapter,
                                      int vulkanVersion, int glVersion, int width, int height,
                                      int camera, int targetFps, float refreshHz) {
  // Names are matched exactly, including case. An empty name is a valid "none", while an unknown
  // one throws, and then no section is built at all.
  std::string api;
  if (renderer == "Vulkan") {
    api = "vulkan";
  } else if (renderer == "OpenGL" || renderer == "OpenGL ES") {
    api = "gles";
  } else if (renderer.empty()) {
    api = "none";
  } else {
    throw droid::IllegalArgumentException("Renderer " + renderer);
  }
  return Json::obj("api", api, "gpu", gpu(adapter), "vulkan", vulkan(vulkanVersion), "gles",
                   gles(glVersion), "width", width, "height", height, "camera", camera, "targetFps",
                   targetFps, "refreshHz", tenth(refreshHz));
}

std::string Diagnostics::gpu(const std::string& adapter) {
  // Keeps what stands before the first spaced middle dot, so "A · B · C" gives "A". The cut comes
  // before label, so the limit of 64 applies to the kept part alone.
  const size_t separator = adapter.find(" \u00b7 ");
  return label(separator == std::string::npos ? adapter : adapter.substr(0, separator), 64);
}

std::string Diagnostics::gles(int version) {
  // The major version is in the upper 16 bits and the minor in the lower 16: 0x00030002 gives
  // "3.2". The unsigned copy keeps the shift from carrying a sign bit down.
  const uint32_t word = static_cast<uint32_t>(version);
  return std::to_string(word >> 16) + "." + std::to_string(word & 0xFFFFu);
}

std::string Diagnostics::vulkan(int version) {
  // A negative value means there is no version; 0 is not special and gives "0.0".
  if (version < 0) return "none";
  const uint32_t word = static_cast<uint32_t>(version);
  // The major version starts at bit 22 and the minor is the 10 bits from bit 12; the patch in the
  // low 12 bits is dropped. For example, 4206592 (0x403000) gives "1.3".
  return std::to_string(word >> 22) + "." + std::to_string((word >> 12) & 0x3FFu);
}

droid::JSONObject Diagnostics::network(bool present, bool connecting, bool online, double pingMs,
                                       long long sinceMessageMs) {
  // Being online wins over the other two flags. Connecting counts only together with present;
  // without it the state is "offline".
  const char* state = online ? "devizu" : present && connecting ? "connecting" : "offline";
  droid::JSONObject out = Json::obj("state", state);
  // JSON null where the figure is unknown.
  if (std::isfinite(pingMs)) {
    // Only finite values get here, since JSON has no number for NaN or infinity.
    out.put("pingMs", tenth(pingMs));
  } else {
    out.put("pingMs", droid::JsonNull{});
  }
  // A negative age stands for unknown; 0 is a real figure and is kept.
  if (sinceMessageMs >= 0) {
    out.put("sinceMessageMs", sinceMessageMs);
  } else {
    out.put("sinceMessageMs", droid::JsonNull{});
  }
  return out;
}

droid::JSONObject Diagnostics::memory(long long deviceTotal, long long deviceAvailable,
                                      long long deviceThreshold, bool lowMemory,
                                      long long processPssKiB, long long processGraphicsKiB,
                                      long long javaHeap, long long javaHeapMax,
                                      long long nativeHeap) {
  // The two process figures arrive in KiB and are turned into bytes, so 2048 becomes 2097152. The
  // others go in as received.
  return Json::obj("deviceTotal", deviceTotal, "deviceAvailable", deviceAvailable,
                   "deviceThreshold", deviceThreshold, "lowMemory", lowMemory, "processPss",
                   processPssKiB * 1024, "processGraphics", processGraphicsKiB * 1024, "javaHeap",
                   javaHeap, "javaHeapMax", javaHeapMax, "nativeHeap", nativeHeap);
}

droid::JSONObject Diagnostics::storage(const droid::File& data, const droid::File& game,
                                       const droid::File& cache, const droid::File& codeCache) {
  // Kept because two fields need it, which saves a second walk of the tree. Each folder is
  // measured separately, so one nested in another counts in both.
  const std::vector<long long> gameSize = size(game);
  return Json::obj("data", size(data)[0], "game", gameSize[0], "gameFiles", gameSize[1], "cache",
                   size(cache)[0], "codeCache", size(codeCache)[0]);
}

std::vector<long long> Diagnostics::size(const droid::File& folder) {
  long long bytes = 0;
  long long files = 0;
  // walk only adds to the totals, so they must start at zero. Callers rely on the order of the
  // result: bytes first, then files.
  walk(fs::path(folder.getPath()), bytes, files);
  return {bytes, files};
}

}  // namespace orvek
