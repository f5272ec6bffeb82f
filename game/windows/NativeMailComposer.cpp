// The mail composer: the recipient field with its picker of three matching
// contacts, the subject and the message, and the send button; what is typed
// lives in the one draft, which outlives the window's rebuilds.
#include <functional>
#include <random>
#include <utility>

#include "droid/lang/casemap.h"
#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/features/NpcWindow.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/NativeMail.h"

namespace orvek {

namespace {

// A random version-4 UUID in lower case.
std::string randomUuid() {
  // Sixteen random bytes are written as 32 hex digits with a dash before bytes 4, 6, 8 and 10,
  // which gives the usual 8-4-4-4-12 grouping and the 36 characters reserved below.
  std::random_device device("default");
  static const char* const kDigits = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (int i = 0; i < 16; ++i) {
    unsigned byte = device() & 0xFFu;
    // The high half of byte 6 is replaced by the version, 4: a drawn 0xAB becomes 0x4B.
    if (i == 6) byte = (byte & 0x0Fu) | 0x40u;
    // The top two bits of byte 8 are forced to binary 10, the variant mark, so its first digit is
    // 8, 9, a or b: a drawn 0xFF becomes 0xBF.
    if (i == 8) byte = (byte & 0x3Fu) | 0x80u;
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0Fu];
  }
  return out;
}

// Tells its function the whole text after every change.
class TextChanged : public droid::TextWatcher {
 public:
  explicit TextChanged(std::function<void(const std::string&)> changed)
      : changed_(std::move(changed)) {}
  // Hands over a copy of the text as a string, so the function may keep it after the edit is over.
  void afterTextChanged(droid::CharSequence& text) override { changed_(text.toString()); }

 private:
  std::function<void(const std::string&)> changed_;
};

bool portrait(CommandContext* activity) {
  const auto [width, height] = activity->contentSize();
  // A square window counts as landscape and gets the two columns.
  return height > width;
}

std::shared_ptr<droid::LinearLayout::LayoutParams> weighted() {
  // Zero width with weight 1 makes siblings share the row equally, whatever their content
  // measures.
  return std::make_shared<droid::LinearLayout::LayoutParams>(0, droid::LayoutParams::WRAP_CONTENT,
                                                             1.0f);
}

}  // namespace

// The nonce exists from the start, so the first press of send already has one.
NativeMail::Draft::Draft() : nonce(randomUuid()) {}

void NativeMail::Draft::renew() { nonce = randomUuid(); }

std::vector<droid::JSONObject> NativeMail::matches(const std::string& query) {
  // The query is trimmed and lowered once, and each name is lowered in turn: " AN" finds both
  // "Ana" and "Joana", since the match may sit anywhere in the name.
  const std::string q = droid::jstr::toLowerCase(droid::jstr::trim(query));
  std::vector<droid::JSONObject> out;
  for (const droid::JSONObject& contact : Json::list(contacts)) {
    // The contacts are taken in the order they are kept, so the first three matches win and no
    // ranking is done.
    if (out.size() >= 3) break;
    if (droid::jstr::contains(droid::jstr::toLowerCase(contact.optString("name")), q)) {
      out.push_back(contact);
    }
  }
  return out;
}

// The value is set here, before the caller can attach a watcher to the returned field. Filling a
// field during a rebuild therefore never reports itself as typing.
std::shared_ptr<droid::EditText> NativeMail::field(CommandContext* activity,
                                                   droid::LinearLayout* layout,
                                                   const std::string& caption,
                                                   const std::string& value, int maximum,
                                                   bool multiLine) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  // The first caption of a layout sits at its top; a later one keeps a gap of 10 from the field
  // above.
  NpcWindow::add(activity, layout, skin->label(caption, 13, skin->palette.label, 900),
                 layout->getChildCount() == 0 ? 0 : 10);
  auto input = skin->field("");
  input->contentDescription = caption;
  // The filter is in place before setText below, so a starting value is held to the same limit as
  // typed text.
  input->filters = {std::make_shared<droid::InputFilter::LengthFilter>(maximum)};
  if (multiLine) {
    input->setSingleLine(false);
    input->setInputType(0x24001);
    input->setMinLines(4);
    input->setMaxLines(4);
    input->setGravity(droid::Gravity::TOP | droid::Gravity::START);
  }
  input->setText(value);
  NpcWindow::add(activity, layout, input, 4);
  return input;
}

