// The chat popover on the real activity: its record cache and message list,
// the spans of a line, the unread marks of the tabs, the composer's states,
// and the flows of opening, closing, rebuilding and sending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/lang/datetime.h"
#include "droid/lang/jstr.h"
#include "droid/view/scroll_view.h"
#include "droid/view/spinner.h"
#include "game/chat/chat_fixture.h"
#include "game/common/Json.h"
#include "game/core/FeedbackQueue.h"
#include "game/core/GameFrame.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHudTargetCard.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/input/PlayerCommands.h"
#include "support/view_tree.h"

namespace orvek {
namespace {

using droid::JSONObject;

class ChatPopover : public test::ChatTest {
 protected:
  // "messages" holding the records.
  void messages(const std::vector<std::string>& records, const std::string& extra = "") {
    std::string list;
    for (const auto& r : records) list += (list.empty() ? "" : ",") + r;
    social(R"({"selfId": "c1/c1", "epoch": "7", "messages": [)" + list + "]" + extra + "}");
  }
  // How many shown views of the chat say the text, as a text or as the hint
  // of an empty field.
  int said(const std::string& words) {
    int count = 0;
    for (droid::TextView* text :
         testing_support::ViewTree::allOf<droid::TextView>(popover()->root.get())) {
      if (!text->isShown()) continue;
      count += text->text.toString() == words ? 1 : 0;
      count += text->text.toString().empty() && text->hint.toString() == words ? 1 : 0;
    }
    return count;
  }
  // Each letter as the keyboard gives it: its key first, then its character.
  static void typeKeys(const std::string& text) {
    droid::UiHost* host = droid::UiHost::get();
    for (const char c : text) {
      const int code = c == 'q' ? 45 : c == 'w' ? 51 : c == 'e' ? 33 : c == 'o' ? 43 : 39;
      droid::KeyEvent down(droid::KeyEvent::ACTION_DOWN, code);
      host->dispatchKey(down);
      droid::KeyEvent up(droid::KeyEvent::ACTION_UP, code);
      host->dispatchKey(up);
      host->dispatchChar(static_cast<char32_t>(c));
    }
  }
  // No hotkey, walk, talk, menu or skills book ran.
  void noGameKeyRan(const std::string& where) {
    EXPECT_EQ(activity->windowKey, "") << where;
    EXPECT_FALSE(activity->openDialog) << where;
    EXPECT_FALSE(activity->commands().moving) << where;
    EXPECT_TRUE(MainActivityProbe::feedback(*activity)->recent.empty()) << where;
  }
  template <class T>
  static const T* span(const droid::CharSequence& text, int start, int end) {
    for (const auto& s : text.spans) {
      if (s.start == start && s.end == end && s.span && std::holds_alternative<T>(*s.span)) {
        EXPECT_EQ(s.flags, droid::SPAN_EXCLUSIVE_EXCLUSIVE);
        return &std::get<T>(*s.span);
      }
    }
    return nullptr;
  }
};

TEST_F(ChatPopover, TheCacheKeepsThe200NewestByTimeWhateverTheirInsertion) {
  std::vector<std::string> records;
  // Later insertions carry earlier times: the first 200 inserted are the newest.
  for (int i = 0; i < 250; ++i)
    records.push_back(message("m" + std::to_string(i), "global", 1000 - i));
  messages(records);
  const auto p = openChat();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->records.size(), 200u);
  EXPECT_EQ(p->records.entries.front().first, "message/m0");
  EXPECT_EQ(p->records.entries.back().first, "message/m199");
  // The same id again keeps its place and takes the new value.
  records = {message("m10", "global", 990, "novo")};
  messages(records);
  activity->refreshChat();
  EXPECT_EQ(p->records.size(), 200u);
  EXPECT_EQ(p->records.entries[10].first, "message/m10");
  EXPECT_EQ(p->records.entries[10].second.optString("text"), "novo");
  // An old line coming back does not push out a newer one.
  messages({message("m240", "global", 760)});
  activity->refreshChat();
  EXPECT_EQ(p->records.entries.back().first, "message/m199");
}

TEST_F(ChatPopover, AtTheWorldsVolumeEveryStateKeepsTheNewestLinesAndRebuildsOnlyOnChange) {
  // Each state carries the last 200 messages and the last 20 events, as the
  // local world sends them; every state adds one message and one event.
  const auto state = [&](int n) {
    std::vector<std::string> records;
    for (int i = n - 200; i < n; ++i)
      records.push_back(
          message("m" + std::to_string(i), "global", 1000 + i, "l" + std::to_string(i)));
    std::string events;
    for (int i = n - 20; i < n; ++i) {
      events += (events.empty() ? "" : ",") + std::string(R"({"id": "e)") + std::to_string(i) +
                R"(", "kind": "feedback", "createdAt": )" + std::to_string(999.5 + i) + "}";
    }
    std::string list;
    for (const auto& r : records) list += (list.empty() ? "" : ",") + r;
    social(R"({"selfId": "c1/c1", "epoch": "7", "messages": [)" + list + "]}", "{\"team\": \"\"}",
           R"("events": [)" + events + "]");
  };
  state(300);
  const auto p = openChat();
  ASSERT_NE(p, nullptr);
  for (int n = 300; n < 330; ++n) {
    state(n);
    activity->refreshChat();
    ASSERT_EQ(p->records.size(), 200u) << n;
    // The 200 newest by time of all the states named so far (messages
    // 100 .. n - 1, events 280 .. n - 1), none of them lost.
    std::vector<double> times;
    for (int i = 100; i < n; ++i) times.push_back(1000 + i);
    for (int i = 280; i < n; ++i) times.push_back(999.5 + i);
    std::sort(times.begin(), times.end());
    std::vector<double> kept;
    for (const auto& [key, record] : p->records) kept.push_back(record.optDouble("time"));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, std::vector<double>(times.end() - 200, times.end())) << n;
    ASSERT_EQ(lines().size(), 100u) << n;
    EXPECT_NE(lines().back().find(": l" + std::to_string(n - 1)), std::string::npos)
        << n << " " << lines().back();
    // The same state again leaves the list as it is.
    const droid::View* first = p->messageList->getChildAt(0);
    activity->refreshChat();
    EXPECT_EQ(p->messageList->getChildAt(0), first) << n;
  }
}

