// The text view's error (icon and popup) and its editor actions.

#include <memory>
#include <vector>

#include "droid/view/material.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"

namespace droid {

void TextView::setError(const std::string& message) {
  error = message;
  auto& ts = t2::textState(this);
  ts.errorSet = true;
  if (!message.empty()) {
    // The icon is made on the first error and reused for later ones.
    if (!ts.errorIcon) {
      ts.errorIcon = t2::material::errorIcon();
      ts.errorIcon->setBounds(0, 0, ts.errorIcon->getIntrinsicWidth(),
                              ts.errorIcon->getIntrinsicHeight());
    }
    // Without focus only the icon is shown for now, not the popup.
    if (isFocused()) t2::textShowError(this, true);
  } else {
    t2::textShowError(this, false);
    t2::textState(this).errorPopup.reset();
  }
  invalidate();
  // The icon takes or frees the place right of the text, so the view has to be measured again.
  requestLayout();
}

void TextView::onEditorAction(int action) {
  if (editorActionListener) {
    // The listener may release the view or replace itself while it runs, so the view and a copy of
    // the function are held until it returns.
    auto keep = self();
    auto listener = editorActionListener;
    if (listener(this, action, nullptr)) return;
  }
  if (action != 5 && action != 7) return;
  std::vector<View*> candidates = t2::focusCandidates(getRootView(), false);
  int n = static_cast<int>(candidates.size());
  for (int i = 0; i < n; ++i) {
    if (candidates[static_cast<size_t>(i)] != this) continue;
    if (n < 2) return;
    // Wraps at both ends: with three candidates, next from 2 gives 3 % 3 = 0, and previous from 0
    // gives (3 + 0 - 1) % 3 = 2. Adding n keeps the value from going negative.
    View* next = candidates[static_cast<size_t>(action == 5 ? (i + 1) % n : (n + i - 1) % n)];
    auto keep = next->weak_from_this().lock();
    next->requestFocus();
    return;
  }
}

namespace t2 {

namespace {

void collect(View* view, bool editorsOnly, std::vector<View*>& out) {
  // Returning here leaves out the whole branch, whereas a group that merely cannot take focus is
  // still searched.
  if (view->getVisibility() != View::VISIBLE) return;
  if (view->focusable && view->focusableInTouchMode && view->enabled &&
      (!editorsOnly || view->onCheckIsTextEditor()))
    out.push_back(view);
  if (auto* group = dynamic_cast<ViewGroup*>(view))
    for (auto& child : group->children) collect(child.get(), editorsOnly, out);
}

}  // namespace

std::vector<View*> focusCandidates(View* root, bool editorsOnly) {
  std::vector<View*> out;
  if (root) collect(root, editorsOnly, out);
  return out;
}

}  // namespace t2

}  // namespace droid
