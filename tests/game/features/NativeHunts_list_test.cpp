// The species list of the hunts window on the real activity: its pages, its
// filters, the stage and goal of each entry, and the cropped thumbnails.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "game/features/NativeHunts.h"
#include "game/features/hunts_fixture.h"

namespace orvek {
namespace {

// Fills a catalogue of creatures, gives the hunts window matching species data and checks which
// entries its list shows, in what order and with what text and picture. Most tests use openList,
// which picks the portrait shape before the data arrives, and read the result through the
// fixture's entries and button lookups. Some write page or the filter fields directly and then
// call render, which redraws from those fields and puts a page past the end right.
class HuntsList : public test::HuntsTest {
 protected:
  std::vector<std::string> ids(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("c" + std::to_string(i));
    return out;
  }
  // Portrait list mode over every catalogue creature.
  void openList(const droid::JSONObject& data) {
    screen(720, 1280);
    hunts().receive(data);
  }
  // The page sizes when walking the list from the first page with the
  // next arrow.
  std::vector<size_t> pageSizes() {
    // Begins with the page now on show, so the walk is complete only from the first page, and it
    // leaves the window on the last one.
    std::vector<size_t> sizes{entries().size()};
    // The arrow is fetched again after each click, because the click redraws the pager and the old
    // button is gone from it. The walk ends at a disabled arrow, or at once when a single page has
    // no arrow.
    for (droid::Button* next = button("hunt.next"); next && next->isEnabled();
         next = button("hunt.next")) {
      next->performClick();
      sizes.push_back(entries().size());
    }
    return sizes;
  }
  std::string entryText(const std::string& id) {
    droid::Button* entry = button("hunt.creature." + id);
    // A missing entry yields a readable mismatch here and not a null dereference.
    return entry ? entry->text.toString() : "(none)";
  }
};

TEST_F(HuntsList, ElevenCreaturesPageByTheScreenShape) {
  catalogue(creatures(11));
  openList(full(species(ids(11))));
  EXPECT_EQ(pageSizes(), (std::vector<size_t>{5, 5, 1}));

  // A stored page past the end shows and stores the last one.
  hunts().page = 7;
  hunts().render();
  EXPECT_EQ(hunts().page, 2);
  EXPECT_EQ(entries(), std::vector<std::string>{"c10"});

  screen(1280, 720);
  hunts().receive(full(species(ids(11))));
  // The list was on page 2 before; starting there the walk would give 3 and 2. Four sizes show
  // that it began again at page 0.
  EXPECT_EQ(pageSizes(), (std::vector<size_t>{3, 3, 3, 2}));
  // Relies on pageSizes having left the list on its last page.
  EXPECT_EQ(entries(), (std::vector<std::string>{"c9", "c10"}));
}

TEST_F(HuntsList, AMegabyteCreatureNameIsCutOnItsButton) {
  catalogue({creature("c0", std::string(1 << 20, 'N'), 1)});
  openList(full(species(ids(1))));
  // The name is cut to 64 characters and an ellipsis, while the difficulty, stage and goal after
  // it stay complete.
  EXPECT_TRUE(hasText(root(), std::string(64, 'N') + "\u2026 \u00B7 \u25C6 1\n" +
                                  activity->t("hunt.stage") + " 1   \u00B7   " +
                                  activity->i18n->integer(10)));
}

TEST_F(HuntsList, APagerArrowRedrawsTheListFromItsOwnClick) {
  catalogue(creatures(6));
  openList(full(species(ids(6))));
  droid::Button* next = button("hunt.next");
  ASSERT_NE(next, nullptr);
  // The arrow and its row leave the pager during the click; ASan watches.
  next->performClick();
  settle();
  EXPECT_EQ(hunts().page, 1);
  EXPECT_EQ(entries(), std::vector<std::string>{"c5"});
  // Looked up again, since next points to the arrow that the click took out of the pager.
  ASSERT_NE(button("hunt.previous"), nullptr);
  EXPECT_TRUE(button("hunt.previous")->isEnabled());
  EXPECT_FALSE(button("hunt.next")->isEnabled());
}

TEST_F(HuntsList, OnePageHasNoPagerAndNoCreatureSaysSo) {
  openList(full(species(ids(3))));
  EXPECT_EQ(entries().size(), 3u);
  EXPECT_EQ(hunts().pager->getChildCount(), 0);

  // A search that matches nothing leaves one child in the list, the message.
  hunts().query = "nobody";
  hunts().page = 4;
  hunts().render();
  EXPECT_EQ(hunts().pager->getChildCount(), 0);
  ASSERT_EQ(hunts().list->getChildCount(), 1);
  EXPECT_TRUE(hasText(hunts().list.get(), activity->t("hunt.none")));
  // With no entries there is no last page to go back to, so the stored page is left as it is,
  // unlike the 7 that became 2 above.
  EXPECT_EQ(hunts().page, 4);
}

TEST_F(HuntsList, TheFiltersInTheirOrder) {
  // The levels sit around the limit used below: 30 on it, 31 just above, 12 under it and -1 for
  // none. Creature x is in the catalogue but not in the species data, so it must not be listed.
  catalogue({creature("a", "Big Rat", 30), creature("b", "small bat", 31),
             creature("c", "Wolf", -1), creature("d", "RAT king", 12),
             creature("x", "Outsider", 1)});
  openList(full(R"({"a": {"difficulty": 2}, "b": {"difficulty": 1}, "c": {"difficulty": 2},
                    "d": {"difficulty": 3}})",
                R"("active": {"a": {"stage": 1}}, "claimed": {"a": 2, "c": 1})"));
  struct Case {
    const char* name;
    int category, strength, level;
    const char* query;
    std::vector<std::string> shown;
  };
  // Zero or an empty query switches a filter off. Creature a has both a contract and claims, so it
  // passes as active and as finished. In the last case strength 2 leaves a and c, level 30 keeps
  // both, and "w" leaves Wolf alone.
  const Case cases[] = {
      {"all, and only species", 0, 0, 0, "", {"a", "b", "c", "d"}},
      {"available hides active", 1, 0, 0, "", {"b", "c", "d"}},
      {"active", 2, 0, 0, "", {"a"}},
      {"finished needs a claim, with or without a contract", 3, 0, 0, "", {"a", "c"}},
      {"an unknown category passes none", 4, 0, 0, "", {}},
      {"strength is the exact difficulty", 0, 2, 0, "", {"a", "c"}},
      {"level 30 and below, or none", 0, 0, 30, "", {"a", "c", "d"}},
      {"the search ignores case", 0, 0, 0, "rAT", {"a", "d"}},
      {"all at once", 0, 2, 30, "w", {"c"}},
  };
  for (const Case& c : cases) {
    // All four filters are written in each case, so nothing carries over from the one before.
    hunts().category = c.category;
    hunts().strength = c.strength;
    hunts().level = c.level;
    hunts().query = c.query;
    hunts().render();
    EXPECT_EQ(entries(), c.shown) << c.name;
  }
}

