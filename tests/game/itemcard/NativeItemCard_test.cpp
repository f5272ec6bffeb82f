// The item card on the real UI host: its content for one item after
// another, its action row and what the buttons send, its display beside the
// touched cell of the real inventory, and its closing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "game/i18n/I18nCatalog.h"
#include "game/itemcard/card_fixture.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {
namespace {

// Each test gets one laid-out anchor view; show() opens a card beside it and the helpers read the
// open card by view tag. Two things carry over from one step to the next: the open card in
// NativeItemCard::shown, and kept().sent, the list of actions the buttons sent. So a case closes
// its card before the next one opens, and a test clears the list before the click whose action it
// counts.
class ItemCard : public test::CardTest {
 protected:
  void SetUp() override {
    CardTest::SetUp();
    anchor = std::make_shared<droid::View>(activity.get());
    // The anchor has to be inside the window and settled before a card opens: with an anchor
    // outside any window, open throws, as PreviewAndFailures expects.
    content->addView(anchor, std::make_shared<droid::FrameLayout::LayoutParams>(60, 60, 51));
    settle();
  }
  // The card of the item (with the sword's icon unless given) beside the anchor.
  std::shared_ptr<NativeItemCard> show(const std::string& json, const std::string& slot = "",
                                       bool listing = false) {
    droid::JSONObject item(json);
    // An item that names its own icon keeps it. The default is a picture the card can load,
    // because an icon that fails to load makes open throw instead of showing a card.
    if (!item.has("icon")) item.put("icon", "/game-assets/items/espada_curta.webp");
    NativeItemCard::open(activity.get(), item, false, slot, listing, anchor.get(),
                         droid::Runnable());
    return card();
  }
  std::string shownText(const std::string& tag) { return text(inCard(tag)); }
  // For tags that sit on the text view itself. 0 means that the tag is absent or belongs to some
  // other kind of view; for a tag on a row that holds the text, use rowColour.
  int colourOf(const std::string& tag) {
    auto* t = dynamic_cast<droid::TextView*>(inCard(tag));
    if (!t) return 0;
    auto* line = dynamic_cast<droid::ViewGroup*>(inCard(tag));
    (void)line;
    return t->getCurrentTextColor();
  }
  // The colour of the text in a row tagged so.
  int rowColour(const std::string& tag) {
    droid::View* row = inCard(tag);
    // The search runs inside the tagged row and accepts text views only, which is why the
    // static_cast on the result is valid. A row without text gives 0.
    droid::View* t = find(row, [](droid::View* v) { return dynamic_cast<droid::TextView*>(v); });
    return t ? static_cast<droid::TextView*>(t)->getCurrentTextColor() : 0;
  }
  // Reads the text found inside a tagged row, where shownText reads the tagged view itself. The
  // weight line needs this one because its tag is on the row.
  std::string rowText(const std::string& tag) {
    droid::View* row = inCard(tag);
    return text(find(row, [](droid::View* v) { return dynamic_cast<droid::TextView*>(v); }));
  }
  // Colours are compared with the palette's roles (good, bad, ink) and not with literal values, so
  // a change of skin colours does not break the tests.
  const CartoonPalette& palette() { return activity->cartoon()->palette; }
  std::shared_ptr<droid::View> anchor;
};

// Table of items, each with the check to run while its card is open. The checks take no argument:
// they capture the fixture by reference and look up whichever card is showing, so they must run
// between show and dismiss.
TEST_F(ItemCard, Content) {
  const auto& i18n = *activity->i18n;
  struct Case {
    const char* what;
    std::string item;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"a typed item's slug", R"({"id": "x", "name": "Frasco", "itemType": "Poção de Vida!"})",
       [&] {
         // No art for that slug in the store: the neutral picture.
         EXPECT_EQ(inCard("item.type.icon")->contentDescription,
                   NativeItemCard::KIT + "types/item.webp");
         // The slug drops the accents, lowers the case, joins the words with hyphens and leaves
         // out the exclamation mark: "Poção de Vida!" becomes "pocao-de-vida". It is tested
         // directly because the fallback picture above does not reveal it.
         EXPECT_EQ(NativeItemCard::slug("Poção de Vida!"), "pocao-de-vida");
       }},
      {"no type", R"({"id": "x", "name": "Frasco"})",
       [&] {
         EXPECT_EQ(inCard("item.type.icon")->contentDescription,
                   NativeItemCard::KIT + "types/item.webp");
       }},
      {"an accessory", R"({"id": "x", "name": "Anel", "slot": "accessory", "itemType": "Anel"})",
       [&] {
         // An item in the accessory slot takes its picture from the equipment art and not from the
         // card's own types folder, although it names an itemType too.
         EXPECT_EQ(inCard("item.type.icon")->contentDescription,
                   "/game-assets/equipment/accessory-type.webp");
       }},
      {"enhancement 3", R"({"id": "x", "name": "Espada", "enhancement": 3})",
       [&] {
         // A positive enhancement shows twice, in its own view and at the end of the title.
         EXPECT_EQ(shownText("item.enhancement"), "+3");
         EXPECT_EQ(shownText("item.title"), "Espada +3");
       }},
      {"enhancement -1", R"({"id": "x", "name": "Espada", "enhancement": -1})",
       [&] {
         // A negative enhancement counts as none: its view is not built at all and the title stays
         // the bare name, with no "-1" after it.
         EXPECT_EQ(inCard("item.enhancement"), nullptr);
         EXPECT_EQ(shownText("item.title"), "Espada");
       }},
      {"three stars", R"({"id": "x", "name": "E", "stars": 3, "starMultiplier": 1.5})",
       [&] {
         // Three stars read from a different phrase than two. The multiplier goes through
         // i18n.number, so the expected text follows the reader's number format.
         EXPECT_EQ(shownText("item.stars"),
                   i18n.tv("item.prismatic.mystic", {3, i18n.number(1.5)}));
       }},
      {"two stars, no multiplier", R"({"id": "x", "name": "E", "stars": 2})",
       [&] {
         // With no starMultiplier in the item, the line reads as a multiplier of 1.
         EXPECT_EQ(shownText("item.stars"), i18n.tv("item.prismatic.stars", {2, i18n.number(1)}));
       }},
      {"no stars", R"({"id": "x", "name": "E", "stars": 0})",
       [&] { EXPECT_EQ(inCard("item.stars"), nullptr); }},
      {"an unmet class", R"({"id": "x", "name": "E", "requiredLevel": 1, "classes": ["mago"]})",
       [&] { EXPECT_EQ(colourOf("item.requirement"), palette().bad); }},
      {"no requirement", R"({"id": "x", "name": "E"})",
       [&] { EXPECT_EQ(colourOf("item.requirement"), palette().good); }},
      {"leech and a base stat", R"({"id": "x", "name": "E", "attack": 5, "leech": 2})",
       [&] {
         // Both rows belong to the same item: leech takes the good colour by itself, while a plain
         // base attack stays in ink. The next case shows that attack turns good as well once an
         // affix adds to it.
         EXPECT_EQ(rowColour("item.stat.leech"), palette().good);
         EXPECT_EQ(rowColour("item.stat.attack"), palette().ink);
       }},
      {"an affix", R"({"id": "x", "name": "E", "attack": 5, "affixes": {"attack": 2}})",
       [&] { EXPECT_EQ(rowColour("item.stat.attack"), palette().good); }},
      {"no stats", R"({"id": "x", "name": "E"})",
       [&] { EXPECT_EQ(shownText("item.stat.none"), i18n.tv("item.noCombatStats", {})); }},
      {"no collection stats", R"({"id": "x", "name": "E", "collectionStats": {}})",
       [&] { EXPECT_EQ(shownText("item.stat.none"), i18n.tv("item.collection.none", {})); }},
      {"four of 2.5 oz", R"({"id": "x", "name": "E", "quantity": 4, "weight": 2.5})",
       [&] {
         // A stack shows the weight of one and of all: 2.5 oz each, 4 x 2.5 = 10 oz together.
         EXPECT_EQ(
             rowText("item.weight"),
             i18n.tv("item.weight", {}) + ": " +
                 i18n.tv("item.totalWeight", {i18n.number(2.5), "oz", i18n.number(10), "oz"}));
       }},
      {"quantity 0", R"({"id": "x", "name": "E", "quantity": 0, "weight": 2.5})",
       [&] {
         // With quantity 0 the line gives the weight of a single item, 2.5 oz, and no total; it
         // does not multiply down to 0.
         EXPECT_EQ(rowText("item.weight"),
                   i18n.tv("item.weight", {}) + ": " + i18n.number(2.5) + " oz");
       }},
      {"a price", R"({"id": "x", "name": "E", "price": 1234567})",
       [&] {
         // The price splits into pairs of decimal digits from the right: 1234567 is 67 copper, 45
         // silver, 23 gold and the remaining 1 ruby, since 1 x 1000000 + 23 x 10000 + 45 x 100 +
         // 67 gives it back.
         EXPECT_EQ(shownText("item.coin.ruby"), "1");
         EXPECT_EQ(shownText("item.coin.gold"), "23");
         EXPECT_EQ(shownText("item.coin.silver"), "45");
         EXPECT_EQ(shownText("item.coin.copper"), "67");
         // Each amount stands on one line beside its coin.
         for (const char* coin : {"item.coin.ruby", "item.coin.gold", "item.coin.copper"}) {
           // The line count comes from the text layout, so the views are settled before it is
           // read.
           settle();
           auto* count = dynamic_cast<droid::TextView*>(inCard(coin));
           ASSERT_NE(count, nullptr);
           EXPECT_EQ(count->getLineCount(), 1) << coin;
         }
         // Each amount's text and outline stay inside its own view and the row.
         settle();
         auto* row = inCard("item.price");
         ASSERT_NE(row, nullptr);
         int rowAt[2] = {0, 0};
         // Screen coordinates give the row and the amounts a common origin, wherever each amount
         // sits inside the row.
         row->getLocationOnScreen(rowAt);
         for (const char* coin :
              {"item.coin.ruby", "item.coin.gold", "item.coin.silver", "item.coin.copper"}) {
           auto* count = dynamic_cast<droid::TextView*>(inCard(coin));
           ASSERT_NE(count, nullptr);
           ASSERT_NE(count->layout, nullptr);
           const float ink = count->layout->getLineWidth(0);
           // The compound paddings cover the view's padding and any drawable beside the text, so
           // the width of the text plus both must fit in the view. If it did not, the digits would
           // be cut off or wrapped.
           EXPECT_LE(ink + count->getCompoundPaddingLeft() + count->getCompoundPaddingRight(),
                     static_cast<float>(count->getWidth()))
               << coin;
           int at[2] = {0, 0};
           count->getLocationOnScreen(at);
           EXPECT_LE(at[0] + count->getWidth(), rowAt[0] + row->getWidth()) << coin;
         }
       }},
      {"a negative price", R"({"id": "x", "name": "E", "price": -5})",
       [&] { EXPECT_EQ(shownText("item.coin.copper"), "0"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(show(c.item), nullptr);
    // A failed ASSERT inside a check returns from that lambda only, so the lines below still run
    // and the card is still closed before the next case.
    c.check();
    EXPECT_NE(inCard("item.close"), nullptr);
    // The lock is expected for every item of the table because show opens them as no listing; a
    // listing has none, as PreviewAndFailures tests.
    EXPECT_NE(inCard("item.disposalLock"), nullptr);
    NativeItemCard::shown->dismiss();
    advance(0);
  }
}

// The type line and its picture: the item's "itemType", else its "group",
// in the reader's language.
TEST_F(ItemCard, TheTypeReadsAsTheItemNamesIt) {
  // The cases cover a group alone, an itemType that wins over the group ("Poção" over "Item"), an
  // itemType alone, and neither, which reads "Item". The picture follows the untranslated word:
  // "Arma" shows as "Weapon" in English but keeps the picture arma.
  const struct {
    const char* code;
    const char* item;
    const char* type;
    const char* picture;
  } cases[] = {
      {"en", R"({"id": "x", "name": "Espada", "group": "Arma"})", "Weapon", "arma"},
      {"es", R"({"id": "x", "name": "Frasco", "group": "Item", "itemType": "Poção"})", "Poción",
       "pocao"},
      {"en", R"({"id": "x", "name": "Runa", "itemType": "Runa"})", "Rune", "runa"},
      {"en", R"({"id": "x", "name": "Frasco"})", "Item", "item"},
  };
  for (const auto& c : cases) {
    activity->i18n->setLanguage(c.code);
    ASSERT_NE(show(c.item), nullptr) << c.item;
    EXPECT_EQ(inCard("item.type.icon")->contentDescription,
              NativeItemCard::KIT + "types/" + c.picture + ".webp")
        << c.item;
    // The type line is found by its exact text anywhere in the card. That works because no case
    // has a name equal to its expected type, so the title cannot be what matches.
    EXPECT_NE(find(NativeItemCard::shown->holder.get(),
                   [&](droid::View* v) { return text(v) == c.type; }),
              nullptr)
        << c.item;
    NativeItemCard::shown->dismiss();
    settle();
  }
  activity->i18n->setLanguage("pt-BR");
}

// The classes an item asks for are named as they are said of the reader: in
// Portuguese and Spanish a woman reads the feminine forms.
TEST_F(ItemCard, TheClassesAskedForAreSaidInTheReadersGender) {
  activity->localizedCatalog = std::make_shared<I18nCatalog::Localized>(
      droid::JSONObject(R"({"classes": [{"id": "guerreiro", "name": "Guerreiro"},
                                        {"id": "mago", "name": "Mago"}]})"),
      activity->i18n);
  // The plain catalog takes its classes from the localized one, so both hold the same list; the
  // localized catalog must therefore be built first.
  activity->catalog.put("classes", activity->localizedCatalog->catalog.getJSONArray("classes"));
  // The form follows the reader's sex and applies to every class listed, not just the reader's
  // own: a woman of class guerreiro reads "Guerreira / Maga". The English line has no separate
  // forms.
  const struct {
    const char* code;
    const char* sex;
    const char* line;
  } cases[] = {
      {"pt-BR", "female", "Requer nível 1 · Guerreira / Maga"},
      {"pt-BR", "male", "Requer nível 1 · Guerreiro / Mago"},
      {"es", "female", "Requiere nivel 1 · Guerrera / Maga"},
      {"en", "female", "Requires level 1 · Warrior / Mage"},
  };
  for (const auto& c : cases) {
    activity->i18n->setLanguage(c.code);
    // The language is set first, then the catalog is put into it, then the player's sex is set,
    // and only then does the card open, because the requirement line is read from the card as it
    // was opened.
    activity->localizedCatalog->language(activity->i18n);
    player(std::string(R"({"classId": "guerreiro", "sex": ")") + c.sex + "\"}");
    show(R"({"id": "x", "name": "E", "requiredLevel": 1, "classes": ["guerreiro", "mago"]})");
    EXPECT_EQ(shownText("item.requirement"), c.line) << c.code << " " << c.sex;
    NativeItemCard::shown->dismiss();
    settle();
  }
}

TEST_F(ItemCard, PreviewAndFailures) {
  // A listing is a preview: no action row, no lock; a stored depot item
  // without a price reads its price as a bag item does.
  NativeItemCard::open(activity.get(), droid::JSONObject(R"({"id": "x", "name": "E",
      "icon": "/game-assets/items/espada_curta.webp", "quantity": 3})"),
                       false, "", true, anchor.get(), droid::Runnable());
  ASSERT_NE(card(), nullptr);
  EXPECT_EQ(inCard("item.disposalLock"), nullptr);
  EXPECT_EQ(inCard("item.drop"), nullptr);
  EXPECT_NE(inCard("item.close"), nullptr);
  NativeItemCard::shown->dismiss();
  advance(0);

