// The editable text field: the editing core with watchers and filters, the
// key map, the clipboard, touches and focus, the caret, errors and editor
// actions of the text view.

#include "droid/view/edit_text.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/typeface.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/fake_host.h"
#include "droid/view/ui_host_fixture.h"
#include "droid/view/view_group.h"
#include "support/error_of.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

using test::FakeHost;

constexpr int SHIFT = KeyEvent::META_SHIFT_ON;
constexpr int CTRL = KeyEvent::META_CTRL_ON;
constexpr int ALT = KeyEvent::META_ALT_ON;

// Logs each watcher call with the text as it stood at that moment and the three numbers received,
// so that a test can compare order and arguments together. Through onChange a test can act from
// inside onTextChanged, in the middle of an edit.
class Recording : public TextWatcher {
 public:
  void beforeTextChanged(const CharSequence& text, int start, int count, int after) override {
    log.push_back("before " + text.text + " " + numbers(start, count, after));
  }
  void onTextChanged(const CharSequence& text, int start, int before, int count) override {
    log.push_back("on " + text.text + " " + numbers(start, before, count));
    // Calling an empty std::function would throw, so tests that set no action are let through
    // here.
    if (onChange) onChange();
  }
  void afterTextChanged(CharSequence& text) override { log.push_back("after " + text.text); }

  // Keeps the order of each callback's own parameters: start, removed and inserted length.
  // Replacing two units by one at offset 1 reads 1,2,1 in both calls.
  static std::string numbers(int a, int b, int c) {
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
  }
  std::vector<std::string> log;
  std::function<void()> onChange;
};

// An in-memory clipboard. With failure set to a nonzero code, setText returns that code and keeps
// the old text; zero means success.
class FakeClipboard : public ClipboardProvider {
 public:
  std::string getText() override { return text; }
  int setText(const std::string& value) override {
    // Counted before the failure check, so refused attempts show too and a count of zero proves
    // that nothing was tried.
    ++writes;
    if (failure != 0) return failure;
    text = value;
    return 0;
  }
  std::string text;
  int failure = 0;
  int writes = 0;
};

// Drops every character it is given.
class DropAll : public InputFilter {
 public:
  std::optional<CharSequence> filter(const CharSequence&, int, int, const CharSequence&, int,
                                     int) override {
    // This is an optional that holds an empty text, which is a different answer from an optional
    // without a value.
    return CharSequence();
  }
};

using ::test::errorOf;

class EditTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::useProjectFonts();
    clipboard = std::make_shared<FakeClipboard>();
    detail::setClipboardProvider(clipboard);
  }
  // The provider is installed through a free function and is not part of the fixture, so it is
  // removed here to keep one test's clipboard from reaching the next.
  void TearDown() override { detail::setClipboardProvider(nullptr); }

  // A field in a window, laid out and (unless asked otherwise) focused.
  std::shared_ptr<EditText> attached(const std::string& text, bool focus = true) {
    // Fields from repeated calls become siblings under the same root, in call order, which the
    // focus tests rely on.
    auto field = std::make_shared<EditText>(nullptr);
    field->setText(text);
    root->addView(field, std::make_shared<FrameLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                     LayoutParams::WRAP_CONTENT));
    // The window is made on the first call; later calls reuse it and just lay it out again. Layout
    // comes before the focus request.
    if (!window) window = host.addWindow(root);
    host.layoutWindow(window);
    if (focus) field->requestFocus();
    return field;
  }

  // Sends a key press straight to the given field, whether or not it has the focus. The result
  // tells whether the field consumed the key.
  static bool key(EditText& field, int keyCode, int meta = 0, int scanCode = 0) {
    KeyEvent event(KeyEvent::ACTION_DOWN, keyCode);
    event.metaState = meta;
    event.scanCode = scanCode;
    return field.dispatchKeyEvent(event);
  }

  FakeHost host;
  std::shared_ptr<FakeClipboard> clipboard;
  std::shared_ptr<FrameLayout> root = std::make_shared<FrameLayout>(nullptr);
  // Null until the first call of attached().
  ViewHost::Window* window = nullptr;
};

