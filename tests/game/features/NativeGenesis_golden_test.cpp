// The conversation and the journal as drawn at 1280 x 720: the guide's
// conversation with its portrait, answers and keyword row, and the journal
// with its standing line, tabs and a tracked card, composed by the UI host
// and compared with golden images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "game/features/NativeGenesis.h"
#include "game/features/genesis_fixture.h"
#include "game/features/golden_on_grass.h"

namespace orvek {
namespace {

class GenesisGolden : public test::GoldenOnGrass<test::GenesisTest> {
 protected:
};

TEST_F(GenesisGolden, TheGuidesConversation) {
  show(R"({"source": "npc-guia", "title": "Guide", "portraitId": "npc-guia",
           "profession": "Meadow guide",
           "body": "Welcome to Orvek! The rats to the east guard potions. What would you like to know?",
           "options": [{"id": "rats", "title": "Tell me about the rats."},
                       {"id": "bye", "title": "Goodbye."}]})");
  EXPECT_TRUE(matches("genesis_conversation"));
}

TEST_F(GenesisGolden, TheJournalWithATrackedCard) {
  journal(R"({"pinned": "cellar", "reputation": {"quay": 12, "archive": -3}, "entries": [
      {"id": "arrival", "category": "story", "completed": true, "title": "Arrival in Orvek",
       "location": "Orvek Meadow"},
      {"id": "cellar", "category": "story", "title": "The lit cellar", "location": "Cellar"},
      {"id": "rat-king", "category": "story", "title": "The rat king of the west corner of the meadow",
       "location": "West corner"},
      {"id": "quay-rumor", "category": "rumors", "title": "Boats at the Quay"},
      {"id": "archive-rumor", "category": "rumors", "title": "Lost pages", "location": "Archive"}]})");
  EXPECT_TRUE(matches("genesis_journal"));
}

}  // namespace
}  // namespace orvek
