/*
 * Drives the unread chat counter with hand-built world states and checks its running total, its
 * counts per channel and the ids it remembers. The helpers turn a list of messages into the social
 * object that accept reads; the second argument of accept names the channel on screen, or nullopt
 * when there is none. Each test starts with a state that is only recorded, because counting begins
 * with the one after it.
 */
#include "game/core/ChatUnread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvek {
namespace {

struct Message {
  std::string id;
  std::string sender;
  std::string channel;
};

droid::JSONObject state(const std::vector<Message>& messages) {
  droid::JSONArray list;
  for (const Message& m : messages) {
    droid::JSONObject o;
    // An empty id leaves the field out of the row altogether, so accept meets a missing id and not
    // an empty string.
    if (!m.id.empty()) o.put("id", m.id);
    o.put("senderId", m.sender).put("channel", m.channel);
    list.put(o);
  }
  droid::JSONObject social;
  social.put("selfId", "me").put("messages", list);
  droid::JSONObject s;
  s.put("social", social);
  return s;
}

std::vector<Message> history(int n) {
  std::vector<Message> out;
  for (int i = 0; i < n; ++i) out.push_back({"h" + std::to_string(i), "other", "guild"});
  return out;
}

TEST(ChatUnread, TheFirstStateOnlyRecordsThenNewMessagesCount) {
  ChatUnread unread;
  auto messages = history(30);
  EXPECT_EQ(unread.accept(state(messages), std::nullopt), 0);
  messages.push_back({"n1", "other", "guild"});
  messages.push_back({"n2", "other", "local"});
  messages.push_back({"n3", "me", "guild"});   // the player's own
  messages.push_back({"", "other", "guild"});  // no id: ignored
  EXPECT_EQ(unread.accept(state(messages), std::nullopt), 2);
  EXPECT_EQ(unread.tab("guild"), 1);
  // The total of 2 is n1 and n2, but n2 came on local, which the all tab leaves out, so that tab
  // reads 1.
  EXPECT_EQ(unread.tab("all"), 1);
  EXPECT_EQ(unread.tab("trade"), 0);
  // Seen ids never count twice; the one without an id never counts.
  EXPECT_EQ(unread.accept(state(messages), std::nullopt), 2);
  // 30 of history plus n1, n2 and n3: the player's own message is remembered although it is not
  // counted.
  EXPECT_EQ(unread.seenIds.size(), 33u);

  unread.clear();
  EXPECT_EQ(unread.count(), 0);
  EXPECT_EQ(unread.tab("guild"), 1);

  // A reconnection does not count the history again.
  unread.reset();
  EXPECT_EQ(unread.accept(state(messages), std::nullopt), 0);
  EXPECT_TRUE(unread.tabCounts.empty());
}

TEST(ChatUnread, WhatThePopoverShowsIsNotCounted) {
  ChatUnread unread;
  unread.accept(state({}), std::nullopt);
  unread.accept(state({{"t1", "other", "trade"}}), std::nullopt);
  // An open popover brings the total to 0, even with t1 and p1 still standing in their own tabs.
  EXPECT_EQ(unread.accept(state({{"g1", "other", "guild"}, {"p1", "other", "group"}}),
                          std::string("guild")),
            0);
  EXPECT_EQ(unread.tab("guild"), 0);
  EXPECT_EQ(unread.tab("group"), 1);
  EXPECT_EQ(unread.tab("trade"), 1);

  // Showing all empties every tab, so the counts left on trade and group go as well.
  EXPECT_EQ(unread.accept(state({{"g2", "other", "guild"}}), std::string("all")), 0);
  EXPECT_TRUE(unread.tabCounts.empty());
}

TEST(ChatUnread, TheOldestRememberedIdIsForgotten) {
  ChatUnread unread;
  unread.accept(state({}), std::nullopt);
  auto messages = history(501);
  EXPECT_EQ(unread.accept(state(messages), std::nullopt), 501);
  EXPECT_EQ(unread.seenIds.size(), 500u);
  EXPECT_EQ(unread.seenIds.front(), "h1");
  // h0 was forgotten, so it counts again; the others do not.
  EXPECT_EQ(unread.accept(state({messages[0], messages[1]}), std::nullopt), 502);
}

TEST(ChatUnread, ChannelsPastTheBoundCountOnlyInTheTotal) {
  ChatUnread unread;
  unread.accept(state({}), std::nullopt);
  // 100,000 channel names, each with one message, then one more of a known one.
  std::vector<Message> messages;
  for (int i = 0; i < 100000; ++i)
    messages.push_back({"m" + std::to_string(i), "other", "c" + std::to_string(i)});
  messages.push_back({"again", "other", "c0"});
  EXPECT_EQ(unread.accept(state(messages), std::nullopt), 100001);
  EXPECT_EQ(unread.tabCounts.size(), ChatUnread::kCountedTabs);
  // c0 got its place before the bound was reached and goes on counting, 1 + 1 = 2; c99999 came too
  // late for a place and reads 0.
  EXPECT_EQ(unread.tab("c0"), 2);
  EXPECT_EQ(unread.tab("c99999"), 0);
}

}  // namespace
}  // namespace orvek