TEST_F(ChatPopover, ATabShowsThe100GreatestTimesOldestFirstTiesInCacheOrder) {
  std::vector<std::string> records;
  for (int i = 0; i < 150; ++i) {
    // Times 0..74 twice over, interleaved, and local lines the tab skips.
    records.push_back(
        message("g" + std::to_string(i), "global", 149 - i / 2, "g" + std::to_string(i)));
    if (i % 30 == 0) records.push_back(message("l" + std::to_string(i), "local", 500));
  }
  records.resize(std::min<size_t>(records.size(), 200));
  messages(records);
  openChat();
  click("global");
  const std::vector<std::string> shown = lines();
  ASSERT_EQ(shown.size(), 100u);
  // The greatest 100 times are 100..149 (two records each); the oldest of
  // them, time 100, first in cache order: g98 then g99.
  EXPECT_NE(shown.front().find(": g98"), std::string::npos) << shown.front();
  EXPECT_NE(shown[1].find(": g99"), std::string::npos) << shown[1];
  EXPECT_NE(shown.back().find(": g1"), std::string::npos) << shown.back();
  for (const auto& line : shown) EXPECT_EQ(line.find(activity->t("chat.local")), std::string::npos);
}

TEST_F(ChatPopover, AnOpenedChatShowsItsNewestLinesAtTheBottom) {
  std::vector<std::string> records;
  for (int i = 0; i < 60; ++i)
    records.push_back(message("m" + std::to_string(i), "global", 100 + i, "l" + std::to_string(i)));
  messages(records);
  // Opened twice: the scroll task may run before or after the first layout.
  for (const bool layoutFirst : {false, true}) {
    SCOPED_TRACE(layoutFirst);
    activity->chat();
    const auto p = popover();
    ASSERT_NE(p, nullptr);
    if (layoutFirst) frame();
    advance(0);
    frame();
    advance(0);
    const int bottom = p->messageList->getBottom() - p->scrollView->getHeight();
    ASSERT_GT(bottom, 0);
    EXPECT_EQ(p->scrollView->getScrollY(), bottom);
    EXPECT_FALSE(p->scrollView->canScrollVertically(1));
    activity->chat();
  }
}

TEST_F(ChatPopover, LocalLinesShowOnlyUnderAllWithTheLocalLabel) {
  messages({message("a", "local", 10, "perto")});
  openChat();
  const std::string prefix =
      activity->t("chat.sender", activity->t("chat.local"), "Bruna") + ": perto";
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_NE(lines()[0].find(prefix), std::string::npos) << lines()[0];
  for (const char* tab : {"global", "guild", "group", "private"}) {
    click(tab);
    EXPECT_EQ(lines(), std::vector<std::string>{activity->t("chat.no_messages")}) << tab;
  }
  click("events");
  EXPECT_EQ(lines(), std::vector<std::string>{activity->t("chat.no_events")});
}

