#pragma once
// The item card through the real inventory on the real UI host: the
// inventory's activity and catalogue, with the game actions the card sends
// kept instead of sent, each answered with success or error on demand.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/popup.h"
#include "game/inventory/inventory_fixture.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/session/ActionSender.h"

namespace orvek::test {

struct Sent {
  std::string type;
  droid::JSONObject body;
  droid::Runnable onReply;
  droid::Runnable onError;
};

// Keeps every action; `connected` false refuses them as a lost connection does.
class KeptActions : public ActionSender {
 public:
  int actionAfter(const std::string& type, droid::JSONObject body, droid::Runnable onReply,
                  droid::Runnable onError) override {
    if (!connected) return 0;
    sent.push_back({type, std::move(body), std::move(onReply), std::move(onError)});
    return static_cast<int>(sent.size());
  }
  void action(const std::string& type, droid::JSONObject body) override {
    actionAfter(type, std::move(body), droid::Runnable(), droid::Runnable());
  }
  std::vector<Sent> sent;
  bool connected = true;
};

class CardActivity : public SoundLog {
 public:
  using SoundLog::SoundLog;
  ActionSender& actions() override { return kept; }
  KeptActions kept;
};

class CardTest : public InventoryTest {
 protected:
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    return std::make_shared<CardActivity>(std::move(setup));
  }
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"item-tooltip-v2/stats", "item-tooltip-v2/types", "equipment"});
    InventoryTest::configure(setup);
  }
  void TearDown() override {
    if (NativeItemCard::shown) NativeItemCard::shown->dismiss();
    advance(0);
    InventoryTest::TearDown();
  }
  KeptActions& kept() { return static_cast<CardActivity&>(*activity).kept; }

  // The card on screen, laid out; null when none shows.
  std::shared_ptr<NativeItemCard> card() {
    settle();
    const std::shared_ptr<NativeItemCard> shown = NativeItemCard::shown;
    return shown && shown->popup && shown->popup->isShowing() ? shown : nullptr;
  }
  droid::View* inCard(const std::string& tag) {
    const auto c = NativeItemCard::shown;
    return c ? c->holder->findViewWithTag(droid::Obj(tag)) : nullptr;
  }
  // The view of the window on top of the host whose text is that.
  droid::View* topText(const std::string& wanted) {
    return find(topWindow(*host), [&](droid::View* v) { return text(v) == wanted; });
  }
  // The captions of the action row's buttons, in order.
  std::vector<std::string> buttons(NativeItemCard& card) {
    std::vector<std::string> out;
    const std::shared_ptr<droid::View> row = card.actions();
    if (!row) return out;
    for (droid::View* v : all(row.get(), [](droid::View* v) {
           return dynamic_cast<droid::Button*>(v) != nullptr;
         })) {
      out.push_back(text(v) + (v->isEnabled() ? "" : " (off)"));
    }
    return out;
  }
};

}  // namespace orvek::test
