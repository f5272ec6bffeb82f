// The friends list read from the snapshot, its paging and class names, and
// other players' texts as the friends and mail windows show them.
#include "game/social/VipModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/common/PlainText.h"

namespace orvek {
namespace {

using droid::JSONObject;

JSONObject withVip(const std::string& array) {
  return JSONObject(R"({"social": {"vip": )" + array + "}}");
}

// n entries keyed "k0", "k1", ...
std::vector<JSONObject> numbered(int n) {
  std::string array = "[";
  // The comma goes before every entry but the first, so n = 0 yields "[]" and an empty list.
  for (int i = 0; i < n; ++i)
    array += std::string(i ? "," : "") + R"({"key": "k)" + std::to_string(i) + "\"}";
  return VipModel::entries(withVip(array + "]"));
}

std::vector<std::string> keys(const std::vector<JSONObject>& list) {
  std::vector<std::string> out;
  for (const JSONObject& e : list) out.push_back(e.optString("key"));
  return out;
}

TEST(VipModel, WithoutSocialTheListIsEmpty) {
  // The three shapes are no "social" at all, a "social" without "vip", and a "vip" that is a
  // number where an array belongs; all must read as an empty list without throwing.
  for (const char* snapshot : {"{}", R"({"social": {}})", R"({"social": {"vip": 3}})"}) {
    const JSONObject s(snapshot);
    EXPECT_TRUE(VipModel::entries(s).empty()) << snapshot;
    EXPECT_EQ(VipModel::devizu(s), 0);
    EXPECT_FALSE(VipModel::contains(s, ""));
    EXPECT_FALSE(VipModel::contains(s, "p-a/a"));
    // An empty list still has one page, so a page label or index never meets a count of zero.
    EXPECT_EQ(VipModel::pages(VipModel::entries(s), 5), 1);
    EXPECT_TRUE(VipModel::page(VipModel::entries(s), 0, 5).empty());
  }
  EXPECT_TRUE(VipModel::entries(JSONObject(nullptr)).empty());
}

TEST(VipModel, EntriesAreTheKeyedObjectsInServerOrder) {
  // Of six rows, three survive: the one without a key, the bare 7 and the one with an empty key
  // are dropped, while the repeated "p-a/a" stays twice.
  const JSONObject s = withVip(R"([{"key": "p-a/a", "devizu": true}, {"name": "Sem chave"}, 7,
      {"key": ""}, {"key": "p-b/b"}, {"key": "p-a/a", "devizu": true}])");
  std::vector<JSONObject> list = VipModel::entries(s);
  EXPECT_EQ(keys(list), (std::vector<std::string>{"p-a/a", "p-b/b", "p-a/a"}));
  // Shared, not copied.
  list[1].put("level", 9);
  // The list is read again from the snapshot, so finding the 9 here shows that a write to an entry
  // reaches the snapshot itself.
  EXPECT_EQ(VipModel::entries(s)[1].optInt("level", 0), 9);
  // Both rows of the repeated key carry the flag, and each counts.
  EXPECT_EQ(VipModel::devizu(s), 2);
  EXPECT_TRUE(VipModel::contains(s, "p-b/b"));
  EXPECT_FALSE(VipModel::contains(s, "P-B/B"));
  // An empty key matches nothing, even though the snapshot holds a row whose key is empty.
  EXPECT_FALSE(VipModel::contains(s, ""));
}

TEST(VipModel, PagesHoldTheIndexToTheListsEnds) {
  struct Case {
    int count, index, size, pages;
    std::vector<std::string> shown;
  };
  // Thirteen entries by five make three pages, the last with three entries. Index 7 is held to
  // page 2 and -1 to page 0. Ten by five make exactly two pages, with no empty third, so index 2
  // shows page 1 again.
  const Case cases[] = {
      {13, 0, 5, 3, {"k0", "k1", "k2", "k3", "k4"}},
      {13, 2, 5, 3, {"k10", "k11", "k12"}},
      {13, 7, 5, 3, {"k10", "k11", "k12"}},
      {13, -1, 5, 3, {"k0", "k1", "k2", "k3", "k4"}},
      {10, 1, 5, 2, {"k5", "k6", "k7", "k8", "k9"}},
      {10, 2, 5, 2, {"k5", "k6", "k7", "k8", "k9"}},
      {0, 3, 8, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " page " + std::to_string(c.index));
    const std::vector<JSONObject> list = numbered(c.count);
    EXPECT_EQ(VipModel::pages(list, c.size), c.pages);
    EXPECT_EQ(keys(VipModel::page(list, c.index, c.size)), c.shown);
  }
}