TEST_F(ChatPopover, LineSpansAndPrefixes) {
  setenv("TZ", "UTC", 1);
  tzset();
  const I18n& i18n = *activity->i18n;
  struct Case {
    const char* record;
    std::string prefix;
    unsigned colour;
  };
  const Case cases[] = {
      {R"({"channel": "group", "senderName": "Ana", "text": "t", "time": 3600})",
       activity->t("chat.sender", activity->t("chat.channel.group"), "Ana"), 0xFF8DE8B4u},
      {R"({"channel": "guild", "name": "Ivo", "text": "t", "time": 3600})",
       activity->t("chat.sender", activity->t("chat.channel.guild"), "Ivo"), 0xFFC4A2FFu},
      {R"({"channel": "private", "senderId": "c1/c1", "recipientName": "Bruna", "senderName": "Eu", "text": "t", "time": 3600})",
       activity->t("chat.you_to", "Bruna"), 0xFF88DAFAu},
      {R"({"channel": "private", "senderId": "p-b/b", "senderName": "Bruna", "text": "t", "time": 3600})",
       activity->t("chat.to_you", "Bruna"), 0xFF88DAFAu},
      {R"({"channel": "global", "senderName": "Ana", "text": "t", "time": 3600})",
       activity->t("chat.sender", activity->t("chat.channel.global"), "Ana"), 0xFFEBC66Cu},
      {R"({"channel": "local", "senderName": "Ana", "text": "t", "time": 3600})",
       activity->t("chat.sender", activity->t("chat.local"), "Ana"), 0xFFEBC66Cu},
      {R"({"channel": "trade", "senderName": "Ana", "text": "t", "time": 3600})",
       activity->t("chat.sender", "trade", "Ana"), 0xFFEBC66Cu},
  };
  const auto p = openChat();
  const std::string clock = droid::jtime::formatShortTime(i18n.locale(), 3600000);
  const int clockEnd = droid::CharSequence(clock).length();
  for (const Case& c : cases) {
    const droid::CharSequence line = p->line(JSONObject(c.record), "c1/c1");
    EXPECT_EQ(line.toString(), clock + " " + c.prefix + ": t");
    const auto* clockColour = span<droid::ForegroundColorSpan>(line, 0, clockEnd);
    const auto* clockSize = span<droid::RelativeSizeSpan>(line, 0, clockEnd);
    ASSERT_TRUE(clockColour && clockSize) << c.record;
    EXPECT_EQ(static_cast<unsigned>(clockColour->colour), 0xB3F2E7D7u);
    EXPECT_EQ(clockSize->proportion, 0.90909094f);
    const int end = clockEnd + 1 + droid::CharSequence(c.prefix).length() + 2;
    const auto* colour = span<droid::ForegroundColorSpan>(line, clockEnd + 1, end);
    const auto* bold = span<droid::StyleSpan>(line, clockEnd + 1, end);
    ASSERT_TRUE(colour && bold) << c.record;
    EXPECT_EQ(static_cast<unsigned>(colour->colour), c.colour) << c.record;
    EXPECT_EQ(bold->style, 1);
  }
  unsetenv("TZ");
  tzset();
}

TEST_F(ChatPopover, OtherPlayersTextsShowOnOneLineCutAt480Units) {
  std::string text = "a\nb\u202Ec\u0085";
  while (droid::CharSequence(text).length() < 2000) text += "\U0001F600z";
  messages({message("x", "global", 1, text)});
  const auto p = openChat();
  ASSERT_EQ(lines().size(), 1u);
  const std::string line = lines()[0];
  const size_t body = line.find(": a b");
  ASSERT_NE(body, std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find("\u202E"), std::string::npos);
  const std::string shown = line.substr(body + 2);
  EXPECT_EQ(shown.substr(0, 5), "a bc ");
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
  // 480 units before the ellipsis, the emoji's pair left whole.
  EXPECT_LE(droid::CharSequence(shown).length() - 1, 480);
  EXPECT_GE(droid::CharSequence(shown).length() - 1, 479);
}

TEST_F(ChatPopover, WhatIsKeptIsCutToWhatALineShowsWhateverTheServerSends) {
  // A long channel, sender and text on each of 300 messages (the newest a
  // megabyte each), and an event whose text and nested list are as long:
  // every record kept holds texts of at most a message's length and lists
  // of a few members, and the lines show the names cut.
  const std::string huge(1 << 20, 'Z');
  droid::JSONArray list;
  for (int i = 0; i < 300; ++i) {
    const std::string text = i >= 297 ? huge : std::string(4096, 'z');
    JSONObject m = Json::obj("id", "m" + std::to_string(i), "channel", text, "senderId", "p-b/b",
                             "senderName", text, "text", text);
    m.put("time", 1000.0 + i);
    list.put(droid::Obj(m));
  }
  droid::JSONArray many;
  for (int i = 0; i < 5000; ++i) many.put(droid::Obj(std::string(100, 'i')));
  droid::JSONArray events;
  events.put(droid::Obj(Json::obj("id", "e1", "kind", "feedback", "text", huge, "items", many)));
  activity->snapshot = Json::obj("player", Json::obj("team", ""), "events", events, "social",
                                 Json::obj("selfId", "c1/c1", "epoch", "7", "messages", list));
  const auto p = openChat();
  ASSERT_EQ(p->records.size(), 200u);
  std::function<void(const droid::Obj&)> bounded = [&](const droid::Obj& value) {
    if (value.index() == 5) {
      EXPECT_LE(droid::jstr::length(std::get<5>(value)), 481);
    }
    if (value.index() == 6) {
      for (const std::string& key : std::get<6>(value).keys()) bounded(std::get<6>(value).opt(key));
    }
    if (value.index() == 7) {
      EXPECT_LE(std::get<7>(value).length(), 64);
      for (int i = 0; i < std::get<7>(value).length(); ++i) bounded(std::get<7>(value).opt(i));
    }
  };
  for (const auto& [key, record] : p->records) bounded(droid::Obj(record));
  // The 200 newest messages, as lines of a name's length and a message's.
  EXPECT_EQ(p->records.entries.front().first, "message/m100");
  ASSERT_EQ(lines().size(), 100u);
  for (const std::string& line : lines()) {
    EXPECT_LE(droid::jstr::length(line), 2 * 65 + 481 + 40) << line.substr(0, 80);
  }
  // The same state again rebuilds nothing.
  const droid::View* first = p->messageList->getChildAt(0);
  activity->refreshChat();
  EXPECT_EQ(p->messageList->getChildAt(0), first);
}

