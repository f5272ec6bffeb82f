/*
 * Answers lookups by integer id for texts and colours, and keeps the display metrics and the
 * screen configuration in step. A string id is tried first as a built-in text, then as a row of
 * R::FILES, whose strings file is searched in the folder of the current language before the
 * default one. Whatever none of these resolves ends in throwNotFound. The locale stored at
 * construction steers that folder choice, while setSurface rewrites the size and density fields
 * without touching it.
 */
#include "droid/content/resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "droid/content/assets.h"
#include "droid/data/io.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

const char* builtInString(int id) {
  switch (id) {
    case Resources::STRING_CANCEL:
      return "Cancelar";
    case Resources::STRING_NO:
      return "Não";
    case Resources::STRING_OK:
      return "OK";
    case Resources::STRING_YES:
      return "Sim";
    default:
      // Null tells getString to go on to the table.
      return nullptr;
  }
}

// Decodes the content of a string element: the five XML entities and the
// backslash escapes; every other byte as it is.
std::string decodeContent(const std::string& raw) {
  static constexpr struct {
    const char* entity;
    char value;
  } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    char c = raw[i];
    if (c == '&') {
      bool matched = false;
      for (const auto& e : kEntities) {
        std::size_t n = std::char_traits<char>::length(e.entity);
        if (raw.compare(i, n, e.entity) == 0) {
          out += e.value;
          // Skipping the whole entity keeps its result from being decoded again: "&amp;lt;"
          // becomes "&lt;", not "<".
          i += n;
          matched = true;
          break;
        }
      }
      // An unknown entity such as "&#39;" stays as written: only the "&" is copied here, the rest
      // by later rounds.
      if (!matched) out += raw[i++];
    } else if (c == '\\' && i + 1 < raw.size()) {
      char next = raw[i + 1];
      // The escaped byte is consumed too, so "\&amp;" yields "&amp;" undecoded. A lone backslash
      // at the very end is copied as it is.
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next;
      i += 2;
    } else {
      out += c;
      i++;
    }
  }
  return out;
}

}  // namespace

Resources::Resources(std::string root, Locale locale) : root_(std::move(root)) {
  configuration_.locale = std::move(locale);
}

void Resources::throwNotFound(int id) {
  char hex[16];
  // "0x", eight digits and the terminator take 11 of the 16 bytes.
  std::snprintf(hex, sizeof hex, "0x%08x", static_cast<unsigned>(id));
  throw RuntimeException(std::string("android.content.res.Resources$NotFoundException: ") +
                         "Resource ID #" + hex);
}

const R::Entry* Resources::findEntry(int id) {
  for (const R::Entry& e : R::FILES)
    if (e.id == id) return &e;
  return nullptr;
}

std::string Resources::languageFolder() const {
  std::string language = configuration_.locale.getLanguage();
  if (language == "en") return "values-en";
  if (language == "es") return "values-es";
  return "values";
}

std::string Resources::getString(int id) const {
  if (const char* text = builtInString(id)) return text;
  const R::Entry* entry = findEntry(id);
  if (!entry) throwNotFound(id);
  std::string path = entry->path;
  std::size_t hash = path.find('#');
  // Drawable rows carry no "#", so their ids are refused here.
  if (hash == std::string::npos) throwNotFound(id);
  std::string name = path.substr(hash + 1);
  std::string file = path.substr(0, hash);

  std::size_t slash = file.find('/');
  if (slash != std::string::npos) {
    // With Spanish, "values/strings.xml" becomes "values-es/strings.xml".
    std::string localised = languageFolder() + file.substr(slash);
    // Equal paths mean the default folder, which is read once below.
    if (localised != file) {
      if (auto text = detail::readResourceString(filePath(localised), name)) return *text;
    }
  }
  if (auto text = detail::readResourceString(filePath(file), name)) return *text;
  throwNotFound(id);
}

int Resources::getColor(int id) const {
  switch (id) {
    case COLOR_WHITE:
      return static_cast<int>(0xFFFFFFFFu);
    case COLOR_BLACK:
      return static_cast<int>(0xFF000000u);
    case COLOR_TRANSPARENT:
      return 0;
    default:
      throwNotFound(id);
  }
}

float Resources::getDimension(int id) const { throwNotFound(id); }

void Resources::setSurface(int width, int height, float density) {
  // Guards the divisions by d below against zero and NaN.
  float d = std::isfinite(density) && density > 0.0f ? density : 1.0f;
  float dpi = d * 96.0f;
  // A density of 1.5 gives 240 here but 144 for xdpi and ydpi.
  int densityDpi = static_cast<int>(std::lround(160.0 * static_cast<double>(d)));
  metrics_.density = d;
  metrics_.scaledDensity = configuration_.fontScale * d;
  metrics_.xdpi = dpi;
  metrics_.ydpi = dpi;
  metrics_.densityDpi = densityDpi;
  metrics_.widthPixels = width;
  metrics_.heightPixels = height;
  configuration_.densityDpi = densityDpi;
  // A square surface counts as landscape.
  configuration_.orientation =
      height > width ? Configuration::ORIENTATION_PORTRAIT : Configuration::ORIENTATION_LANDSCAPE;
  // Fractions are cut off: 1000 pixels at 1.5 are 666 dp.
  configuration_.screenWidthDp = static_cast<int>(static_cast<float>(width) / d);
  configuration_.screenHeightDp = static_cast<int>(static_cast<float>(height) / d);
  configuration_.smallestScreenWidthDp =
      std::min(configuration_.screenWidthDp, configuration_.screenHeightDp);
}

namespace detail {

Resources& resources() {
  // A failure to take the locale leaves the static unmade; the next call tries again.
  static Resources instance(installDir() + "/res", Locale::getDefault());
  return instance;
}

std::optional<std::string> findResourceString(const std::string& text, const std::string& name) {
  std::string tag = "<string name=\"" + name + "\">";
  std::size_t start = text.find(tag);
  if (start == std::string::npos) return std::nullopt;
  start += tag.size();
  std::size_t end = text.find("</string>", start);
  if (end == std::string::npos) return std::nullopt;
  // An empty element gives an empty string, which getString accepts as found.
  return decodeContent(text.substr(start, end - start));
}

std::optional<std::string> readResourceString(const std::string& path, const std::string& name) {
  FileInfo info = query(path);
  // Returning nothing, rather than throwing, lets getString fall back to the default folder.
  if (!info.exists || info.directory) return std::nullopt;
  std::vector<uint8_t> bytes = Files::readAllBytes(File(path));
  return findResourceString(std::string(bytes.begin(), bytes.end()), name);
}

}  // namespace detail

}  // namespace droid
