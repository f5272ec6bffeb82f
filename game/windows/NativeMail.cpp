/*
 * Keeps the mail of one character in static state and draws the mail window from it. A server
 * message enters through receive(), which replaces the letters and contacts and calls render().
 * The buttons change the mode, folder, page or letter and call render() again, which rebuilds the
 * whole window, so a change of state shows up only after a render. Reading and deleting wait for
 * the server's answer before the state moves on. own() runs before the state is used for a
 * message, an event or a drawing, and empties it when the account or character has changed.
 */
#include "game/windows/NativeMail.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <unordered_set>
#include <variant>

#include "droid/app/dialog.h"
#include "droid/lang/datetime.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/diag/FailureLog.h"
#include "game/features/NpcWindow.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/windows/AskFirst.h"

namespace orvek {

namespace {

bool portrait(CommandContext* activity) {
  // A square content area counts as landscape.
  const auto [width, height] = activity->contentSize();
  return height > width;
}

// Each distinct failure text is recorded once per process (at most 64
// texts are remembered). The texts are the client's own: no letter, name
// or subject is ever part of one.
void recordOnce(CommandContext* activity, const std::exception& e) {
  static std::unordered_set<std::string> told;
  const std::string text = FailureLog::className(e) + ": " + e.what();
  if (told.count(text)) return;
  // Once 64 texts are remembered, a further new one is no longer added and is therefore recorded
  // each time it occurs. The limit bounds the memory, not the log.
  if (told.size() < 64) told.insert(text);
  FailureLog::record(activity, "game", e);
}

// A width of 0 with weight 1 makes the views of a row share the free width; views with the same
// weight and no other width come out equal.
std::shared_ptr<droid::LinearLayout::LayoutParams> weighted() {
  return std::make_shared<droid::LinearLayout::LayoutParams>(0, droid::LayoutParams::WRAP_CONTENT,
                                                             1.0f);
}

std::shared_ptr<GameContext> strong(const std::weak_ptr<GameContext>& weak) { return weak.lock(); }

CommandContext* commands(const std::shared_ptr<GameContext>& context) {
  // The cast is unchecked, so the context must really be a CommandContext. An empty pointer stays
  // null.
  return static_cast<CommandContext*>(context.get());
}

// A letter's subject as its lines show it: one sent without any reads as
// such rather than as nothing.
std::string subjectOf(CommandContext* activity, const droid::JSONObject& letter) {
  const std::string subject =
      plaintext::shown(plaintext::text(letter, "subject"), NativeMail::SUBJECT_UNITS);
  // Trimming serves the test alone: a subject of nothing but blanks counts as missing, while any
  // other is shown with its blanks.
  return droid::jstr::trim(subject).empty() ? activity->t("mail.no_subject") : subject;
}

}  // namespace

// This state is static and outlives the window, so a rebuilt window shows the same tab, page and
// draft. The listeners change it directly and then call render().
droid::JSONObject NativeMail::data;
droid::JSONArray NativeMail::contacts;
std::string NativeMail::mode = "list";
std::string NativeMail::folder = "inbox";
int NativeMail::page = 0;
std::string NativeMail::letterId;
std::shared_ptr<NativeMail::Draft> NativeMail::draft;
bool NativeMail::focusDraft = false;
UnreadLetters NativeMail::unread;

namespace {

// Sends "mailDelete"; the button is off until the answer, and a deleted
// letter is told.
void deleteLetter(CommandContext* activity, const std::string& id,
                  const std::shared_ptr<std::weak_ptr<droid::View>>& cell) {
  // The cell is empty once the button has been destroyed, for example because the window was
  // rebuilt while the question stood open. Nothing is sent then.
  const auto button = cell->lock();
  if (!button) return;
  button->setEnabled(false);
  const droid::Runnable failed([cell] {
    if (const auto again = cell->lock()) again->setEnabled(true);
  });
  const std::weak_ptr<GameContext> owner = activity->weak_from_this();
  const int sent = activity->commands().actionAfter(
      "mailDelete", Json::obj("mailId", id), droid::Runnable([owner] {
        // The mode is changed even if the activity is gone, so that the next drawing does not look
        // for the deleted letter.
        NativeMail::mode = "list";
        if (const auto back = strong(owner)) {
          back->notices().toast(back->t("mail.deleted"), false);
          NativeMail::reload(commands(back));
        }
      }),
      failed);
  // A result of 0 is treated as a request that was not sent: the button is switched on again at
  // once, since no answer can be expected to do it.
  if (sent == 0) failed.run();
}

}  // namespace
// The account and character to whom the static state belongs.
std::pair<std::string, std::string> NativeMail::owner_;

// Empties the state when another account or character plays, so that no letter, draft or count of
// one character is shown to the next. For the same owner it changes nothing, which makes it cheap
// to call at every entry.
void NativeMail::own(CommandContext* activity) {
  std::pair<std::string, std::string> who{activity->state().account, activity->state().characterId};
  if (who == owner_) return;
  owner_ = std::move(who);
  data = droid::JSONObject();
  contacts = droid::JSONArray();
  mode = "list";
  folder = "inbox";
  page = 0;
  letterId.clear();
  draft.reset();
  focusDraft = false;
  unread.reset();
}

void NativeMail::heard(CommandContext* activity, const droid::JSONObject& event) {
  own(activity);
  const droid::JSONArray args = event.optJSONArray("messageArgs");
  // The number is accepted in two alternatives of the variant: index 3 is passed on as it is,
  // index 4 is first brought into the range of long long. The indices depend on the order of the
  // types in droid::Obj.
  const droid::Obj waiting = args ? args.opt(0) : droid::Obj();
  if (event.optString("messageKey") == "main.event.mail_unread" &&
      (waiting.index() == 3 || waiting.index() == 4)) {
    unread.told(waiting.index() == 3 ? std::get<3>(waiting)
                                     : saturated<long long>(std::get<4>(waiting)));
  } else {
    // Without a usable number the event still tells that a letter came, so it is noted as an
    // arrival instead of a total.
    unread.arrived();
  }
}

bool NativeMail::showing(CommandContext* activity) {
  const WindowShell& shell = activity->windows();
  return shell.shows("mail");
}

bool NativeMail::inbox() { return folder == "inbox"; }

std::vector<droid::JSONObject> NativeMail::letters() {
  return Json::list(Json::array(data, folder));
}

void NativeMail::receive(CommandContext* activity, const droid::JSONObject& message) {
  own(activity);
  // A window that is not showing starts at the first page of the inbox. One that is showing keeps
  // its mode, folder and page, so a refresh does not throw the player out of a letter or a draft.
  if (!showing(activity)) {
    mode = "list";
    folder = "inbox";
    page = 0;
  }
  data = Json::object(message, "data");
  contacts = Json::array(message, "contacts");
  // The list of letters is more exact than the events heard before it, so the unread state is set
  // from it again.
  unread.inbox(Json::list(Json::array(data, "inbox")));
  render(activity);
}

void NativeMail::render(CommandContext* activity) {
  own(activity);
  // The field that has the typing keeps it when the window is made again.
  std::string typing;
  // Remembers the tag of the focused text field before the views are replaced. The tag is the link
  // between the old field and the new one, so the tags of the fields must stay the same from one
  // drawing to the next.
  if (showing(activity)) {
    droid::View* focused = activity->windows().openDialog->getWindow()->getDecorView()->findFocus();
    if (dynamic_cast<droid::EditText*>(focused)) {
      if (const auto* tag = std::get_if<std::string>(&focused->getTag())) typing = *tag;
    }
  }
  try {
    const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
    const bool tall = portrait(activity);
    auto column = activity->col();
    auto tabs = activity->row();
    column->addView(tabs);
    const std::weak_ptr<GameContext> weak = activity->weak_from_this();
    struct Tab {
      const char* key;
      const char* caption;
      bool selected;
      droid::Runnable press;
    };
    // The tabs change the state first and draw afterwards, because render() reads nothing but the
    // state. Refresh is the exception: it sends a request and leaves the present page standing.
    const Tab list[] = {
        {"inbox", "mail.inbox", mode != "compose" && folder == "inbox", droid::Runnable([weak] {
           if (const auto self = strong(weak)) {
             mode = "list";
             folder = "inbox";
             page = 0;
             render(commands(self));
           }
         })},
        {"sent", "mail.sent", mode != "compose" && folder == "sent", droid::Runnable([weak] {
           if (const auto self = strong(weak)) {
             mode = "list";
             folder = "sent";
             page = 0;
             render(commands(self));
           }
         })},
        {"compose", "mail.compose", mode == "compose", droid::Runnable([weak] {
           if (const auto self = strong(weak)) {
             mode = "compose";
             focusDraft = true;
             render(commands(self));
           }
         })},
        {"refresh", "mail.refresh", false, droid::Runnable([weak] {
           if (const auto self = strong(weak)) reload(commands(self));
         })},
    };
    for (const Tab& tab : list) {
      // In portrait a new row begins after two tabs, so the four stand as two rows of two; in
      // landscape they share one row.
      if (tall && tabs->getChildCount() >= 2) {
        tabs = activity->row();
        NpcWindow::add(activity, column.get(), tabs, 8);
      }
      auto button = skin->tab(activity->t(tab.caption), tab.selected, tab.press);
      button->setSingleLine(true);
      button->setTag(droid::Obj("mail.tab." + std::string(tab.key)));
      auto params = weighted();
      if (tabs->getChildCount() > 0) params->leftMargin = skin->u(8);
      tabs->addView(button, params);
    }

    std::shared_ptr<droid::View> body;
    if (mode == "compose") {
      body = compose(activity);
    } else if (mode == "read") {
      // read() may set the mode back to "list" and return the list when its letter is gone, so the
      // mode can differ after this call.
      body = read(activity);
    } else {
      body = NativeMail::list(activity, tall ? PORTRAIT_PAGE : LANDSCAPE_PAGE);
    }
    NpcWindow::add(activity, column.get(), body, 12);
    NativeGameplayWindows::open(activity, activity->t("main.mail.title"), column, "mail",
                                NativeGameplayWindows::Sizing::Whole);
    if (mode == "compose") {
      // The compose tab asks for the first field still empty: with a recipient but no subject the
      // cursor goes to "mail.subject". This takes precedence over the field focused before.
      // compose() must have left a draft, since it is read here without a check.
      if (focusDraft) {
        typing = draft->recipient.empty() ? "mail.to"
                 : draft->subject.empty() ? "mail.subject"
                                          : "mail.message";
      }
      droid::View* field = typing.empty() ? nullptr : column->findViewWithTag(droid::Obj(typing));
      if (auto* input = dynamic_cast<droid::EditText*>(field)) {
        NativeGameplayWindows::typeAtEnd(*input);
      }
    }
  } catch (const std::exception& e) {
    // A failure ends here and does not reach the button or message that asked for the drawing.
    // What was thrown before open() leaves the earlier window as it was, although the state has
    // already changed. focusDraft is cleared in either case, so the request does not carry over.
    recordOnce(activity, e);
  }
  focusDraft = false;
}

std::shared_ptr<droid::View> NativeMail::list(CommandContext* activity, int pageSize) {
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  auto column = activity->col();
  const std::vector<droid::JSONObject> all = letters();
  if (all.empty()) {
    auto empty = skin->help(activity->t(inbox() ? "mail.empty_inbox" : "mail.empty_sent"));
    empty->setGravity(droid::Gravity::CENTER);
    empty->setTag(droid::Obj(std::string("mail.empty")));
    NpcWindow::add(activity, column.get(), empty, 18);
    return column;
  }
  // Rounds the number of pages up and pulls the page back into range, since letters may have gone
  // since the last drawing. With 11 letters, 4 a page, there are (11 + 3) / 4 = 3 pages; a page of
  // 5 becomes 2, and letters 8 to 10 are shown. The page size is at least 1, so the division is
  // defined.
  const long long n = static_cast<long long>(all.size());
  const long long s = std::max(pageSize, 1);
  const int pages = static_cast<int>((n + s - 1) / s);
  page = std::min(page, pages - 1);
  if (page <= 0) page = 0;
  const long long start = static_cast<long long>(page) * s;
  const long long end = std::min(start + s, n);
  const std::weak_ptr<GameContext> weak = activity->weak_from_this();
  const CartoonPalette& colours = skin->palette;
  for (long long i = start; i < end; ++i) {
    const droid::JSONObject letter = all[static_cast<size_t>(i)];
    const std::string id = letter.optString("id");
    // This local hides the static `unread` within the loop. Sent letters are not marked as new,
    // whatever their own flag says.
    const bool unread = inbox() && !letter.optBoolean("read", false);
    auto row = activity->row();
    if (unread) {
      row->setBackground(skin->chunky(CartoonSkin::Kind::Gold, 18, 4));
    } else {
      row->setBackground(skin->card());
    }
    row->setPadding(skin->u(14), skin->u(9), skin->u(10), skin->u(13));
    row->setTag(droid::Obj("mail.letter." + id));

    auto text = activity->col();
    row->addView(text, weighted());
    auto subject = skin->label(subjectOf(activity, letter), 16, colours.ink, 900);
    subject->setTag(droid::Obj("mail.subject." + id));
    subject->setMaxLines(1);
    subject->setSingleLine(true);
    subject->setEllipsize(droid::TextUtils::END);
    text->addView(subject);
    // Shows the other side of the letter: the sender in the inbox, the recipient among the sent
    // ones.
    const std::string name =
        plaintext::shown(plaintext::text(letter, inbox() ? "from" : "to"), NAME_UNITS);
    const std::string date = stamp(activity, letter.optLong("time", 0));
    std::string info = date.empty() ? name : name + " \u00B7 " + date;
    if (unread) info += " \u00B7 " + activity->t("mail.new");
    auto line = skin->label(info, 13, unread ? colours.ink : colours.help, 800);
    line->setTag(droid::Obj("mail.info." + id));
    NpcWindow::add(activity, text.get(), line, 3);

    auto open = skin->button(activity->t("mail.open"), CartoonSkin::Kind::Base,
                             droid::Runnable([weak, letter] {
                               if (const auto self = strong(weak))
                                 NativeMail::open(commands(self), letter);
                             }));
    open->setTag(droid::Obj("mail.open." + id));
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
        droid::LayoutParams::WRAP_CONTENT, droid::LayoutParams::WRAP_CONTENT);
    params->leftMargin = skin->u(10);
    row->addView(open, params);
    NpcWindow::add(activity, column.get(), row, i == start ? 0 : 8);
  }
  if (pages > 1) {
    auto pager = NativeGameplayWindows::pager(
        activity, page, pages,
        [weak](int to) {
          if (const auto self = strong(weak)) {
            page = to;
            render(commands(self));
          }
        },
        "mail");
    NpcWindow::add(activity, column.get(), pager, 10);
  }
  return column;
}