  // The icon fails: nothing opens, the cause is kept.
  try {
    NativeItemCard::open(activity.get(),
                         droid::JSONObject(R"({"id": "x", "name": "E", "icon": "/none.webp"})"),
                         false, "", false, anchor.get(), droid::Runnable());
    // FAIL returns from the test and throws nothing, so the catch below sees only what open threw.
    // An exception of another type would escape and fail the test as well.
    FAIL() << "no failure";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Ícone do item indisponível");
  }
  // A failed open must leave no card behind, not even a partly built one.
  EXPECT_EQ(card(), nullptr);

  // An anchor outside any window.
  auto loose = std::make_shared<droid::View>(activity.get());
  try {
    NativeItemCard::open(activity.get(), droid::JSONObject(R"({"id": "x", "name": "E"})"), false,
                         "", false, loose.get(), droid::Runnable());
    FAIL() << "no failure";
  } catch (const droid::IllegalStateException& e) {
    // Both failures throw the same exception type, so the message is what tells a missing anchor
    // window from a missing icon.
    EXPECT_STREQ(e.what(), "Cartão do item sem a célula tocada");
  }
}

TEST_F(ItemCard, Actions) {
  const auto& i18n = *activity->i18n;
  const std::string equip = i18n.tv("item.equip", {});
  const std::string offhand = i18n.tv("item.equipOffhand", {});
  struct Case {
    const char* what;
    std::string item;
    std::string slot;
    std::vector<std::string> buttons;
  };
  // The labels are compared as a whole list, so an extra button or another order fails. Unmet
  // requirements keep both equip buttons, marked "(off)", and quantity 0 leaves out the drop. For
  // the sale in diamonds the mere presence of ingredientSaleGold decides: with the key at 0 no
  // sale is offered, without it the 50 diamonds are. A bound item has no drop even with 2 in the
  // stack.
  const std::vector<Case> cases = {
      {"the bag slot", R"({"id": "m", "name": "M", "slot": "bag", "quantity": 1})", "bag", {}},
      {"a worn weapon",
       R"({"id": "e", "name": "E", "slot": "weapon", "quantity": 1})",
       "weapon",
       {i18n.tv("item.remove", {})}},
      {"an equippable bag item",
       R"({"id": "e", "name": "E", "slot": "weapon", "quantity": 1})",
       "",
       {equip, i18n.tv("item.drop", {})}},
      {"unmet requirements",
       R"({"id": "e", "name": "E", "slot": "weapon", "requiredLevel": 99,
          "offhandClasses": [""], "quantity": 0})",
       "",
       {equip + " (off)", offhand + " (off)"}},
      {"gold key 0 beside diamonds",
       R"({"id": "s", "name": "S", "survival": {"level": 0},
          "ingredientSaleGold": 0, "skinSaleDiamonds": 50})",
       "",
       {}},
      {"diamonds alone",
       R"({"id": "s", "name": "S", "survival": {"level": 0}, "skinSaleDiamonds": 50})",
       "",
       {i18n.tv("item.collection.sell", {50LL})}},
      {"upgrade in diamonds",
       R"({"id": "s", "name": "S", "survival": {"level": 2},
          "upgradeCost": {"currency": 2, "amount": 3}})",
       "",
       {"Melhorar · até 3 diamantes"}},
      {"bound at no depot", R"({"id": "b", "name": "B", "bound": true, "quantity": 2})", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto shown = show(c.item, c.slot);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(buttons(*shown), c.buttons);
    shown->dismiss();
    advance(0);
  }

  // The worn weapon's remove sends its slot; the card closes on success.
  auto shown = show(R"({"id": "e", "name": "E", "slot": "weapon"})", "weapon");
  ASSERT_NE(shown, nullptr);
  kept().sent.clear();
  static_cast<droid::Button*>(find(shown->holder.get(), [&](droid::View* v) {
    return text(v) == i18n.tv("item.remove", {});
  }))->performClick();
  ASSERT_EQ(kept().sent.size(), 1u);
  // Taking a weapon off uses the same "equip" action as putting one on; here it names the worn
  // item and the slot it is in.
  EXPECT_EQ(kept().sent[0].type, "equip");
  EXPECT_EQ(kept().sent[0].body.toString(), R"({"itemId":"e","slot":"weapon"})");
  // Sending alone does not close the card. It stays open until the reply callback runs, so the
  // click and the reply are checked separately.
  EXPECT_TRUE(shown->popup->isShowing());
  kept().sent[0].onReply();
  EXPECT_FALSE(shown->popup->isShowing());
}

