#pragma once
// The view that shows styled text: content, hint, style, colour lists,
// compound drawables, line and size limits, its layouts, measuring and
// drawing, and automatic text sizing.

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/drawable.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/text.h"
#include "droid/graphics/typeface.h"
#include "droid/view/view.h"

namespace droid {

class KeyEvent;
class PopupWindow;

class TextView : public View {
 public:
  explicit TextView(Context* context);
  ~TextView() override;

  // Content.
  virtual void setText(const CharSequence& s);
  void setText(int resId);
  void setText(const char* s);
  void setText(const std::string& s) { setText(CharSequence(s)); }
  void append(const CharSequence& s);
  void setHint(const CharSequence& s);
  void setHint(int resId);

  // Colours and style.
  void setTextColor(std::shared_ptr<ColorStateList> colors);
  void setTextColor(int color);
  int getCurrentTextColor() const;
  void setHintTextColor(int color);
  void setTextSize(float size) { setTextSize(2, size); }
  void setTextSize(int unit, float size);
  float effectiveTextSize() const { return paint.getTextSize(); }
  void setTypeface(std::shared_ptr<Typeface> tf);
  void setTypeface(std::shared_ptr<Typeface> tf, int style);
  void setPaintFlags(int flags);
  void setLetterSpacing(float em);
  void setFontFeatureSettings(const std::string& s);
  void setShadowLayer(float radius, float dx, float dy, int color);

  // Lines and wrapping.
  void setLineSpacing(float add, float mult);
  void setLineHeight(int px);
  int getLineHeight() const;
  int getLineCount() const;
  void setMinLines(int n);
  void setMaxLines(int n);
  void setLines(int n);
  void setMinWidth(int w) {
    minWidth = w;
    requestLayout();
  }
  void setMinHeight(int h) {
    minHeight = h;
    requestLayout();
  }
  void setCompoundDrawablePadding(int p) {
    drawablePadding = p;
    requestLayout();
  }
  void setEllipsize(int where);
  void setIncludeFontPadding(bool value);
  void setHorizontallyScrolling(bool value);
  void setGravity(int g);
  void setSingleLine(bool single);
  void setAllCaps(bool caps);
  virtual void setInputType(int type);

  // Errors and editor actions. An error shows an icon at the right and, while
  // an editable view has focus, a popup under the view; an empty message
  // clears it.
  void setError(const std::string& message);
  const std::string& getError() const { return error; }
  // The listener first; unhandled next (5) and previous (7) move the focus
  // to the following or preceding focusable view of the window.
  void onEditorAction(int action);
  void setImeOptions(int options) { imeOptions = options; }
  void setOnEditorActionListener(std::function<bool(TextView*, int, KeyEvent*)> listener) {
    editorActionListener = std::move(listener);
  }

  // Compound drawables.
  void setCompoundDrawables(std::shared_ptr<Drawable> l, std::shared_ptr<Drawable> t,
                            std::shared_ptr<Drawable> r, std::shared_ptr<Drawable> b);
  void setCompoundDrawablesWithIntrinsicBounds(std::shared_ptr<Drawable> l,
                                               std::shared_ptr<Drawable> t,
                                               std::shared_ptr<Drawable> r,
                                               std::shared_ptr<Drawable> b);
  int getCompoundPaddingLeft() const;
  int getCompoundPaddingTop() const;
  int getCompoundPaddingRight() const;
  int getCompoundPaddingBottom() const;
  int getExtendedPaddingTop();
  int getExtendedPaddingBottom();
  int getTotalPaddingTop() const;

  // Auto-size.
  void setAutoSizeTextTypeWithDefaults(int type);
  void setAutoSizeTextTypeUniformWithConfiguration(int minSize, int maxSize, int step, int unit);
  void setAutoSizeTextTypeUniformWithPresetSizes(const std::vector<int>& sizes, int unit);

  void drawableStateChanged() override;
  void onDraw(Canvas& canvas) override;
  bool verifyDrawable(const Drawable* drawable) const override;
  int getBaseline() const override;
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;

  // Fields. The paint is shared with every layout built from it, so that a
  // layout kept by someone else never draws with a paint that is gone.
 private:
  std::shared_ptr<TextPaint> paintOwner;

