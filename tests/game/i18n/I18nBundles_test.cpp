// Reading and checking the translation bundles.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/lang/exceptions.h"
#include "game/i18n/I18n.h"
#include "i18n_support.h"
#include "support/error_of.h"
#include "support/temp_dir.h"

namespace {

using i18n_test::bundlesOf;
using i18n_test::entry;
using orvek::I18n;

// The message of what parse() throws for one bundle text.
std::string parseError(const std::string& text, const std::string& file = "b.json") {
  // The default file name b.json shows up in the expected messages: the empty bundle case ends in
  // "b.json" because that is the name its text is filed under here.
  return test::failure<droid::IllegalStateException>([&] {
    I18n::parse(bundlesOf({{file, text}}));
  });
}

struct BundleCase {
  const char* name;
  // A std::string rather than a literal, since most cases are put together at run time from braces
  // and entry().
  std::string bundle;
  std::string message;
};

TEST(I18nBundles, ChecksEveryTextAndKey) {
  // entry() takes the key and then the pt-BR, en and es texts, so a blank last text is reported as
  // k/es and a differing third argument as k/en. The number of members is judged before their
  // codes: two or four members are "Incomplete", while three with fr in place of es is a missing
  // k/es. The key with U+0085 is split into two literals because a hex escape takes in all hex
  // digits that follow, and the "b" would become part of it.
  const std::vector<BundleCase> cases = {
      {"unpositioned beside positioned", "{" + entry("k", "%1$s %s", "a", "b") + "}",
       "Translation argument must be positional: k"},
      {"gap in positions", "{" + entry("k", "%2$s", "%2$s", "%2$s") + "}",
       "Missing translation argument index: k"},
      {"position 0", "{" + entry("k", "%0$s", "%0$s", "%0$s") + "}",
       "Invalid translation argument: k"},
      {"position 65", "{" + entry("k", "%65$s", "%65$s", "%65$s") + "}",
       "Invalid translation argument: k"},
      {"one position two kinds", "{" + entry("k", "%1$s %1$d", "a", "b") + "}",
       "Conflicting translation argument: k"},
      {"unknown conversion", "{" + entry("k", "%1$q", "a", "b") + "}",
       "Invalid translation format: k"},
      {"flag the conversion refuses", "{" + entry("k", "%1$#s", "%1$#s", "%1$#s") + "}",
       "Invalid translation format: k"},
      {"kinds differ by language", "{" + entry("k", "%1$d", "%1$s", "%1$d") + "}",
       "Incompatible translation format: k/en"},
      {"unsupported third code", R"({"k":{"pt-BR":"a","en":"b","fr":"c"}})",
       "Missing translation: k/es"},
      {"blank text", "{" + entry("k", "a", "b", "   ") + "}", "Missing translation: k/es"},
      {"text that is not a text", R"({"k":{"pt-BR":"a","en":1,"es":"c"}})",
       "Missing translation: k/en"},
      {"fourth member", R"({"k":{"pt-BR":"a","en":"b","es":"c","fr":"d"}})",
       "Incomplete translation: k"},
      {"two members", R"({"k":{"pt-BR":"a","en":"b"}})", "Incomplete translation: k"},
      {"trailing space in key", "{" + entry("k ", "a", "b", "c") + "}",
       "Duplicate or invalid translation key: k "},
      {"tab in key", "{" + entry("a\tb", "a", "b", "c") + "}",
       "Duplicate or invalid translation key: a\tb"},
      {"C1 control in key",
       "{" +
           entry("a\xC2\x85"
                 "b",
                 "a", "b", "c") +
           "}",
       "Duplicate or invalid translation key: a\xC2\x85"
       "b"},
      {"empty bundle", "{}", "Empty translation bundle: b.json"},
  };
  for (const BundleCase& c : cases) EXPECT_EQ(parseError(c.bundle), c.message) << c.name;
}

// A text without numbered arguments is not run through the formatter. "50%%" therefore keeps both
// signs instead of shrinking to "50%", and the lone sign in "100%" is not taken for an unfinished
// conversion.
TEST(I18nBundles, PercentSignsWithoutPositionsStayAsWritten) {
  const auto table =
      I18n::parse(bundlesOf({{"b.json", "{" + entry("a", "50%%", "50%%", "50%%") + "," +
                                            entry("b", "100%", "100%", "100%") + "}"}}));
  EXPECT_TRUE(table.at("a").arguments.empty());
  EXPECT_EQ(table.at("a").texts.at("pt-BR"), "50%%");
  EXPECT_TRUE(table.at("b").arguments.empty());
  // The same two texts again, now through t(), because parse() alone shows what is stored but not
  // what a lookup gives back.
  const auto service = i18n_test::service("{" + entry("a", "50%%", "50%%", "50%%") + "," +
                                          entry("b", "100%", "100%", "100%") + "}");
  EXPECT_EQ(service->t("a"), "50%%");
  EXPECT_EQ(service->t("b"), "100%");
}

TEST(I18nBundles, SignatureTakesKindsFromConversions) {
  // Indexes in the signature start at 0 while positions in the text start at 1. Using a position
  // twice with the same kind is allowed and gives one entry.
  EXPECT_EQ(I18n::signature("%1$s and %1$s", "k"), (std::map<int, char>{{0, 's'}}));
  // Conversions are folded into kinds: X counts as 'd', e as 'f' and S as 's'. Flags and precision
  // are dropped, so %2$,.2f becomes {1, 'f'}, and %% adds nothing. The positions may stand in any
  // order as long as none is left out.
  EXPECT_EQ(I18n::signature("%2$,.2f %1$X %3$b %4$c %5$S %% %6$e", "k"),
            (std::map<int, char>{{0, 'd'}, {1, 'f'}, {2, 'b'}, {3, 'c'}, {4, 's'}, {5, 'f'}}));
  // A plain %d is ordinary text when no numbered argument stands beside it; next to one it is an
  // error, as the first case of ChecksEveryTextAndKey shows.
  EXPECT_TRUE(I18n::signature("no placeholder %d here", "k").empty());
  // The position has too many digits for an int, so reading the number fails with its own
  // exception type, unlike position 65, which is read and then refused as an invalid argument.
  EXPECT_THROW(I18n::signature("%99999999999$s", "k"), droid::NumberFormatException);
}

TEST(I18nBundles, KeyInAnEarlierBundleIsADuplicate) {
  const std::string one = "{" + entry("k", "a", "b", "c") + "}";
  EXPECT_EQ(test::failure<droid::IllegalStateException>([&] {
              // Keys must be unique across the whole set of bundles, not just inside one file,
              // even when both files give the same texts.
              I18n::parse(bundlesOf({{"a.json", one}, {"b.json", one}}));
            }),
            "Duplicate or invalid translation key: k");
  EXPECT_EQ(test::failure<droid::IllegalStateException>([] { I18n::parse({}); }),
            "No translation bundles");
}

TEST(I18nBundles, DecodeIsStrict) {
  struct Case {
    std::string text;
    std::string message;
  };
  // Duplicates are caught at both levels, and the message names the key of the level where it
  // happened: pt-BR inside an entry, k among the entries. An unquoted key such as 12 gets the same
  // message as a duplicate.
  const std::vector<Case> cases = {
      {R"({"k":{"pt-BR":"a","pt-BR":"b","es":"c"}})",
       "Duplicate or invalid translation key: pt-BR"},
      {R"({"k":{"pt-BR":"a"},"k":{"pt-BR":"a"}})", "Duplicate or invalid translation key: k"},
      {R"({12:{"pt-BR":"a"}})", "Duplicate or invalid translation key: 12"},
      {R"({"k":"text"})", "Translation must be an object"},
      {R"(["k"])", "Translation must be an object"},
      {R"({"k" {"pt-BR":"a"}})", "Invalid translation entry"},
      {R"({"k":{"pt-BR":"a"};})", "Invalid translation separator"},
      {R"({"k":{"pt-BR":"a"}} x)", "Unexpected translation data"},
      {R"({"k":{"pt-BR":"a})", "Invalid translation JSON"},
      {"{", "Invalid translation JSON"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(test::failure<droid::IllegalStateException>([&] { I18n::decode(c.text); }), c.message)
        << c.text;
  }
  // Comments and white space after the object are fine.
  EXPECT_EQ(I18n::decode("{\"k\":{\"pt-BR\":\"a\"}} // end\n").length(), 1);
}

// The message of the cause of what read() throws.
std::string causeOfReadFailure(const droid::AssetManager& assets) {
  try {
    I18n::read(assets);
  } catch (const droid::IllegalStateException& e) {
    // A wrong outer message is returned as text instead of asserted here, so the caller's
    // comparison fails and prints it.
    if (std::string(e.what()) != "Invalid translation assets")
      return "wrong: " + std::string(e.what());
    try {
      // The cause is held as an exception pointer, so it has to be thrown again before its message
      // can be read.
      std::rethrow_exception(e.getCause());
    } catch (const std::exception& cause) {
      return cause.what();
    }
  }
  return "<no failure>";
}

// Opening the stream empties an existing file, so a second call replaces the text. The temporary
// stream is closed at the end of the statement, which puts the text on disk before the next read.
void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(I18nBundles, ReadsTheAssetFolderInNameOrder) {
  testing_support::TempDir root;
  const std::string folder = root.mkdirs("i18n");
  // The first three bytes are a UTF-8 byte order mark, which read() has to skip to reach the
  // opening brace.
  write(folder + "/main.json", "\xEF\xBB\xBF{" + entry("b", "x", "y", "z") + "}");
  write(folder + "/Zeta.json", "{" + entry("a", "x", "y", "z") + "}");
  write(folder + "/main.extra.json", "{" + entry("c", "x", "y", "z") + "}");
  const I18n::Bundles bundles = I18n::read(droid::AssetManager(root.path()));
  std::vector<std::string> names;
  for (const auto& [name, bundle] : bundles) names.push_back(name);
  // The order is by byte value: "Z" comes before "m", and "main.extra.json" before "main.json"
  // because "e" comes before "j".
  EXPECT_EQ(names, (std::vector<std::string>{"Zeta.json", "main.extra.json", "main.json"}));
  EXPECT_EQ(bundles.get("main.json").keys(), std::vector<std::string>{"b"});

  // The later bundle in name order is the one reported.
  write(folder + "/main.json", "{" + entry("a", "x", "y", "z") + "}");
  // read() would wrap its own failures as "Invalid translation assets". The bare message shows
  // that both files were read and that parse() found the clash.
  EXPECT_EQ(test::failure<droid::IllegalStateException>(
                [&] { I18n::parse(I18n::read(droid::AssetManager(root.path()))); }),
            "Duplicate or invalid translation key: a");
}

TEST(I18nBundles, ReadFailuresCarryTheirCause) {
  testing_support::TempDir root;
  const std::string folder = root.mkdirs("i18n");
  // One manager serves all three steps while the folder changes beneath it, so read() must look at
  // the folder anew on each call.
  const droid::AssetManager assets(root.path());
  EXPECT_EQ(causeOfReadFailure(assets), "No translation bundles");
  write(folder + "/main.json", "{" + entry("a", "x", "y", "z") + "}");
  write(folder + "/notes.txt", "hello");
  EXPECT_EQ(causeOfReadFailure(assets), "Unexpected translation asset: notes.txt");
  // The stray file has to go first, or it could be reported again in place of the broken JSON.
  std::filesystem::remove(folder + "/notes.txt");
  write(folder + "/main.json", "{\"a\":{\"pt-BR\":\"x");
  EXPECT_EQ(causeOfReadFailure(assets), "Invalid translation JSON");
}

}  // namespace
