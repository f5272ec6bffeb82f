// The alert dialog builder: the sections it lays out, the button row with
// its spacer, button and list clicks, the cancelable flag, and changes to a
// created dialog.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/app/activity.h"
#include "droid/app/dialog.h"
#include "droid/content/assets.h"
#include "droid/graphics/typeface.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "support/project_fonts.h"
#include "ui_fixture.h"

namespace droid {
namespace {

using testing_support::FixedView;
using testing_support::HostedTest;

// The tests build each dialog on a bare `activity` that is not taken through its lifecycle calls.
// Structure can be read straight after create(), while positions, sizes and the window record need
// show() and a render(). Work posted to the main looper runs in drain().
class AlertDialogTest : public HostedTest {
 protected:
  void SetUp() override {
    HostedTest::SetUp();
    testing_support::useProjectFonts();
  }
  // The root the builder made: the only child of the content frame.
  static LinearLayout* rootOf(AlertDialog& d) {
    // Both casts turn a mismatch into null, so a missing content frame or a root that is no
    // LinearLayout gives nullptr instead of a crash.
    auto* content = dynamic_cast<ViewGroup*>(d.findViewById(0x1020002));
    return content ? dynamic_cast<LinearLayout*>(content->getChildAt(0)) : nullptr;
  }
  // The row is found by position, as the last child of the root. That holds only when the builder
  // was given at least one button; without one, the last child is another section or, in an empty
  // root, there is none.
  static LinearLayout* buttonRow(AlertDialog& d) {
    LinearLayout* root = rootOf(d);
    return dynamic_cast<LinearLayout*>(root->getChildAt(root->getChildCount() - 1));
  }
  // The ASSERT needs a function that returns void, and on failure it leaves only this helper, so
  // the test goes on. performClick() skips touch dispatch, which lets a dialog that was never
  // shown be clicked too.
  static void click(View* v) {
    ASSERT_NE(v, nullptr);
    v->performClick();
  }
  Activity activity;
  std::string log;
};

TEST_F(AlertDialogTest, OnlyAPositiveButtonLaysOutASpacerAndTheButton) {
  auto d = AlertDialog::Builder(&activity).setPositiveButton("OK", nullptr).create();
  LinearLayout* row = buttonRow(*d);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->getChildCount(), 2);
  View* spacer = row->getChildAt(0);
  EXPECT_EQ(spacer->getVisibility(), View::INVISIBLE);
  // Zero width with weight 1 means the spacer takes whatever width the buttons leave over, which
  // pushes what follows it to the right end.
  auto* lp = dynamic_cast<LinearLayout::LayoutParams*>(spacer->getLayoutParams().get());
  ASSERT_NE(lp, nullptr);
  EXPECT_EQ(lp->width, 0);
  EXPECT_FLOAT_EQ(lp->weight, 1);
  // Buttons are looked up by id: -1 positive, -2 negative, -3 neutral. An id whose button was not
  // set, or no button id at all such as 0, gives null.
  EXPECT_EQ(row->getChildAt(1), d->getButton(-1));
  EXPECT_EQ(d->getButton(-2), nullptr);
  EXPECT_EQ(d->getButton(-3), nullptr);
  EXPECT_EQ(d->getButton(0), nullptr);
  // Only the bits under 0x70 are compared (80 is 0x50), so other gravity bits may change without
  // failing this.
  EXPECT_EQ(row->gravity & 0x70, 80);