// A record that comes again as its line shows it leaves the list as it is,
// however the server's row differs past what the record keeps; one that
// shows otherwise rebuilds it.
TEST_F(ChatPopover, ARecordComingAgainRebuildsTheListOnlyWhenItsLineWouldShowOtherwise) {
  const std::string longText(4096, 'z');
  std::string pastTheCut = longText, withinTheCut = longText;
  pastTheCut[1000] = 'y';
  withinTheCut[10] = 'y';
  droid::JSONArray items;
  for (int i = 0; i < 100; ++i) items.put(droid::Obj("i" + std::to_string(i)));
  const auto itemsWith = [&](int at) {
    droid::JSONArray changed;
    for (int i = 0; i < 100; ++i) changed.put(droid::Obj(i == at ? "novo" : items.optString(i)));
    return changed;
  };
  const auto row = [](const std::string& text, const droid::JSONArray& list) {
    JSONObject m = Json::obj("id", "m1", "channel", "global", "senderId", "p-b/b", "senderName",
                             "Bruna", "text", text, "items", list);
    m.put("time", 1000.0);
    return m;
  };
  const auto event = [](const std::string& kind, double createdAt) {
    JSONObject e = Json::obj("id", "e1", "kind", kind, "text", "ol\u00E1\tmundo");
    e.put("createdAt", createdAt);
    return e;
  };
  struct Case {
    const char* what;
    JSONObject before, message, event;
    bool rebuilt;
  };
  const JSONObject first = row(longText, items);
  const JSONObject feedback = event("feedback", 999);
  const Case cases[] = {
      {"the same rows, new objects", first, row(longText, items), feedback, false},
      {"a text changed past its cut", first, row(pastTheCut, items), feedback, false},
      {"a list changed past its kept members", first, row(longText, itemsWith(80)), feedback,
       false},
      {"a text changed within its cut", first, row(withinTheCut, items), feedback, true},
      {"a list changed among its kept members", first, row(longText, itemsWith(3)), feedback, true},
      {"a member added", Json::obj("id", "m1"), Json::obj("id", "m1", "text", "x"), feedback, true},
      {"an event's own kind changed, which its record names \"event\"", first, first,
       event("loot", 999), false},
      {"an event's time changed", first, first, event("feedback", 998), true},
  };
  for (const Case& c : cases) {
    const auto state = [&](const JSONObject& message, const JSONObject& e) {
      droid::JSONArray messages, events;
      messages.put(droid::Obj(message));
      events.put(droid::Obj(e));
      activity->snapshot =
          Json::obj("player", Json::obj("team", ""), "events", events, "social",
                    Json::obj("selfId", "c1/c1", "epoch", "7", "messages", messages));
    };
    NativeChatPopover::forget(activity.get());
    state(c.before, feedback);
    const auto p = openChat();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->messageList->getChildCount(), 2) << c.what;
    p->messageList->getChildAt(0)->setTag(std::string("shown before"));
    state(c.message, c.event);
    activity->refreshChat();
    const droid::Obj& tag = popover()->messageList->getChildAt(0)->getTag();
    EXPECT_EQ(tag.index() != 5, c.rebuilt) << c.what;
  }
}

// A refresh of what the chat shows sets no tab's label again, an unread
// mark's among them: nothing is drawn again.
TEST_F(ChatPopover, ARefreshOfWhatItShowsDrawsNothingAgain) {
  messages({message("m1", "global", 1000), message("m2", "guild", 1001)});
  const auto p = openChat();
  ASSERT_NE(p, nullptr);
  click("private");
  MainActivityProbe::chatUnread(*activity)->tabCounts["global"] = 3;
  MainActivityProbe::chatUnread(*activity)->tabCounts["guild"] = 12;
  activity->refreshChat();
  frame();
  activity->refreshChat();
  std::vector<droid::Rect> damaged;
  droid::UiHost::get()->render(damaged);
  EXPECT_TRUE(damaged.empty()) << damaged.size() << " areas drawn again, the first "
                               << damaged.front().width() << " x " << damaged.front().height();
  EXPECT_EQ(p->tabButtons[1]->text.toString(), activity->t("chat.channel.global") + " \u25CF3");
}

