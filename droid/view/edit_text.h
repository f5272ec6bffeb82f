#pragma once
// The editable text field: a blinking caret, selections by dragging,
// double-clicking, shift-clicking and shift with the editing keys, keyboard
// editing with word-wise deletion, the clipboard, input filters and the
// character sets of numeric fields, watchers told before and after every
// change, and the editor action of Enter and Tab. Offsets count UTF-16 units.

#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/text.h"
#include "droid/view/text_view.h"

namespace droid {

// Told of every change of a field's text; the text passed is the field's own.
class TextWatcher {
 public:
  virtual ~TextWatcher() = default;
  virtual void beforeTextChanged(const CharSequence& text, int start, int count, int after);
  virtual void onTextChanged(const CharSequence& text, int start, int before, int count);
  virtual void afterTextChanged(CharSequence& text);
};

class EditText : public TextView {
 public:
  explicit EditText(Context* context);
  ~EditText() override;

  // Both ends within 0 ... length, else IndexOutOfBoundsException.
  void setSelection(int start, int end);
  void setSelection(int index) { setSelection(index, index); }
  void selectAll();
  int getSelectionStart() const { return std::min(selectionStart, selectionEnd); }
  int getSelectionEnd() const { return std::max(selectionStart, selectionEnd); }
  void setSelectAllOnFocus(bool value) { selectAllOnFocus = value; }
  // Replaces the selection by the text after the filters; the caret follows it.
  void replaceSelection(const std::string& text);

  using TextView::setText;
  void setText(const CharSequence& s) override;
  void setInputType(int type) override;

  void onDraw(Canvas& canvas) override;
  bool onTouchEvent(MotionEvent& event) override;
  bool onKeyDown(int keyCode, KeyEvent& event) override;
  bool onCharTyped(char32_t codePoint) override;
  bool onCheckIsTextEditor() const override;
  void onFocusChanged(bool gained, int direction, const Rect* previouslyFocusedRect) override;

  int selectionStart = 0;  // the anchor
  int selectionEnd = 0;    // the caret
  bool selectAllOnFocus = false;
  bool editable = true;
  long long blinkStart = 0;
  std::vector<std::shared_ptr<TextWatcher>> watchers;
  std::vector<std::shared_ptr<InputFilter>> filters;

  // Internal: makes the caret solid again and restarts its blink timer.
  void restartBlink();
  // Internal: whether the blink phase shows the caret now.
  bool caretPhaseOn() const;
  // Internal: the line holding the caret (the first line ending after it).
  int caretLine() const;

 private:
  void applyEdit(int lo, int hi, const CharSequence& source, bool deleting);
  void deleteSelection();
  void moveTo(int offset, bool extend);
  bool singleLineEditorAction();
  bool copySelection(bool thenDelete);
  void paste();
};

namespace t2 {

// The caret of a focused field that has a layout, in the field's own
// coordinates; false otherwise.
bool editCaretRect(View* view, Rect& out);

}  // namespace t2

}  // namespace droid