TEST(VipModel, TheClassNameIsTheFirstNamedClassOfTheId) {
  // The first class with id "3" has an empty name, so the search has to go on to the second, "X".
  const JSONObject catalog(R"({"classes": [{"id": "3", "name": ""}, {"id": "3", "name": "X"},
      {"name": "Sem id"}, {"id": "4", "name": "Y"}]})");
  EXPECT_EQ(VipModel::className(JSONObject(R"({"classId": "3"})"), catalog), "X");
  // Without a class id the entry takes a class without one.
  EXPECT_EQ(VipModel::className(JSONObject("{}"), catalog), "Sem id");
  // Starts false, so the check below shows that a class that was found does not raise the flag.
  bool missing = false;
  VipModel::className(JSONObject(R"({"classId": "3"})"), catalog, &missing);
  EXPECT_FALSE(missing);
  // A class outside the catalogue (or none at all) costs only its entry: it
  // shows its class id, and is told.
  for (const auto& [entry, shown] :
       std::vector<std::pair<std::string, std::string>>{{R"({"classId": "9"})", "9"},
                                                        {R"({"classId": null})", ""},
                                                        {R"({"classId": {"x": 1}})", ""},
                                                        {"{}", ""}}) {
    // Reset for each entry, or a true left by the one before would hide a call that never sets it.
    missing = false;
    EXPECT_EQ(VipModel::className(JSONObject(entry), JSONObject(R"({"classes": [{"id": "3"}]})"),
                                  &missing),
              shown)
        << entry;
    EXPECT_TRUE(missing) << entry;
  }
}

TEST(PlainText, OtherPlayersTextsShowPlainAndCut) {
  struct Case {
    std::string text;
    int units;
    bool lines;
    std::string shown;
  };
  const std::string emoji = "\U0001F600";
  // Lengths are counted in UTF-16 units, where the emoji takes two: "ab" plus the emoji needs 4,
  // and at 3 it is dropped whole, not split. Without lines, each control character becomes a
  // space, so "\r\n" gives two; with lines, "\r\n" becomes a single "\n". Direction marks vanish,
  // and an unfinished UTF-8 sequence turns into U+FFFD.
  const Case cases[] = {
      {"<b>a</b>\tb", 20, false, "<b>a</b> b"},
      {"linha\r\nduas\x7F", 20, false, "linha  duas "},
      {"linha\r\nduas", 20, true, "linha\nduas"},
      {"a\u202Eb\u2066c\u200Fd", 20, false, "abcd"},
      {"ab" + emoji, 3, false, "ab"},
      {"ab" + emoji, 4, false, "ab" + emoji},
      {std::string("a\xC3"), 5, false, "a\uFFFD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plaintext::shown(c.text, c.units, c.lines), c.shown) << c.text;
  }
  // A cut ends in "…"; a text that fits does not.
  EXPECT_EQ(plaintext::cut("ab" + emoji, 3), "ab\u2026");
  EXPECT_EQ(plaintext::cut("ab" + emoji, 4), "ab" + emoji);
  // Code points, unlike units, count the emoji once: this text is 3 code points but 4 units.
  EXPECT_EQ(plaintext::codePoints("a" + emoji + "é"), 3);
  // "Re: " takes four of the five code points and the emoji the fifth, so "xyz" falls away and no
  // ellipsis is added.
  EXPECT_EQ(plaintext::firstCodePoints("Re: " + emoji + "xyz", 5), "Re: " + emoji);
  EXPECT_EQ(plaintext::firstCodePoints("abc", 5), "abc");
}

}  // namespace
}  // namespace orvek