TEST_F(EditTextTest, TypingReplacesTheSelectionAndTellsWatchers) {
  auto field = std::make_shared<EditText>(nullptr);
  field->setText("abcd");
  auto watcher = std::make_shared<Recording>();
  field->watchers.push_back(watcher);
  // The selection is given backwards. The edit still works from the lower end: it removes the two
  // units "bc" from offset 1 and puts one in, leaving the caret at 2.
  field->setSelection(3, 1);
  EXPECT_TRUE(field->onCharTyped(U'a'));
  EXPECT_EQ(watcher->log,
            (std::vector<std::string>{"before abcd 1,2,1", "on aad 1,2,1", "after aad"}));
  EXPECT_EQ(field->text.text, "aad");
  EXPECT_EQ(field->selectionStart, 2);
  EXPECT_EQ(field->selectionEnd, 2);

  // Control characters, DEL and values that are no Unicode scalar are refused.
  watcher->log.clear();
  for (char32_t c :
       {U'\n', U'\x1F', U'\x7F', static_cast<char32_t>(0xD800), static_cast<char32_t>(0x110000)})
    EXPECT_FALSE(field->onCharTyped(c));
  EXPECT_TRUE(watcher->log.empty());
  // A character beyond the BMP is one code point of two units.
  EXPECT_TRUE(field->onCharTyped(U'\U0001F600'));
  // Offsets count UTF-16 units, so one emoji moves the caret from 2 to 4.
  EXPECT_EQ(field->selectionEnd, 4);

  field->editable = false;
  EXPECT_FALSE(field->onCharTyped(U'x'));
  EXPECT_FALSE(field->onCheckIsTextEditor());
}

TEST_F(EditTextTest, SelectionOutsideTheTextFails) {
  auto field = std::make_shared<EditText>(nullptr);
  field->setText("abcd");
  EXPECT_EQ(errorOf([&] { field->setSelection(0, 5); }), "setSpan (0 ... 5) ends beyond length 4");
  EXPECT_THROW(field->setSelection(-1, 2), IndexOutOfBoundsException);
  // An end equal to the length is allowed. The getters order the two ends, so the reversed pair 4,
  // 0 reads back as 0 and 4.
  field->setSelection(4, 0);
  EXPECT_EQ(field->getSelectionStart(), 0);
  EXPECT_EQ(field->getSelectionEnd(), 4);
}

TEST_F(EditTextTest, FiltersAndCharacterClasses) {
  auto field = std::make_shared<EditText>(nullptr);
  auto watcher = std::make_shared<Recording>();
  field->watchers.push_back(watcher);
  // A null entry in the filter list must be passed over and not called.
  field->filters.push_back(nullptr);
  field->filters.push_back(std::make_shared<DropAll>());
  // A character dropped by a filter still counts as handled, but since the text did not change no
  // watcher hears of it.
  EXPECT_TRUE(field->onCharTyped(U'x'));
  EXPECT_EQ(field->text.text, "");
  EXPECT_TRUE(watcher->log.empty());
  field->filters.clear();

  field->setInputType(0x3002);  // signed decimal number
  watcher->log.clear();
  field->onCharTyped(U'e');
  EXPECT_TRUE(watcher->log.empty());
  // Pasted text passes the same character rule as typed text: 'e' falls out and the rest joins up
  // to "-1.53".
  clipboard->text = "-1.5e3";
  EXPECT_TRUE(key(*field, 50, CTRL));
  EXPECT_EQ(field->text.text, "-1.53");

  struct Case {
    int type;
    const char* typed;
    const char* kept;
  } cases[] = {
      {0x0002, "-1.5e3", "153"},
      {0x1002, "+-1.5", "+-15"},
      {0x0003, "+1 (555) N*#;,./x\xC3\xA9", "+1 (555) N*#;,./"},
      {0x0004, "12/05 10:30-1.5Z", "12/05 10:30-1.5"},
      {0x0001, "any\xC3\xA9", "any\xC3\xA9"},
  };
  for (const auto& c : cases) {
    auto f = std::make_shared<EditText>(nullptr);
    f->setInputType(c.type);
    f->replaceSelection(c.typed);
    EXPECT_EQ(f->text.text, c.kept) << c.type;
  }

  // A length filter caps typing but setText only runs the owner's filters.
  auto capped = std::make_shared<EditText>(nullptr);
  capped->filters.push_back(std::make_shared<InputFilter::LengthFilter>(3));
  capped->setText("abcdef");
  EXPECT_EQ(capped->text.text, "abc");
  capped->setSelection(3);
  capped->onCharTyped(U'z');
  EXPECT_EQ(capped->text.text, "abc");
}