  d->show();
  // Edges are known only after a layout pass. The checks below use dp values as pixels, so one dp
  // is one pixel on this surface.
  render();
  // The button sits at the right end of the row, inside its 12 dp padding.
  EXPECT_EQ(d->getButton(-1)->getRight(), row->getWidth() - 12);
  EXPECT_EQ(spacer->getLeft(), 12);
  d->dismiss();
}

TEST_F(AlertDialogTest, ButtonOrderInTheRow) {
  struct Case {
    bool neutral, negative, positive;
    std::vector<int> order;  // button ids, 0 for the spacer
  };
  // The spacer comes after the neutral button and before the other two, so it is at index 1 when
  // there is a neutral button and at index 0 when there is none.
  const Case cases[] = {
      {true, false, false, {-3, 0}},
      {false, true, true, {0, -2, -1}},
      {true, true, true, {-3, 0, -2, -1}},
  };
  for (const Case& c : cases) {
    AlertDialog::Builder b(&activity);
    if (c.neutral) b.setNeutralButton("Mais", nullptr);
    if (c.negative) b.setNegativeButton("Não", nullptr);
    if (c.positive) b.setPositiveButton("Sim", nullptr);
    auto d = b.create();
    LinearLayout* row = buttonRow(*d);
    ASSERT_EQ(row->getChildCount(), static_cast<int>(c.order.size()));
    for (int i = 0; i < row->getChildCount(); ++i) {
      if (c.order[i] == 0) {
        EXPECT_EQ(row->getChildAt(i)->getVisibility(), View::INVISIBLE);
      } else {
        // Views are compared by identity, so a button with the right label in the wrong place
        // would still fail.
        EXPECT_EQ(row->getChildAt(i), d->getButton(c.order[i])) << i;
      }
    }
  }
}

TEST_F(AlertDialogTest, ButtonRowPlacesNeutralLeftAndTheOthersRight) {
  struct Case {
    const char* name;
    bool neutral, negative, positive;
  };
  const Case cases[] = {
      {"neutral only", true, false, false},
      {"negative and positive", false, true, true},
      {"all three", true, true, true},
  };
  for (const Case& c : cases) {
    AlertDialog::Builder b(&activity);
    if (c.neutral) b.setNeutralButton("Mais", nullptr);
    if (c.negative) b.setNegativeButton("Não", nullptr);
    if (c.positive) b.setPositiveButton("Sim", nullptr);
    auto d = b.show();
    render();
    LinearLayout* row = buttonRow(*d);
    const int inner = row->getWidth() - 12;  // the row's right padding edge
    // The neutral button, when present, takes index 0 and moves the spacer to index 1.
    View* spacer = row->getChildAt(c.neutral ? 1 : 0);
    if (c.neutral) {
      EXPECT_EQ(d->getButton(-3)->getLeft(), 12) << c.name;
      EXPECT_EQ(spacer->getLeft(), d->getButton(-3)->getRight()) << c.name;
    } else {
      EXPECT_EQ(spacer->getLeft(), 12) << c.name;
    }
    // In this table the positive and negative buttons come together, so this one flag stands for
    // both. The checks then walk leftwards from the padding edge: positive, negative, spacer, with
    // no gap between them.
    if (c.positive) {
      EXPECT_EQ(d->getButton(-1)->getRight(), inner) << c.name;
      EXPECT_EQ(d->getButton(-2)->getRight(), d->getButton(-1)->getLeft()) << c.name;
      EXPECT_EQ(spacer->getRight(), d->getButton(-2)->getLeft()) << c.name;
    } else {
      EXPECT_EQ(spacer->getRight(), inner) << c.name;  // the spacer fills the rest
    }
    // Each case takes its dialog off the host before the next one is shown.
    d->dismiss();
  }
}

TEST_F(AlertDialogTest, ButtonLook) {
  auto d = AlertDialog::Builder(&activity).setNegativeButton("Cancelar", nullptr).create();
  Button* b = d->getButton(-2);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->minWidth, 64);
  EXPECT_EQ(b->minHeight, 48);
  EXPECT_EQ(b->maxLines, 2);
  EXPECT_FLOAT_EQ(b->getElevation(), 0);
  EXPECT_FALSE(t2::state<t2::StateAnimator>(b).enabled);
  // The colour depends on the view state: opaque E6B75A when the state set holds 0x0101009E, and
  // the same colour at alpha 0x4D (77 of 255, about 30%) without it. The second argument is the
  // fallback for no match, so a 0 here would mean the list has no fitting entry.
  EXPECT_EQ(b->textColors->getColorForState({0x0101009E}, 0), static_cast<int>(0xFFE6B75Au));
  EXPECT_EQ(b->textColors->getColorForState({}, 0), 0x4DE6B75A);
}

