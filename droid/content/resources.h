#pragma once
// The application's resources: texts, colours and images named by integer ids.
// The images and the strings files lie in the folder "res" beside the program
// and are listed in the table R::FILES; a few built-in ids answer fixed texts
// and colours without any file. The resources also carry the display metrics
// and the configuration of the screen, which the host keeps current.
//
// Lookups keep nothing: every getString reads its strings files again and
// every getBitmap / getDrawable decodes its image again. The image lookups
// are compiled into the graphics layer (droid/graphics/resources_images.cpp),
// so a caller of them links droid_graphics.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "droid/content/display_metrics.h"
#include "droid/lang/system.h"

namespace R {

struct Entry {
  int id;
  const char* path;  // relative to "res", "/" separators; strings: file "#" name
};

// Drawable ids are 0x7f02nnnn, string ids 0x7f03nnnn.
inline constexpr Entry FILES[9] = {
    {0x7f020001, "drawable-nodpi/hud_fold.png"},
    {0x7f020002, "drawable-nodpi/item_lock_closed.png"},
    {0x7f020003, "drawable-nodpi/item_lock_open.png"},
    {0x7f020004, "drawable-nodpi/orvek_direction_pad.png"},
    {0x7f020005, "drawable-nodpi/orvek_knob.9.png"},
    {0x7f020006, "drawable/panel.9.png"},
    {0x7f020007, "drawable-nodpi/orvek_launcher_art.png"},
    {0x7f030001, "values/strings.xml#diagnostic_shortcut_short"},
    {0x7f030002, "values/strings.xml#diagnostic_shortcut_long"},
};

}  // namespace R

namespace droid {

class Bitmap;
class Drawable;

// The screen as the activity sees it (handed to onConfigurationChanged).
struct Configuration {
  int orientation = 2;  // 1 portrait, 2 landscape
  int screenWidthDp = 0;
  int screenHeightDp = 0;
  int smallestScreenWidthDp = 0;
  int densityDpi = 96;
  float fontScale = 1.0f;
  Locale locale;

  static constexpr int ORIENTATION_PORTRAIT = 1;
  static constexpr int ORIENTATION_LANDSCAPE = 2;
};

class Resources {
 public:
  // Resources over the folder `root` whose strings follow the language of
  // `locale` ("en" reads "values-en" first, "es" "values-es", any other
  // language only "values"). Nothing is read here.
  Resources(std::string root, Locale locale);

  // Built-in ids.
  static constexpr int STRING_CANCEL = 0x01040000;  // "Cancelar"
  static constexpr int STRING_NO = 0x01040009;      // "Não"
  static constexpr int STRING_OK = 0x0104000a;      // "OK"
  static constexpr int STRING_YES = 0x01040013;     // "Sim"
  static constexpr int COLOR_WHITE = 0x0106000b;
  static constexpr int COLOR_BLACK = 0x0106000c;
  static constexpr int COLOR_TRANSPARENT = 0x0106000d;

  // The text of a built-in or string id (UTF-8). A drawable id, an unknown id
  // or a name that neither strings file holds throws the not-found exception;
  // a strings file that exists but cannot be read throws its IOException.
  std::string getString(int id) const;
  // The ARGB colour of a built-in colour id; any other id is not found.
  int getColor(int id) const;
  // There are no dimension resources: always the not-found exception.
  [[noreturn]] float getDimension(int id) const;
  // A new bitmap decoded from the image of a drawable id (the decoder's
  // density). Never null: an unknown id, a string id or an image that does
  // not decode throws the not-found exception.
  std::shared_ptr<Bitmap> getBitmap(int id) const;
  // A new drawable: a colour drawable for a built-in colour, else the image of
  // a drawable id with density 0 under "drawable-nodpi/" and 160 elsewhere, as
  // a nine-patch for a ".9.png" and a bitmap drawable otherwise. An image that
  // does not decode throws "...NotFoundException: File res/<path> from
  // drawable resource ID".
  std::shared_ptr<Drawable> getDrawable(int id) const;

  const DisplayMetrics& getDisplayMetrics() const { return metrics_; }
  const Configuration& getConfiguration() const { return configuration_; }
  const std::string& root() const { return root_; }

  // The host's update on every surface change: a width x height pixel surface
  // at `density` pixels per dp (the window's DPI / 96). A density that is not
  // a positive finite number is taken as 1.
  void setSurface(int width, int height, float density);

  // The strings folder that is read before "values" ("values-en",
  // "values-es"), or "values" itself for every other language.
  std::string languageFolder() const;

  // The path of a row below the root ("<root>/<path>").
  std::string filePath(const std::string& relative) const { return root_ + "/" + relative; }

  // The row of R::FILES with the id, or null.
  static const R::Entry* findEntry(int id);
  // "android.content.res.Resources$NotFoundException: Resource ID #0x%08x".
  [[noreturn]] static void throwNotFound(int id);

 private:
  DisplayMetrics metrics_;
  Configuration configuration_;
  std::string root_;
};

namespace detail {
// The process's resources over "<install folder>/res", made on first use; the
// host writes their metrics and configuration.
Resources& resources();

// The text of the element <string name="name">...</string> of a strings file
// (the exact start tag, the entities &amp; &lt; &gt; &quot; &apos; and the
// escapes \n, \t and \<c> decoded, nothing trimmed), or nothing when the file
// is missing, is a folder or has no such element.
std::optional<std::string> readResourceString(const std::string& path, const std::string& name);
// The same search over text already in memory.
std::optional<std::string> findResourceString(const std::string& text, const std::string& name);
}  // namespace detail

}  // namespace droid