TEST_F(ChatPopover, TabsMarkUnreadCountsAndTheShownTabCountsAsRead) {
  const auto p = openChat();
  click("private");
  MainActivityProbe::chatUnread(*activity)->tabCounts["global"] = 3;
  MainActivityProbe::chatUnread(*activity)->tabCounts["guild"] = 12;
  MainActivityProbe::chatUnread(*activity)->tabCounts["private"] = 4;
  activity->refreshChat();
  const std::string global = activity->t("chat.channel.global");
  const droid::CharSequence three = p->tabButtons[1]->text;
  EXPECT_EQ(three.toString(), global + " \u25CF3");
  const int from = droid::CharSequence(global).length();
  const auto* red = span<droid::ForegroundColorSpan>(three, from, three.length());
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(static_cast<unsigned>(red->colour), 0xFFFF5A4Fu);
  ASSERT_NE(span<droid::StyleSpan>(three, from, three.length()), nullptr);
  EXPECT_EQ(p->tabButtons[1]->contentDescription, activity->t("chat.tab_unread", global, "3"));
  const std::string guild = activity->t("chat.channel.guild");
  EXPECT_EQ(p->tabButtons[2]->text.toString(), guild + " \u25CF9+");
  EXPECT_EQ(p->tabButtons[2]->contentDescription, activity->t("chat.tab_unread", guild, "12"));
  // The private tab is on screen: read.
  EXPECT_EQ(p->tabButtons[4]->text.toString(), activity->t("chat.channel.private"));
  EXPECT_EQ(MainActivityProbe::chatUnread(*activity)->tab("private"), 0);
  EXPECT_TRUE(p->tabButtons[4]->isSelected());
  EXPECT_FALSE(p->tabButtons[0]->isSelected());
}

TEST_F(ChatPopover, TheComposerBlocksWhatCannotBeSent) {
  messages({}, R"(, "guild": {"id": "g1"})");
  const auto p = openChat();
  click("group");
  const std::string join = activity->t("chat.join_group");
  EXPECT_FALSE(p->input->isEnabled());
  EXPECT_FALSE(p->sendButton->isEnabled());
  EXPECT_EQ(p->contextText->text.toString(), join);
  EXPECT_EQ(p->contextText->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(said(join), 1);
  // Joining a team opens it on the next state.
  social(R"({"selfId": "c1/c1", "guild": {"id": "g1"}})", R"({"team": "t1"})");
  activity->refreshChat();
  EXPECT_TRUE(p->input->isEnabled());
  EXPECT_EQ(p->contextText->getVisibility(), droid::View::GONE);
  EXPECT_EQ(p->input->hint.toString(),
            activity->t("chat.channel_hint", activity->t("chat.channel.group")));
  EXPECT_FALSE(p->sendButton->isEnabled());
  type("  oi ");
  EXPECT_TRUE(p->sendButton->isEnabled());
  click("events");
  EXPECT_EQ(p->composerRow->getVisibility(), droid::View::GONE);
  EXPECT_EQ(p->contextText->getVisibility(), droid::View::GONE);
  EXPECT_FALSE(p->transmit());
  click("all");
  EXPECT_EQ(p->composerRow->getVisibility(), droid::View::VISIBLE);
  EXPECT_EQ(p->input->hint.toString(), activity->t("chat.local_hint"));
}

TEST_F(ChatPopover, EscapeForgetsTheTabTheChatCommandKeepsItForTheSameCharacter) {
  openChat();
  click("global");
  activity->chat();
  EXPECT_FALSE(activity->dismissChat());
  EXPECT_EQ(openChat()->tab, "global");
  activity->chat();
  // Another character of the same activity starts on "all".
  activity->characterId = "c2";
  EXPECT_EQ(openChat()->tab, "all");
  click("guild");
  activity->chat();
  activity->characterId = "c1";
  EXPECT_EQ(openChat()->tab, "all");
  click("guild");
  EXPECT_TRUE(key(111));
  EXPECT_FALSE(NativeChatPopover::isOpen(activity.get()));
  EXPECT_EQ(openChat()->tab, "all");
  click("guild");
  activity->onBackPressed();
  EXPECT_FALSE(NativeChatPopover::isOpen(activity.get()));
  EXPECT_EQ(openChat()->tab, "all");
  click("guild");
  activity->stopWorld();
  EXPECT_FALSE(NativeChatPopover::isOpen(activity.get()));
  EXPECT_TRUE(NativeChatPopover::SELECTION.count(activity.get()) == 0);
}

TEST_F(ChatPopover, EnterOpensFocusedAndAnEnterSendClosesOnlyAKeyboardChat) {
  messages({});
  // Enter opens the chat with the composer focused.
  EXPECT_TRUE(key(66));
  auto p = popover();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->input->isFocused());
  EXPECT_TRUE(NativeChatPopover::ENTER.count(activity.get()));
  // Enter on an empty field closes it again.
  enterInField();
  advance(0);
  EXPECT_FALSE(NativeChatPopover::isOpen(activity.get()));
  // A chat opened with the button stays open and keeps the keyboard, after
  // Enter on a blank line and after a send: the next letters are the line.
  p = openChat();
  for (const std::string line : {"   ", "oi"}) {
    type(line);
    enterInField();
    advance(0);
    EXPECT_TRUE(NativeChatPopover::isOpen(activity.get())) << line;
    EXPECT_TRUE(p->input->isFocused()) << line;
  }
  // Not connected here: the line stays, and so does its notice.
  MainActivityProbe::feedback(*activity)->recent.clear();
  type("");
  typeKeys("ok");
  EXPECT_EQ(p->input->text.toString(), "ok");
  noGameKeyRan("after Enter");
}

