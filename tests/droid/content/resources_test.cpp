/*
 * Checks how Resources answers numeric ids with texts and colours, and how a window size and
 * density become display metrics. Some ids have built-in values; others stand for a name that is
 * looked up in strings.xml under the given root, first in the folder of the locale's language and
 * then in values. An id that cannot be answered raises an exception that carries it in hex. The
 * tests use either the shipped res folder or files written to temporary folders.
 */
#include "droid/content/resources.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/lang/exceptions.h"
#include "test_support.h"

namespace {

using droid::Locale;
using droid::Resources;
using testing_support::TempDir;
using testing_support::writeText;

// Gives the exception's message for a failed getString, or "no failure" if a text came back, so
// that a wrong success fails the comparison.
std::string notFoundText(int id) {
  try {
    Resources(ORVEK_SOURCE_DIR "/res", Locale("pt-BR")).getString(id);
  } catch (const droid::RuntimeException& e) {
    return e.what();
  }
  return "no failure";
}

// Wraps one string in a complete resources element. Joining two results gives a file with two
// roots, which still works because the lookup searches for the tag text and does not parse the
// whole file as XML.
std::string element(const std::string& name, const std::string& content) {
  return "<resources>\n  <string name=\"" + name + "\">" + content + "</string>\n</resources>\n";
}

TEST(ResourcesTest, BuiltInTextsNeedNoFiles) {
  TempDir dir;
  // The root folder does not exist, so each answer below has to come from the built-in values.
  Resources resources(dir.path() + "/missing", Locale("en-US"));
  EXPECT_EQ(resources.getString(0x0104000a), "OK");
  // The built-in texts do not follow the locale: Portuguese comes back although en-US was asked
  // for.
  EXPECT_EQ(resources.getString(0x01040000), "Cancelar");
  EXPECT_EQ(resources.getString(0x01040009), "Não");
  EXPECT_EQ(resources.getString(0x01040013), "Sim");
  // Colours are alpha, red, green and blue in one int. Opaque white, 0xFFFFFFFF, does not fit a
  // positive int, hence the cast; the last colour, 0, is fully transparent.
  EXPECT_EQ(resources.getColor(0x0106000b), static_cast<int>(0xFFFFFFFFu));
  EXPECT_EQ(resources.getColor(0x0106000c), static_cast<int>(0xFF000000u));
  EXPECT_EQ(resources.getColor(0x0106000d), 0);
}

TEST(ResourcesTest, UnknownAndWrongKindIdsAreNotFound) {
  const std::string head = "android.content.res.Resources$NotFoundException: Resource ID #";
  // The id is printed as unsigned with eight hex digits, so -1 becomes 0xffffffff.
  EXPECT_EQ(notFoundText(-1), head + "0xffffffff");
  EXPECT_EQ(notFoundText(0x7f020001), head + "0x7f020001");  // a drawable id
  EXPECT_EQ(notFoundText(0x7f030099), head + "0x7f030099");
  // This id exists, but as a colour: getString accepts only ids of its own kind.
  EXPECT_EQ(notFoundText(0x0106000b), head + "0x0106000b");  // a colour id

  Resources resources(ORVEK_SOURCE_DIR "/res", Locale("pt-BR"));
  try {
    resources.getColor(0x7f020001);
    // Without this line a call that returns normally would let the test pass, since the check sits
    // in the catch block.
    ADD_FAILURE() << "getColor of a drawable id";
  } catch (const droid::RuntimeException& e) {
    EXPECT_EQ(std::string(e.what()), head + "0x7f020001");
  }
  try {
    resources.getDimension(0x0104000a);
    ADD_FAILURE() << "getDimension returned";
  } catch (const droid::RuntimeException& e) {
    EXPECT_EQ(std::string(e.what()), head + "0x0104000a");
  }
}

TEST(ResourcesTest, ShippedStringsFollowTheLanguage) {
  // French has no texts of its own and gets the default ones, which are Portuguese.
  struct Case {
    const char* locale;
    const char* shortText;
  } cases[] = {{"pt-BR", "Diagnóstico"},
               {"en-US", "Diagnostics"},
               {"es-ES", "Diagnóstico"},
               {"fr-FR", "Diagnóstico"}};
  for (const Case& c : cases) {
    Resources resources(ORVEK_SOURCE_DIR "/res", Locale(c.locale));
    EXPECT_EQ(resources.getString(0x7f030001), c.shortText) << c.locale;
  }
  // The short text is the same in Spanish and Portuguese, so only the long one shows that the
  // Spanish file is really read. A locale without a country works as well.
  EXPECT_EQ(Resources(ORVEK_SOURCE_DIR "/res", Locale("es")).getString(0x7f030002),
            "Enviar informe de diagnóstico");
}

TEST(ResourcesTest, LocalisedFileFirstThenDefault) {
  TempDir dir;
  // The English file below leaves out the short text on purpose, so that one lookup has to go on
  // to the default file while the other does not.
  writeText(dir.file("values/strings.xml"),
            element("diagnostic_shortcut_short", "padrão") +
                element("diagnostic_shortcut_long", "longo padrão"));
  writeText(dir.file("values-en/strings.xml"), element("diagnostic_shortcut_long", "long"));
  writeText(dir.file("values-es/strings.xml"), element("diagnostic_shortcut_short", "corto") +
                                                   element("diagnostic_shortcut_long", "largo"));

  Resources english(dir.path(), Locale("en"));
  EXPECT_EQ(english.getString(0x7f030001), "padrão");  // only in the default file
  EXPECT_EQ(english.getString(0x7f030002), "long");
  // Only the language part picks the folder: es-MX reads values-es.
  Resources spanish(dir.path(), Locale("es-MX"));
  EXPECT_EQ(spanish.getString(0x7f030001), "corto");
  Resources portuguese(dir.path(), Locale("pt-BR"));
  EXPECT_EQ(portuguese.getString(0x7f030002), "longo padrão");

  // A name in neither file, and a localised file that is a folder.
  TempDir other;
  // A folder in place of the file counts as no file. The lookup goes on to values, which lacks the
  // name too, and only then fails.
  std::filesystem::create_directories(other.file("values-en/strings.xml"));
  writeText(other.file("values/strings.xml"), element("unrelated", "x"));
  Resources missing(other.path(), Locale("en"));
  EXPECT_THROW(missing.getString(0x7f030001), droid::RuntimeException);
  // Only the default folder is read for Portuguese, whatever values-en holds.
  TempDir onlyEnglish;
  writeText(onlyEnglish.file("values-en/strings.xml"), element("diagnostic_shortcut_short", "en"));
  EXPECT_THROW(Resources(onlyEnglish.path(), Locale("pt-BR")).getString(0x7f030001),
               droid::RuntimeException);
}

TEST(ResourcesTest, StringElementsAreFoundAndDecodedExactly) {
  // The opening tag must match letter for letter, so another attribute or an extra space means not
  // found. The five XML entities are decoded, while &copy; and an entity without its semicolon
  // stay as written. A backslash escapes quotes, itself, n and t, and stays when it is the last
  // character. Blanks and line breaks are kept, and the first of two equal names wins.
  struct Case {
    const char* text;
    const char* expected;  // null: not found
  } cases[] = {
      {"<string name=\"n\">Tom &amp; Jerry</string>", "Tom & Jerry"},
      {"<string name=\"n\">&lt;b&gt; &quot;q&quot; &apos;a&apos;</string>", "<b> \"q\" 'a'"},
      {"<string name=\"n\">&copy; &amp</string>", "&copy; &amp"},
      {"<string name=\"n\">don\\'t \\\"x\\\" a\\\\b</string>", "don't \"x\" a\\b"},
      {"<string name=\"n\">one\\ntwo\\tthree</string>", "one\ntwo\tthree"},
      {"<string name=\"n\">   </string>", "   "},
      {"<string name=\"n\"></string>", ""},
      {"<string name=\"n\">\n    indented\n</string>", "\n    indented\n"},
      {"<string name=\"n\">ends in \\</string>", "ends in \\"},
      {"<string name=\"n\" translatable=\"false\">x</string>", nullptr},
      {"<string name=\"n\" >x</string>", nullptr},
      {"<string  name=\"n\">x</string>", nullptr},
      {"<string name=\"nn\">x</string>", nullptr},
      {"<string name=\"n\">never closed", nullptr},
      {"<string name=\"m\">a</string><string name=\"n\">b</string>", "b"},
      {"<string name=\"n\">first</string><string name=\"n\">second</string>", "first"},
  };
  for (const Case& c : cases) {
    std::optional<std::string> found = droid::detail::findResourceString(c.text, "n");
    if (c.expected) {
      // Stops the test on an empty result, which the next line must not dereference.
      ASSERT_TRUE(found.has_value()) << c.text;
      EXPECT_EQ(*found, c.expected) << c.text;
    } else {
      EXPECT_FALSE(found.has_value()) << c.text;
    }
  }
}

TEST(ResourcesTest, MalformedLocalisedFileFallsThrough) {
  TempDir dir;
  // The space before the closing bracket keeps the tag from matching, so the Spanish file counts
  // as lacking the name and the default file answers.
  writeText(dir.file("values-es/strings.xml"),
            "<string name=\"diagnostic_shortcut_short\" >x</string>");
  writeText(dir.file("values/strings.xml"), element("diagnostic_shortcut_short", "padrão"));
  EXPECT_EQ(Resources(dir.path(), Locale("es")).getString(0x7f030001), "padrão");
}

TEST(ResourcesTest, InitialMetricsAndConfiguration) {
  Resources resources("/nowhere", Locale("pt-BR"));
  const droid::DisplayMetrics& m = resources.getDisplayMetrics();
  // Before the first setSurface call the width is 0 and the dpi is 96. A surface of density 1 then
  // gives 160 dpi, so the two states differ even at equal density.
  EXPECT_EQ(m.density, 1.0f);
  EXPECT_EQ(m.scaledDensity, 1.0f);
  EXPECT_EQ(m.xdpi, 96.0f);
  EXPECT_EQ(m.densityDpi, 96);
  EXPECT_EQ(m.widthPixels, 0);
  const droid::Configuration& c = resources.getConfiguration();
  // Orientation 2 is landscape and 1 is portrait.
  EXPECT_EQ(c.orientation, 2);
  EXPECT_EQ(c.densityDpi, 96);
  EXPECT_EQ(c.fontScale, 1.0f);
  EXPECT_EQ(c.locale, Locale("pt-BR"));
}

TEST(ResourcesTest, SurfaceUpdatesFollowTheWindow) {
  // The dpi is density times 160, rounded: 1.5 gives 240. Sizes in dp are pixels divided by
  // density, cut to whole numbers: 1001 / 2 = 500.5 gives 500. Portrait needs a height greater
  // than the width. A density of zero or NaN is replaced by 1, which also keeps the division
  // valid.
  struct Case {
    int w, h;
    float density;
    int densityDpi, widthDp, heightDp, smallestDp, orientation;
    float expectedDensity;
  } cases[] = {
      {1920, 1080, 1.5f, 240, 1280, 720, 720, 2, 1.5f},
      {720, 1280, 1.0f, 160, 720, 1280, 720, 1, 1.0f},
      {800, 800, 1.25f, 200, 640, 640, 640, 2, 1.25f},            // a square is landscape
      {1001, 999, 2.0f, 320, 500, 499, 499, 2, 2.0f},             // dp truncated
      {100, 100, 0.078125f, 13, 1280, 1280, 1280, 2, 0.078125f},  // 12.5 rounds up
      {640, 480, 0.0f, 160, 640, 480, 480, 2, 1.0f},              // no density: 1
      {640, 480, std::nanf(""), 160, 640, 480, 480, 2, 1.0f},
  };
  for (const Case& c : cases) {
    Resources resources("/nowhere", Locale("pt-BR"));
    resources.setSurface(c.w, c.h, c.density);
    const droid::DisplayMetrics& m = resources.getDisplayMetrics();
    const droid::Configuration& cf = resources.getConfiguration();
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(m.density, c.expectedDensity);
    EXPECT_EQ(m.scaledDensity, c.expectedDensity);
    // xdpi scales from a base of 96, not 160: density 1.5 gives 144.
    EXPECT_FLOAT_EQ(m.xdpi, 96.0f * c.expectedDensity);
    EXPECT_EQ(m.ydpi, m.xdpi);
    EXPECT_EQ(m.densityDpi, c.densityDpi);
    EXPECT_EQ(cf.densityDpi, c.densityDpi);
    EXPECT_EQ(m.widthPixels, c.w);
    EXPECT_EQ(m.heightPixels, c.h);
    EXPECT_EQ(cf.screenWidthDp, c.widthDp);
    EXPECT_EQ(cf.screenHeightDp, c.heightDp);
    EXPECT_EQ(cf.smallestScreenWidthDp, c.smallestDp);
    EXPECT_EQ(cf.orientation, c.orientation);
  }
}

TEST(ResourcesTest, ProcessResourcesLieBesideTheProgram) {
  // The process's resources are made once, at their first use: in a process
  // of its own, whatever the tests before this one used.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The inner lambda returns before std::exit is called, because std::exit would not run the
  // destructors of its locals, such as the temporary folder.
  EXPECT_EXIT(
      {
        [] {
          TempDir dir;
          // Must come before the first call of resources(), which fixes the root for the rest of
          // the process.
          droid::detail::setInstallDirForTesting(dir.path());
          droid::Resources& resources = droid::detail::resources();
          EXPECT_EQ(resources.root(), dir.path() + "/res");
          EXPECT_EQ(resources.getConfiguration().locale, droid::Locale::getDefault());
          droid::Context a;
          droid::Context b;
          // Addresses are compared: separate contexts hand out the very same object, not equal
          // copies.
          EXPECT_EQ(&a.getResources(), &resources);
          EXPECT_EQ(&b.getResources(), &resources);
          droid::detail::setInstallDirForTesting("");
        }();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
