#include "droid/view/progress.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "droid/graphics/paint.h"
#include "droid/view/scroll_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_host.h"
#include "droid/view/view_misc.h"

namespace droid {

namespace {

constexpr int ACCENT = static_cast<int>(0xFFE6B75A);
constexpr int TRACK = 0x36FFFFFF;
constexpr int SECONDARY = 0x4DE6B75A;
constexpr int INDETERMINATE_TRACK = 0x4CE6B75A;
constexpr long long CYCLE_MS = 2000;

int dpPx(float dp) { return static_cast<int>(t2::density() * dp + 0.5f); }

t2::ProgressState& record(const View* view) { return t2::state<t2::ProgressState>(view); }

int withAlpha(int color, int alpha) {
  return static_cast<int>((static_cast<unsigned>(color) & 0x00FFFFFFu) |
                          (static_cast<unsigned>(alpha & 0xFF) << 24));
}
int alphaOf(int color) { return static_cast<int>((static_cast<unsigned>(color) >> 24) & 0xFF); }

// The list's colour for the view's state, its last colour by default.
int colorOf(const View* view, const ColorStateList& list) {
  const auto& colors = list.getColors();
  return list.getColorForState(view->getDrawableState(), colors.empty() ? 0 : colors.back());
}

std::shared_ptr<Drawable> layerById(const std::shared_ptr<Drawable>& drawable, int id) {
  auto* layers = dynamic_cast<LayerDrawable*>(drawable.get());
  return layers ? layers->findDrawableByLayerId(id) : nullptr;
}

int levelOf(int value, int min, int range) {
  if (range <= 0) return 0;
  return static_cast<int>(static_cast<float>(value - min) / static_cast<float>(range) * 10000.0f);
}

void release(View* view, const std::shared_ptr<Drawable>& drawable) {
  if (!drawable) return;
  if (drawable->getCallback() == static_cast<Drawable::Callback*>(view))
    drawable->setCallback(nullptr);
  Looper::getMainLooper()->removeToken(drawable.get());
}

}  // namespace

// ---------------------------------------------------------------------------
// Progress bar.

ProgressBar::ProgressBar(Context* context, void*, int defStyleAttr) : View(context) {
  horizontal = defStyleAttr == HORIZONTAL_STYLE;
  auto& r = record(this);
  r.minWidth = r.maxWidth = dpPx(48);
  if (horizontal) {
    r.minHeight = r.maxHeight = dpPx(16);
  } else {
    r.minHeight = r.maxHeight = dpPx(48);
    indeterminate = true;
  }
}

ProgressBar::~ProgressBar() {
  release(this, progressDrawable);
  release(this, indeterminateDrawable);
}

void ProgressBar::setMin(int m) {
  if (m > max) m = max;
  if (m == min) return;
  min = m;
  if (progress < min) progress = min;
  if (secondaryProgress < min) secondaryProgress = min;
  refreshLevels();
  invalidate();
}

void ProgressBar::setMax(int m) {
  if (m < min) m = min;
  if (m == max) return;
  max = m;
  if (progress > max) progress = max;
  refreshLevels();
  invalidate();
}

void ProgressBar::setProgress(int p) {
  if (indeterminate && horizontal) return;
  p = std::clamp(p, min, max);
  if (p == progress) return;
  progress = p;
  refreshLevels();
  invalidate();
  if (auto* bar = dynamic_cast<SeekBar*>(this); bar && bar->listener) {
    auto keep = self();
    auto listener = bar->listener;
    listener->onProgressChanged(bar, progress, false);
  }
}

void ProgressBar::setSecondaryProgress(int p) {
  p = std::clamp(p, min, max);
  if (p == secondaryProgress) return;
  secondaryProgress = p;
  refreshLevels();
  invalidate();
}

void ProgressBar::setIndeterminate(bool on) {
  if (horizontal) {
    if (on == indeterminate) return;
    indeterminate = on;
    if (on)
      startAnimation();
    else
      stopAnimation();
  } else {
    if (indeterminate) return;
    indeterminate = true;
    startAnimation();
  }
  requestLayout();
  invalidate();
}

void ProgressBar::setProgressDrawable(std::shared_ptr<Drawable> d) {
  if (d == progressDrawable) return;
  release(this, progressDrawable);
  progressDrawable = std::move(d);
  if (progressDrawable) {
    progressDrawable->setCallback(this);
    if (progressDrawable->isStateful()) progressDrawable->setState(getDrawableState());
    auto& r = record(this);
    r.maxHeight = std::max(r.maxHeight, progressDrawable->getMinimumHeight());
    requestLayout();
    applyTints();
  }
  refreshLevels();
  invalidate();
}

void ProgressBar::setIndeterminateDrawable(std::shared_ptr<Drawable> d) {
  if (d == indeterminateDrawable) return;
  release(this, indeterminateDrawable);
  indeterminateDrawable = std::move(d);
  if (indeterminateDrawable) {
    indeterminateDrawable->setCallback(this);
    if (indeterminateDrawable->isStateful()) indeterminateDrawable->setState(getDrawableState());
  }
  requestLayout();
  invalidate();
}

void ProgressBar::applyTints() {
  if (!progressDrawable) return;
  auto tint = [this](const std::shared_ptr<ColorStateList>& list, int id) {
    if (!list) return;
    if (auto layer = layerById(progressDrawable, id)) layer->setTint(colorOf(this, *list));
  };
  tint(progressTintList, LAYER_PROGRESS);
  tint(progressBackgroundTintList, LAYER_BACKGROUND);
  tint(secondaryProgressTintList, LAYER_SECONDARY);
}

void ProgressBar::setProgressTintList(std::shared_ptr<ColorStateList> list) {
  progressTintList = std::move(list);
  applyTints();
  invalidate();
}

void ProgressBar::setProgressBackgroundTintList(std::shared_ptr<ColorStateList> list) {
  progressBackgroundTintList = std::move(list);
  applyTints();
  invalidate();
}

void ProgressBar::setSecondaryProgressTintList(std::shared_ptr<ColorStateList> list) {
  secondaryProgressTintList = std::move(list);
  applyTints();
  invalidate();
}

void ProgressBar::setIndeterminateTintList(std::shared_ptr<ColorStateList> list) {
  indeterminateTintList = std::move(list);
  invalidate();
}

void ProgressBar::refreshLevels() {
  if (!progressDrawable) return;
  int range = max - min;
  std::shared_ptr<Drawable> layer = layerById(progressDrawable, LAYER_PROGRESS);
  if (!layer) layer = progressDrawable;
  layer->setLevel(levelOf(progress, min, range));
  if (auto secondary = layerById(progressDrawable, LAYER_SECONDARY))
    secondary->setLevel(levelOf(secondaryProgress, min, range));
}

void ProgressBar::startAnimation() {
  auto& r = record(this);
  if (r.animating || !indeterminate || !attached) return;
  r.animating = true;
  r.animationStart = t2::now();
  std::weak_ptr<View> weak = weak_from_this();
  animation = Runnable([weak] {
    auto view = weak.lock();
    if (!view) return;
    auto* bar = static_cast<ProgressBar*>(view.get());
    if (bar->indeterminate && bar->attached && bar->isShown()) {
      bar->invalidate();
      t2::postAnimation(bar, bar->animation);
    } else {
      record(bar).animating = false;
    }
  });
  t2::postAnimation(this, animation);
}

void ProgressBar::stopAnimation() {
  record(this).animating = false;
  if (!animation.empty()) t2::removeAnimation(animation);
}

void ProgressBar::onAttachedToWindow() {
  View::onAttachedToWindow();
  if (indeterminate) startAnimation();
}

void ProgressBar::onDetachedFromWindow() {
  stopAnimation();
  View::onDetachedFromWindow();
}

void ProgressBar::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  Drawable* d = indeterminate ? indeterminateDrawable.get() : progressDrawable.get();
  int dw = d ? d->getIntrinsicWidth() : -1;
  int dh = d ? d->getIntrinsicHeight() : -1;
  auto& r = record(this);
  int width = std::max(r.minWidth, std::min(r.maxWidth, dw));
  int height = std::max(r.minHeight, std::min(r.maxHeight, dh));
  if (auto* bar = dynamic_cast<SeekBar*>(this))
    height = std::max(height, bar->thumb ? bar->thumb->getIntrinsicHeight() : dpPx(18));
  setMeasuredDimension(
      resolveSizeAndState(width + paddingLeft + paddingRight, widthMeasureSpec, 0),
      resolveSizeAndState(height + paddingTop + paddingBottom, heightMeasureSpec, 0));
}

