// Dialogs on the UI host's dialog layer, and the alert dialog built by its
// builder.

#include "droid/app/dialog.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "droid/app/ui_host.h"
#include "droid/content/looper.h"
#include "droid/content/resources.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/material.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"

namespace droid {

namespace {

// Finds the frame that holds the dialog's content, the decor's first child. Null means the decor
// has another shape; callers then return without changing anything.
FrameLayout* contentFrameOf(Window& window) {
  auto* decor = dynamic_cast<ViewGroup*>(window.getDecorView());
  if (decor == nullptr) return nullptr;
  return dynamic_cast<FrameLayout*>(decor->getChildAt(0));
}

// Queues the call as due now, even when already on the main thread, so it does not run inside the
// caller.
void postToMain(Runnable r) {
  Looper::getMainLooper()->enqueue(r, SystemClock::uptimeMillis(), nullptr);
}

}  // namespace

// Keyed by address. The destructor erases its entry, as a later dialog could be allocated at the
// same address and would inherit the flag.
std::unordered_map<const Dialog*, bool>& t2::canceledFlags() {
  static std::unordered_map<const Dialog*, bool> m;
  return m;
}

// --- Dialog.

Dialog::Dialog(Context* context, int /*theme*/)
    : context(context), life_(std::make_shared<int>(0)) {
  window.context = context;
  WindowManager::LayoutParams lp;
  lp.width = LayoutParams::WRAP_CONTENT;
  lp.height = LayoutParams::WRAP_CONTENT;
  lp.gravity = 17;
  lp.flags = 0x2;
  window.attributes = lp;
  window.dialogDecor = 1;
  t2::initWindow(window, context, true);
  window.setBackgroundDrawable(t2::material::dialogBackground());
}

Dialog::~Dialog() {
  // Closes a window that is still open without posting the dismiss listener, which would be handed
  // a dialog that is going away. The handlers use this object, so the window cannot outlast it.
  if (UiHost::Window* record = window.hostWindow) {
    window.hostWindow = nullptr;
    showing = false;
    UiHost::get()->removeWindow(record);
  }
  t2::canceledFlags().erase(this);
}

void Dialog::post(const Listener& listener) {
  // The listener set at this moment is the one that runs, even if it is replaced before the looper
  // gets to it.
  Listener copy = listener;
  std::shared_ptr<Dialog> self = weak_from_this().lock();
  // The token life_ is a member, so it expires with the dialog. It stands in for ownership when
  // the dialog is not held by a shared pointer and self is null.
  std::weak_ptr<int> life = life_;
  Dialog* dialog = this;
  postToMain([copy = std::move(copy), self = std::move(self), life, dialog] {
    // A dialog owned by a shared pointer is held alive by the call; one that
    // is not is only called while it still exists.
    if (!self && life.expired()) return;
    copy(dialog);
  });
}

void Dialog::show() {
  if (showing) {
    // Reached after hide, which leaves the window open and showing true; making the decor visible
    // is then enough.
    if (window.decor) window.decor->setVisibility(View::VISIBLE);
    return;
  }
  // A new showing may report a cancel again.
  t2::canceledFlags()[this] = false;
  std::shared_ptr<Dialog> self = weak_from_this().lock();
  window.getDecorView();
  UiHost::Window* record = UiHost::get()->addWindow(window.decor, window.attributes, 1);
  window.hostWindow = record;
  // A dialog hidden before it was dismissed comes back visible.
  if (window.decor->getVisibility() != View::VISIBLE) window.decor->setVisibility(View::VISIBLE);
  // Both handlers hold self, so a dialog owned by shared pointers stays alive while its window
  // record keeps them, even if the caller drops its own pointer. For other dialogs self is null,
  // and the destructor removes the window instead.
  record->keyHandler = [this, self](KeyEvent& event) { return dispatchKeyEvent(event); };
  record->touchHandler = [this, self](MotionEvent& event) { return handleTouch(event); };
  showing = true;
  if (showListener) post(showListener);
}

void Dialog::hide() {
  // The window and the showing flag stay as they are, and no listener is told.
  if (window.decor) window.decor->setVisibility(View::GONE);
}

void Dialog::dismiss() {
  // A second dismiss ends here, so a click listener may dismiss the dialog itself before the
  // dismissal posted by its button arrives.
  if (!showing || window.hostWindow == nullptr) return;
  // Removing the window can release the handlers that held the last reference; this one keeps the
  // members below valid until the method returns.
  std::shared_ptr<Dialog> self = weak_from_this().lock();
  UiHost::Window* record = window.hostWindow;
  // The state is settled before the host is called, so a nested dismiss during the removal returns
  // at once.
  window.hostWindow = nullptr;
  showing = false;
  UiHost::get()->removeWindow(record);
  if (dismissListener) post(dismissListener);
}

void Dialog::cancel() {
  // Indexing creates a false entry for a dialog that was never shown. Once the listener has been
  // posted the flag stays true until show resets it, so repeated cancels post it once.
  bool& posted = t2::canceledFlags()[this];
  if (!posted && cancelListener) {
    posted = true;
    post(cancelListener);
  }
  // Comes after the cancel listener was posted, so the cancel is queued ahead of the dismissal.
  dismiss();
}

void Dialog::onBackPressed() {
  if (cancelable) cancel();
}

bool Dialog::dispatchKeyEvent(KeyEvent& event) {
  // A listener or view may dismiss the dialog while the key is being handled; this keeps it alive
  // until the end.
  std::shared_ptr<Dialog> self = weak_from_this().lock();
  if (keyListener) {
    // Called through a copy, because the listener may replace or clear keyListener while it runs.
    KeyListener copy = keyListener;
    if (copy(this, event.getKeyCode(), event)) return true;
  }
  if (std::shared_ptr<View> decor = window.decor) {
    if (decor->dispatchKeyEvent(event)) return true;
  }
  // Reached only when neither the listener nor the views took the key. Back acts on its up, but
  // its down is consumed too. A dialog that is not cancelable also swallows both, so the key goes
  // no further.
  if (event.getKeyCode() == KeyEvent::KEYCODE_BACK) {
    if (event.getAction() == KeyEvent::ACTION_UP) onBackPressed();
    return true;
  }
  return false;
}

// Returns true only when the touch cancelled the dialog. It needs both flags: cancelable, and
// canceledOnTouchOutside.
bool Dialog::dispatchTouchOutside() {
  if (!cancelable) return false;
  if (showing && canceledOnTouchOutside) {
    cancel();
    return true;
  }
  return false;
}

bool Dialog::handleTouch(MotionEvent& event) {
  const std::shared_ptr<View> decor = window.decor;
  // The views come first; only a touch they leave can close the dialog.
  if (decor && decor->dispatchTouchEvent(event)) return true;
  bool outside = false;
  const int action = event.getActionMasked();
  if (action == MotionEvent::ACTION_OUTSIDE) {
    outside = true;
  } else if (action == MotionEvent::ACTION_DOWN) {
    const float x = event.getX();
    const float y = event.getY();
    // Touches slightly past the edge do not count as outside. At density 2 the margin is 32
    // pixels, so on a dialog 300 wide x = -32 and x = 332 are still inside, while -33 and 333 are
    // outside.
    const float slop = 16 * t2::density();
    const float w = decor ? static_cast<float>(decor->getWidth()) : 0.0f;
    const float h = decor ? static_cast<float>(decor->getHeight()) : 0.0f;
    outside = x < -slop || y < -slop || x > w + slop || y > h + slop;
  }
  if (outside && cancelable && showing && canceledOnTouchOutside) cancel();
  // The touch is reported as handled whether or not it closed the dialog.
  return true;
}

void Dialog::setContentView(std::shared_ptr<View> view) { window.setContentView(std::move(view)); }

void Dialog::setContentView(std::shared_ptr<View> view, std::shared_ptr<LayoutParams> params) {
  FrameLayout* frame = contentFrameOf(window);
  if (frame == nullptr) return;
  frame->removeAllViews();
  // With a null view the old content is still removed and the frame stays empty.
  if (view) frame->addView(view, params);
}

View* Dialog::findViewById(int id) {
  return window.decor ? window.decor->findViewById(id) : nullptr;
}

// --- Alert dialog.

namespace {

// Rounds to the nearest pixel, halves upwards: at density 1.5, px(5) is 7.5 and gives 8, and
// px(48) gives 72.
int px(float dp) { return static_cast<int>(std::floor(dp * t2::density() + 0.5f)); }

std::shared_ptr<LinearLayout::LayoutParams> linearParams(int w, int h, float weight = 0) {
  return std::make_shared<LinearLayout::LayoutParams>(w, h, weight);
}

std::shared_ptr<FrameLayout::LayoutParams> frameParams(int w, int h) {
  return std::make_shared<FrameLayout::LayoutParams>(w, h, -1);
}

// A view can still sit in another tree, for instance when create runs twice on one builder. The
// second dialog then takes the view from the first.
void detachFromParent(const std::shared_ptr<View>& view) {
  if (ViewGroup* parent = view->getParent()) parent->removeView(view.get());
}

// The invisible filler of the button row. Like a plain view it takes the
// size it is given exactly, but under an upper bound it asks for nothing:
// a plain view would claim the whole bound there, so the row, and with it
// every wrap-content dialog, would report itself too small at any width.
class ButtonSpacer final : public View {
 public:
  explicit ButtonSpacer(Context* context) : View(context) {}
  void onMeasure(int widthSpec, int heightSpec) override {
    setMeasuredDimension(sizeFor(getSuggestedMinimumWidth(), widthSpec),
                         sizeFor(getSuggestedMinimumHeight(), heightSpec));
  }