TEST_F(AlertDialogTest, SectionsAndMessagePadding) {
  struct Case {
    bool title, buttons;
    int top, bottom;
  };
  // The message pads only the sides where it has no neighbour: 18 at the top without a title, 18
  // at the bottom without buttons. With a title and no buttons that gives 0 and 18.
  const Case cases[] = {
      {false, false, 18, 18},
      {true, true, 0, 0},
      {true, false, 0, 18},
      {false, true, 18, 0},
  };
  for (const Case& c : cases) {
    AlertDialog::Builder b(&activity);
    b.setMessage("Mensagem");
    if (c.title) b.setTitle("Título");
    if (c.buttons) b.setPositiveButton("OK", nullptr);
    auto d = b.create();
    ASSERT_NE(d->messageView, nullptr);
    EXPECT_EQ(d->messageView->getPaddingTop(), c.top);
    EXPECT_EQ(d->messageView->getPaddingBottom(), c.bottom);
    EXPECT_EQ(d->messageView->getPaddingLeft(), 24);
    EXPECT_EQ(dynamic_cast<ScrollView*>(d->messageView->getParent()) != nullptr, true);
    // The flags count as 0 or 1 in the sum: the message alone gives 1, a title or a button row
    // adds one, and both together give 3.
    EXPECT_EQ(rootOf(*d)->getChildCount(), 1 + c.title + c.buttons);
    EXPECT_EQ(d->titleView != nullptr, c.title);
  }
  // No section at all: an empty vertical layout.
  auto empty = AlertDialog::Builder(&activity).create();
  ASSERT_NE(rootOf(*empty), nullptr);
  EXPECT_EQ(rootOf(*empty)->getChildCount(), 0);
  EXPECT_EQ(rootOf(*empty)->getOrientation(), LinearLayout::VERTICAL);
}

TEST_F(AlertDialogTest, StringResourcesForTitleAndButtons) {
  // Passing an integer picks the resource overloads, so the text must already be resolved when the
  // views are built.
  auto d = AlertDialog::Builder(&activity)
               .setTitle(0x0104000a)
               .setPositiveButton(0x0104000a, nullptr)
               .create();
  EXPECT_EQ(d->titleView->text.text, "OK");
  EXPECT_EQ(d->getButton(-1)->text.text, "OK");
}

TEST_F(AlertDialogTest, ButtonClickRunsTheListenerThenDismissesOnTheNextPass) {
  auto d = AlertDialog::Builder(&activity)
               .setPositiveButton("OK",
                                  [&](Dialog* dialog, int which) {
                                    log += "positive" + std::to_string(which) + " ";
                                    // The listener runs inside the click, before the dialog
                                    // closes, so it can still use a dialog that is on screen.
                                    EXPECT_TRUE(dialog->isShowing());
                                  })
               .setNegativeButton("Não", nullptr)
               .setOnDismissListener([&](Dialog*) { log += "dismiss "; })
               .create();
  d->show();
  click(d->getButton(-1));
  EXPECT_EQ(log, "positive-1 ");
  EXPECT_TRUE(d->isShowing());  // closed one pass later
  drain();
  EXPECT_FALSE(d->isShowing());
  // The dismissal ran in the first drain and posted its listener to the looper, so a second drain
  // comes before the log is read.
  drain();
  EXPECT_EQ(log, "positive-1 dismiss ");

  // Without a listener the button still closes its dialog.
  log.clear();
  d->show();
  click(d->getButton(-2));
  drain();
  drain();
  EXPECT_FALSE(d->isShowing());
  EXPECT_EQ(log, "dismiss ");
}