TEST_F(ItemCard, DropQuantities) {
  const auto& i18n = *activity->i18n;
  // The refusal text names the bounds, 1 up to the stack's own quantity, so it has to match the 10
  // in the items below.
  const std::string range = i18n.tv("item.dropRange", {i18n.integer(1), i18n.integer(10)});
  struct Case {
    const char* typed;
    long long sent;  // 0: nothing
  };
  // Spaces around the number are ignored, and both the check against the stack and the check
  // against 1 are strict: 10 passes, 11 and 0 do not. 99999999999 does not fit in 32 bits and must
  // be refused like any other number that is too large.
  const Case cases[] = {{" 4 ", 4}, {"10", 10}, {"0", 0},  {"-1", 0},
                        {"", 0},    {"abc", 0}, {"11", 0}, {"99999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto shown = show(R"({"id": "p", "name": "P", "quantity": 10})");
    ASSERT_NE(shown, nullptr);
    auto* field = dynamic_cast<droid::EditText*>(inCard("item.dropQuantity"));
    ASSERT_NE(field, nullptr);
    // The field starts with the whole stack, so a click without typing drops all of it.
    EXPECT_EQ(field->text.toString(), "10");
    field->setText(std::string(c.typed));
    kept().sent.clear();
    find(inCard("item.drop"), [&](droid::View* v) {
      return dynamic_cast<droid::Button*>(v) != nullptr;
    })->performClick();
    if (c.sent) {
      ASSERT_EQ(kept().sent.size(), 1u);
      EXPECT_EQ(kept().sent[0].type, "drop");
      EXPECT_EQ(kept().sent[0].body.optLong("quantity", 0), c.sent);
    } else {
      // A refused entry sends nothing and puts the allowed range on the field as its error.
      EXPECT_TRUE(kept().sent.empty());
      EXPECT_EQ(field->getError(), range);
    }
    shown->dismiss();
    advance(0);
  }
  // Enter in the field drops as the button does.
  {
    const auto shown = show(R"({"id": "p", "name": "P", "quantity": 10})");
    ASSERT_NE(shown, nullptr);
    auto* field = dynamic_cast<droid::EditText*>(inCard("item.dropQuantity"));
    ASSERT_NE(field, nullptr);
    // Keys go to the focused view, so without focus the Enter below would never reach the field.
    ASSERT_TRUE(field->requestFocus());
    field->setText(std::string("3"));
    kept().sent.clear();
    for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
      droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_ENTER);
      host->dispatchKey(event);
    }
    // Down and up together must drop once; acting on both halves of the key press would leave two
    // actions here.
    ASSERT_EQ(kept().sent.size(), 1u);
    EXPECT_EQ(kept().sent[0].type, "drop");
    EXPECT_EQ(kept().sent[0].body.optLong("quantity", 0), 3);
    shown->dismiss();
    advance(0);
  }
  // One: no field, drops 1. None: no drop row.
  auto one = show(R"({"id": "p", "name": "P", "quantity": 1})");
  EXPECT_EQ(inCard("item.dropQuantity"), nullptr);
  kept().sent.clear();
  find(inCard("item.drop"), [&](droid::View* v) {
    return dynamic_cast<droid::Button*>(v) != nullptr;
  })->performClick();
  ASSERT_EQ(kept().sent.size(), 1u);
  // The quantity is sent even when there is no field to read it from.
  EXPECT_EQ(kept().sent[0].body.optLong("quantity", 0), 1);
  one->dismiss();
  advance(0);
  show(R"({"id": "p", "name": "P", "quantity": 0})");
  EXPECT_EQ(inCard("item.drop"), nullptr);
}