// Builds the composer from the draft and binds each field back to it. The closures hold this draft
// itself, not the static one, so a window still on screen keeps writing to its own letter after
// answer() has put another in its place.
std::shared_ptr<droid::View> NativeMail::compose(CommandContext* activity) {
  if (!draft) draft = std::make_shared<Draft>();
  const std::shared_ptr<Draft> held = draft;
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto body = activity->col();
  auto left = activity->col();
  // In portrait both names stand for the same column, so the subject and message fall below the
  // recipient; in landscape right becomes a column of its own.
  std::shared_ptr<droid::LinearLayout> right = left;
  if (portrait(activity)) {
    body->addView(left);
  } else {
    auto columns = activity->row();
    columns->setGravity(droid::Gravity::TOP);
    right = activity->col();
    columns->addView(left, weighted());
    auto params = weighted();
    params->leftMargin = skin->u(18);
    columns->addView(right, params);
    body->addView(columns);
  }

  auto to = field(activity, left.get(), activity->t("mail.to"), held->recipient, 128, false);
  to->setTag(droid::Obj(std::string("mail.to")));
  NpcWindow::add(activity, left.get(),
                 skin->label(activity->t("mail.choose"), 13, skin->palette.label, 900), 8);
  auto picks = activity->row();
  // The contacts' names read in one size, the longest setting it.
  NativeGameplayWindows::oneSize(picks.get());
  NpcWindow::add(activity, left.get(), picks, 4);

  // The views own the closures made below, so those reach the activity, the row and the recipient
  // field weakly. Strong pointers there would make the views keep themselves alive.
  const std::weak_ptr<GameContext> weak = activity->weak_from_this();
  const std::weak_ptr<droid::LinearLayout> row = picks;
  const std::weak_ptr<droid::EditText> recipientField = to;
  // Fills the contact row: the matches of the typed name, then empty cells
  // up to three.
  auto picker = std::make_shared<std::function<void()>>();
  *picker = [weak, row, recipientField, held]() {
    const auto self = std::static_pointer_cast<CommandContext>(weak.lock());
    const auto cells = row.lock();
    if (!self || !cells) return;
    const std::shared_ptr<CartoonSkin> look = self->windows().cartoon();
    // The row is emptied first because the picker runs again after every change of the recipient's
    // text.
    cells->removeAllViews();
    for (const droid::JSONObject& contact : matches(held->recipient)) {
      const std::string id = contact.optString("id");
      const std::string name = plaintext::shown(contact.optString("name"), NAME_UNITS);
      const std::weak_ptr<GameContext> owner = self;
      // The cell is marked as chosen by id, not by name, so of two contacts with the same name
      // only the picked one is lit.
      auto choice = look->choice(name, id == held->recipientId,
                                 droid::Runnable([owner, recipientField, held, id, name] {
                                   const auto field = recipientField.lock();
                                   if (field) field->setText(name);
                                   // The order matters: setText runs the recipient's watcher,
                                   // which clears recipientId. The id is therefore stored after
                                   // it, and the window is built again so that the picker shows
                                   // the chosen cell.
                                   held->recipientId = id;
                                   if (const auto back = owner.lock()) {
                                     render(static_cast<CommandContext*>(back.get()));
                                   }
                                 }));
      choice->setTextSize(0, look->unit() * 14);
      // A third of the column: narrow sides, and a name too long for it
      // shrinks to stay whole on its one line.
      choice->setPadding(look->u(6), choice->getPaddingTop(), look->u(6),
                         choice->getPaddingBottom());
      NativeGameplayWindows::fit(choice.get(), 1);
      // The class name comes from the catalog by the contact's classId, and a contact without a
      // level is described as level 1.
      const droid::JSONObject type =
          Json::find(Json::array(self->state().catalog, "classes"), contact.optString("classId"));
      choice->contentDescription = name + " \u00B7 " +
                                   self->t("auth.class_level", type.optString("name"),
                                           self->i18n->integer(contact.optLong("level", 1)));
      choice->setTag(droid::Obj("mail.contact." + id));
      auto params = weighted();
      if (cells->getChildCount() > 0) params->leftMargin = look->u(8);
      cells->addView(choice, params);
    }
    // The empty cells carry the same weight as real ones, so a single match still takes a third of
    // the row instead of stretching across it.
    while (cells->getChildCount() < 3) {
      auto params = std::make_shared<droid::LinearLayout::LayoutParams>(0, look->u(46), 1.0f);
      if (cells->getChildCount() > 0) params->leftMargin = look->u(8);
      cells->addView(std::make_shared<droid::View>(self.get()), params);
    }
  };
  (*picker)();
  // Attached only after field() has put the recipient in, so a rebuild keeps the chosen id. Any
  // later edit drops the id, because the text may no longer name that contact, and then refreshes
  // the matches.
  to->watchers.push_back(std::make_shared<TextChanged>([held, picker](const std::string& text) {
    held->recipient = text;
    held->recipientId.clear();
    (*picker)();
  }));

  auto subject =
      field(activity, right.get(), activity->t("mail.subject"), held->subject, 64, false);
  subject->setTag(droid::Obj(std::string("mail.subject")));
  subject->watchers.push_back(
      std::make_shared<TextChanged>([held](const std::string& text) { held->subject = text; }));
  // The field counts UTF-16 units while send() counts code points: 1000 emoji of two units each
  // just fit and may be sent, but 1500 plain letters also fit and are refused on send.
  auto message = field(activity, right.get(), activity->t("mail.message"), held->text, 2000, true);
  message->setTag(droid::Obj(std::string("mail.message")));
  message->watchers.push_back(
      std::make_shared<TextChanged>([held](const std::string& text) { held->text = text; }));

  // The press needs the button, which does not exist until the call below returns. The shared cell
  // is filled right after, and being weak it does not make the button own itself.
  auto cell = std::make_shared<std::weak_ptr<droid::View>>();
  auto sendButton = skin->button(activity->t("mail.send"), CartoonSkin::Kind::Gold,
                                 droid::Runnable([weak, held, cell] {
                                   const auto self = weak.lock();
                                   if (self)
                                     send(static_cast<CommandContext*>(self.get()), held, cell);
                                 }));
  *cell = sendButton;
  sendButton->setTag(droid::Obj(std::string("mail.send")));
  NpcWindow::add(activity, body.get(), sendButton, 12);
  return body;
}