TEST_F(AlertDialogTest, PlainListDismissesAtOnceSingleChoiceStaysOpen) {
  std::vector<int> picked;
  auto plain = AlertDialog::Builder(&activity)
                   .setTitle("Escolha")
                   .setItems({"Um", "Dois", "Três"}, [&](Dialog*, int i) { picked.push_back(i); })
                   .create();
  plain->show();
  // The title is child 0 of the root, so the scrolling list is child 1. The single-choice dialogs
  // below have no title, and their list is child 0.
  auto* list = dynamic_cast<ViewGroup*>(
      dynamic_cast<ScrollView*>(rootOf(*plain)->getChildAt(1))->getChildAt(0));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getChildCount(), 3);
  EXPECT_EQ(list->getPaddingTop(), 8);
  auto* first = dynamic_cast<TextView*>(list->getChildAt(0));
  ASSERT_NE(first, nullptr);
  // An item may wrap over several lines instead of being cut to one.
  EXPECT_FALSE(first->singleLine);
  click(list->getChildAt(2));
  EXPECT_EQ(picked, std::vector<int>{2});
  // There is no drain before this check: a plain item closes the dialog within the click, unlike a
  // button, which closes it one pass later.
  EXPECT_FALSE(plain->isShowing());

  auto single =
      AlertDialog::Builder(&activity)
          .setSingleChoiceItems({"A", "B", "C"}, -1, [&](Dialog*, int i) { picked.push_back(i); })
          .create();
  single->show();
  auto* rows = dynamic_cast<ViewGroup*>(
      dynamic_cast<ScrollView*>(rootOf(*single)->getChildAt(0))->getChildAt(0));
  // The mark of a row is a CheckBox and the first child of that row.
  auto radio = [&](int i) {
    return dynamic_cast<CheckBox*>(dynamic_cast<ViewGroup*>(rows->getChildAt(i))->getChildAt(0));
  };
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(radio(i), nullptr);
    EXPECT_FALSE(radio(i)->checked);
    // The mark takes no clicks itself, so the choice is made by the row around it.
    EXPECT_FALSE(radio(i)->isClickable());
  }
  click(rows->getChildAt(1));
  // The second click must clear row 1 as well as check row 2, since only one row may be checked at
  // a time.
  click(rows->getChildAt(2));
  EXPECT_FALSE(radio(0)->checked);
  EXPECT_FALSE(radio(1)->checked);
  EXPECT_TRUE(radio(2)->checked);
  // `picked` is shared with the plain list, so its 2 comes first, followed by the two rows clicked
  // here.
  EXPECT_EQ(picked, (std::vector<int>{2, 1, 2}));
  // Draining first shows that the clicks posted no delayed dismissal either.
  drain();
  EXPECT_TRUE(single->isShowing());
  single->dismiss();

  // The preset row is checked when the dialog is created, with no show() and no listener.
  auto preset =
      AlertDialog::Builder(&activity).setSingleChoiceItems({"A", "B"}, 1, nullptr).create();
  auto* presetRows = dynamic_cast<ViewGroup*>(
      dynamic_cast<ScrollView*>(rootOf(*preset)->getChildAt(0))->getChildAt(0));
  EXPECT_TRUE(
      dynamic_cast<CheckBox*>(dynamic_cast<ViewGroup*>(presetRows->getChildAt(1))->getChildAt(0))
          ->checked);
}

TEST_F(AlertDialogTest, NotCancelableClosesOnlyByItsButtons) {
  auto d = AlertDialog::Builder(&activity)
               .setMessage("Tem certeza?")
               .setPositiveButton("Sim", nullptr)
               .setCancelable(false)
               .setOnCancelListener([&](Dialog*) { log += "cancel "; })
               .create();
  d->show();
  render();
  KeyEvent down(KeyEvent::ACTION_DOWN, 4), up(KeyEvent::ACTION_UP, 4);
  // The back key is consumed both down and up although it cancels nothing, so the modal dialog
  // does not let it through to what lies beneath.
  EXPECT_TRUE(host->dispatchKey(down));
  EXPECT_TRUE(host->dispatchKey(up));
  MotionEvent press;
  press.action = MotionEvent::ACTION_DOWN;
  // The point (2, 2) is in the corner of the surface, well outside the centred content.
  press.pointers.push_back({0, 2, 2, MotionEvent::TOOL_TYPE_MOUSE});
  EXPECT_TRUE(host->dispatchMotion(press));
  drain();
  EXPECT_TRUE(d->isShowing());
  EXPECT_FALSE(activity.finishing);
  click(d->getButton(-1));
  drain();
  EXPECT_FALSE(d->isShowing());
  // Only the cancel listener writes to the log, so an empty log shows that closing by a button is
  // not a cancel.
  EXPECT_EQ(log, "");
}