 public:
  CharSequence text;
  CharSequence hint;
  std::string error;
  TextPaint& paint;
  std::shared_ptr<ColorStateList> textColors;
  int hintTextColor = static_cast<int>(0x80FFFFFFu);
  int gravity = 0x800033;
  int maxLines = INT_MAX;
  int minLines = 0;
  int minWidth = 0;
  int maxWidth = INT_MAX;
  int minHeight = 0;
  int maxHeight = INT_MAX;
  float spacingAdd = 0;
  float spacingMult = 1;
  float shadowRadius = 0, shadowDx = 0, shadowDy = 0;
  int shadowColor = 0;
  int ellipsize = 0;
  bool singleLine = false;
  bool horizontallyScrolling = false;
  bool includeFontPadding = true;
  bool allCaps = false;
  bool cursorVisible = true;
  int autoSizeTextType = 0;
  float autoSizeMinTextSize = 0;
  float autoSizeMaxTextSize = 0;
  float autoSizeStepGranularity = 1;
  std::vector<float> autoSizeTextSizes;
  std::shared_ptr<Drawable> drawableLeft, drawableTop, drawableRight, drawableBottom;
  int drawablePadding = 0;
  std::function<bool(TextView*, int, KeyEvent*)> editorActionListener;
  int imeOptions = 0;
  int inputType = 0;
  std::shared_ptr<StaticLayout> layout;
  int layoutWidth = -1;

  // Internal: drops both layouts and asks for a layout pass.
  void relayoutAll();
  // Internal: one layout of a text for this view; laid out into `reuse` (and
  // that returned) when no one else holds it.
  std::shared_ptr<StaticLayout> buildOne(const CharSequence& s, int width, int ellipsisWidth,
                                         std::shared_ptr<StaticLayout> reuse = nullptr);
  void ensureHintLayout();
  int contentWidth() const;
  int verticalOffset(bool forceText) const;
  void setupAutoSize();
  void autoSizeText();

 private:
  bool fitsAt(const StaticLayout::Builder& trial, float size, float availableHeight) const;
  int alignment() const;
  void applySingleLine(bool single, bool setTransformation);
  DisplayMetrics metrics() const;
};

namespace t2 {

struct TextState : ViewState {
  int transformation = 0;
  std::shared_ptr<StaticLayout> hintLayout;
  std::string hintLayoutText;
  int lastEllipsisWidth = -1;
  bool skipAutoSize = false;
  int drawableWidths[4] = {0, 0, 0, 0};
  int drawableHeights[4] = {0, 0, 0, 0};
  std::string desiredWidthKey;
  float desiredWidth = 0;
  std::shared_ptr<Drawable> errorIcon;
  bool errorSet = false;
  std::shared_ptr<PopupWindow> errorPopup;
  bool broadcasting = false;
  bool selectingByDrag = false;
  int selectionAnchor = 0;
  long long lastDownTime = 0;
  float lastDownX = 0, lastDownY = 0;
  Runnable blink;
  // The automatic text size's trial paint and layout, kept from one fitting
  // to the next.
  TextPaint fitPaint;
  std::shared_ptr<StaticLayout> fitLayout;
};

TextState& textState(const TextView* view);
// The string of a resource id from the context's resources; empty without a
// context.
std::string resourceString(Context* context, int id);
CharSequence transformedText(const TextView* view);
void textBuildLayouts(TextView* view, int width, int ellipsisWidth);
void textCheckForRelayout(TextView* view);
float textOrigin(TextView* view, float& x, float& y);
int textOffsetAt(TextView* view, float x, float y);
void textBringPointIntoView(TextView* view, int offset);
// The drawable at the right of the text: the error icon while an error is
// shown, else the right compound drawable (possibly none).
Drawable* textShowingRight(const TextView* view);
// Shows the error popup under the view (when the error is set and the view
// is attached), or dismisses the one showing.
void textShowError(TextView* view, bool show);
// Whether the view's text is masked: a password input type, whatever line
// mode or other transformation was set after it.
bool textIsPassword(const TextView* view);
// The focus candidates of a tree in depth-first pre-order: visible views
// (inside visible branches) that are focusable, focusable in touch mode and
// enabled; with editorsOnly, only those that are text editors.
std::vector<View*> focusCandidates(View* root, bool editorsOnly);

namespace material {
std::shared_ptr<TextView> listItem(Context* context, const std::string& text, int minHeightDp,
                                   int paddingDp, float textSizeSp);
}  // namespace material

}  // namespace t2

}  // namespace droid
