#pragma once
// The selection box: it shows the selected item of a string adapter and
// drops a list of all items down over itself on a click. Selection changes
// reach the listener after the next layout, on a later looper turn.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/view/view_group.h"

namespace droid {

class PopupWindow;

// Supplies items as texts and makes the view that shows one of them.
class ArrayAdapter {
 public:
  ArrayAdapter(Context* context, int resource, std::vector<std::string> items)
      : context(context), resource(resource), items(std::move(items)) {}
  virtual ~ArrayAdapter() = default;

  // The view for the item at the position: the convert view when it is a
  // text view, else a new list row; throws std::out_of_range for a position
  // outside the items.
  virtual std::shared_ptr<View> getView(int position, std::shared_ptr<View> convertView,
                                        ViewGroup* parent);

  int getCount() const { return static_cast<int>(items.size()); }
  const std::string& getItem(int position) const { return items.at(position); }

  Context* context;
  int resource;
  std::vector<std::string> items;
};

class AdapterView : public ViewGroup {
 public:
  explicit AdapterView(Context* context) : ViewGroup(context) {}

  virtual void setSelection(int position) = 0;
  virtual int getSelectedItemPosition() const = 0;
};

class OnItemSelectedListener {
 public:
  virtual ~OnItemSelectedListener() = default;
  virtual void onItemSelected(AdapterView* parent, View* view, int position, long long id) = 0;
  virtual void onNothingSelected(AdapterView* parent);
};

class LambdaItemSelected : public OnItemSelectedListener {
 public:
  explicit LambdaItemSelected(std::function<void(int)> fn) : fn(std::move(fn)) {}
  void onItemSelected(AdapterView* parent, View* view, int position, long long id) override;

  std::function<void(int)> fn;
};

class Spinner : public AdapterView {
 public:
  static constexpr int MODE_DIALOG = 0;
  static constexpr int MODE_DROPDOWN = 1;

  Spinner(Context* context, int mode);
  ~Spinner() override;

  bool performClick() override;
  void onDraw(Canvas& canvas) override;
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;
  void setSelection(int position) override;
  int getSelectedItemPosition() const override { return selectedPosition; }

  void setAdapter(std::shared_ptr<ArrayAdapter> value);
  const std::shared_ptr<ArrayAdapter>& getAdapter() const { return adapter; }
  // The selected item's text; empty without an adapter or out of range.
  std::string getSelectedItem() const;

  void setDropDownWidth(int value) { dropDownWidth = value; }
  void setDropDownVerticalOffset(int value) { dropDownVerticalOffset = value; }
  void setPopupBackgroundDrawable(std::shared_ptr<Drawable> value) {
    popupBackground = std::move(value);
  }
  void setOnItemSelectedListener(std::shared_ptr<OnItemSelectedListener> value) {
    itemSelectedListener = std::move(value);
  }

  int mode;
  int selectedPosition = -1;
  int dropDownWidth = -2;
  int dropDownVerticalOffset = 0;
  std::shared_ptr<ArrayAdapter> adapter;
  std::shared_ptr<OnItemSelectedListener> itemSelectedListener;
  std::shared_ptr<Drawable> popupBackground;

 private:
  void refreshChild();
  void notifySelection();
};

namespace t2 {

// The spinner's side record.
struct SpinnerState : ViewState {
  std::shared_ptr<View> child;
  int lastNotified = -1;
  Runnable pending;
  std::shared_ptr<PopupWindow> window;
};

}  // namespace t2

}  // namespace droid