 private:
  // With a minimum of 0, an exact 300 gives 300, an upper bound of 300 gives 0, and no bound gives
  // 0. A minimum above the bound is cut down to it.
  static int sizeFor(int size, int spec) {
    switch (MeasureSpec::getMode(spec)) {
      case MeasureSpec::EXACTLY:
        return MeasureSpec::getSize(spec);
      case MeasureSpec::AT_MOST:
        return std::min(size, MeasureSpec::getSize(spec));
      default:
        return size;
    }
  }
};

std::shared_ptr<Button> alertButton(Context* context, const CharSequence& text) {
  auto button = std::make_shared<Button>(context);
  button->setBackground(t2::material::borderlessButtonBackground());
  button->setText(text);
  // The negated state matches a button that is not enabled, and the empty list matches everything
  // else, so it has to come last. The disabled colour is the same one at alpha 0x4D, about 30
  // percent.
  button->setTextColor(std::make_shared<ColorStateList>(
      std::vector<std::vector<int>>{{-StateSet::ENABLED}, {}},
      std::vector<int>{0x4DE6B75A, static_cast<int>(0xFFE6B75Au)}));
  button->setMinWidth(px(64));
  button->setMinHeight(px(48));
  button->setMaxLines(2);
  t2::state<t2::StateAnimator>(button.get()).enabled = false;
  button->setElevation(0);
  button->invalidateParentArea();
  return button;
}

// A button closes its dialog one main-looper pass after its listener ran.
void wireButton(AlertDialog* dialog, Button& button, int which, AlertDialog::OnClick listener) {
  button.setOnClickListener([dialog, which, listener = std::move(listener)](View*) {
    // Held for the click: the listener may let go of the dialog.
    std::shared_ptr<Dialog> self = dialog->weak_from_this().lock();
    if (listener) listener(dialog, which);
    // Posting lets the click finish before the window goes. The captured self keeps a shared
    // dialog alive until that pass, even if the listener released it.
    postToMain([dialog, self] { dialog->dismiss(); });
  });
}

}  // namespace

AlertDialog::~AlertDialog() = default;

// The text is looked up now, through the builder's context, and stored; create does not consult
// the resources for it again.
AlertDialog::Builder& AlertDialog::Builder::setTitle(int titleId) {
  title = CharSequence(context->getResources().getString(titleId));
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setMessage(int messageId) {
  message = CharSequence(context->getResources().getString(messageId));
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setPositiveButton(int textId, OnClick listener) {
  positiveText = CharSequence(context->getResources().getString(textId));
  positiveListener = std::move(listener);
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setNegativeButton(int textId, OnClick listener) {
  negativeText = CharSequence(context->getResources().getString(textId));
  negativeListener = std::move(listener);
  return *this;
}

// An empty text counts as no title, and create then adds no title view.
AlertDialog::Builder& AlertDialog::Builder::setTitle(const CharSequence& text) {
  title = text;
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setMessage(const CharSequence& text) {
  message = text;
  return *this;
}

// The button exists only if its text is not empty; a listener given with an empty text is never
// attached.
AlertDialog::Builder& AlertDialog::Builder::setPositiveButton(const CharSequence& text,
                                                              OnClick listener) {
  positiveText = text;
  positiveListener = std::move(listener);
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setNegativeButton(const CharSequence& text,
                                                              OnClick listener) {
  negativeText = text;
  negativeListener = std::move(listener);
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setNeutralButton(const CharSequence& text,
                                                             OnClick listener) {
  neutralText = text;
  neutralListener = std::move(listener);
  return *this;
}

// Shares its fields with setSingleChoiceItems, so the later of the two calls decides the list, the
// listener and the kind of row.
AlertDialog::Builder& AlertDialog::Builder::setItems(std::vector<std::string> list,
                                                     OnClick listener) {
  items = std::move(list);
  itemsListener = std::move(listener);
  singleChoice = false;
  return *this;
}

// An index that matches no row, such as -1, starts with nothing checked.
AlertDialog::Builder& AlertDialog::Builder::setSingleChoiceItems(std::vector<std::string> list,
                                                                 int checked, OnClick listener) {
  items = std::move(list);
  checkedItem = checked;
  itemsListener = std::move(listener);
  singleChoice = true;
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setView(std::shared_ptr<View> v) {
  view = std::move(v);
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setCancelable(bool value) {
  cancelable = value;
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setOnCancelListener(Listener listener) {
  cancelListener = std::move(listener);
  return *this;
}

AlertDialog::Builder& AlertDialog::Builder::setOnDismissListener(Listener listener) {
  dismissListener = std::move(listener);
  return *this;
}

// Stacks up to five parts in a vertical layout: title, message, items, custom view and button row,
// leaving out those that were not set. The builder is not modified and can be used again, though a
// custom view moves to the newest dialog.
std::shared_ptr<AlertDialog> AlertDialog::Builder::create() const {
  constexpr int MATCH = LayoutParams::MATCH_PARENT;
  constexpr int WRAP = LayoutParams::WRAP_CONTENT;
  auto dialog = std::make_shared<AlertDialog>(context, theme);
  // The listeners below capture this raw pointer. A shared one would make the dialog own itself
  // through its own views and never be freed.
  AlertDialog* d = dialog.get();

  const bool hasTitle = !title.text.empty();
  const bool hasButtons =
      !positiveText.text.empty() || !negativeText.text.empty() || !neutralText.text.empty();

  auto root = std::make_shared<LinearLayout>(context);
  root->setOrientation(LinearLayout::VERTICAL);

  if (hasTitle) {
    auto t = std::make_shared<TextView>(context);
    t->setText(title);
    t->setTextSize(2, 20);
    t->setTypeface(Typeface::create("sans-serif-medium", 0));
    t->setTextColor(t2::material::primaryTextColors());
    t->setSingleLine(true);
    t->setEllipsize(TextUtils::END);
    t->setPadding(px(24), px(18), px(24), px(8));
    root->addView(t, linearParams(MATCH, WRAP));
    dialog->titleView = t;
  }

  if (!message.text.empty()) {
    auto scroll = std::make_shared<ScrollView>(context);
    scroll->setMinimumHeight(px(48));
    auto m = std::make_shared<TextView>(context);
    m->setText(message);
    m->setTextSize(2, 16);
    m->setTextColor(t2::material::secondaryTextColors());
    // The title and the button row bring their own padding, so the message adds space only on a
    // side without such a neighbour. At density 2, a message alone gets 36 pixels above and below,
    // and one between title and buttons gets 0.
    m->setPadding(px(24), hasTitle ? 0 : px(18), px(24), hasButtons ? 0 : px(18));
    scroll->addView(m, frameParams(MATCH, WRAP));
    // The weight makes the scrolling parts absorb a lack of height, while the title and the button
    // row, which have none, keep theirs.
    root->addView(scroll, linearParams(MATCH, WRAP, 1));
    dialog->messageView = m;
  }

  if (!items.empty()) {
    auto scroll = std::make_shared<ScrollView>(context);
    auto list = std::make_shared<LinearLayout>(context);
    list->setOrientation(LinearLayout::VERTICAL);
    list->setPadding(0, px(8), 0, px(8));
    scroll->addView(list, frameParams(MATCH, WRAP));
    root->addView(scroll, linearParams(MATCH, WRAP, 1));
    // One list shared by the listeners of all rows. It is still filling while they are created,
    // but complete by the time a click can arrive. Its raw pointers refer to radio buttons owned
    // by the same view tree.
    auto radios = std::make_shared<std::vector<CheckBox*>>();
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
      auto text = t2::material::listItem(context, items[i], 48, 24, 16);
      text->setSingleLine(false);
      text->setMaxLines(INT_MAX);
      std::shared_ptr<View> row;
      if (!singleChoice) {
        text->setOnClickListener([d, i, listener = itemsListener](View*) {
          // Keeps the dialog alive until the dismiss below if the listener drops the last outside
          // reference. Unlike a button, an item closes the dialog within the click.
          std::shared_ptr<Dialog> self = d->weak_from_this().lock();
          if (listener) listener(d, i);
          d->dismiss();
        });
        row = text;
      } else {
        auto line = std::make_shared<LinearLayout>(context);
        line->setGravity(16);
        line->setPadding(px(20), 0, 0, 0);
        auto radio = std::make_shared<CheckBox>(context);
        radio->setButtonDrawable(t2::material::radioButton());
        radio->setChecked(i == checkedItem);
        // The radio button only displays the state; the click belongs to the whole line, whose
        // listener updates every radio button.
        radio->setClickable(false);
        radio->setFocusable(false);
        line->addView(radio, linearParams(WRAP, WRAP));
        radios->push_back(radio.get());
        text->setPadding(px(12), 0, px(24), 0);
        line->addView(text, linearParams(0, WRAP, 1));
        line->setClickable(true);
        line->setOnClickListener([d, i, radios, listener = itemsListener](View*) {
          // Checks the clicked row and unchecks the others before the listener runs. The dialog
          // stays open, so the choice can still be changed.
          for (int j = 0; j < static_cast<int>(radios->size()); ++j)
            (*radios)[j]->setChecked(j == i);
          if (listener) listener(d, i);
        });
        row = line;
      }
      list->addView(row, linearParams(MATCH, WRAP));
    }
  }

  if (view) {
    auto frame = std::make_shared<FrameLayout>(context);
    frame->setMinimumHeight(px(48));
    // Has to come before addView, as a view can have only one parent.
    detachFromParent(view);
    frame->addView(view, frameParams(MATCH, WRAP));
    root->addView(frame, linearParams(MATCH, WRAP, 1));
  }

  if (hasButtons) {
    auto row = std::make_shared<LinearLayout>(context);
    row->setGravity(80);
    row->setPadding(px(12), px(4), px(12), px(4));
    if (!neutralText.text.empty()) {
      dialog->neutralButton = alertButton(context, neutralText);
      wireButton(d, *dialog->neutralButton, BUTTON_NEUTRAL, neutralListener);
      row->addView(dialog->neutralButton, linearParams(WRAP, WRAP));
    }
    auto spacer = std::make_shared<ButtonSpacer>(context);
    spacer->setVisibility(View::INVISIBLE);
    // With zero width and the row's only weight, the spacer takes all the spare room. That pushes
    // the neutral button to the start and the other two to the end, and keeps those two at the end
    // when there is no neutral button.
    row->addView(spacer, linearParams(0, 0, 1));
    if (!negativeText.text.empty()) {
      dialog->negativeButton = alertButton(context, negativeText);
      wireButton(d, *dialog->negativeButton, BUTTON_NEGATIVE, negativeListener);
      row->addView(dialog->negativeButton, linearParams(WRAP, WRAP));
    }
    if (!positiveText.text.empty()) {
      dialog->positiveButton = alertButton(context, positiveText);
      wireButton(d, *dialog->positiveButton, BUTTON_POSITIVE, positiveListener);
      row->addView(dialog->positiveButton, linearParams(WRAP, WRAP));
    }
    root->addView(row, linearParams(MATCH, WRAP));
  }

  dialog->window.setContentView(root);
  dialog->setCancelable(cancelable);
  // One builder flag governs both ways of cancelling, the back key and a touch outside.
  dialog->setCanceledOnTouchOutside(cancelable);
  dialog->setOnCancelListener(cancelListener);
  dialog->setOnDismissListener(dismissListener);
  return dialog;
}

// The returned pointer may be ignored: the window's handlers hold the dialog while it is open.
std::shared_ptr<AlertDialog> AlertDialog::Builder::show() const {
  std::shared_ptr<AlertDialog> dialog = create();
  dialog->show();
  return dialog;
}

// Null for a button that was built without text as well as for an unknown id. The dialog keeps
// ownership of the result.
Button* AlertDialog::getButton(int which) const {
  switch (which) {
    case BUTTON_POSITIVE:
      return positiveButton.get();
    case BUTTON_NEGATIVE:
      return negativeButton.get();
    case BUTTON_NEUTRAL:
      return neutralButton.get();
    default:
      return nullptr;
  }
}

bool AlertDialog::dispatchKeyEvent(KeyEvent& event) {
  const std::shared_ptr<Dialog> self = weak_from_this().lock();
  // The listener, the views and the back key come first; only an Enter that none of them took can
  // press the positive button.
  if (Dialog::dispatchKeyEvent(event)) return true;
  const int key = event.getKeyCode();
  if (key != KeyEvent::KEYCODE_ENTER && key != KeyEvent::KEYCODE_NUMPAD_ENTER) return false;
  const std::shared_ptr<View> decor = window.decor;
  View* focused = decor ? decor->findFocus() : nullptr;
  // Enter counts as confirmation only while a text field has the focus.
  if (focused == nullptr || !focused->onCheckIsTextEditor()) return false;
  // Keeps the button alive through performClick, whose listener may let go of the dialog.
  const std::shared_ptr<Button> positive = positiveButton;
  if (!positive || !positive->isEnabled() || positive->getVisibility() != View::VISIBLE)
    return false;
  // The press comes with the key's down; its up, which the closing dialog
  // no longer sees, is taken here too.
  if (event.getAction() == KeyEvent::ACTION_DOWN && event.getRepeatCount() == 0)
    positive->performClick();
  // Repeats are consumed without another click, so holding Enter confirms once.
  return true;
}

void AlertDialog::setTitle(const CharSequence& text) {
  // The view exists only if the builder had a title; otherwise the call has no effect, as no title
  // row is added later.
  if (titleView) titleView->setText(text);
}

void AlertDialog::setMessage(const CharSequence& text) {
  if (messageView) messageView->setText(text);
}

void AlertDialog::setView(std::shared_ptr<View> view) {
  FrameLayout* frame = contentFrameOf(window);
  if (frame == nullptr || frame->getChildCount() == 0) return;
  auto* root = dynamic_cast<LinearLayout*>(frame->getChildAt(0));
  if (root == nullptr || !view) return;
  // Done only after the checks above, so a call that cannot place the view leaves it in its old
  // parent.
  detachFromParent(view);
  auto holder = std::make_shared<FrameLayout>(context);
  holder->setMinimumHeight(px(48));
  holder->addView(view, frameParams(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  // The new holder goes above the button row, which create adds last. With title, message and
  // buttons there are 3 children, so the index is 2; without buttons the holder goes at the end.
  int index = root->getChildCount();
  if (positiveButton || negativeButton || neutralButton) --index;
  if (index < 0) index = 0;
  root->addView(holder, index,
                linearParams(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT, 1));
}

}  // namespace droid