TEST_F(ChatPopover, ABlockedComposerHasNoCaretSaysWhyOnceAndTakesNoLetterForTheGame) {
  messages({}, R"(, "devizu": [{"id": "p-bruna/bruna", "name": "Bruna"}])");
  const struct {
    std::string tab;
    std::string reason;
  } blocked[] = {
      {"guild", "chat.join_guild"},
      {"group", "chat.join_group"},
      {"private", "chat.choose_recipient"},
  };
  for (const bool byEnter : {false, true}) {
    for (const auto& c : blocked) {
      const std::string where = c.tab + (byEnter ? " by Enter" : " by a press");
      MainActivityProbe::chatDraft(*activity).clear();
      if (byEnter) {
        NativeChatPopover::SELECTION[activity.get()] = {"orvek", "c1", c.tab, ""};
        EXPECT_TRUE(key(66)) << where;
        frame();
      } else {
        openChat();
        click(c.tab);
        frame();
      }
      advance(0);
      const auto p = popover();
      ASSERT_NE(p, nullptr) << where;
      EXPECT_EQ(p->tab, c.tab) << where;
      // No caret: the field has no focus, the panel holds the keyboard.
      EXPECT_FALSE(p->input->isEnabled()) << where;
      EXPECT_FALSE(p->input->isFocused()) << where;
      EXPECT_TRUE(p->root->hasFocus()) << where;
      EXPECT_EQ(said(activity->t(c.reason)), 1) << where;
      typeKeys("qwek");
      frame();
      EXPECT_EQ(p->input->text.toString(), "") << where;
      noGameKeyRan(where);
      // Where the player can write again, the field takes the keys back.
      click("all");
      EXPECT_TRUE(p->input->isFocused()) << where;
      click(c.tab);
      EXPECT_TRUE(p->root->hasFocus()) << where;
      // Enter there closes a chat Enter opened, as on an empty line.
      droid::KeyEvent enter(droid::KeyEvent::ACTION_DOWN, 66);
      EXPECT_TRUE(droid::UiHost::get()->dispatchKey(enter)) << where;
      advance(0);
      EXPECT_EQ(NativeChatPopover::isOpen(activity.get()), !byEnter) << where;
      activity->dismissChat();
    }
  }
}

TEST_F(ChatPopover, AChatOpenedWithAPressTakesTheKeyboardAndNoGameKeyActsWhileItTypes) {
  social(
      R"({"selfId": "c1/c1", "messages": [], "devizu": [{"id": "bruna/p-bruna", "name": "Bruna"}]})",
      R"({"team": ""})",
      R"("entities": [{"id": "p-bruna", "characterId": "bruna", "kind": "player", "name": "Bruna", "hp": 10, "maxHp": 10}])");
  activity->targetId = "p-bruna";
  activity->hud()->update(activity->snapshot);
  const std::function<void()> presses[] = {
      [&] { NativeHudProbe::chatButton(*activity->hud())->performClick(); },
      [&] { NativeHudProbe::targetCard(*activity->hud())->messageButton->performClick(); },
      [&] { activity->privateChat("bruna/p-bruna"); },
  };
  for (size_t i = 0; i < std::size(presses); ++i) {
    MainActivityProbe::chatDraft(*activity).clear();
    presses[i]();
    // Before the popover's first layout the composer has the keyboard.
    const auto p = popover();
    ASSERT_NE(p, nullptr) << i;
    EXPECT_TRUE(p->input->isFocused()) << i;
    typeKeys("qwek");
    frame();
    EXPECT_EQ(p->input->text.toString(), "qwek") << i;
    noGameKeyRan(std::to_string(i));
    activity->dismissChat();
  }
  EXPECT_EQ(NativeChatPopover::ENTER.count(activity.get()), 0u);
}