TEST_F(HuntsList, EntriesShowTheCurrentStageAndItsGoal) {
  catalogue({creature("four", "Four", 1), creature("none", "Fresh", 1), creature("held", "Held", 1),
             creature("empty", "Empty", 1)});
  openList(full(R"({"four": {"difficulty": 2, "offers": )" + offers(4) + R"(},
                    "none": {"difficulty": 2, "offers": )" +
                    offers(4) + R"(},
                    "held": {"difficulty": 5, "offers": )" +
                    offers(4) + R"(},
                    "empty": {"difficulty": 1}})",
                R"("claimed": {"four": 4, "held": 1},
                   "active": {"held": {"stage": 3, "offer": {"goal": 1234}}})"));
  const std::string stage = activity->t("hunt.stage");
  // All four stages are claimed, so the entry stays at stage 4 and goal 40 instead of moving on to
  // a fifth.
  EXPECT_EQ(entryText("four"), "Four \u00B7 \u25C6 2\n" + stage + " 4   \u00B7   40");
  EXPECT_EQ(entryText("none"), "Fresh \u00B7 \u25C6 2\n" + stage + " 1   \u00B7   10");
  // The contract's own stage and offer, grouped in the language's way.
  EXPECT_EQ(entryText("held"), "Held \u00B7 \u25C6 5\n" + stage + " 3   \u00B7   1,234");
  // Without offers there is no stage to show, so both numbers read 0.
  EXPECT_EQ(entryText("empty"), "Empty \u00B7 \u25C6 1\n" + stage + " 0   \u00B7   0");

  // Choosing an entry opens its contract.
  button("hunt.creature.held")->performClick();
  settle();
  EXPECT_EQ(hunts().selected, "held");
  EXPECT_FALSE(hunts().listing);
  EXPECT_EQ(hunts().stage, 3);
  EXPECT_TRUE(button("hunt.creature.held") == nullptr) << "portrait: the contract alone";
}