void NativeMail::open(CommandContext* activity, droid::JSONObject letter) {
  // Set before the request, because the answer compares it. If the player opens letter A and then
  // B before A is answered, A's answer finds B's id here and does not open the reading view.
  letterId = letter.optString("id");
  // An unread inbox letter opens after the server has confirmed "mailRead"; sent letters and those
  // already read open at once. No failure action is passed on, so a refused request leaves the
  // list standing.
  if (inbox() && !letter.optBoolean("read", false)) {
    const std::weak_ptr<GameContext> weak = activity->weak_from_this();
    const std::string id = letterId;
    activity->commands().actionAfter("mailRead", Json::obj("mailId", id),
                                     droid::Runnable([weak, letter, id]() mutable {
                                       // The flag is tested before it is set on the next line; in
                                       // the other order the unread count would not go down.
                                       if (!letter.optBoolean("read", false)) unread.read();
                                       letter.put("read", true);
                                       const auto self = strong(weak);
                                       // The letter is read whatever shows now; the reading view
                                       // opens only over the mail window that asked for this very
                                       // letter.
                                       if (!self || !showing(commands(self)) || letterId != id)
                                         return;
                                       mode = "read";
                                       render(commands(self));
                                     }));
    return;
  }
  mode = "read";
  render(activity);
}