TEST_F(EditTextTest, EditsClearAnErrorUnlessAWatcherSetsOne) {
  auto field = std::make_shared<EditText>(nullptr);
  field->setError("wrong");
  field->onCharTyped(U'a');
  EXPECT_EQ(field->error, "");

  auto watcher = std::make_shared<Recording>();
  // An error set during onTextChanged must outlast the edit, so the old error may not be cleared
  // after the watchers have run.
  watcher->onChange = [&] { field->setError("still wrong"); };
  field->watchers.push_back(watcher);
  field->onCharTyped(U'b');
  EXPECT_EQ(field->error, "still wrong");
  // Without this the next edit would set the error again and hide whether setText clears it.
  watcher->onChange = nullptr;
  field->setText("new");
  EXPECT_EQ(field->error, "");
  // setText also puts the caret back to the start.
  EXPECT_EQ(field->selectionEnd, 0);
}

TEST_F(EditTextTest, WatcherMayShortenTheText) {
  auto field = std::make_shared<EditText>(nullptr);
  field->setText("abc");
  field->setSelection(3);
  auto watcher = std::make_shared<Recording>();
  field->watchers.push_back(watcher);
  struct Trim : TextWatcher {
    // Watchers get the text by reference and may replace it outright.
    void afterTextChanged(CharSequence& text) override { text = CharSequence("x"); }
  };
  field->watchers.push_back(std::make_shared<Trim>());
  field->onCharTyped(U'd');
  EXPECT_EQ(field->text.text, "x");
  // Typing would leave the caret at 4, but the watcher cut the text to one unit, so the caret must
  // be pulled back to 1.
  EXPECT_EQ(field->selectionEnd, 1);
  // setSelection throws for offsets outside the text, so this shows that both stored ends are
  // valid.
  EXPECT_NO_THROW(field->setSelection(field->selectionStart, field->selectionEnd));
}

TEST_F(EditTextTest, CaretKeysAndDeletion) {
  auto field = attached(
      "\xF0\x9F\x98\x80"
      "ab");  // U+1F600 then "ab"
  // Offset 2 is just behind the emoji, which takes two units. One step left must cross both, since
  // offset 1 would split the pair.
  field->setSelection(2);
  EXPECT_TRUE(key(*field, 21));
  EXPECT_EQ(field->selectionEnd, 0);
  EXPECT_TRUE(key(*field, 21));
  // At the start of the text the key moves nothing but is still consumed.
  EXPECT_EQ(field->selectionEnd, 0);
  EXPECT_TRUE(key(*field, 22));
  EXPECT_EQ(field->selectionEnd, 2);
  EXPECT_TRUE(key(*field, 22, SHIFT));
  EXPECT_EQ(field->getSelectionStart(), 2);
  EXPECT_EQ(field->getSelectionEnd(), 3);
  // Without shift a selection collapses to its edge.
  EXPECT_TRUE(key(*field, 21));
  EXPECT_EQ(field->selectionStart, 2);
  EXPECT_EQ(field->selectionEnd, 2);
  EXPECT_TRUE(key(*field, 123));
  EXPECT_EQ(field->selectionEnd, 4);
  // With shift, selectionStart stays where it was as the anchor and selectionEnd travels, so start
  // may be greater than end.
  EXPECT_TRUE(key(*field, 122, SHIFT));
  EXPECT_EQ(field->selectionStart, 4);
  EXPECT_EQ(field->selectionEnd, 0);

  // Backspace removes a pair as one character; at 0 it answers true and does nothing.
  field->setSelection(2);
  EXPECT_TRUE(key(*field, 67));
  EXPECT_EQ(field->text.text, "ab");
  EXPECT_TRUE(key(*field, 67));
  EXPECT_EQ(field->text.text, "ab");
  // Key 112 deletes forward from the caret, which is at 0; at the end of the text it answers true
  // and changes nothing.
  EXPECT_TRUE(key(*field, 112));
  EXPECT_EQ(field->text.text, "b");
  field->setSelection(1);
  EXPECT_TRUE(key(*field, 112));
  EXPECT_EQ(field->text.text, "b");

  // Ctrl+Backspace deletes a word, then the separators and the word before them.
  field->setText("foo, bar");
  field->setSelection(8);
  EXPECT_TRUE(key(*field, 67, CTRL));
  EXPECT_EQ(field->text.text, "foo, ");
  EXPECT_TRUE(key(*field, 67, CTRL));
  EXPECT_EQ(field->text.text, "");
}