void ProgressBar::onDraw(Canvas& canvas) {
  int w = getWidth() - paddingLeft - paddingRight;
  int h = getHeight() - paddingTop - paddingBottom;
  if (w <= 0 || h <= 0) return;
  int saved = canvas.save();
  canvas.translate(static_cast<float>(paddingLeft), static_cast<float>(paddingTop));
  Paint paint;
  float fw = static_cast<float>(w), fh = static_cast<float>(h);
  float d = t2::density();
  if (indeterminate) {
    startAnimation();
    long long elapsed = t2::now() - record(this).animationStart;
    long long cycle = ((elapsed % CYCLE_MS) + CYCLE_MS) % CYCLE_MS;
    float phase = static_cast<float>(cycle) / static_cast<float>(CYCLE_MS);
    int color = indeterminateTintList ? colorOf(this, *indeterminateTintList) : ACCENT;
    if (indeterminateDrawable) {
      indeterminateDrawable->setBounds(0, 0, w, h);
      indeterminateDrawable->setLevel(static_cast<int>(phase * 10000.0f));
      indeterminateDrawable->draw(canvas);
    } else if (horizontal) {
      float t = 4 * d;
      float top = (fh - t) / 2, bottom = top + t;
      paint.setColor(indeterminateTintList
                         ? withAlpha(color, static_cast<int>(alphaOf(color) * 0.3))
                         : INDETERMINATE_TRACK);
      canvas.drawRect(0, top, fw, bottom, paint);
      float c = std::cos((phase + 1) * std::numbers::pi_v<float>);
      float a = ((c * 0.5f + 0.5f) * 1.4f - 0.4f) * fw;
      float b = a + 0.4f * fw;
      paint.setColor(color);
      canvas.drawRect(std::max(a, 0.0f), top, std::min(b, fw), bottom, paint);
    } else {
      float s = 4 * d;
      paint.setStyle(Paint::STROKE);
      paint.setStrokeCap(Paint::SQUARE);
      paint.setStrokeWidth(s);
      paint.setColor(color);
      float size = std::min(fw, fh) - 2 * s;
      RectF oval((fw - size) / 2, (fh - size) / 2, (fw + size) / 2, (fh + size) / 2);
      float q = phase < 0.5f ? 2 * phase : 2 * (1 - phase);
      float sweep = (std::cos((q + 1) * std::numbers::pi_v<float>) * 0.5f + 0.5f) * 250 + 20;
      canvas.drawArc(oval, 720 * phase - 90, sweep, false, paint);
    }
  } else if (progressDrawable) {
    progressDrawable->setBounds(0, 0, w, h);
    progressDrawable->draw(canvas);
  } else {
    float t = (dynamic_cast<SeekBar*>(this) ? 2 : 4) * d;
    float top = (fh - t) / 2, bottom = top + t;
    int range = max - min;
    float p = 0, sp = 0;
    if (range > 0) {
      p = static_cast<float>(progress - min) / static_cast<float>(range);
      sp = static_cast<float>(secondaryProgress - min) / static_cast<float>(range);
    }
    auto faded = [this](const std::shared_ptr<ColorStateList>& list, int fallback) {
      if (!list) return fallback;
      int c = colorOf(this, *list);
      return withAlpha(c, alphaOf(c) * 77 / 255);
    };
    paint.setColor(faded(progressBackgroundTintList, TRACK));
    canvas.drawRect(0, top, fw, bottom, paint);
    if (sp > 0) {
      paint.setColor(faded(secondaryProgressTintList, SECONDARY));
      canvas.drawRect(0, top, std::min(sp, 1.0f) * fw, bottom, paint);
    }
    paint.setColor(progressTintList ? colorOf(this, *progressTintList) : ACCENT);
    canvas.drawRect(0, top, std::clamp(p, 0.0f, 1.0f) * fw, bottom, paint);
  }
  canvas.restoreToCount(saved);
}