TEST_F(ItemCard, ASaleConfirmedAfterTheCardClosed) {
  int closed = 0;
  droid::JSONObject item(R"({"id": "s", "name": "S", "survival": {"level": 0},
      "skinSaleDiamonds": 50, "icon": "/game-assets/items/espada_curta.webp"})");
  // The close callback counts its calls, so the end of the test can tell that a late reply does
  // not run it a second time.
  NativeItemCard::open(activity.get(), item, false, "", false, anchor.get(), [&] { ++closed; });
  ASSERT_NE(card(), nullptr);
  find(NativeItemCard::shown->holder.get(), [&](droid::View* v) {
    return text(v) == activity->i18n->tv("item.collection.sell", {50LL});
  })->performClick();
  advance(0);
  frame();
  // A touch on the dialog closes the card beneath it; nothing else holds it.
  NativeItemCard::shown->dismiss();
  advance(0);
  advance(0);
  EXPECT_EQ(NativeItemCard::shown, nullptr);
  // The sale button only opened a dialog; the action leaves from the dialog's confirm button,
  // which is looked up after the card has gone.
  droid::View* confirm = topText(activity->t("upgrade.confirm"));
  ASSERT_NE(confirm, nullptr);
  kept().sent.clear();
  confirm->performClick();
  ASSERT_EQ(kept().sent.size(), 1u);
  EXPECT_EQ(kept().sent[0].type, "sellSkin");
  EXPECT_EQ(kept().sent[0].body.toString(), R"({"itemId":"s","diamonds":50})");
  advance(0);
  // The reply arrives when the card is already closed. It must neither fail nor close the card
  // again, so the counter stays at 1.
  kept().sent[0].onReply();
  EXPECT_EQ(closed, 1);
}