TEST_F(HuntsList, ThumbnailsAreCroppedAndInsetIntoTheSquare) {
  catalogue({creature("tall", "Tall", 1, kTall), creature("dot", "Dot", 1, kDot)});
  openList(full(species({"tall", "dot"})));
  const int side = activity->hu(45);
  auto* entry = button("hunt.creature.tall");
  ASSERT_NE(entry, nullptr);
  auto inset = std::dynamic_pointer_cast<droid::InsetDrawable>(entry->drawableLeft);
  ASSERT_TRUE(inset);
  auto bitmap = std::static_pointer_cast<droid::BitmapDrawable>(inset->getDrawable())->getBitmap();
  EXPECT_EQ(std::make_pair(bitmap->getWidth(), bitmap->getHeight()), std::make_pair(20, 40));
  // A 20 x 40 picture fitted to the square's height is half as wide as the square. The other half
  // is split between left and right, a quarter of the side each, and nothing is left for top and
  // bottom.
  EXPECT_EQ(inset->insetLeft, side / 4);
  EXPECT_EQ(inset->insetRight, side / 4);
  EXPECT_EQ(std::make_pair(inset->insetTop, inset->insetBottom), std::make_pair(0, 0));
  EXPECT_EQ(inset->getBounds(), droid::Rect(0, 0, side, side));
  // Filtering is off so that the pixels keep hard edges when the small bitmap is enlarged.
  EXPECT_FALSE(std::static_pointer_cast<droid::BitmapDrawable>(inset->getDrawable())
                   ->getPaint()
                   .isFilterBitmap());

  // One visible pixel at (3, 5) of the frame: a 1 x 1 thumbnail of it.
  const droid::JSONObject dot(creature("dot", "Dot", 1, kDot));
  const std::shared_ptr<droid::Bitmap> one = hunts().thumbnail(dot);
  EXPECT_EQ(std::make_pair(one->getWidth(), one->getHeight()), std::make_pair(1, 1));
  EXPECT_EQ(static_cast<uint32_t>(one->getPixel(0, 0)), 0xFF8A5A2Cu);
  // Cached: the same bitmap, not drawn again.
  EXPECT_EQ(hunts().thumbnail(dot).get(), one.get());
}

TEST_F(HuntsList, AFailedPortraitLeavesTheEntryWithoutAPicture) {
  catalogue({creature("clear", "Clear", 1, kClear),
             creature("gone", "Gone", 1, "/game-assets/test/missing.png"),
             creature("fine", "Fine", 1)});
  // Called directly, thumbnail lets the exception out; the list drawn further down takes the same
  // failure and shows the entry without a picture.
  try {
    hunts().thumbnail(droid::JSONObject(creature("clear", "Clear", 1, kClear)));
    ADD_FAILURE() << "a clear portrait was cropped";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), "Empty hunt portrait: clear");
  }
  openList(full(species({"clear", "gone", "fine"})));
  // Both failing creatures keep their place in the list, and the one after them still gets its
  // picture.
  EXPECT_EQ(entries(), (std::vector<std::string>{"clear", "gone", "fine"}));
  EXPECT_FALSE(button("hunt.creature.clear")->drawableLeft);
  EXPECT_FALSE(button("hunt.creature.gone")->drawableLeft);
  EXPECT_TRUE(button("hunt.creature.fine")->drawableLeft);
  // Drawn again, still once each in the failure log.
  hunts().render();
  hunts().render();
  // The list has been drawn three times by now, once by receive and twice by render. The two
  // failures are counted under different texts: the empty portrait under its own message, the
  // missing picture under the general art error.
  EXPECT_EQ(recorded("Empty hunt portrait: clear"), 1);
  EXPECT_EQ(recorded(activity->t("main.error.character_art")), 1);
}

}  // namespace
}  // namespace orvek
