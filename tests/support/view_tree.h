#pragma once
// Looks through a view tree for a test: every view under a root, depth first
// and the root first; the first or all of them that pass a test; the view of
// a tag, the text view of a text, every view of a kind, and the window on top
// of the host. A fixture derives from ViewTree to call these by their short names.

#include <functional>
#include <string>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/view/text_view.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace testing_support {

struct ViewTree {
  using Test = std::function<bool(droid::View*)>;

  // Visits every view under `root` (none under a null root), depth first,
  // each before its children.
  static void walk(droid::View* root, const std::function<void(droid::View*)>& visit) {
    if (!root) return;
    visit(root);
    if (auto* group = dynamic_cast<droid::ViewGroup*>(root)) {
      for (int i = 0; i < group->getChildCount(); ++i) walk(group->getChildAt(i), visit);
    }
  }
  // The first view of the tree that passes the test; null for none.
  static droid::View* find(droid::View* root, const Test& test) {
    if (!root) return nullptr;
    if (test(root)) return root;
    if (auto* group = dynamic_cast<droid::ViewGroup*>(root)) {
      for (int i = 0; i < group->getChildCount(); ++i) {
        if (droid::View* found = find(group->getChildAt(i), test)) return found;
      }
    }
    return nullptr;
  }
  // Every view of the tree that passes the test, in the order of the walk.
  static std::vector<droid::View*> all(droid::View* root, const Test& test) {
    std::vector<droid::View*> out;
    walk(root, [&](droid::View* v) {
      if (test(v)) out.push_back(v);
    });
    return out;
  }
  // Every view of the tree of the kind `T`, in the order of the walk.
  template <class T>
  static std::vector<T*> allOf(droid::View* root) {
    std::vector<T*> out;
    walk(root, [&](droid::View* v) {
      if (auto* of = dynamic_cast<T*>(v)) out.push_back(of);
    });
    return out;
  }
  // The first view of the kind `T`; null for none.
  template <class T>
  static T* firstOf(droid::View* root) {
    return dynamic_cast<T*>(find(root, [](droid::View* v) { return dynamic_cast<T*>(v); }));
  }
  // The first view whose tag reads `tag`; null for none.
  static droid::View* withTag(droid::View* root, const std::string& tag) {
    return find(root, [&](droid::View* v) { return v->getTag().toString() == tag; });
  }
  // Every view whose tag starts with `prefix`, in the order of the walk.
  static std::vector<droid::View*> tagsFrom(droid::View* root, const std::string& prefix) {
    return all(root, [&](droid::View* v) { return v->getTag().toString().rfind(prefix, 0) == 0; });
  }
  // The first text view showing exactly `text` (hidden or not); null for none.
  static droid::TextView* textView(droid::View* root, const std::string& text) {
    return dynamic_cast<droid::TextView*>(find(root, [&](droid::View* v) {
      auto* t = dynamic_cast<droid::TextView*>(v);
      return t && t->text.toString() == text;
    }));
  }
  // The texts of every text view, in the order of the walk.
  static std::vector<std::string> texts(droid::View* root) {
    std::vector<std::string> out;
    for (droid::TextView* t : allOf<droid::TextView>(root)) out.push_back(t->text.toString());
    return out;
  }
  static bool hasText(droid::View* root, const std::string& text) {
    return textView(root, text) != nullptr;
  }
  // The decor view of the window on top of the host; null for none.
  static droid::View* topWindow(const droid::UiHost& host) {
    const auto& windows = host.windows();
    return windows.empty() ? nullptr : host.decorOf(windows.back().get());
  }
  // Whether `view` is in the tree under `root`.
  static bool within(droid::View* root, const droid::View* view) {
    return find(root, [&](droid::View* v) { return v == view; }) != nullptr;
  }
};

}  // namespace testing_support
