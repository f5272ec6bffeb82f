/*
 * Implements the editable text field: content, selection, clipboard, keys, touch and the blinking
 * caret. Typed characters, pastes and line breaks go through replaceSelection(), removals through
 * deleteSelection(), and both end in applyEdit(), which changes the text and calls the watchers;
 * setText() replaces everything on a path of its own. Offsets count UTF-16 units although the text
 * is stored as UTF-8. selectionStart is the fixed end of a selection and selectionEnd the caret,
 * so start may be the larger, and code that needs a range sorts and clamps the two first.
 */
#include "droid/view/edit_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "droid/content/context.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/lang/unicode.h"
#include "droid/view/material.h"
#include "droid/view/view_group.h"
#include "droid/view/view_host.h"
#include "droid/view/view_misc.h"

namespace droid {

void TextWatcher::beforeTextChanged(const CharSequence&, int, int, int) {}
void TextWatcher::onTextChanged(const CharSequence&, int, int, int) {}
void TextWatcher::afterTextChanged(CharSequence&) {}

namespace {

constexpr const char* TAG = "EditText";
constexpr long long BLINK_MS = 500;
constexpr long long DOUBLE_CLICK_MS = 300;
// Layout width for a field that scrolls sideways, large enough that its lines do not wrap at the
// view's edge.
constexpr int UNBOUNDED = 1048576;
constexpr int CARET_COLOR = static_cast<int>(0xFFE6B75A);
constexpr int SELECTION_COLOR = 0x66E6B75A;

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
// The underscore counts as part of a word, so a double click in foo_bar selects all of it.
bool isWordUnit(char16_t c) { return c == u'_' || jstr::isLetterOrDigit(c); }

// The characters a numeric input class lets through; null for free text.
const char* classCharacters(int inputType) {
  // The low four bits choose the class, and two higher bits widen class 2. Type 0x2002 allows
  // digits and the point, so -1.5 is reduced to 1.5.
  switch (inputType & 0xF) {
    case 2: {
      bool sign = (inputType & 0x1000) != 0, decimal = (inputType & 0x2000) != 0;
      if (sign && decimal) return "0123456789-+.";
      if (sign) return "0123456789-+";
      if (decimal) return "0123456789.";
      return "0123456789";
    }
    case 3:
      return "0123456789+-()/N,.*#; ";
    case 4:
      return "0123456789/:-. ";
    default:
      return nullptr;
  }
}

// The offset one character before or after `at`, a surrogate pair counting once.
int previousCharacter(const std::u16string& u, int at) {
  // In an "a" followed by one emoji, three units long, offset 3 goes back to 1 and then to 0. An
  // unpaired half counts as one character.
  if (at <= 0) return 0;
  if (at >= 2 && isLow(u[static_cast<size_t>(at - 1)]) && isHigh(u[static_cast<size_t>(at - 2)]))
    return at - 2;
  return at - 1;
}
int nextCharacter(const std::u16string& u, int at) {
  int n = static_cast<int>(u.size());
  if (at >= n) return n;
  if (at + 1 < n && isHigh(u[static_cast<size_t>(at)]) && isLow(u[static_cast<size_t>(at + 1)]))
    return at + 2;
  return at + 1;
}

// Keys that onKeyDown() reports as handled without acting on them. Text itself arrives through
// onCharTyped(), not through these key events.
bool swallowedKey(int keyCode, int scanCode) {
  if ((keyCode >= 7 && keyCode <= 16) || (keyCode >= 29 && keyCode <= 56) || keyCode == 62 ||
      keyCode == 69 || keyCode == 70 || (keyCode >= 144 && keyCode <= 153))
    return true;
  return (scanCode >= 106 && scanCode <= 111) || (scanCode >= 186 && scanCode <= 192) ||
         (scanCode >= 219 && scanCode <= 223) || scanCode == 226;
}

ClipboardManager& clipboardOf(const Context* context) {
  return context ? *context->getSystemService<ClipboardManager>() : detail::clipboardService();
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and content.

EditText::EditText(Context* context) : TextView(context) {
  clickable = longClickable = focusable = focusableInTouchMode = true;
  setBackground(t2::material::editTextBackground());
  paint.setTextSize(t2::spPx(context, 18.0f));
  textColors = t2::material::primaryTextColors();
  // Type 1 has no character list in classCharacters(), so a new field takes free text.
  inputType = 1;
  gravity = 0x800013;
}

EditText::~EditText() {
  // A field may have no text state at all, and then no blink was ever queued.
  if (auto* ts = t2::findState<t2::TextState>(this); ts && !ts->blink.empty())
    Looper::getMainLooper()->remove(ts->blink, nullptr);
}

void EditText::setInputType(int type) { TextView::setInputType(type); }

bool EditText::onCheckIsTextEditor() const { return editable; }

// Both offsets may equal the length, which puts the caret after the last character. They are
// stored unsorted, and a bad offset throws before either field changes.
void EditText::setSelection(int start, int end) {
  int length = jstr::length(text.text);
  if (start < 0 || end < 0 || start > length || end > length)
    throw IndexOutOfBoundsException("setSpan (" + std::to_string(start) + " ... " +
                                    std::to_string(end) + ") ends beyond length " +
                                    std::to_string(length));
  selectionStart = start;
  selectionEnd = end;
  invalidate();
}

void EditText::selectAll() { setSelection(0, jstr::length(text.text)); }

void EditText::setText(const CharSequence& s) {
  CharSequence copy = s;
  // Each filter gets the result of the one before it, as an insertion into an empty text. A filter
  // that returns no value leaves the text as it is.
  for (const auto& filter : filters) {
    if (!filter) continue;
    if (auto replaced = filter->filter(copy, 0, jstr::length(copy.text), CharSequence(), 0, 0))
      copy = std::move(*replaced);
  }
  auto keep = self();
  // Lowered before the watchers run and read again after them: an older error is cleared at the
  // end only if the flag is still down, so one set by a watcher stays.
  t2::textState(this).errorSet = false;
  int old = jstr::length(text.text);
  int length = jstr::length(copy.text);
  // A watcher may add or remove watchers while it is called, so the loops walk a copy of the list.
  auto list = watchers;
  for (auto& w : list)
    if (w) w->beforeTextChanged(text, 0, old, length);
  TextView::setText(copy);
  // Old offsets may lie beyond the end of the new text.
  selectionStart = selectionEnd = 0;
  if (scrollX != 0) scrollTo(0, scrollY);
  for (auto& w : list)
    if (w) w->onTextChanged(text, 0, old, length);
  // afterTextChanged() gets the field's own text and may edit it in place. Comparing with the copy
  // finds such an edit, which calls for clamped offsets and a layout check.
  std::string remembered = text.text;
  for (auto& w : list)
    if (w) w->afterTextChanged(text);
  if (text.text != remembered) {
    int now = jstr::length(text.text);
    selectionStart = std::min(selectionStart, now);
    selectionEnd = std::min(selectionEnd, now);
    if (layout) t2::textCheckForRelayout(this);
  }
  if (!error.empty() && !t2::textState(this).errorSet) setError(std::string());
  invalidate();
}

// ---------------------------------------------------------------------------
// Editing.

void EditText::replaceSelection(const std::string& inserted) {
  auto keep = self();
  int length = jstr::length(text.text);
  int lo = std::clamp(std::min(selectionStart, selectionEnd), 0, length);
  int hi = std::clamp(std::max(selectionStart, selectionEnd), 0, length);
  CharSequence source(inserted);
  for (const auto& filter : filters) {
    if (!filter) continue;
    // Here filters also see the present text and the range about to be replaced.
    if (auto replaced = filter->filter(source, 0, jstr::length(source.text), text, lo, hi))
      source = std::move(*replaced);
  }
  if (const char* allowed = classCharacters(inputType)) {
    std::string kept;
    // The allowed characters are all ASCII, so every byte of a longer UTF-8 sequence is dropped
    // and none is left half kept. The zero test is needed because strchr also finds the
    // terminator.
    for (char c : source.text)
      if (c != '\0' && std::strchr(allowed, c)) kept += c;
    source = CharSequence(std::move(kept));
  }
  // With a selection, an insertion that was filtered down to nothing still goes on and removes the
  // selected text.
  if (source.text.empty() && lo == hi) return;
  applyEdit(lo, hi, source, false);
}

// Removal skips the input filters but still reaches the watchers.
void EditText::deleteSelection() {
  int length = jstr::length(text.text);
  int lo = std::clamp(std::min(selectionStart, selectionEnd), 0, length);
  int hi = std::clamp(std::max(selectionStart, selectionEnd), 0, length);
  if (lo >= hi) return;
  auto keep = self();
  applyEdit(lo, hi, CharSequence(), true);
}

// The one place where a partial edit changes the text. Replacing 1 to 3 of "hello" with "XYZ"
// reports start 1, before 2 and count 3 to the watchers, gives "hXYZlo" and puts the caret at 4.
// Callers pass a sorted range within the text.
void EditText::applyEdit(int lo, int hi, const CharSequence& source, bool deleting) {
  t2::textState(this).errorSet = false;
  auto list = watchers;
  int count = jstr::length(source.text);
  for (auto& w : list)
    if (w) w->beforeTextChanged(text, lo, hi - lo, count);
  // The text is moved out and back again, so nothing may read the field's text between these
  // steps.
  SpannableStringBuilder builder(std::move(text));
  if (deleting)
    builder.remove(lo, hi);
  else
    builder.replace(lo, hi, source);
  text = std::move(static_cast<CharSequence&>(builder));
  selectionStart = selectionEnd = lo + count;
  for (auto& w : list)
    if (w) w->onTextChanged(text, lo, hi - lo, count);
  for (auto& w : list)
    if (w) w->afterTextChanged(text);
  // Watchers may have shortened the text or moved the selection. A deletion ends in a bare caret,
  // while an insertion keeps a selection that a watcher made.
  int length = jstr::length(text.text);
  if (deleting) {
    selectionStart = selectionEnd = std::min(selectionEnd, length);
  } else {
    selectionStart = std::min(selectionStart, length);
    selectionEnd = std::min(selectionEnd, length);
  }
  if (!error.empty() && !t2::textState(this).errorSet) setError(std::string());
  if (layout) {
    t2::textCheckForRelayout(this);
    // The relayout check can drop the layout, so it is tested again before use.
    if (layout) t2::textBringPointIntoView(this, selectionEnd);
  } else {
    requestLayout();
  }
  restartBlink();
}

bool EditText::onCharTyped(char32_t c) {
  if (!enabled || !editable) return false;
  // Control characters are refused; a line break comes in through onKeyDown() instead.
  if (c < 32 || c == 127) return false;
  // A value that is no Unicode scalar would corrupt the UTF-8 text.
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  replaceSelection(jstr::fromCodePoint(c));
  return true;
}

// ---------------------------------------------------------------------------
// Clipboard.

bool EditText::copySelection(bool thenDelete) {
  int length = jstr::length(text.text);
  int lo = std::clamp(std::min(selectionStart, selectionEnd), 0, length);
  int hi = std::clamp(std::max(selectionStart, selectionEnd), 0, length);
  // Returns true even when nothing is copied, so the shortcut counts as handled. A password is
  // neither copied nor cut.
  if (lo >= hi || t2::textIsPassword(this)) return true;
  try {
    clipboardOf(context).setPrimaryClip(
        ClipData{std::string(), jstr::substring(text.text, lo, hi)});
  } catch (const std::exception& e) {
    // Nothing reached the clipboard: a cut keeps the text where it is.
    Log::w(TAG, std::string("Clipboard: ") + e.what());
    return true;
  }
  if (thenDelete) deleteSelection();
  return true;
}

void EditText::paste() {
  std::string clip;
  try {
    clip = clipboardOf(context).getText();
  } catch (const std::exception& e) {
    Log::w(TAG, std::string("Clipboard: ") + e.what());
    return;
  }
  if (singleLine) std::replace(clip.begin(), clip.end(), '\r', ' ');
  // An empty clipboard must not reach replaceSelection(), which would delete the selection.
  if (!clip.empty()) replaceSelection(clip);
}

// ---------------------------------------------------------------------------
// Keys.

int EditText::caretLine() const {
  if (!layout) return 0;
  int lines = layout->getLineCount();
  for (int line = 0; line < lines; ++line)
    if (layout->getLineEnd(line) > selectionEnd) return line;
  return std::max(0, lines - 1);
}

// Extending keeps selectionStart as the anchor and moves only the caret; otherwise both ends meet
// at the offset.
void EditText::moveTo(int offset, bool extend) {
  if (extend)
    setSelection(selectionStart, offset);
  else
    setSelection(offset, offset);
  if (layout) t2::textBringPointIntoView(this, offset);
  restartBlink();
}

bool EditText::singleLineEditorAction() {
  int action = imeOptions & 0xFF;
  // Without an action of its own, the field uses 5 if another editor follows it among the focus
  // candidates and 6 if it is the last or not listed.
  if (action == 0) {
    std::vector<View*> editors = t2::focusCandidates(getRootView(), true);
    auto it = std::find(editors.begin(), editors.end(), static_cast<View*>(this));
    action = it != editors.end() && it + 1 != editors.end() ? 5 : 6;
  }
  // The listener goes first and can consume the action. After it only 5 and 7 are handled here;
  // for others the key is reported as unhandled.
  if (editorActionListener) {
    auto keep = self();
    auto listener = editorActionListener;
    if (listener(this, action, nullptr)) return true;
  }
  if (action == 5 || action == 7) {
    onEditorAction(action);
    return true;
  }
  return false;
}

bool EditText::onKeyDown(int keyCode, KeyEvent& event) {
  if (!enabled || !editable) return View::onKeyDown(keyCode, event);
  auto keep = self();
  int meta = event.metaState;
  bool shift = (meta & KeyEvent::META_SHIFT_ON) != 0;
  bool ctrl = (meta & KeyEvent::META_CTRL_ON) != 0;
  bool alt = (meta & KeyEvent::META_ALT_ON) != 0;
  // Work on one UTF-16 copy, so that offsets index it directly. It goes stale after an edit, so
  // each editing case returns right away.
  std::u16string u = jstr::toU16(text.text);
  int length = static_cast<int>(u.size());
  int caret = std::clamp(selectionEnd, 0, length);
  int lo = std::clamp(std::min(selectionStart, selectionEnd), 0, length);
  int hi = std::clamp(std::max(selectionStart, selectionEnd), 0, length);
  bool selection = lo < hi;
  switch (keyCode) {
    case 21:
      // Without shift, a selection from 2 to 5 collapses to 2 here and to 5 in the next case,
      // rather than moving on by a character.
      moveTo(selection && !shift ? lo : previousCharacter(u, caret), shift);
      return true;
    case 22:
      moveTo(selection && !shift ? hi : nextCharacter(u, caret), shift);
      return true;
    case 19:
    case 20: {
      // A single-line field leaves the key unhandled for others to use. In a longer text the first
      // and last lines consume it without moving.
      if (singleLine || !layout) return false;
      int line = caretLine();
      int target = keyCode == 19 ? line - 1 : line + 1;
      if (target < 0 || target >= layout->getLineCount()) return true;
      moveTo(layout->getOffsetForHorizontal(target, layout->getPrimaryHorizontal(caret)), shift);
      return true;
    }
    case 122:
      moveTo(ctrl || !layout ? 0 : layout->getLineStart(caretLine()), shift);
      return true;
    case 123: {
      if (ctrl || !layout) {
        moveTo(length, shift);
        return true;
      }
      int end = std::min(layout->getLineEnd(caretLine()), length);
      if (end > 0 && u[static_cast<size_t>(end - 1)] == u'\n') --end;
      moveTo(end, shift);
      return true;
    }
    case 67: {
      if (selection) {
        deleteSelection();
        return true;
      }
      if (caret == 0) return true;
      int start;
      if (ctrl) {
        // Steps back over separators first, then over the word: from the end of "foo bar, " at 9
        // to 7 and on to 4, which deletes "bar, ".
        start = caret;
        while (start > 0 && !isWordUnit(u[static_cast<size_t>(start - 1)])) --start;
        while (start > 0 && isWordUnit(u[static_cast<size_t>(start - 1)])) --start;
      } else {
        start = previousCharacter(u, caret);
      }
      // Selecting the range first lets deleteSelection() do the work, with watchers and caret
      // handled as for any other removal.
      selectionStart = start;
      selectionEnd = caret;
      deleteSelection();
      return true;
    }
    case 112:
      if (selection) {
        deleteSelection();
        return true;
      }
      if (caret >= length) return true;
      selectionStart = caret;
      selectionEnd = nextCharacter(u, caret);
      deleteSelection();
      return true;
    case 61:
      onEditorAction(shift ? 7 : 5);
      return true;
    case 66:
    case 160:
      if (!singleLine) {
        // The break passes the filters like typed text, so a numeric class drops it.
        replaceSelection("\n");
        return true;
      }
      return singleLineEditorAction();
    default:
      break;
  }
  // Ctrl together with Alt is no shortcut, since some keyboard layouts report AltGr as that pair.
  if (ctrl && !alt) {
    switch (keyCode) {
      case 29:
        selectAll();
        restartBlink();
        return true;
      case 31:
        return copySelection(false);
      case 52:
        return copySelection(true);
      case 50:
        paste();
        return true;
      default:
        break;
    }
  }
  // Must come before swallowedKey(), or combinations with Ctrl or Alt would be consumed there and
  // never reach the view's own handling.
  if (ctrl || alt) return View::onKeyDown(keyCode, event);
  if (swallowedKey(keyCode, event.scanCode)) return true;
  return View::onKeyDown(keyCode, event);
}

// ---------------------------------------------------------------------------
// Touch and focus.

bool EditText::onTouchEvent(MotionEvent& event) {
  // Read before the base class sees the event, which may itself give the field focus.
  bool wasFocused = isFocused();
  auto keep = self();
  bool handled = TextView::onTouchEvent(event);
  if (!enabled || !editable) return handled;
  float x = event.getX(), y = event.getY();
  auto& ts = t2::textState(this);
  switch (event.getActionMasked()) {
    case MotionEvent::ACTION_DOWN: {
      long long now = t2::now();
      float slop = 16 * t2::density();
      // A second press counts as a double click by time and horizontal distance; the vertical
      // distance decides only whether a word is selected.
      bool again = now - ts.lastDownTime < DOUBLE_CLICK_MS && std::fabs(x - ts.lastDownX) < slop;
      bool near = std::fabs(y - ts.lastDownY) < slop;
      ts.lastDownTime = now;
      ts.lastDownX = x;
      ts.lastDownY = y;
      // The press is already recorded, so a tap on an unfocused field can still be the first half
      // of a double click.
      if (!wasFocused) return true;
      int offset = t2::textOffsetAt(this, x, y);
      if (again) {
        if (near && !t2::textIsPassword(this)) {
          std::u16string u = jstr::toU16(text.text);
          int n = static_cast<int>(u.size());
          // Grows both ways from the offset: in "foo bar" offset 5 gives 4 to 7, and offset 3,
          // just behind the first word, gives 0 to 3.
          int s = std::clamp(offset, 0, n), e = s;
          while (s > 0 && isWordUnit(u[static_cast<size_t>(s - 1)])) --s;
          while (e < n && isWordUnit(u[static_cast<size_t>(e)])) ++e;
          setSelection(s, e);
        }
        t2::textState(this).selectingByDrag = false;
        restartBlink();
      } else {
        // A mouse press with shift held keeps the old anchor and moves only the caret.
        bool extend = !event.pointers.empty() &&
                      event.pointers[0].toolType == MotionEvent::TOOL_TYPE_MOUSE &&
                      (event.buttonState & MotionEvent::BUTTON_PRIMARY) != 0 &&
                      (event.metaState & MotionEvent::META_SHIFT_ON) != 0;
        setSelection(extend ? selectionStart : offset, offset);
        auto& record = t2::textState(this);
        record.selectingByDrag = true;
        record.selectionAnchor = selectionStart;
        restartBlink();
      }
      // Keeps a scrolling parent from taking over the drag that selects text.
      if (parent) parent->requestDisallowInterceptTouchEvent(true);
      return true;
    }
    case MotionEvent::ACTION_MOVE:
      if (ts.selectingByDrag && isFocused()) {
        int offset = t2::textOffsetAt(this, x, y);
        if (offset != selectionEnd) {
          // The text may have become shorter since the press, and setSelection() throws on an
          // offset beyond its end.
          setSelection(std::min(ts.selectionAnchor, jstr::length(text.text)), offset);
          if (layout) t2::textBringPointIntoView(this, offset);
        }
      }
      return true;
    case MotionEvent::ACTION_UP:
      // Applies when this very release gave the field focus. With selectAllOnFocus the selection
      // made on gaining focus must stay.
      if (!wasFocused && isFocused() && !selectAllOnFocus) {
        int offset = t2::textOffsetAt(this, x, y);
        setSelection(offset, offset);
        restartBlink();
      }
      t2::textState(this).selectingByDrag = false;
      return true;
    case MotionEvent::ACTION_CANCEL:
      ts.selectingByDrag = false;
      return true;
    default:
      return true;
  }
}

void EditText::onFocusChanged(bool gained, int, const Rect*) {
  if (gained) {
    if (selectAllOnFocus) selectAll();
    restartBlink();
    if (!error.empty()) t2::textShowError(this, true);
    return;
  }
  auto& ts = t2::textState(this);
  // An unfocused field has no caret to blink, so the queued callback is taken back rather than
  // left to fire.
  removeCallbacks(ts.blink);
  ts.selectingByDrag = false;
  t2::textShowError(this, false);
  // A field left scrolled to its caret shows its text from the start again.
  if (scrollX != 0) scrollTo(0, scrollY);
  invalidate();
}

// ---------------------------------------------------------------------------
// Caret blink and drawing.

void EditText::restartBlink() {
  // Starting the phase anew shows the caret at once after each edit or move. Removing the queued
  // callback first keeps a single chain of blinks running.
  blinkStart = t2::now();
  auto& ts = t2::textState(this);
  removeCallbacks(ts.blink);
  std::weak_ptr<View> weak = weak_from_this();
  ts.blink = Runnable([weak] {
    auto view = weak.lock();
    // The chain ends by itself once the field is gone, unfocused or detached; restartBlink() has
    // to start it again.
    if (!view || !view->isFocused() || !view->attached) return;
    view->invalidate();
    view->postDelayed(t2::textState(static_cast<EditText*>(view.get())).blink, BLINK_MS);
  });
  postDelayed(ts.blink, BLINK_MS);
  invalidate();
}

bool EditText::caretPhaseOn() const {
  // Half a second on, half a second off: 1200 ms after the start the phase is 200 and the caret
  // shows, at 1700 it is 700 and hidden. A negative remainder is moved into the range, -300
  // becoming 700.
  long long phase = (t2::now() - blinkStart) % 1000;
  if (phase < 0) phase += 1000;
  return phase <= 499;
}

void EditText::onDraw(Canvas& canvas) {
  int cpl = getCompoundPaddingLeft(), cpr = getCompoundPaddingRight();
  // Drawing can come when no layout exists, so one is built on the spot.
  if (!layout) {
    int content = std::max(0, getWidth() - cpl - cpr);
    t2::textBuildLayouts(this, horizontallyScrolling ? UNBOUNDED : content, content);
  }
  bool active = isFocused() && hasWindowFocus();
  int length = jstr::length(text.text);
  int lo = std::clamp(std::min(selectionStart, selectionEnd), 0, length);
  int hi = std::clamp(std::max(selectionStart, selectionEnd), 0, length);
  // Clips to the content area in scrolled view coordinates, and only then moves to the text's
  // origin, so paintIt can use layout coordinates.
  auto framed = [&](auto&& paintIt) {
    int saved = canvas.save();
    canvas.clipRect(static_cast<float>(scrollX + cpl), 0.0f,
                    static_cast<float>(scrollX + getWidth() - cpr),
                    static_cast<float>(scrollY + getHeight() - getCompoundPaddingBottom()));
    float ox, oy;
    t2::textOrigin(this, ox, oy);
    canvas.translate(ox, oy);
    paintIt();
    canvas.restoreToCount(saved);
  };
  // The highlight is painted before the text so that the letters stay on top of it. Without focus
  // the selection remains but is not shown.
  if (lo < hi) {
    if (active && layout) {
      framed([&] {
        Paint paint(Paint::ANTI_ALIAS_FLAG);
        paint.setColor(SELECTION_COLOR);
        int first = 0, last = 0, lines = layout->getLineCount();
        for (int line = 0; line < lines; ++line)
          if (layout->getLineEnd(line) > lo || line == lines - 1) {
            first = line;
            break;
          }
        last = first;
        for (int line = first; line < lines; ++line) {
          last = line;
          if (layout->getLineEnd(line) > hi) break;
        }
        for (int line = first; line <= last; ++line) {
          float x1 = line == first ? layout->getPrimaryHorizontal(lo) : layout->getLineLeft(line);
          float x2 = line == last ? layout->getPrimaryHorizontal(hi) : layout->getLineRight(line);
          // In right-to-left text the start can lie to the right of the end, so the edges are
          // sorted.
          canvas.drawRect(std::min(x1, x2), static_cast<float>(layout->getLineTop(line)),
                          std::max(x1, x2), static_cast<float>(layout->getLineBottom(line)), paint);
        }
      });
    }
    TextView::onDraw(canvas);
    return;
  }
  TextView::onDraw(canvas);
  // The caret goes over the text, and only when there is no selection.
  if (!active || !cursorVisible || !layout || !caretPhaseOn()) return;
  framed([&] {
    Paint paint;
    paint.setColor(CARET_COLOR);
    int line = caretLine();
    float x = layout->getPrimaryHorizontal(std::clamp(selectionEnd, 0, length));
    float width = std::max(2 * t2::density(), 1.0f);
    canvas.drawRect(x, static_cast<float>(layout->getLineTop(line)), x + width,
                    static_cast<float>(layout->getLineBottom(line)), paint);
  });
}

namespace t2 {

// Gives the caret in the view's own coordinates, with scrolling taken off: an origin of 10, a
// caret at 200 and a scroll of 150 give a left edge of 60. Returns false and leaves out untouched
// for a null view, another kind of view, or a field without focus or layout.
bool editCaretRect(View* view, Rect& out) {
  auto* field = dynamic_cast<EditText*>(view);
  if (!field || !field->isFocused() || !field->layout) return false;
  float ox, oy;
  textOrigin(field, ox, oy);
  int line = field->caretLine();
  int length = jstr::length(field->text.text);
  float x = field->layout->getPrimaryHorizontal(std::clamp(field->selectionEnd, 0, length));
  out.left = static_cast<int>(ox + x - static_cast<float>(field->getScrollX()));
  out.top = static_cast<int>(static_cast<float>(field->layout->getLineTop(line)) + oy) -
            field->getScrollY();
  // At least one pixel wide, so the rectangle is never empty at low densities; density 1.5 gives
  // 3.
  out.right = out.left + std::max(1, static_cast<int>(2 * density() + 0.5f));
  out.bottom = static_cast<int>(static_cast<float>(field->layout->getLineBottom(line)) + oy) -
               field->getScrollY();
  return true;
}

}  // namespace t2

}  // namespace droid
