#pragma once
// Dialogs: floating windows above the activity (layer 1 of the UI host),
// cancelled by the back key or a touch around them when allowed, whose
// show, cancel and dismiss listeners always run later on the main looper;
// and the alert dialog built in code by its builder (title, message, list,
// custom view, up to three text buttons).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/app/window.h"
#include "droid/content/context.h"
#include "droid/graphics/text.h"

namespace droid {

class Button;
class KeyEvent;
class MotionEvent;
class TextView;
class View;
struct LayoutParams;

class Dialog : public Context, public std::enable_shared_from_this<Dialog> {
 public:
  using Listener = std::function<void(Dialog*)>;
  using KeyListener = std::function<bool(Dialog*, int, KeyEvent&)>;

  // The theme is accepted and not used.
  Dialog(Context* context, int theme);
  ~Dialog() override;
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Puts the window on screen (layer 1), or makes a hidden dialog visible.
  virtual void show();
  // Takes the window off the screen and posts the dismiss listener.
  virtual void dismiss();
  // cancel() when cancelable.
  virtual void onBackPressed();
  // The keys the UI host gives the dialog's window.
  virtual bool dispatchKeyEvent(KeyEvent& event);

  // Hides the decor (GONE); the window stays in the stack and showing.
  void hide();
  // Posts the cancel listener (once per showing), then dismisses.
  void cancel();
  bool dispatchTouchOutside();

  void setContentView(std::shared_ptr<View> view);
  void setContentView(std::shared_ptr<View> view, std::shared_ptr<LayoutParams> params);
  View* findViewById(int id);
  Window* getWindow() { return &window; }
  Context* getContext() const { return context; }
  bool isShowing() const { return showing; }
  void setCancelable(bool value) { cancelable = value; }
  void setCanceledOnTouchOutside(bool value) { canceledOnTouchOutside = value; }
  void setOnDismissListener(Listener listener) { dismissListener = std::move(listener); }
  void setOnCancelListener(Listener listener) { cancelListener = std::move(listener); }
  void setOnShowListener(Listener listener) { showListener = std::move(listener); }
  void setOnKeyListener(KeyListener listener) { keyListener = std::move(listener); }

  Context* context;
  Window window;
  bool showing = false;
  bool cancelable = true;
  bool canceledOnTouchOutside = true;
  Listener dismissListener;
  Listener cancelListener;
  Listener showListener;
  KeyListener keyListener;

 protected:
  // Posts a call of the listener with this dialog to the main looper, due
  // now; the call holds the dialog alive until it has run.
  void post(const Listener& listener);
  // The touch handling of the dialog's window, in window coordinates.
  bool handleTouch(MotionEvent& event);

 private:
  // Expires with the dialog: a pending listener call of a dialog that no
  // shared pointer owns is dropped once the dialog is gone.
  std::shared_ptr<int> life_;
};

namespace t2 {

// Per dialog: whether its cancel listener was posted since it was last shown.
std::unordered_map<const Dialog*, bool>& canceledFlags();

}  // namespace t2

class AlertDialog : public Dialog {
 public:
  using OnClick = std::function<void(Dialog*, int)>;

  static constexpr int BUTTON_POSITIVE = -1;
  static constexpr int BUTTON_NEGATIVE = -2;
  static constexpr int BUTTON_NEUTRAL = -3;

  class Builder {
   public:
    explicit Builder(Context* context, int theme = 0) : context(context), theme(theme) {}

    Builder& setTitle(int titleId);
    Builder& setMessage(int messageId);
    Builder& setPositiveButton(int textId, OnClick listener);
    Builder& setNegativeButton(int textId, OnClick listener);
    Builder& setTitle(const CharSequence& text);
    Builder& setMessage(const CharSequence& text);
    Builder& setPositiveButton(const CharSequence& text, OnClick listener);
    Builder& setNegativeButton(const CharSequence& text, OnClick listener);
    Builder& setNeutralButton(const CharSequence& text, OnClick listener);
    Builder& setItems(std::vector<std::string> items, OnClick listener);
    Builder& setSingleChoiceItems(std::vector<std::string> items, int checkedItem,
                                  OnClick listener);
    Builder& setView(std::shared_ptr<View> view);
    Builder& setCancelable(bool value);
    Builder& setOnCancelListener(Listener listener);
    Builder& setOnDismissListener(Listener listener);

    // A new dialog, not shown; the builder is unchanged.
    std::shared_ptr<AlertDialog> create() const;
    // create(), then show().
    std::shared_ptr<AlertDialog> show() const;

    Context* context;
    int theme;
    CharSequence title;
    CharSequence message;
    CharSequence positiveText;
    CharSequence negativeText;
    CharSequence neutralText;
    std::shared_ptr<View> view;
    std::vector<std::string> items;
    OnClick itemsListener;
    OnClick positiveListener;
    OnClick negativeListener;
    OnClick neutralListener;
    Listener dismissListener;
    Listener cancelListener;
    bool cancelable = true;
    bool singleChoice = false;
    int checkedItem = -1;
  };

  AlertDialog(Context* context, int theme) : Dialog(context, theme) {}
  ~AlertDialog() override;

  // -1 positive, -2 negative, -3 neutral; null for a button not built.
  Button* getButton(int which) const;
  void setTitle(const CharSequence& text);
  void setMessage(const CharSequence& text);
  // Adds a custom view just above the button row of a created dialog.
  void setView(std::shared_ptr<View> view);
  // As a desktop dialog's default button: Enter in a one-line field that
  // leaves the key unused presses the positive button, when it is there
  // and enabled.
  bool dispatchKeyEvent(KeyEvent& event) override;

  std::shared_ptr<Button> positiveButton;
  std::shared_ptr<Button> negativeButton;
  std::shared_ptr<Button> neutralButton;
  std::shared_ptr<TextView> titleView;
  std::shared_ptr<TextView> messageView;
};

}  // namespace droid