// Enter in the dialog's one-line field presses its positive button once
// (the key's up is the dialog's too); a field of several lines keeps its
// Enter, and a dialog whose focus is on no field, whose positive button is
// off or missing, lets the key go by.
TEST_F(AlertDialogTest, EnterInAOneLineFieldPressesThePositiveButton) {
  const struct {
    const char* name;
    bool singleLine, focusField, positive, enabled;
    int key;
    int presses;
  } cases[] = {
      {"one line", true, true, true, true, KeyEvent::KEYCODE_ENTER, 1},
      {"numeric Enter", true, true, true, true, KeyEvent::KEYCODE_NUMPAD_ENTER, 1},
      {"several lines", false, true, true, true, KeyEvent::KEYCODE_ENTER, 0},
      {"focus on no field", true, false, true, true, KeyEvent::KEYCODE_ENTER, 0},
      {"button off", true, true, true, false, KeyEvent::KEYCODE_ENTER, 0},
      {"no positive button", true, true, false, true, KeyEvent::KEYCODE_ENTER, 0},
      {"another key", true, true, true, true, KeyEvent::KEYCODE_SPACE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int presses = 0;
    auto field = std::make_shared<EditText>(&activity);
    field->setSingleLine(c.singleLine);
    AlertDialog::Builder b(&activity);
    b.setTitle("Nome").setView(field).setNegativeButton("Não", nullptr);
    if (c.positive) b.setPositiveButton("OK", [&](Dialog*, int) { ++presses; });
    auto d = b.create();
    d->show();
    render();
    // getButton() gives null in the case without a positive button, where the `enabled` column has
    // no effect.
    if (Button* ok = d->getButton(AlertDialog::BUTTON_POSITIVE)) ok->setEnabled(c.enabled);
    if (c.focusField) {
      ASSERT_TRUE(field->requestFocus());
    }
    // Both halves of the key are sent, so a dialog that acted on the down and again on the up
    // would count 2 presses.
    KeyEvent down(KeyEvent::ACTION_DOWN, c.key), up(KeyEvent::ACTION_UP, c.key);
    host->dispatchKey(down);
    host->dispatchKey(up);
    drain();
    EXPECT_EQ(presses, c.presses);
    if (c.presses > 0) {
      drain();
      EXPECT_FALSE(d->isShowing());
    }
    // This closes the dialogs that Enter left open; on one already closed it does nothing.
    d->dismiss();
    drain();
  }
}

TEST_F(AlertDialogTest, SetTitleAndMessageOnlyChangeExistingViews) {
  auto d = AlertDialog::Builder(&activity).setMessage("antes").create();
  // The dialog was built without a title section, and setTitle() does not add one later: the view
  // stays null and the root keeps its single child.
  d->setTitle("novo");
  EXPECT_EQ(d->titleView, nullptr);
  EXPECT_EQ(rootOf(*d)->getChildCount(), 1);
  d->setMessage("depois");
  EXPECT_EQ(d->messageView->text.text, "depois");
}

TEST_F(AlertDialogTest, CustomViewsGoAboveTheButtonRow) {
  auto first = std::make_shared<FixedView>(100, 30);
  AlertDialog::Builder b(&activity);
  b.setTitle("T").setView(first).setPositiveButton("OK", nullptr);
  auto d = b.create();
  LinearLayout* root = rootOf(*d);
  ASSERT_EQ(root->getChildCount(), 3);  // title, frame, buttons
  EXPECT_EQ(first->getParent(), root->getChildAt(1));
  // The frame is at least 48 high, although the view inside it asks for only 30.
  EXPECT_EQ(root->getChildAt(1)->getMinimumHeight(), 48);

  auto extra = std::make_shared<FixedView>(50, 20);
  // A view set after creation gets a frame of its own, inserted before the button row, so the row
  // moves from index 2 to 3.
  d->setView(extra);
  ASSERT_EQ(root->getChildCount(), 4);
  EXPECT_EQ(first->getParent(), root->getChildAt(1));  // the earlier view stays
  EXPECT_EQ(extra->getParent(), root->getChildAt(2));
  EXPECT_EQ(root->getChildAt(3), d->getButton(-1)->getParent());
  // A null view is ignored: no frame is added and none is taken away.
  d->setView(nullptr);
  EXPECT_EQ(root->getChildCount(), 4);

  auto bare = AlertDialog::Builder(&activity).setMessage("m").create();
  bare->setView(extra);  // moves out of the other dialog, to the end
  // With no button row to stay above, the new frame simply follows the message at index 1.
  EXPECT_EQ(rootOf(*bare)->getChildCount(), 2);
  EXPECT_EQ(extra->getParent(), rootOf(*bare)->getChildAt(1));
  EXPECT_EQ(root->getChildCount(), 4);  // its old frame is left empty

  // Creating again moves the builder's view into the newest dialog.
  auto again = b.create();
  EXPECT_EQ(first->getParent(), rootOf(*again)->getChildAt(1));
  EXPECT_EQ(dynamic_cast<ViewGroup*>(root->getChildAt(1))->getChildCount(), 0);
}

TEST_F(AlertDialogTest, WrapDialogWithOnlyAPositiveButtonIsLaidOutOnTheHost) {
  auto d = AlertDialog::Builder(&activity)
               .setTitle("Aviso")
               .setMessage("Conexão perdida.")
               .setPositiveButton("OK", nullptr)
               .create();
  d->show();
  render();
  UiHost::Window* record = d->getWindow()->hostWindow;
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->frame.width(), 576);
  // The window is centred across the 1280 px surface: (1280 - 576) / 2 puts its left edge at 352.
  EXPECT_EQ(record->frame.left, (1280 - 576) / 2);
  Button* ok = d->getButton(-1);
  EXPECT_GE(ok->getWidth(), 64);
  EXPECT_GE(ok->getHeight(), 48);
  // The row's spacer asks for nothing under a bound, so nothing is too small.
  EXPECT_EQ(d->getWindow()->decor->getMeasuredWidthAndState() & View::MEASURED_STATE_MASK, 0);
  d->dismiss();
}

}  // namespace
}  // namespace droid