TEST_F(EditTextTest, LinesUpDownEnterAndTab) {
  auto field = attached("ab\ncd");
  field->setInputType(0x20001);  // multi-line text
  // The field was laid out before its input type changed, so it needs a new layout before its
  // lines are counted.
  host.layoutWindow(window);
  ASSERT_EQ(field->layout->getLineCount(), 2);
  field->setSelection(1);
  // On the first line the key is consumed and the caret stays, as it does below on the last line.
  EXPECT_TRUE(key(*field, 19));
  EXPECT_EQ(field->selectionEnd, 1);
  EXPECT_TRUE(key(*field, 20));
  // The second line starts at offset 3, after the line feed, so one character into it is offset 4.
  EXPECT_EQ(field->selectionEnd, 4);
  EXPECT_TRUE(key(*field, 20));
  EXPECT_EQ(field->selectionEnd, 4);
  field->setSelection(1);
  EXPECT_TRUE(key(*field, 123));
  EXPECT_EQ(field->selectionEnd, 2);  // before the line feed
  // With ctrl the same key goes to the end of the whole text, 5, and not to the end of the line.
  EXPECT_TRUE(key(*field, 123, CTRL));
  EXPECT_EQ(field->selectionEnd, 5);
  EXPECT_TRUE(key(*field, 66));
  EXPECT_EQ(field->text.text, "ab\ncd\n");
  EXPECT_TRUE(key(*field, 61));

  // A single-line field leaves up and down to others.
  field->setSingleLine(true);
  // Answering false passes the key on, so that something outside the field can use it.
  EXPECT_FALSE(key(*field, 19));
  EXPECT_FALSE(key(*field, 20));
}

TEST_F(EditTextTest, EnterRunsTheEditorAction) {
  auto first = attached("one");
  auto second = attached("two", false);
  first->setSingleLine(true);
  second->setSingleLine(true);
  first->requestFocus();
  // Next editor of the window: action 5 moves the focus.
  EXPECT_TRUE(key(*first, 66));
  EXPECT_TRUE(second->isFocused());
  // The last editor without an IME action or a listener leaves Enter unhandled.
  EXPECT_FALSE(key(*second, 66));
  EXPECT_TRUE(second->isFocused());

  std::vector<int> actions;
  second->setOnEditorActionListener([&](TextView*, int action, KeyEvent* event) {
    actions.push_back(action);
    // The listener gets no event, even though a key caused the action.
    EXPECT_EQ(event, nullptr);
    return true;
  });
  // Key 160 takes the same path as 66. Without IME options the last editor reports action 6; once
  // they are set to 3, that value is reported instead.
  EXPECT_TRUE(key(*second, 160));
  second->setImeOptions(3);
  EXPECT_TRUE(key(*second, 66));
  EXPECT_EQ(actions, (std::vector<int>{6, 3}));
}

TEST_F(EditTextTest, EditorActionsMoveFocusAroundTheWindow) {
  auto a = attached("a");
  auto b = attached("b", false);
  auto hidden = std::make_shared<FrameLayout>(nullptr);
  auto inside = std::make_shared<EditText>(nullptr);
  hidden->addView(inside);
  // The field inside stands between b and c in the tree, but an invisible parent takes it out of
  // the focus order.
  hidden->setVisibility(View::INVISIBLE);
  root->addView(hidden);
  auto c = attached("c", false);
  c->requestFocus();
  // Tab on the last candidate wraps to the first; shift+Tab on the first to the last.
  EXPECT_TRUE(key(*c, 61));
  EXPECT_TRUE(a->isFocused());
  EXPECT_TRUE(key(*a, 61, SHIFT));
  EXPECT_TRUE(c->isFocused());
  // Action 7 goes backwards and lands on b, passing over the field in the hidden container.
  c->onEditorAction(7);
  EXPECT_TRUE(b->isFocused());

  // A listener that handles the action keeps the focus; false lets the move happen.
  bool handled = true;
  // Captured by reference, so the one listener can change its answer between the two calls.
  b->setOnEditorActionListener([&](TextView*, int, KeyEvent*) { return handled; });
  b->onEditorAction(5);
  EXPECT_TRUE(b->isFocused());
  handled = false;
  b->onEditorAction(5);
  EXPECT_TRUE(c->isFocused());
  // Other actions move nothing.
  c->onEditorAction(6);
  EXPECT_TRUE(c->isFocused());
}