TEST_F(ItemCard, ClosingWithALootMark) {
  const std::string owned =
      R"({"id": "p", "baseId": "pocao_vida", "quantity": 2, "lootMark": "m1"})";
  // The loot mark is reported on closing only while the player's inventory still holds the item
  // with its mark, so the row is put there before the card opens.
  player(R"({"inventory": [)" + owned + "]}");
  droid::JSONObject item(R"({"id": "p", "name": "P", "lootMark": "m1", "quantity": 2,
      "icon": "/game-assets/items/espada_curta.webp"})");
  NativeItemCard::open(activity.get(), item, false, "", false, anchor.get(), droid::Runnable());
  ASSERT_NE(card(), nullptr);
  kept().sent.clear();
  NativeItemCard::shown->dismiss();
  // The action is expected as soon as dismiss returns, with no frame or timer in between.
  ASSERT_EQ(kept().sent.size(), 1u);
  EXPECT_EQ(kept().sent[0].type, "inspectLoot");
  EXPECT_EQ(kept().sent[0].body.toString(), R"({"itemId":"p","lootMark":"m1"})");
  EXPECT_EQ(NativeItemCard::shown, nullptr);
  // The card's drop took the whole stack: its success closes the card and
  // nothing is sent for the item that is gone; nor for one whose mark went.
  for (const std::string& after :
       {std::string(R"({"inventory": []})"),
        std::string(R"({"inventory": [{"id": "p", "baseId": "pocao_vida", "quantity": 2}]})")}) {
    SCOPED_TRACE(after);
    player(R"({"inventory": [)" + owned + "]}");
    NativeItemCard::open(activity.get(), item, false, "", false, anchor.get(), droid::Runnable());
    ASSERT_NE(card(), nullptr);
    kept().sent.clear();
    droid::View* drop = inCard("item.drop");
    ASSERT_NE(drop, nullptr);
    // The quantity field still holds the full stack, so this click drops both items, as the body
    // checked below shows.
    for (droid::View* button :
         all(drop, [](droid::View* v) { return dynamic_cast<droid::Button*>(v) != nullptr; })) {
      button->performClick();
    }
    ASSERT_EQ(kept().sent.size(), 1u);
    EXPECT_EQ(kept().sent[0].type, "drop");
    EXPECT_EQ(kept().sent[0].body.toString(), R"({"itemId":"p","quantity":2})");
    // The new inventory is set before the reply runs: the reply closes the card, and closing reads
    // the inventory to decide about the mark. In the other order the old row would still be there
    // and an inspectLoot would follow the drop.
    player(after);
    kept().sent[0].onReply.run();
    EXPECT_EQ(card(), nullptr);
    // The drop stays the only action; if another one was sent, its type is printed.
    EXPECT_EQ(kept().sent.size(), 1u) << kept().sent.back().type;
  }
  // A preview sends nothing.
  kept().sent.clear();
  NativeItemCard::openLoot(activity.get(), item, anchor.get());
  ASSERT_NE(card(), nullptr);
  NativeItemCard::shown->dismiss();
  EXPECT_TRUE(kept().sent.empty());
}

