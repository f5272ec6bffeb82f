// The conversation window: the speaker's header, what is said, the answer
// buttons, the keyword row and the journal button, from one "genesis"
// section.
#include "game/features/NativeGenesis.h"

#include <algorithm>
#include <memory>
#include <string>

#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/diag/FailureLog.h"
#include "game/features/Portrait.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using Linear = droid::LinearLayout::LayoutParams;

using droid::LayoutParams;
constexpr const char* kTag = "Genesis";
// The most texts logged and portraits recorded once per activity.
constexpr size_t kNotedLimit = 64;
// The most units of a server text shaped for a caption and for a body.
constexpr int kCaptionLimit = plaintext::kLineUnits;
// The most answers a conversation offers at once.
constexpr int kOptionsShown = 12;
constexpr int kBodyLimit = plaintext::kTextUnits;

// A server text cut to `limit` UTF-16 units before it is shaped, never inside
// a surrogate pair, its line breaks kept.
std::string cut(const std::string& text, int limit) { return plaintext::shown(text, limit, true); }

// Adds the view to the column at full width and natural height, `gap`
// skin units below the view before it.
void add(const CartoonSkin& skin, droid::LinearLayout* column,
         const std::shared_ptr<droid::View>& view, float gap) {
  auto params = std::make_shared<Linear>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  params->topMargin = skin.u(gap);
  column->addView(view, params);
}

}  // namespace

NativeGenesis::NativeGenesis(CommandContext* activity) : activity(activity) {}

bool NativeGenesis::sign(const std::string& source) { return source.rfind("sign/", 0) == 0; }

bool NativeGenesis::farewell(const std::string& choice) {
  return choice == "bye" || choice == "leave";
}