TEST_F(EditTextTest, OnlyFocusableViewKeepsTheFocus) {
  auto only = attached("solo");
  // With one candidate the search wraps round to the field itself, and the focus must not be lost
  // on the way.
  only->onEditorAction(5);
  only->onEditorAction(7);
  EXPECT_TRUE(only->isFocused());
}

TEST_F(EditTextTest, ClipboardCopyCutAndPaste) {
  auto field = attached("hello world");
  field->setSelection(0, 5);
  EXPECT_TRUE(key(*field, 31, CTRL));
  EXPECT_EQ(clipboard->text, "hello");
  EXPECT_TRUE(key(*field, 52, CTRL));
  // The cut used the selection that the copy had left in place. Six units remain, so offset 6
  // below is the end of the text.
  EXPECT_EQ(field->text.text, " world");
  field->setSelection(6);
  EXPECT_TRUE(key(*field, 50, CTRL));
  EXPECT_EQ(field->text.text, " worldhello");
  EXPECT_TRUE(key(*field, 29, CTRL));
  EXPECT_EQ(field->getSelectionEnd(), 11);
  // Letters without ctrl are left to the typed characters; with alt to the view.
  EXPECT_TRUE(key(*field, 29));
  EXPECT_FALSE(key(*field, 31, CTRL | ALT));
  EXPECT_EQ(field->getSelectionEnd(), 11);

  // Pasting into a single-line field turns carriage returns into spaces.
  auto single = attached("");
  single->setSingleLine(true);
  clipboard->text = "a\r\nb";
  EXPECT_TRUE(key(*single, 50, CTRL));
  // The line feed stays in the stored text and turns into a space just in the shown text. Both
  // have four units, so offsets mean the same place in each.
  EXPECT_EQ(single->text.text, "a \nb");
  EXPECT_EQ(t2::transformedText(single.get()).text, "a  b");
}

