// The pick bar in the gaps of a reference window's pager row.
#include "game/inventory/NativePick.h"

#include <cmath>
#include <memory>
#include <utility>

#include "droid/view/view.h"
#include "game/session/GameContext.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {

namespace {

// Design pixels kept clear beside the arrows and the page label.
constexpr float CLEARANCE = 20;

}  // namespace

std::vector<std::vector<float>> NativePick::rects(const droid::JSONObject& pager) {
  const std::vector<float> prev = ReferenceWindow::box(ReferenceWindow::list(pager, "prev"));
  const std::vector<float> next = ReferenceWindow::box(ReferenceWindow::list(pager, "next"));
  const std::vector<float> label =
      ReferenceWindow::box(ReferenceWindow::list(ReferenceWindow::o(pager, "label"), "rect"));
  // box() gives x, y, width and height; the edges are x and x + width.
  const float prevRight = prev[0] + prev[2];
  const float labelRight = label[0] + label[2];
  // Each gap takes its y and height from the arrow on its side, not from the label. For example,
  // with prev at x 10 and 40 wide, and the label at x 200, the left gap starts at 10 + 40 + 20 =
  // 70 and is 200 - 20 - 70 = 110 wide.
  return {
      {prevRight + CLEARANCE, prev[1], (label[0] - CLEARANCE) - (prevRight + CLEARANCE), prev[3]},
      {labelRight + CLEARANCE, next[1], (next[0] - CLEARANCE) - (labelRight + CLEARANCE), next[3]},
  };
}

void NativePick::bar(GameContext* activity, ReferenceWindow& window, const droid::JSONObject& pager,
                     bool picking, int32_t count, const std::string& startText,
                     const std::string& confirmText, const std::string& tagPrefix,
                     droid::Runnable onStart, droid::Runnable onCancel, droid::Runnable onConfirm) {
  const std::vector<std::vector<float>> gaps = rects(pager);
  const auto place = [&window](const std::vector<float>& r, const std::string& caption,
                               const std::string& skin, droid::Runnable action,
                               const std::string& tag) {
    // The text size is 0.42 of the button height, rounded to the nearest whole number: a height of
    // 60 gives 25.2, so 25.
    const float size = std::floor(r[3] * 0.42f + 0.5f);
    std::shared_ptr<droid::View> button =
        window.button(caption, skin, r[0], r[1], r[2], r[3], size, std::move(action));
    button->setTag(droid::Obj(tag));
    return button;
  };
  // Outside the mode the right gap stays empty, and the cancel and confirm callbacks are not used.
  if (!picking) {
    place(gaps[0], startText, "purple", std::move(onStart), tagPrefix + ".pick.start");
    return;
  }
  place(gaps[0], activity->t("main.pick.cancel"), "purple", std::move(onCancel),
        tagPrefix + ".pick.cancel");
  // The skin and the disabled state below split on the same count: from 1 up the button is gold
  // and enabled, at 0 or less it is purple and disabled. The view is kept because disabled() needs
  // it along with its rectangle.
  const std::shared_ptr<droid::View> confirm =
      place(gaps[1], confirmText, count >= 1 ? "gold" : "purple", std::move(onConfirm),
            tagPrefix + ".pick.confirm");
  if (count <= 0) window.disabled(gaps[1], confirm);
}

}  // namespace orvek