TEST_F(ChatPopover, APressOutsideTheChatGivesTheKeysBackToTheGame) {
  // The frame the world's entry shows the game in.
  auto game = std::make_shared<GameFrame>(activity.get(), std::weak_ptr<ChatHost>(activity));
  activity->contentFrame = game;
  activity->setContentView(game);
  MainActivityProbe::buildHud(*activity, 1280, 720);
  frame();
  const auto p = openChat();
  ASSERT_TRUE(p->input->isFocused());
  droid::UiHost* host = droid::UiHost::get();
  const auto press = [&](float x, float y) {
    for (const int action : {droid::MotionEvent::ACTION_DOWN, droid::MotionEvent::ACTION_UP}) {
      auto event = droid::MotionEvent::obtain(0, 0, action, x, y, 0);
      host->dispatchMotion(*event);
    }
  };
  int at[2] = {0, 0};
  p->root->getLocationOnScreen(at);
  // In the chat (its frame, beside the tabs) the composer keeps the caret.
  press(static_cast<float>(at[0] + 3), static_cast<float>(at[1] + 3));
  EXPECT_TRUE(p->input->isFocused());
  // On the world it lets it go; the chat stays open and the keys act again.
  press(640, 300);
  EXPECT_FALSE(p->input->isFocused());
  EXPECT_TRUE(NativeChatPopover::isOpen(activity.get()));
  EXPECT_TRUE(key(33));
}

TEST_F(ChatPopover, AResizeOrALanguageSwitchKeepsTabRecipientTextAndFocus) {
  messages({}, R"(, "devizu": [{"id": "p-bruna/bruna", "name": "Bruna"}])");
  activity->privateChat("p-bruna/bruna");
  frame();
  auto p = popover();
  ASSERT_NE(p, nullptr);
  p->input->requestFocus();
  type("meio");
  for (int step = 0; step < 2; ++step) {
    if (step == 0) {
      content->layout(0, 0, 1000, 700);
    } else {
      activity->changeLanguage("en");
    }
    activity->refreshChat();
    frame();
    const auto fresh = popover();
    ASSERT_NE(fresh, p) << step;
    EXPECT_EQ(p->root->getParent(), nullptr);
    EXPECT_EQ(fresh->tab, "private");
    EXPECT_EQ(fresh->recipient, "p-bruna/bruna");
    EXPECT_EQ(fresh->input->text.toString(), "meio");
    EXPECT_TRUE(fresh->input->isFocused());
    p = fresh;
  }
}

TEST_F(ChatPopover, AnOfflineRecipientEndsAsThePlaceholderAndSelfIsNeverListed) {
  messages(
      {},
      R"(, "devizu": [{"id": "c1/c1", "name": "Eu"}, {"id": "p-bruna/bruna", "name": "Bruna"}])");
  activity->privateChat("p-ivo/ivo");
  frame();
  advance(0);
  frame();
  advance(0);
  const auto p = popover();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->recipientIds, (std::vector<std::string>{"", "p-bruna/bruna"}));
  EXPECT_EQ(p->recipientChoice->getSelectedItemPosition(), 0);
  EXPECT_EQ(p->recipient, "");
  EXPECT_EQ(p->contextText->text.toString(), activity->t("chat.choose_recipient"));
  EXPECT_FALSE(p->input->isEnabled());
  // An online key is selected and opens the composer.
  activity->privateChat("p-bruna/bruna");
  frame();
  advance(0);
  const auto q = popover();
  EXPECT_EQ(q->recipientChoice->getSelectedItemPosition(), 1);
  EXPECT_EQ(q->recipient, "p-bruna/bruna");
  EXPECT_TRUE(q->input->isEnabled());
}

TEST_F(ChatPopover, APrivateTabWithNoOneChosenAsksForAPlayerOnce) {
  messages({}, R"(, "devizu": [{"id": "p-bruna/bruna", "name": "Bruna"}])");
  const auto p = openChat();
  click("private");
  frame();
  advance(0);
  const std::string choose = activity->t("chat.choose_recipient");
  // Said once, by the choice's first row, which the choice shows.
  EXPECT_EQ(p->recipientChoice->getSelectedItem(), choose);
  EXPECT_EQ(said(choose), 1);
  // Still nothing can be sent until a player is chosen.
  EXPECT_FALSE(p->input->isEnabled());
  EXPECT_EQ(p->input->hint.toString(),
            activity->t("chat.channel_hint", activity->t("chat.channel.private")));
}