TEST_F(EditTextTest, PasswordNeverLeavesTheField) {
  auto field = attached("secret");
  field->setInputType(0x81);
  // Masked also after the line mode changes.
  for (bool single : {true, false}) {
    field->setSingleLine(single);
    EXPECT_EQ(t2::transformedText(field.get()).text,
              "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    field->setSelection(0, 6);
    // Copy and cut are consumed, so the key goes no further, but they neither write to the
    // clipboard nor delete.
    EXPECT_TRUE(key(*field, 31, CTRL));
    EXPECT_TRUE(key(*field, 52, CTRL));
    EXPECT_EQ(clipboard->writes, 0);
    EXPECT_EQ(field->text.text, "secret");
  }
  // Capitals are a transformation of the shown text too and must not take the place of the mask.
  field->setAllCaps(true);
  EXPECT_EQ(t2::transformedText(field.get()).text.find("SECRET"), std::string::npos);
}

TEST_F(EditTextTest, ClipboardFailureKeepsTheTextAndStaysInside) {
  auto field = attached("keep me");
  field->setSelection(0, 4);
  clipboard->failure = 5;
  EXPECT_TRUE(key(*field, 31, CTRL));
  // A cut may delete just after the copy has succeeded; otherwise the text would exist nowhere.
  // Here the write returns 5, so text and selection stay.
  EXPECT_TRUE(key(*field, 52, CTRL));
  EXPECT_EQ(field->text.text, "keep me");
  EXPECT_EQ(field->getSelectionEnd(), 4);
  // Without any clipboard a cut deletes nothing and a paste inserts nothing.
  detail::setClipboardProvider(nullptr);
  EXPECT_TRUE(key(*field, 52, CTRL));
  EXPECT_TRUE(key(*field, 50, CTRL));
  EXPECT_EQ(field->text.text, "keep me");
}

TEST_F(EditTextTest, TypedPunctuationStaysInTheField) {
  auto field = attached("");
  struct Case {
    // A key press and its character arrive separately. The field answers true for a press whose
    // character will follow, so that no one else acts on it, and false for the last three rows,
    // which it does not use.
    int keyCode;
    int scanCode;
    bool swallowed;
  } cases[] = {{0, 186, true},    {0, 191, true},  {0, 222, true}, {0, 226, true}, {0, 106, true},
               {55, 188, true},   {62, 32, true},  {29, 65, true}, {8, 49, true},  {145, 97, true},
               {131, 112, false}, {0, 193, false}, {4, 27, false}};
  for (const auto& c : cases) {
    // Delivered the way the window delivers keys: from the root to the focused view.
    KeyEvent event(KeyEvent::ACTION_DOWN, c.keyCode);
    event.scanCode = c.scanCode;
    // The scan code names the failing row because several rows share key code 0.
    EXPECT_EQ(root->dispatchKeyEvent(event), c.swallowed) << c.scanCode;
  }
  EXPECT_TRUE(field->onCharTyped(U';'));
  EXPECT_TRUE(field->onCharTyped(U'/'));
  EXPECT_EQ(field->text.text, ";/");
  // With ctrl an unlisted key goes on to the plain view handling.
  EXPECT_FALSE(key(*field, 40, CTRL));
}

TEST_F(EditTextTest, RandomEditingKeepsTheSelectionInsideTheText) {
  auto field = attached("start \xF0\x9F\x98\x80 text\nsecond line");
  field->setInputType(0x20001);
  host.layoutWindow(window);
  // A watcher that sometimes cuts the text short behind the field's back.
  struct Shortener : TextWatcher {
    void afterTextChanged(CharSequence& text) override {
      // The counter goes up on each call, also when the text is too short to cut. The cut counts
      // bytes, so it can split a multi-byte character and leave malformed text that the field must
      // bear.
      if (++n % 7 == 0 && text.text.size() > 3) text = CharSequence(text.text.substr(0, 3));
    }
    int n = 0;
  };
  field->watchers.push_back(std::make_shared<Shortener>());
  const int keys[] = {19, 20, 21, 22, 122, 123, 67, 112, 66, 29, 31, 52, 50};
  const char32_t chars[] = {U'a', U'_', U' ', U'\U0001F600', U'\u00E9'};
  unsigned seed = 12345;
  // A small generator with a fixed seed: the unsigned arithmetic wraps by definition, and the weak
  // low 16 bits are dropped. The same steps run each time, so the index i in a failure leads back
  // to the same edit.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 2000; ++i) {
    // Picks 0 to 12 press a key, 13 to 17 type a character and 18 and 19 lay out the window. These
    // bounds are the sizes of the two arrays, so they must change together.
    unsigned pick = next() % 20;
    int meta = (next() % 3 == 0 ? SHIFT : 0) | (next() % 4 == 0 ? CTRL : 0);
    if (pick < 13)
      key(*field, keys[pick], meta);
    else if (pick < 18)
      field->onCharTyped(chars[pick - 13]);
    else
      host.layoutWindow(window);
    // Selection offsets are UTF-16 units; the byte size of the text would be too loose a limit.
    int length = jstr::length(field->text.text);
    ASSERT_GE(field->getSelectionStart(), 0) << i;
    ASSERT_LE(field->getSelectionEnd(), length) << i;
  }
}

// Through the real host: a consumed key never reaches the game's key handling.
class EditTextHostTest : public test::UiHostTest {};

TEST_F(EditTextHostTest, HostDeliversKeysAndCharactersToTheFocusedField) {
  auto field = place(std::make_shared<EditText>(nullptr), 10, 10, 300, 48);
  field->requestFocus();
  KeyEvent semicolon(KeyEvent::ACTION_DOWN, 0);
  semicolon.scanCode = 186;
  EXPECT_TRUE(host->dispatchKey(semicolon));
  EXPECT_TRUE(host->dispatchChar(U';'));
  KeyEvent letter(KeyEvent::ACTION_DOWN, 29);
  letter.scanCode = 65;
  // The key is consumed but inserts nothing; the letter enters once, through the character, or the
  // text would read ";aa".
  EXPECT_TRUE(host->dispatchKey(letter));
  EXPECT_TRUE(host->dispatchChar(U'a'));
  EXPECT_EQ(field->text.text, ";a");
  // The host places the input-method window at the caret, in surface coordinates.
  Rect caret, local;
  ASSERT_TRUE(host->caretRect(caret));
  ASSERT_TRUE(t2::editCaretRect(field.get(), local));
  // The field's own rectangle is relative to the field, which was placed at 10, 10, so both
  // offsets are added.
  EXPECT_EQ(caret, Rect(local.left + 10, local.top + 10, local.right + 10, local.bottom + 10));
  KeyEvent f1(KeyEvent::ACTION_DOWN, 131);
  f1.scanCode = 112;
  EXPECT_FALSE(host->dispatchKey(f1));
  // Disabling the field, which had the focus, must stop characters from entering it.
  field->setEnabled(false);
  EXPECT_FALSE(host->dispatchChar(U'b'));
  EXPECT_EQ(field->text.text, ";a");
}