std::shared_ptr<droid::View> NativeMail::read(CommandContext* activity) {
  // The letter is looked up by its id at every drawing, since a reload may have replaced the data.
  // When it is no longer in the folder, the list is shown instead.
  const droid::JSONObject letter = Json::find(Json::array(data, folder), letterId);
  const bool tall = portrait(activity);
  if (letter.length() == 0) {
    mode = "list";
    return list(activity, tall ? PORTRAIT_PAGE : LANDSCAPE_PAGE);
  }
  const std::shared_ptr<CartoonSkin> skin = activity->windows().cartoon();
  const CartoonPalette& colours = skin->palette;
  auto column = activity->col();
  auto subject = skin->label(subjectOf(activity, letter), 20, colours.ink, 900);
  subject->setTag(droid::Obj(std::string("mail.subject")));
  column->addView(subject);
  const std::string from = plaintext::shown(plaintext::text(letter, "from"), NAME_UNITS);
  const std::string to = plaintext::shown(plaintext::text(letter, "to"), NAME_UNITS);
  const std::string date = stamp(activity, letter.optLong("time", 0));
  std::string fromTo = activity->t("mail.from_to", from, to, date);
  // Without a date the line ends at the names.
  const std::string tail = " \u00B7 ";
  // The separator is cut off only when the text really ends with it, so a translation with another
  // layout is left alone. The sizes count bytes, and the whole tail is removed, so the two-byte
  // dot is not split.
  if (date.empty() && fromTo.size() >= tail.size() &&
      fromTo.compare(fromTo.size() - tail.size(), tail.size(), tail) == 0) {
    fromTo.resize(fromTo.size() - tail.size());
  }
  auto names = skin->label(fromTo, 14, colours.help, 800);
  names->setTag(droid::Obj(std::string("mail.from_to")));
  NpcWindow::add(activity, column.get(), names, 4);
  auto body = skin->label(plaintext::shown(plaintext::text(letter, "text"), TEXT_UNITS, true), 15,
                          colours.ink, 700);
  body->setBackground(skin->field());
  body->setPadding(skin->u(14), skin->u(12), skin->u(14), skin->u(12));
  body->setLineSpacing(static_cast<float>(skin->u(3)), 1.0f);
  body->setTag(droid::Obj(std::string("mail.text")));
  NpcWindow::add(activity, column.get(), body, 10);

  std::shared_ptr<droid::LinearLayout> buttons = tall ? activity->col() : activity->row();
  const std::weak_ptr<GameContext> weak = activity->weak_from_this();
  auto answerButton = skin->button(activity->t(inbox() ? "mail.reply" : "mail.write_again"),
                                   CartoonSkin::Kind::Gold, droid::Runnable([weak, letter] {
                                     if (const auto self = strong(weak))
                                       answer(commands(self), letter);
                                   }));
  answerButton->setTag(droid::Obj(std::string("mail.answer")));
  if (tall) {
    buttons->addView(answerButton,
                     std::make_shared<droid::LinearLayout::LayoutParams>(
                         droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::WRAP_CONTENT));
  } else {
    buttons->addView(answerButton, weighted());
  }
  if (inbox()) {
    const std::string id = letter.optString("id");
    // The listener needs the button, which does not exist until the listener has been passed to
    // it, so it gets a cell that is filled afterwards. The cell is weak; a strong pointer would
    // make the button own itself through its listener.
    auto cell = std::make_shared<std::weak_ptr<droid::View>>();
    auto remove = skin->button(
        activity->t("mail.delete"), CartoonSkin::Kind::Red, droid::Runnable([weak, id, cell] {
          const auto asking = strong(weak);
          // An empty cell means that this button is no longer part of a window, and the press is
          // ignored. deleteLetter() tests it again, because the window may change while the
          // question is open.
          if (!asking || !cell->lock()) return;
          // A letter deleted is gone: the player says so first.
          askFirst(commands(asking), commands(asking)->t("mail.delete_confirm"),
                   commands(asking)->t("mail.delete"),
                   [id, cell](CommandContext* self) { deleteLetter(self, id, cell); });
        }));
    *cell = remove;
    remove->setTag(droid::Obj(std::string("mail.delete")));
    std::shared_ptr<droid::LinearLayout::LayoutParams> params;
    // The gap lies between the two buttons: above this one when they are stacked in portrait, to
    // its left when they stand side by side.
    if (tall) {
      params = std::make_shared<droid::LinearLayout::LayoutParams>(
          droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::WRAP_CONTENT);
      params->topMargin = skin->u(10);
    } else {
      params = weighted();
      params->leftMargin = skin->u(10);
    }
    buttons->addView(remove, params);
  }
  NpcWindow::add(activity, column.get(), buttons, 12);
  return column;
}