// ---------------------------------------------------------------------------
// Seek bar.

SeekBar::SeekBar(Context* context) : ProgressBar(context, nullptr, HORIZONTAL_STYLE) {
  setFocusable(true);
  setPadding(dpPx(16), 0, dpPx(16), 0);
  auto& r = record(this);
  r.minHeight = r.maxHeight = dpPx(20);
}

SeekBar::~SeekBar() {
  if (thumb && thumb->getCallback() == static_cast<Drawable::Callback*>(this))
    thumb->setCallback(nullptr);
}

void SeekBar::setThumb(std::shared_ptr<Drawable> d) {
  thumb = std::move(d);
  invalidate();
}

void SeekBar::setThumbTintList(std::shared_ptr<ColorStateList> list) {
  thumbTintList = std::move(list);
  invalidate();
}

void SeekBar::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  ProgressBar::onMeasure(widthMeasureSpec, heightMeasureSpec);
}

void SeekBar::setProgressFromUser(int value) {
  value = std::clamp(value, min, max);
  if (value == progress) return;
  progress = value;
  refreshLevels();
  invalidate();
  if (auto l = listener) l->onProgressChanged(this, progress, true);
}

void SeekBar::trackTouch(const MotionEvent& event) {
  float x = event.getX();
  float w = static_cast<float>(right - left);
  float pl = static_cast<float>(paddingLeft), pr = static_cast<float>(paddingRight);
  float scale;
  if (x < pl) {
    scale = 0;
  } else if (x > w - pr) {
    scale = 1;
  } else {
    float available = w - pl - pr;
    scale = available > 0 ? (x - pl) / available : 0.0f;
  }
  setProgressFromUser(static_cast<int>(
      std::floor(static_cast<float>(max - min) * scale + static_cast<float>(min) + 0.5f)));
}