TEST_F(EditTextTest, FirstTapFocusesAndPlacesTheCaret) {
  auto field = attached("hello", false);
  auto other = attached("x");
  float ox, oy;
  t2::textOrigin(field.get(), ox, oy);
  // Aims at the gap before the third character, three pixels down into the first line.
  float x = ox + field->layout->getPrimaryHorizontal(2), y = oy + 3;
  auto down = test::touch(MotionEvent::ACTION_DOWN, x, y);
  EXPECT_TRUE(field->onTouchEvent(down));
  // The press alone neither focuses nor moves the caret; both happen on release.
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(field->selectionEnd, 0);
  auto up = test::touch(MotionEvent::ACTION_UP, x, y);
  field->onTouchEvent(up);
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(field->selectionStart, 2);
  EXPECT_EQ(field->selectionEnd, 2);

  // With select-all-on-focus the first tap selects everything.
  other->setSelectAllOnFocus(true);
  t2::textOrigin(other.get(), ox, oy);
  // Time passes so that this tap stands apart from the one before.
  host.advance(1000);
  auto down2 = test::touch(MotionEvent::ACTION_DOWN, ox, oy + 3);
  other->onTouchEvent(down2);
  auto up2 = test::touch(MotionEvent::ACTION_UP, ox, oy + 3);
  other->onTouchEvent(up2);
  EXPECT_TRUE(other->isFocused());
  EXPECT_EQ(other->getSelectionStart(), 0);
  EXPECT_EQ(other->getSelectionEnd(), 1);
}

TEST_F(EditTextTest, DoubleClickSelectsAWordAndDragExtends) {
  auto field = attached("hello_world!");
  float ox, oy;
  t2::textOrigin(field.get(), ox, oy);
  float x = ox + field->layout->getPrimaryHorizontal(3), y = oy + 3;
  ASSERT_EQ(t2::textOffsetAt(field.get(), x, y), 3);
  // Two taps 100 ms apart make a double click.
  for (int i = 0; i < 2; ++i) {
    auto down = test::touch(MotionEvent::ACTION_DOWN, x, y);
    field->onTouchEvent(down);
    auto up = test::touch(MotionEvent::ACTION_UP, x, y);
    field->onTouchEvent(up);
    host.advance(100);
  }
  EXPECT_EQ(field->getSelectionStart(), 0);
  // The underscore belongs to the word and the exclamation mark does not, so the selection ends at
  // 11.
  EXPECT_EQ(field->getSelectionEnd(), 11);

  // A later single press anchors a drag selection.
  host.advance(400);
  auto down = test::touch(MotionEvent::ACTION_DOWN, ox + field->layout->getPrimaryHorizontal(1), y);
  field->onTouchEvent(down);
  auto move = test::touch(MotionEvent::ACTION_MOVE, ox + field->layout->getPrimaryHorizontal(4), y);
  field->onTouchEvent(move);
  EXPECT_EQ(field->selectionStart, 1);
  EXPECT_EQ(field->selectionEnd, 4);
  auto up = test::touch(MotionEvent::ACTION_UP, ox + field->layout->getPrimaryHorizontal(4), y);
  field->onTouchEvent(up);
  // Once the finger is up, a further move must not change the selection.
  auto after = test::touch(MotionEvent::ACTION_MOVE, ox, y);
  field->onTouchEvent(after);
  EXPECT_EQ(field->selectionEnd, 4);

  // Shift with the mouse's primary button extends from the anchor.
  host.advance(400);
  auto shiftDown =
      test::touch(MotionEvent::ACTION_DOWN, ox + field->layout->getPrimaryHorizontal(8), y);
  shiftDown.metaState = SHIFT;
  shiftDown.buttonState = MotionEvent::BUTTON_PRIMARY;
  shiftDown.pointers[0].toolType = MotionEvent::TOOL_TYPE_MOUSE;
  field->onTouchEvent(shiftDown);
  EXPECT_EQ(field->selectionStart, 1);
  // The anchor at 1 from the drag stays, and the press moves the other end from 4 to 8.
  EXPECT_EQ(field->selectionEnd, 8);
}