void NativeGenesis::genesisWindow(const droid::JSONObject& section) {
  const droid::JSONObject genesis = section ? section : droid::JSONObject();
  if (genesis.has("entries")) {
    genesisJournal(genesis, "", "", 0);
    return;
  }
  CommandContext* a = activity;
  const std::string source = genesis.optString("source");
  // A farewell ends the conversation: the speaker's last words after the
  // player took leave ("Good hunting!" after "Goodbye."), with nothing more
  // to answer. The window closes and the words stay a moment in the notice.
  // Every other step stays in the window until the player closes it.
  const bool ending = !answered_.empty() && answered_ == source && !genesis.has("options");
  answered_.clear();
  if (ending) {
    if (a->windows().windowKey == "genesis") a->windows().closeDialog();
    const std::string said = cut(genesis.optString("body"), kCaptionLimit);
    if (!said.empty()) {
      const std::string speaker = genesis.has("title")
                                      ? cut(genesis.optString("title"), kCaptionLimit)
                                      : a->t("genesis.talk");
      a->notices().tell(speaker.empty() ? said : a->t("genesis.farewell", speaker, said));
    }
    return;
  }
  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  const std::shared_ptr<droid::LinearLayout> column = a->col();

  if (genesis.has("portraitId") || !genesis.optString("profession").empty()) {
    add(*skin, column.get(), header(genesis), 0);
  }
  if (genesis.has("body")) {
    auto body = skin->label(cut(genesis.optString("body"), kBodyLimit), 16, skin->palette.ink, 700);
    body->setLineSpacing(0.0f, 1.3f);
    body->setTag(droid::Obj(std::string("genesis.body")));
    add(*skin, column.get(), body, column->getChildCount() == 0 ? 0 : 12);
  }
  int options = 0;
  for (const droid::JSONObject& option : Json::list(Json::array(genesis, "options"))) {
    if (options++ >= kOptionsShown) break;
    const std::string id = option.optString("id");
    auto answer = skin->button(cut(option.optString("title"), kCaptionLimit),
                               CartoonSkin::Kind::Base, droid::Runnable([this, source, option] {
                                 answered_ = farewell(option.optString("id")) ? source : "";
                                 activity->commands().genesisRequest("genesisChoose", source,
                                                                     option.optString("id"), "");
                               }));
    answer->setMinHeight(skin->u(52));
    answer->setMinimumHeight(skin->u(52));
    answer->setTag(droid::Obj("genesis.option." + id));
    add(*skin, column.get(), answer, 12);
  }
  if (genesis.has("options") && !sign(source)) {
    const std::shared_ptr<droid::LinearLayout> row = a->row();
    const std::string hint = a->t("genesis.keyword");
    const std::shared_ptr<droid::EditText> field = a->input(hint, false);
    field->contentDescription = hint;
    row->addView(field, std::make_shared<Linear>(0, LayoutParams::MATCH_PARENT, 1.0f));
    const std::weak_ptr<droid::EditText> typed = field;
    auto ask = skin->button(
        a->t("genesis.ask"), CartoonSkin::Kind::Gold, droid::Runnable([this, source, typed] {
          const std::shared_ptr<droid::EditText> keyword = typed.lock();
          answered_.clear();
          activity->commands().genesisRequest("genesisChoose", source, "",
                                              keyword ? keyword->text.toString() : std::string());
        }));
    NativeGameplayWindows::pressOnEnter(*field, ask);
    auto askParams =
        std::make_shared<Linear>(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    askParams->leftMargin = skin->u(10);
    row->addView(ask, askParams);
    add(*skin, column.get(), row, 12);
  }
  add(*skin, column.get(),
      skin->button(a->t("genesis.journal"), CartoonSkin::Kind::Base, droid::Runnable([this] {
                     activity->commands().genesisRequest("genesisJournal", "", "", "");
                   })),
      12);

  const std::string title =
      genesis.has("title") ? cut(genesis.optString("title"), kCaptionLimit) : a->t("genesis.talk");
  NativeGameplayWindows::open(a, title, a->scroll(column), "genesis",
                              NativeGameplayWindows::Sizing::Steady);
}

std::shared_ptr<droid::LinearLayout> NativeGenesis::header(const droid::JSONObject& genesis) {
  CommandContext* a = activity;
  const std::shared_ptr<CartoonSkin> skin = a->windows().cartoon();
  const std::shared_ptr<droid::LinearLayout> row = a->row();
  row->setBackground(skin->group());
  row->setPadding(skin->u(14), skin->u(10), skin->u(14), skin->u(10));
  if (genesis.has("portraitId")) {
    const droid::JSONObject definition =
        Json::find(Json::array(a->state().catalog, "npcs"), genesis.optString("portraitId"));
    if (definition.length() > 0) {
      auto params = std::make_shared<Linear>(skin->u(60), skin->u(63));
      params->rightMargin = skin->u(14);
      row->addView(portrait(definition), params);
    }
  }
  const std::string profession = genesis.optString("profession");
  if (!profession.empty()) {
    row->addView(skin->section(cut(profession, kCaptionLimit)),
                 std::make_shared<Linear>(0, LayoutParams::WRAP_CONTENT, 1.0f));
  }
  return row;
}

std::shared_ptr<droid::View> NativeGenesis::portrait(const droid::JSONObject& definition) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  std::shared_ptr<droid::ImageView> picture;
  try {
    picture = Portrait::draw(activity, definition);
  } catch (const std::exception& e) {
    // The header keeps its empty frame; each portrait is told once.
    const std::string id = definition.optString("id");
    if (failedPortraits_.size() < kNotedLimit && failedPortraits_.insert(id).second) {
      FailureLog::record(activity, "game", e);
    }
    picture = std::make_shared<droid::ImageView>(activity);
  }
  picture->setBackground(skin->chunky(CartoonSkin::Kind::Base, 14, 3));
  picture->setPadding(skin->u(5), skin->u(5), skin->u(5), skin->u(8));
  return picture;
}

void NativeGenesis::noteOnce(const std::string& text) {
  if (noted_.size() >= kNotedLimit || !noted_.insert(text).second) return;
  droid::Log::w(kTag, text);
}

}  // namespace orvek
