#include "game/items/ItemPresentation.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace orvek {
namespace {

TEST(ItemPresentationTables, StatOrderPercentsAndAccentColours) {
  const auto& labels = ItemPresentation::LABELS;
  ASSERT_EQ(labels.size(), 34u);
  std::unordered_set<std::string> keys;
  for (const auto& row : labels) {
    ASSERT_EQ(row.size(), 2u);
    keys.insert(row[0]);
  }
  EXPECT_EQ(keys.size(), 34u) << "no key twice";
  EXPECT_EQ(labels[17], (std::vector<std::string>{"leech", "Roubo de Vida"}));
  EXPECT_EQ(labels[32], (std::vector<std::string>{"thorns", "Reflexão"}));
  EXPECT_EQ(labels.front()[0], "attack");
  EXPECT_EQ(labels.back()[0], "speed");

  const auto& percent = ItemPresentation::PERCENT;
  EXPECT_EQ(percent.size(), 19u);
  for (const char* key : {"leech", "magicDamage", "thorns", "speed"}) {
    EXPECT_TRUE(percent.count(key)) << key;
  }
  for (const char* key : {"defense", "health"}) EXPECT_FALSE(percent.count(key)) << key;
  for (const auto& key : percent) EXPECT_TRUE(keys.count(key)) << key;

  const auto& colours = ItemPresentation::COLORS;
  ASSERT_EQ(colours.size(), 11u);
  EXPECT_EQ(colours[0], 0xFFC8C8D0u);
  EXPECT_EQ(colours[5], 0xFFD25BEEu);
  EXPECT_EQ(colours[10], 0xFFEEE8FFu);
  // Every rarity's accent picks its colour.
  const struct {
    const char* rarity;
    uint32_t colour;
  } cases[] = {{"Épico", 0xFFD25BEEu},
               {"Comum", 0xFFC8C8D0u},
               {"Estranho", 0xFFC8C8D0u},
               {"Raro", 0xFF56B9FFu},
               {"Divino", 0xFFEEE8FFu}};
  for (const auto& c : cases) {
    EXPECT_EQ(colours.at(ItemPresentation::accent(c.rarity) - 1), c.colour) << c.rarity;
  }
}

}  // namespace
}  // namespace orvek