TEST_F(ItemCard, LockWhileDisconnected) {
  player(
      R"({"inventory": [{"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
       "index": 0}]})");
  const auto shown = show(R"({"id": "espada-1", "name": "E"})");
  ASSERT_NE(shown, nullptr);
  // While disconnected the click sends nothing, so no reply would ever enable the button again; it
  // has to be usable at once.
  kept().connected = false;
  inCard("item.disposalLock")->performClick();
  EXPECT_TRUE(inCard("item.disposalLock")->isEnabled());
  kept().connected = true;
  inCard("item.disposalLock")->performClick();
  EXPECT_FALSE(inCard("item.disposalLock")->isEnabled());
  // One action after two clicks: the click made while disconnected was neither sent nor kept for
  // later.
  ASSERT_EQ(kept().sent.size(), 1u);
  // The body carries the state that is wanted, not a request to flip it.
  EXPECT_EQ(kept().sent[0].body.toString(), R"({"itemId":"espada-1","locked":true})");
  // The server locks it: after the refit the button shows the other state.
  handOut(changed(R"({"inventory": [{"id": "mochila-1", "baseId": "mochila", "quantity": 1,
      "equipped": true}, {"id": "espada-1", "baseId": "espada_curta", "quantity": 1,
      "container": "mochila-1", "index": 0, "disposalLocked": true}]})"));
  kept().sent[0].onReply();
  // The button is looked up again because the refit may have replaced the view. Its description
  // names what the next click does, so a locked item reads as unlock.
  EXPECT_EQ(inCard("item.disposalLock")->contentDescription,
            activity->i18n->tv("item.disposalUnlock", {}));
}

}  // namespace
}  // namespace orvek
