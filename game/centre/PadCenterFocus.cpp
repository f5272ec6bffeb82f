// The control centre's focus: its stops, Tab cycling, geometric moves, and
// the keys and controller controls that move, activate or close.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "droid/view/edit_text.h"
#include "droid/view/view_misc.h"
#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterShell.h"

namespace orvek {

namespace {

using droid::KeyEvent;

// Moves the focus between the centre's widgets and turns keys and controller input into actions on
// them. Keys enter through onKey, controller input through edge and stick; both reach moveFocus
// and navigate, which ask stops() afresh for the parts that can take focus now. The focused part
// and whether its ring shows are kept in the shared style. An open overlay hides the tabs from the
// focus, and a running capture takes controller input before navigation sees it.
bool qualifies(const droid::View* view) {
  // The cast gives null for a null pointer and for a view that is no PadPart, so either is left
  // out.
  const auto* part = dynamic_cast<const PadPart*>(view);
  return part && part->getVisibility() == droid::View::VISIBLE && part->focusStop() &&
         part->isEnabled();
}

struct Point {
  float x;
  float y;
};

Point centre(const droid::RectF& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// A list without a selected row selects its first selectable one.
void enterList(PadPart* part) {
  if (auto* list = dynamic_cast<PadList*>(part); list && list->selected < 0) list->arrow(0, 1);
}

}  // namespace

std::vector<PadPart*> PadCenter::stops() const {
  std::vector<droid::View*> candidates;
  if (overlay) {
    for (const auto& view : overlay->views) candidates.push_back(view.get());
  } else if (parts) {
    const Parts& p = *parts;
    candidates.push_back(p.close.get());
    for (const auto& button : p.tabs) candidates.push_back(button.get());
    switch (tab) {
      case Mapping:
        candidates.push_back(p.actions.get());
        break;
      case Sensitivity:
        for (size_t k = 0; k < 2; ++k) {
          candidates.push_back(p.dead[k].get());
          candidates.push_back(p.sensitivity[k].get());
          candidates.push_back(p.invertX[k].get());
          candidates.push_back(p.invertY[k].get());
        }
        candidates.push_back(p.trigger.get());
        candidates.push_back(p.calibrateButton.get());
        break;
      case Profiles:
        candidates.push_back(p.profiles.get());
        for (PadButton* button : p.profileButtons()) candidates.push_back(button);
        break;
      case Test:
        break;
    }
    candidates.push_back(p.cancelButton.get());
    candidates.push_back(p.restoreButton.get());
    candidates.push_back(p.testButton.get());
    candidates.push_back(p.saveButton.get());
  }
  std::vector<PadPart*> out;
  for (droid::View* view : candidates) {
    // The static cast relies on qualifies having just proved the type.
    if (qualifies(view)) out.push_back(static_cast<PadPart*>(view));
  }
  return out;
}

void PadCenter::focus(PadPart* part, bool ring) {
  style.focusShown = ring;
  PadPart* old = style.focused;
  style.focused = part;
  if (old) old->invalidate();
  if (part) {
    part->invalidate();
    enterList(part);
  }
}

void PadCenter::cycleFocus(bool backwards) {
  const std::vector<PadPart*> s = stops();
  const int n = static_cast<int>(s.size());
  if (n == 0) return;
  // Stays -1 when the focused part is no longer a stop, for example after a change of tab; the
  // cycle then starts at the first stop, or at the last when going backwards.
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (s[static_cast<size_t>(i)] == style.focused) at = i;
  }
  int next;
  if (at < 0) {
    next = backwards ? n - 1 : 0;
  } else {
    // Adding n keeps the remainder from going negative: with five stops, stepping back from 0
    // gives (0 - 1 + 5) % 5 = 4.
    next = backwards ? (at - 1 + n) % n : (at + 1) % n;
  }
  focus(s[static_cast<size_t>(next)], true);
}

void PadCenter::moveFocus(int dx, int dy) {
  const std::vector<PadPart*> s = stops();
  if (s.empty()) return;
  PadPart* current = style.focused;
  bool among = false;
  for (PadPart* stop : s) among = among || stop == current;
  if (!current || !among) {
    focus(s.front(), true);
    return;
  }
  // The focused part gets the arrow first, so a list can change its row or a slider its value. The
  // focus leaves it when it declines.
  if (current->arrow(dx, dy)) {
    style.focusShown = true;
    current->invalidate();
    return;
  }
  const Point c = centre(current->focusRect());
  PadPart* best = nullptr;
  float bestScore = 1000000000.0f;
  for (PadPart* stop : s) {
    if (stop == current) continue;
    const Point o = centre(stop->focusRect());
    float along;
    float across;
    if (dx != 0) {
      along = (o.x - c.x) * static_cast<float>(dx);
      across = std::fabs(o.y - c.y);
    } else {
      along = (o.y - c.y) * static_cast<float>(dy);
      across = std::fabs(o.x - c.x);
    }
    // Drops stops that are behind or level with the current one; a part straight below is no
    // target for a move to the right.
    if (along <= 1) continue;
    // Sideways distance counts double, so a stop 100 ahead in line (score 100) beats one 40 ahead
    // but 50 to the side (score 140). On a tie the earlier stop stays, and with no candidate the
    // focus doesn't move.
    const float score = along + 2 * across;
    if (score < bestScore) {
      bestScore = score;
      best = stop;
    }
  }
  if (best) focus(best, true);
}

void PadCenter::navigate(int keyCode) {
  switch (keyCode) {
    case KeyEvent::KEYCODE_BACK:
    case KeyEvent::KEYCODE_ESCAPE:
      requestClose();
      return;
    case KeyEvent::KEYCODE_DPAD_UP:
      moveFocus(0, -1);
      return;
    case KeyEvent::KEYCODE_DPAD_DOWN:
      moveFocus(0, 1);
      return;
    case KeyEvent::KEYCODE_DPAD_LEFT:
      moveFocus(-1, 0);
      return;
    case KeyEvent::KEYCODE_DPAD_RIGHT:
      moveFocus(1, 0);
      return;
    case KeyEvent::KEYCODE_SPACE:
    case KeyEvent::KEYCODE_ENTER: {
      const std::vector<PadPart*> s = stops();
      for (PadPart* stop : s) {
        if (stop == style.focused) {
          // Returns straight after activating, because that may close the overlay whose parts s
          // points to. If the focused part is no longer a stop, nothing is activated and the first
          // stop takes the focus instead.
          stop->activate();
          return;
        }
      }
      if (!s.empty()) focus(s.front(), true);
      return;
    }
    default:
      return;
  }
}

bool PadCenter::onKey(int keyCode, droid::KeyEvent& event) {
  const bool down = event.getAction() == droid::KeyEvent::ACTION_DOWN;
  // While the rename field has the focus, typing must reach it, so all but Back and Escape are
  // passed on. Those two are consumed on press and release, but act on the press.
  if (overlay && overlay->field && overlay->field->hasFocus()) {
    if (keyCode != KeyEvent::KEYCODE_BACK && keyCode != KeyEvent::KEYCODE_ESCAPE) return false;
    if (down) navigate(keyCode);
    return true;
  }
  if (!down) return true;
  switch (keyCode) {
    case KeyEvent::KEYCODE_TAB:
      cycleFocus(event.isShiftPressed());
      return true;
    case KeyEvent::KEYCODE_DPAD_UP:
    case KeyEvent::KEYCODE_DPAD_DOWN:
    case KeyEvent::KEYCODE_DPAD_LEFT:
    case KeyEvent::KEYCODE_DPAD_RIGHT:
    case KeyEvent::KEYCODE_SPACE:
    case KeyEvent::KEYCODE_ENTER:
      // Set before navigating, since activating a part doesn't go through focus and a picker
      // opened this way copies the flag for its own list.
      style.focusShown = true;
      navigate(keyCode);
      return true;
    case KeyEvent::KEYCODE_BACK:
    case KeyEvent::KEYCODE_ESCAPE:
      navigate(keyCode);
      return true;
    default:
      return false;
  }
}

void PadCenter::edge(const std::string& control, const std::string& raw, bool down,
                     int64_t timeMs) {
  const std::string& name = control.empty() ? raw : control;
  // The test tab routes as the game does: a control bound only by its raw
  // name (a binding migrated from older keys) runs that binding.
  if (tab == Test) testEdge(testRouter.resolve(control, raw), down, timeMs);
  // The binding capture takes every input first, named or raw.
  if (capture.active()) {
    // Returning here keeps a captured control from navigating too: east can be bound without
    // closing the centre.
    captureResult(down ? capture.press(name, timeMs) : capture.release(name, timeMs));
    return;
  }
  // On the test tab controls go to the test router alone, so trying one out can't move the focus
  // or close the dialog. Inputs known just by a raw name don't navigate either.
  if (!down || tab == Test || control.empty()) return;
  style.focusShown = true;
  if (control == "dpad.up") {
    moveFocus(0, -1);
  } else if (control == "dpad.down") {
    moveFocus(0, 1);
  } else if (control == "dpad.left") {
    moveFocus(-1, 0);
  } else if (control == "dpad.right") {
    moveFocus(1, 0);
  } else if (control == "south") {
    navigate(KeyEvent::KEYCODE_ENTER);
  } else if (control == "east") {
    requestClose();
  } else if (style.focused) {
    // Other controls do nothing but bring up the focus ring, which needs the part redrawn.
    style.focused->invalidate();
  }
}

void PadCenter::stick(const std::string& whole, const std::string& direction, int64_t timeMs) {
  if (tab == Test) {
    testRouter.stick(whole, direction);
    refreshReadings();
  }
  if (capture.active()) captureResult(capture.stick(whole, direction, timeMs));
}

}  // namespace orvek