namespace droid {
namespace {

TEST_F(AlertDialogTest, AListenerThatLetsGoOfItsDialogDoesNotEndItMidClick) {
  // This is the only owner outside the dialog. The item listener, which the dialog itself holds,
  // resets it, so without a hold of its own the click would destroy the dialog and the running
  // listener with it.
  std::shared_ptr<AlertDialog> held;
  int calls = 0;
  held = AlertDialog::Builder(&activity)
             .setItems({"Um"},
                       [&](Dialog*, int) {
                         ++calls;
                         held.reset();
                       })
             .setPositiveButton("OK", [&](Dialog*, int) { held.reset(); })
             .create();
  // The weak pointer is taken before the click, since `held` is empty afterwards.
  std::weak_ptr<AlertDialog> weak = held;
  auto* list = dynamic_cast<ViewGroup*>(
      dynamic_cast<ScrollView*>(rootOf(*held)->getChildAt(0))->getChildAt(0));
  click(list->getChildAt(0));  // never shown: only the click holds it
  EXPECT_EQ(calls, 1);
  // The click's own hold ends when it returns, and nothing else keeps the dialog alive.
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace droid

namespace droid {
namespace {

TEST_F(AlertDialogTest, ALongMessageWrapsAtThePreferredWidth) {
  std::string text;
  // Twenty sentences are far too wide for one line, so the width comes from the limit on wrapping
  // and not from the text.
  for (int i = 0; i < 20; ++i) text += "Uma frase longa que precisa quebrar em várias linhas. ";
  auto d = AlertDialog::Builder(&activity)
               .setTitle("Aviso")
               .setMessage(text)
               .setNegativeButton("Não", nullptr)
               .setPositiveButton("Sim", nullptr)
               .create();
  d->show();
  render();
  const Rect frame = d->getWindow()->hostWindow->frame;
  EXPECT_EQ(frame.width(), 580);
  EXPECT_GT(d->messageView->getLineCount(), 1);
  // However many lines the message takes, the window must stay within the 720 px height of the
  // surface.
  EXPECT_LE(frame.height(), 720);
  d->dismiss();
}

}  // namespace
}  // namespace droid