void SeekBar::startDrag(const MotionEvent& event) {
  setPressed(true);
  tracking = true;
  if (auto l = listener) l->onStartTrackingTouch(this);
  trackTouch(event);
  if (parent) parent->requestDisallowInterceptTouchEvent(true);
}

void SeekBar::stopTracking() {
  tracking = false;
  if (auto l = listener) l->onStopTrackingTouch(this);
}

bool SeekBar::onTouchEvent(MotionEvent& event) {
  if (!enabled) return false;
  auto keep = self();
  switch (event.getActionMasked()) {
    case MotionEvent::ACTION_DOWN: {
      bool delayed = false;
      for (ViewGroup* p = parent; p && !delayed; p = p->parent)
        delayed = p->shouldDelayChildPressedState() || dynamic_cast<ScrollView*>(p) ||
                  dynamic_cast<HorizontalScrollView*>(p);
      if (delayed)
        record(this).touchDownX = event.getX();
      else
        startDrag(event);
      break;
    }
    case MotionEvent::ACTION_MOVE:
      if (tracking) {
        trackTouch(event);
      } else if (std::fabs(event.getX() - record(this).touchDownX) >
                 static_cast<float>(ViewConfiguration::get(context).touchSlop)) {
        startDrag(event);
      }
      break;
    case MotionEvent::ACTION_UP:
      if (tracking) {
        trackTouch(event);
        stopTracking();
        setPressed(false);
      } else {
        tracking = true;
        if (auto l = listener) l->onStartTrackingTouch(this);
        trackTouch(event);
        stopTracking();
      }
      invalidate();
      break;
    case MotionEvent::ACTION_CANCEL:
      if (tracking) {
        stopTracking();
        setPressed(false);
      }
      invalidate();
      break;
    default:
      break;
  }
  return true;
}

bool SeekBar::onKeyDown(int keyCode, KeyEvent& event) {
  if (enabled) {
    switch (keyCode) {
      case 21:
      case 69:
        setProgressFromUser(progress - keyProgressIncrement);
        return true;
      case 22:
      case 70:
        setProgressFromUser(progress + keyProgressIncrement);
        return true;
      default:
        break;
    }
  }
  return View::onKeyDown(keyCode, event);
}

void SeekBar::onDraw(Canvas& canvas) {
  ProgressBar::onDraw(canvas);
  float available = static_cast<float>(getWidth() - paddingLeft - paddingRight);
  int range = max - min;
  float f = range > 0 ? std::clamp(static_cast<float>(progress - min) / static_cast<float>(range),
                                   0.0f, 1.0f)
                      : 0.0f;
  float cx = static_cast<float>(paddingLeft) + available * f;
  float cy = static_cast<float>(paddingTop) +
             static_cast<float>(getHeight() - paddingTop - paddingBottom) / 2;
  if (thumb) {
    int tw = thumb->getIntrinsicWidth(), th = thumb->getIntrinsicHeight();
    int l = static_cast<int>(cx - static_cast<float>(tw) / 2);
    int t = static_cast<int>(cy - static_cast<float>(th) / 2);
    thumb->setBounds(l, t, l + tw, t + th);
    thumb->draw(canvas);
    return;
  }
  float d = t2::density();
  int color = thumbTintList ? colorOf(this, *thumbTintList) : ACCENT;
  if (!enabled) color = withAlpha(color, static_cast<int>(alphaOf(color) * 0.3));
  Paint paint(Paint::ANTI_ALIAS_FLAG);
  paint.setColor(color);
  canvas.drawCircle(cx, cy, (pressed ? 9 : 6) * d, paint);
}

}  // namespace droid