TEST_F(ChatPopover, AReceivedPrivateLineChoosesItsSenderForTheReply) {
  const std::string devizu =
      R"(, "devizu": [{"id": "p-b/b", "name": "Bruna"}, {"id": "p-ivo/ivo", "name": "Ivo"}])";
  const auto whisper = [](const std::string& id, const std::string& from, double time) {
    JSONObject m(message(id, "private", time));
    m.put("senderId", from);
    return m.toString();
  };
  messages({whisper("m1", "p-b/b", 10)}, devizu);
  auto p = openChat();
  click("private");
  frame();
  advance(0);
  EXPECT_EQ(p->recipient, "p-b/b");
  EXPECT_EQ(p->recipientChoice->getSelectedItemPosition(), 1);
  EXPECT_TRUE(p->input->isEnabled());
  // The player picks nobody: the same lines leave that choice alone...
  p->recipientChoice->setSelection(0);
  frame();
  advance(0);
  ASSERT_EQ(p->recipient, "");
  activity->refreshChat();
  frame();
  advance(0);
  EXPECT_EQ(p->recipient, "");
  // ...until another line comes: a line of the player's own, none; Ivo's,
  // him.
  JSONObject mine(message("m2", "private", 11));
  mine.put("senderId", "c1/c1");
  messages({whisper("m1", "p-b/b", 10), mine.toString()}, devizu);
  activity->refreshChat();
  frame();
  advance(0);
  EXPECT_EQ(p->recipient, "");
  messages({whisper("m1", "p-b/b", 10), mine.toString(), whisper("m3", "p-ivo/ivo", 12)}, devizu);
  activity->refreshChat();
  frame();
  advance(0);
  EXPECT_EQ(p->recipient, "p-ivo/ivo");
  EXPECT_EQ(p->recipientChoice->getSelectedItemPosition(), 2);
  // A chosen recipient is not taken away by the next line, and a sender no
  // longer online is not chosen.
  messages({whisper("m4", "p-b/b", 13)}, devizu);
  activity->refreshChat();
  EXPECT_EQ(p->recipient, "p-ivo/ivo");
  activity->dismissChat();
  messages({whisper("m5", "p-zed/zed", 14)}, devizu);
  p = openChat();
  EXPECT_EQ(p->recipient, "");
}

TEST_F(ChatPopover, ASavedLineStaysWithTheCharacterThatTypedIt) {
  openChat();
  type("meio escrito");
  activity->chat();
  activity->stopWorld();
  enterWorld();
  EXPECT_EQ(openChat()->input->text.toString(), "meio escrito");
  activity->chat();
  activity->characterId = "c2";
  EXPECT_EQ(openChat()->input->text.toString(), "");
  activity->chat();
  activity->characterId = "c1";
  activity->account = "outra";
  EXPECT_EQ(openChat()->input->text.toString(), "");
}

TEST_F(ChatPopover, TheEmojiButtonAppendsAndFocuses) {
  const auto p = openChat();
  type("oi");
  p->emojiButton->performClick();
  EXPECT_EQ(p->input->text.toString(), "oi\u263A");
  EXPECT_TRUE(p->input->isFocused());
  EXPECT_EQ(MainActivityProbe::chatDraft(*activity), "oi\u263A");
}

TEST_F(ChatPopover, TypingGoesOnAfterTheEmojiAndAfterALineTakenUpAgain) {
  auto p = openChat();
  p->input->requestFocus();
  const auto keys = [&](const std::string& text) {
    for (const char c : text) popover()->input->onCharTyped(static_cast<char32_t>(c));
  };
  keys("ab");
  p->emojiButton->performClick();
  keys("cd");
  EXPECT_EQ(p->input->text.toString(), "ab\u263Acd");
  // Closed and opened again, the caret stands at the end of the saved line.
  activity->chat();
  p = openChat();
  p->input->requestFocus();
  keys("!");
  EXPECT_EQ(p->input->text.toString(), "ab\u263Acd!");
}

TEST_F(ChatPopover, EscapeAndBackCancelTheLineTheChatCommandKeepsIt) {
  struct Case {
    const char* how;
    std::function<void()> close;
    const char* kept;
  };
  const Case cases[] = {
      {"escape",
       [&] {
         // While the line is typed the activity leaves Escape to the
         // client, which hands it on as Back to the window that types.
         droid::KeyEvent escape(droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::KEYCODE_ESCAPE);
         EXPECT_FALSE(activity->onKeyDown(escape.getKeyCode(), escape));
         for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
           droid::KeyEvent back(action, droid::KeyEvent::KEYCODE_BACK);
           droid::UiHost::get()->dispatchKey(back);
         }
         advance(0);
       },
       ""},
      {"back", [&] { activity->onBackPressed(); }, ""},
      {"chat command", [&] { activity->chat(); }, "sim"},
  };
  for (const Case& c : cases) {
    auto p = openChat();
    p->input->requestFocus();
    for (const char ch : std::string("sim")) p->input->onCharTyped(static_cast<char32_t>(ch));
    c.close();
    ASSERT_FALSE(NativeChatPopover::isOpen(activity.get())) << c.how;
    p = openChat();
    p->input->requestFocus();
    for (const char ch : std::string(" ok")) p->input->onCharTyped(static_cast<char32_t>(ch));
    EXPECT_EQ(p->input->text.toString(), std::string(c.kept) + " ok") << c.how;
    activity->chat();
    MainActivityProbe::chatDraft(*activity).clear();
  }
}

}  // namespace
}  // namespace orvek
