// Control names, actions, families and glyphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/pad/PadModel.h"
#include "pad_support.h"

namespace orvek {
namespace {

namespace pm = PadModel;
using pm::Token;

// Positions are part of the contract here. The slots run in order, with slot.n at index 13 + n:
// slot.1 at 14 and slot.11 at 24. An action inserted before them shifts these indexes.
TEST(PadVocabulary, ListsHaveTheirSizesAndOrder) {
  EXPECT_EQ(pm::buttons().size(), 13u);
  EXPECT_EQ(pm::buttons()[7], "rt");
  EXPECT_EQ(pm::directions().size(), 12u);
  EXPECT_EQ(pm::directions()[6], "ls.left");
  EXPECT_EQ(pm::wholes(), (std::vector<std::string>{"ls", "rs", "dpad"}));
  ASSERT_EQ(pm::actions().size(), 42u);
  EXPECT_EQ(pm::actions()[14].id, "slot.1");
  EXPECT_EQ(pm::actions()[24].id, "slot.11");
  EXPECT_EQ(pm::actions()[41].id, "shortcutsToggle");
  // Comparing addresses shows that both calls return the same list, not an equal copy.
  EXPECT_EQ(&pm::actions(), &pm::actions());  // built once
  EXPECT_EQ(pm::category("right"), "move");
  EXPECT_EQ(pm::category("pvp"), "combat");
  EXPECT_EQ(pm::category("mail"), "interaction");
  EXPECT_EQ(pm::category("mount"), "");
  EXPECT_FALSE(pm::known("mount"));
}

// A whole stick or pad goes with move alone, and move takes neither a single direction nor a
// combination. In a combination the first part must be a modifier and the second a different
// control: lb+south passes, while south+east fails because south is no modifier. A raw axis needs
// its sign, so raw:A2+ passes and raw:A2 does not.
TEST(PadVocabulary, AcceptsOnlyAllowedBindings) {
  const struct {
    const char* action;
    const char* control;
    bool accepted;
  } cases[] = {
      {"move", "ls", true},
      {"move", "dpad", true},
      {"move", "ls.up", false},
      {"move", "lb+ls", false},
      {"attack", "ls", false},
      {"attack", "lb+south", true},
      {"attack", "south+east", false},
      {"attack", "lb+lb", false},
      {"mount", "south", false},
      {"attack", "raw:B", false},
      {"attack", "raw:X1", false},
      {"attack", "raw:A2", false},
      {"attack", "raw:A2+", true},
      {"attack", "raw:D0", true},
      {"attack", "raw:B7+south", true},
      {"attack", "raw:B7+raw:B7", false},
      {"attack", "+south", false},
      {"attack", "lb+", false},
      {"up", "rb+dpad.up", true},
      {"attack", "home+south", false},
      {"attack", "dpad.up+south", false},
      {"heal", "lb", true},
  };
  // EXPECT lets the loop go on after a mismatch, so one run shows every wrong row.
  for (const auto& c : cases)
    EXPECT_EQ(pm::accepts(c.action, c.control), c.accepted) << c.action << " " << c.control;
}

// The columns are independent. A whole such as ls is valid yet neither button nor direction, and a
// combination fails all four tests because these functions take one control at a time. Raw buttons
// count as modifiers, unlike south or home. Raw axes and hats are directions, but belong to no
// whole.
TEST(PadVocabulary, ClassifiesControls) {
  const struct {
    const char* control;
    bool button, direction, modifier, valid;
    const char* whole;
    const char* way;
  } cases[] = {
      {"south", true, false, false, true, "", ""},
      {"lb", true, false, true, true, "", ""},
      {"home", true, false, false, true, "", ""},
      {"ls.up", false, true, false, true, "ls", "up"},
      {"dpad.left", false, true, false, true, "dpad", "left"},
      {"ls", false, false, false, true, "", ""},
      {"raw:B", false, false, false, false, "", ""},
      {"raw:B7", true, false, true, true, "", ""},
      {"raw:B7+south", false, false, false, false, "", ""},
      {"raw:A2+", false, true, false, true, "", ""},
      {"raw:A2-", false, true, false, true, "", ""},
      {"raw:A2", false, false, false, false, "", ""},
      {"raw:D1\u2191", false, true, false, true, "", ""},
      {"raw:X1", false, false, false, false, "", ""},
      {"lb+south", false, false, false, false, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pm::button(c.control), c.button) << c.control;
    EXPECT_EQ(pm::direction(c.control), c.direction) << c.control;
    EXPECT_EQ(pm::modifier(c.control), c.modifier) << c.control;
    EXPECT_EQ(pm::validControl(c.control), c.valid) << c.control;
    EXPECT_EQ(pm::wholeOf(c.control), c.whole) << c.control;
    EXPECT_EQ(pm::directionOf(c.control), c.way) << c.control;
  }
  // This tests the prefix and nothing more; whether a usable name follows it is for validControl,
  // which refuses raw:B.
  EXPECT_TRUE(pm::raw("raw:"));
  EXPECT_FALSE(pm::raw("raw"));
  // The split is at the first plus, and later ones stay in the second part.
  EXPECT_EQ(pm::parse("lb+south"), (std::pair<std::string, std::string>{"lb", "south"}));
  EXPECT_EQ(pm::parse("a+b+c"), (std::pair<std::string, std::string>{"a", "b+c"}));
  // A plus at either end does not separate anything, so the text comes back whole as the control,
  // with no modifier. That is what keeps the sign of raw:A2+ intact.
  for (const char* single : {"+south", "lb+", "lb", "raw:A2+"})
    EXPECT_EQ(pm::parse(single), (std::pair<std::string, std::string>{"", single}));
  // Spaces are dropped and the typographic minus U+2212 becomes an ASCII hyphen, so a name written
  // either way gives the same binding key.
  EXPECT_EQ(pm::rawName("A 1\u2212"), "A1-");
}

TEST(PadVocabulary, FamiliesAndModels) {
  EXPECT_EQ(pm::family(1118), "xbox");
  EXPECT_EQ(pm::family(1356), "playstation");
  EXPECT_EQ(pm::family(1406), "switch");
  EXPECT_EQ(pm::family(0), "");
  // The family wins when there is one, then the connection, and generic is the last resort. A
  // switch pad over bluetooth is therefore still switch.
  EXPECT_EQ(pm::model("", "usb"), "usb");
  EXPECT_EQ(pm::model("", "bluetooth"), "bluetooth");
  EXPECT_EQ(pm::model("", ""), "generic");
  EXPECT_EQ(pm::model("switch", "bluetooth"), "switch");
}

// The family changes the label of a control, not its position: X is west on xbox but north on
// switch. A family without labels of its own, such as arcade, gets the letters. Raw controls show
// their name without the prefix.
TEST(PadVocabulary, SymbolsOfSingleControls) {
  const pm::Translator tr = pad_test::translator(pad_test::bundles("en"));
  const struct {
    const char* control;
    const char* family;
    Token expected;
  } cases[] = {
      {"home", "", {Token::Text, "O", 0xffe3c588}},
      {"east", "playstation", {Token::Circle, "", 0xfff18585}},
      {"south", "playstation", {Token::Cross, "", 0xff80aaff}},
      {"north", "playstation", {Token::Triangle, "", 0xff8ee2ad}},
      {"south", "arcade", {Token::Text, "A", 0xff8ee2ad}},
      {"west", "xbox", {Token::Text, "X", 0xff80aaff}},
      {"north", "switch", {Token::Text, "X", 0xffe6c46c}},
      {"select", "switch", {Token::Text, "\u2212", 0xffe3c588}},
      {"lb", "playstation", {Token::Text, "L1", 0xffe3c588}},
      {"ls.up", "xbox", {Token::Text, "LS \u2191", 0xffe3c588}},
      {"rs.left", "xbox", {Token::Text, "RS \u2190", 0xffe3c588}},
      {"dpad.right", "xbox", {Token::Text, "D-pad \u2192", 0xffe3c588}},
      {"dpad.down", "xbox", {Token::Text, "D-pad \u2193", 0xffe3c588}},
      {"rs", "xbox", {Token::Text, "Right stick", 0xffe3c588}},
      {"raw:B12", "xbox", {Token::Text, "B12", 0xffe3c588}},
      {"raw:A3-", "", {Token::Text, "A3-", 0xffe3c588}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pm::symbol(c.control, c.family, tr), c.expected) << c.control;

  // A combination is refused here even though both of its parts are known, because symbol takes
  // one control; glyph is the one that splits. The failure line is reached only if nothing was
  // thrown.
  for (const char* unknown : {"lb+south", "mount", ""}) {
    try {
      pm::symbol(unknown, "xbox", tr);
      ADD_FAILURE() << unknown;
    } catch (const droid::IllegalArgumentException& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Unknown controller input: ") + unknown);
    }
  }
}

TEST(PadVocabulary, GlyphsAndPlainTextInEachLanguage) {
  const pm::Translator en = pad_test::translator(pad_test::bundles("en"));
  // Three tokens come out: the modifier, the joining text and the control, with both controls
  // drawn in the family's own style.
  const std::vector<Token> combo = pm::glyph("lb+south", "playstation", en);
  EXPECT_EQ(combo, (std::vector<Token>{{Token::Text, "L1", 0xffe3c588},
                                       {Token::Text, " + ", 0xffe3c588},
                                       {Token::Cross, "", 0xff80aaff}}));
  EXPECT_EQ(pm::plain(combo), "L1 + \u2715");
  EXPECT_TRUE(pm::glyph("", "xbox", en).empty());
  // Shapes turn into characters that resemble them. The last token's kind is cast from 5, and it
  // adds nothing, not even its text x.
  EXPECT_EQ(pm::plain({{Token::Circle},
                       {Token::Square},
                       {Token::Triangle},
                       {static_cast<Token::Kind>(5), "x"}}),
            "\u25cb\u25a1\u25b3");

  // Every language has its stick and pad names.
  for (const char* language : {"pt-BR", "en", "es"}) {
    const pm::Translator tr = pad_test::translator(pad_test::bundles(language));
    for (const char* control : {"ls", "rs", "dpad", "ls.up", "rs.down", "dpad.left"}) {
      const std::string text = pm::plain(pm::glyph(control, "xbox", tr));
      EXPECT_FALSE(text.empty()) << language << " " << control;
    }
    // Both sticks have to read differently in each language, or a player could not tell their
    // bindings apart.
    EXPECT_NE(pm::plain(pm::glyph("ls", "", tr)), pm::plain(pm::glyph("rs", "", tr))) << language;
  }
}

}  // namespace
}  // namespace orvek