void NativeMail::send(CommandContext* activity, const std::shared_ptr<Draft>& sent,
                      const std::shared_ptr<std::weak_ptr<droid::View>>& button) {
  // Checked before anything changes, so a letter that is too long keeps its draft, its nonce and
  // an enabled button.
  if (plaintext::codePoints(sent->text) > SEND_POINTS) {
    activity->notices().toast(activity->t("mail.too_long"), true);
    return;
  }
  const auto pressed = button->lock();
  if (!pressed) return;
  // Stays disabled until the answer comes, so a second press cannot send the same letter twice.
  pressed->setEnabled(false);
  droid::JSONObject body;
  // A picked contact goes by id; a name typed by hand goes as typed.
  body.put("recipient", sent->recipientId.empty() ? sent->recipient : sent->recipientId);
  body.put("subject", sent->subject);
  body.put("text", sent->text);
  body.put("nonce", sent->nonce);
  // Weak, so that a waiting answer does not keep alive a draft that the player has already
  // replaced.
  const std::weak_ptr<Draft> letter = sent;
  const droid::Runnable failed([button, letter] {
    if (const auto refused = letter.lock()) refused->renew();
    if (const auto again = button->lock()) again->setEnabled(true);
  });
  const std::weak_ptr<GameContext> weak = activity->weak_from_this();
  const int id =
      activity->commands().actionAfter("mailSend", body, droid::Runnable([weak, letter] {
                                         // A letter begun since (a reply) is not the one that left.
                                         if (draft && draft == letter.lock()) draft.reset();
                                         mode = "list";
                                         folder = "sent";
                                         page = 0;
                                         if (const auto self = weak.lock())
                                           reload(static_cast<CommandContext*>(self.get()));
                                       }),
                                       failed);
  // An id of 0 is treated as a refusal: the same steps run here at once, renewing the nonce and
  // enabling the button again.
  if (id == 0) failed.run();
}

// Replaces whatever draft was kept, so unsent text in it is dropped. The other party is the sender
// of an inbox letter, and the recipient of a sent one.
void NativeMail::answer(CommandContext* activity, const droid::JSONObject& letter) {
  auto fresh = std::make_shared<Draft>();
  if (inbox()) {
    fresh->recipient = letter.optString("from");
    fresh->recipientId = letter.optString("fromId");
  } else {
    fresh->recipient = letter.optString("to");
    fresh->recipientId = letter.optString("toId");
  }
  // The prefix counts towards the 64 code points, so a subject of 64 loses its last four. It is
  // added without looking for an earlier one: "Re: Hi" becomes "Re: Re: Hi".
  fresh->subject = plaintext::firstCodePoints("Re: " + plaintext::text(letter, "subject"), 64);
  draft = std::move(fresh);
  mode = "compose";
  focusDraft = true;
  render(activity);
}

}  // namespace orvek