// Sends the request and draws nothing; the window changes when the letters arrive at receive().
void NativeMail::reload(CommandContext* activity) {
  activity->commands().action("socialView", Json::obj("view", std::string("mail")));
}

std::string NativeMail::stamp(CommandContext* activity, long long seconds) {
  return stamp(activity->i18n->locale(), seconds);
}

std::string NativeMail::stamp(const droid::Locale& locale, long long seconds) {
  const std::string language = locale.getLanguage();
  std::string pattern;
  if (language == "pt") {
    pattern = "dd/MM HH:mm";
  } else if (language == "es") {
    pattern = "dd/MM, HH:mm";
  } else if (language == "en") {
    pattern = "MM/dd, HH:mm";
  } else {
    // A language added to the game needs a branch here. Until then the exception ends any drawing
    // that shows a date, and render() records it.
    throw droid::IllegalStateException("Idioma sem formato de data do correio: " + language);
  }
  // Bounds the seconds so that the product with 1000 below stays within long long: the greatest
  // accepted value is 9223372036854775. Anything beyond gives an empty text, which list() and
  // read() take as a letter without a date.
  constexpr long long kMost = std::numeric_limits<long long>::max() / 1000;
  constexpr long long kLeast = std::numeric_limits<long long>::min() / 1000;
  if (seconds > kMost || seconds < kLeast) return std::string();
  return droid::jtime::formatPattern(pattern, locale, seconds * 1000);
}

}  // namespace orvek