TEST_F(EditTextTest, CaretRectangleAndBlink) {
  host.hostDensity = 1.5f;
  auto field = attached("ab");
  Rect caret;
  ASSERT_TRUE(t2::editCaretRect(field.get(), caret));
  EXPECT_EQ(caret.width(), 3);
  EXPECT_GT(caret.height(), 0);
  // The width follows the density: 2 × 1.5 gives 3, while 2 × 0.4 is less than a pixel and is
  // raised to 1 so that the caret stays visible.
  host.hostDensity = 0.4f;
  ASSERT_TRUE(t2::editCaretRect(field.get(), caret));
  EXPECT_EQ(caret.width(), 1);
  EXPECT_FALSE(t2::editCaretRect(nullptr, caret));
  auto plain = std::make_shared<TextView>(nullptr);
  EXPECT_FALSE(t2::editCaretRect(plain.get(), caret));
  // Back to density 1 before the field is laid out again and drawn.
  host.hostDensity = 1;

  // The caret is drawn solid after an action and hidden in the second half of each second.
  field->setText("");
  host.layoutWindow(window);
  field->restartBlink();
  ASSERT_TRUE(t2::editCaretRect(field.get(), caret));
  auto bitmap = Bitmap::createBitmap(400, 300, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  root->draw(canvas);
  int cx = caret.left, cy = (caret.top + caret.bottom) / 2;
  // The literal is opaque ARGB and too large for an int, so it is cast to the signed form that
  // getPixel returns.
  EXPECT_EQ(bitmap->getPixel(cx, cy), static_cast<int>(0xFFE6B75A));
  host.damaged.clear();
  host.advance(500);
  EXPECT_FALSE(host.damaged.empty());  // the blink redraws
  EXPECT_FALSE(field->caretPhaseOn());
  // Drawing again does not clear the bitmap, so the caret from the first pass would still be found
  // at this pixel.
  bitmap->eraseColor(0);
  root->draw(canvas);
  EXPECT_NE(bitmap->getPixel(cx, cy), static_cast<int>(0xFFE6B75A));

  // Focus loss stops the blink.
  field->clearFocus();
  EXPECT_FALSE(t2::editCaretRect(field.get(), caret));
  // Cleared after the focus change, which may redraw by itself. Two seconds without damage then
  // show that no blink is still running.
  host.damaged.clear();
  host.advance(2000);
  EXPECT_TRUE(host.damaged.empty());
}

// A text wider than its field scrolls to the caret while typed in, and shows
// from its start again once the field loses the focus.
TEST_F(EditTextTest, AFieldLeftShowsItsTextFromTheStart) {
  auto field = attached(std::string(400, 'm'));
  field->setSingleLine(true);
  host.layoutWindow(window);
  ASSERT_TRUE(key(*field, KeyEvent::KEYCODE_MOVE_END));
  EXPECT_GT(field->getScrollX(), 0);
  field->clearFocus();
  EXPECT_EQ(field->getScrollX(), 0);
}

TEST_F(EditTextTest, ErrorIconWidensTheRightPadding) {
  auto field = std::make_shared<EditText>(nullptr);
  field->setCompoundDrawablePadding(4);
  // Taken before the error is set, as the base for both comparisons below.
  int right = field->getCompoundPaddingRight();
  field->setError("bad");
  auto* ts = t2::findState<t2::TextState>(field.get());
  ASSERT_NE(ts, nullptr);
  ASSERT_NE(ts->errorIcon, nullptr);
  Drawable* icon = ts->errorIcon.get();
  EXPECT_EQ(t2::textShowingRight(field.get()), icon);
  // The icon adds its own width and the drawable padding of 4 to the room on the right.
  EXPECT_EQ(field->getCompoundPaddingRight(), right + 4 + icon->getIntrinsicWidth());
  EXPECT_EQ(ts->errorPopup, nullptr);  // not focused: no popup
  field->setError("");
  EXPECT_EQ(field->getCompoundPaddingRight(), right);
  EXPECT_EQ(t2::textShowingRight(field.get()), nullptr);
  field->setError("again");
  // The icon outlives the cleared error: it was hidden, not destroyed, and the next error shows
  // the same object.
  EXPECT_EQ(ts->errorIcon.get(), icon);
}

}  // namespace
}  // namespace droid
