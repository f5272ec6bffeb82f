// The HUD's numeric read-outs: the meters, the ping pill, the frame-rate
// pill and the chat badge.

#include <cmath>
#include <string>

#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/shader.h"
#include "droid/view/text_view.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudParts.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/labels/WholeNumber.h"
#include "game/net/GameSocket.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/ui/HudSkin.h"

namespace orvek {

// Keeps the HUD's changing figures on screen: meter bars, connection state, frame rate and the
// unread and invitation counts. Most updates compare the new value with the last one shown and
// return early or skip the costly step when nothing changed. The frame rate comes from the
// difference between two successive calls, so it needs an earlier call with the same running view.
// The party and mail marks share placeMarks, which puts them on their own buttons or, while the
// shortcut row is hidden, on its toggle.
NativeHud::Meter::Meter(NativeHud* hud, std::vector<int> list, float factor)
    : droid::View(hud->activity), colours(std::move(list)), cornerFactor(factor) {}

NativeHud::Meter::~Meter() = default;

// Both tests are negated so that NaN, which fails every comparison, takes the first branch. NaN is
// therefore never stored, and the equality test below stays reliable.
void NativeHud::Meter::set(double fraction) {
  double v = fraction;
  if (!(v < 1)) {
    v = 1;  // also not a number
  } else if (!(v > 0)) {
    v = 0;
  }
  if (v == value) return;
  value = v;
  invalidate();
}

void NativeHud::Meter::onDraw(droid::Canvas& canvas) {
  const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  const float r = h * cornerFactor;
  const droid::RectF all(0, 0, w, h);
  // The paint still carries the gradient from the previous draw, which would otherwise colour the
  // dark plate too.
  paint.setShader(nullptr);
  paint.setColor(static_cast<int>(0xFF130C1Du));
  canvas.drawRoundRect(all, r, r, paint);
  if (!fill || fillHeight != h) {
    std::vector<float> positions;
    for (size_t i = 0; i < colours.size(); ++i) {
      // Spreads the colours evenly: three get 0, 0.5 and 1. A single colour gets 0, which avoids
      // dividing by zero.
      positions.push_back(colours.size() > 1 ? static_cast<float>(i) / (colours.size() - 1) : 0.0f);
    }
    fill = std::make_shared<droid::LinearGradient>(0, 0, 0, h, colours, positions,
                                                   droid::Shader::CLAMP);
    fillHeight = h;
  }
  paint.setShader(fill);
  canvas.save();
  // The full bar is drawn and cut off at the fraction, so the left end keeps its round corners at
  // any value. At 0.25 a bar 200 wide shows its first 50 pixels.
  canvas.clipRect(0, 0, w * static_cast<float>(value), h);
  canvas.drawRoundRect(all, r, r, paint);
  canvas.restore();
}

void NativeHud::updateConnection() {
  const bool connected = activity->state().socket && activity->state().socket->isReady();
  const double rtt = connected ? activity->state().socket->latencyMillis() : std::nan("");
  if (!wifiIcon) {
    wifiIcon = activity->windows().hudSkin->pictureImage(activity->updater,
                                                         "/game-assets/hud-reference/wifi.webp");
    wifiIcon->setBounds(0, 0, px(10), px(10));
  }
  bool changed = false;
  // The first call must style the pill whatever connectedShown starts as, hence the separate flag.
  if (!connectionInitialised || connected != connectedShown) {
    connectedShown = connected;
    connectionInitialised = true;
    changed = true;
    pingPill->setCompoundDrawables(connected ? wifiIcon : nullptr, nullptr, nullptr, nullptr);
    pingPill->setTextColor(static_cast<int>(connected ? 0xFFFFF3D6u : 0xFFFFB39Cu));
  }
  // A lost or regained connection sizes the pill to its new kind of text.
  showReading(*pingPill, connected ? roundTrip(rtt) : activity->t("main.connection.reconnecting"),
              changed);
}

// Rounds to the nearest millisecond, halves upwards: 41.4 gives "41 ms" and 41.5 gives "42 ms".
// NaN and infinity show a dash.
std::string NativeHud::roundTrip(double rtt) {
  if (!std::isfinite(rtt)) return "\u2014";
  return std::to_string(saturate64(std::floor(rtt + 0.5))) + " ms";
}

// Returns -1 for no reading, which fpsText shows as a dash; 0 is a real reading. 30 frames in 500
// ms give 60.
int NativeHud::framesPerSecond(int64_t frames, int64_t ms) {
  if (frames < 0 || ms <= 0) return -1;
  return static_cast<int>(
      std::floor(static_cast<float>(frames) * 1000.0f / static_cast<float>(ms) + 0.5f));
}

std::string NativeHud::fpsText(int rate) {
  return (rate < 0 ? std::string("\u2014") : std::to_string(rate)) + " FPS";
}

void NativeHud::updateFps(int64_t now) {
  const FrameSource source = frameSource ? frameSource() : FrameSource{};
  int rate = -1;
  if (source.view == nullptr || source.frames == nullptr) {
    fpsView = nullptr;
    fpsFrames = -1;
    fpsTime = now;
  } else if (source.paused != nullptr && source.paused->load()) {
    // Dropping the frame count while paused keeps the pause out of the next rate. After resuming,
    // one call only sets the starting point and the following one can show a rate.
    fpsView = source.view;
    fpsFrames = -1;
    fpsTime = now;
  } else {
    const unsigned long long count = source.frames->load();
    const int64_t frames =
        count > static_cast<unsigned long long>(INT64_MAX) ? -1 : static_cast<int64_t>(count);
    // A rate needs the same view, a valid earlier count, a counter that has not gone back and time
    // that has moved on. From 120 frames at 1000 ms to 180 at 2000 ms it is 60.
    if (source.view != fpsView || fpsFrames < 0 || frames < 0 || frames - fpsFrames < 0 ||
        now - fpsTime <= 0) {
      // A new measurement starts here.
    } else {
      rate = framesPerSecond(frames - fpsFrames, now - fpsTime);
    }
    fpsView = source.view;
    fpsFrames = frames;
    fpsTime = now;
  }
  showReading(*fpsPill, fpsText(rate));
}

void NativeHud::setChatUnread(int count) {
  std::string code = activity->i18n->code();
  // The language is compared as well, since the description is translated text.
  if (count == chatUnreadShown && code == chatUnreadCode) return;
  chatUnreadShown = count;
  chatUnreadCode = std::move(code);
  const std::string exact = activity->i18n->integer(count);
  if (count <= 0) {
    chatBadge->setVisibility(8);
    chatBadge->setText(exact);
  } else {
    chatBadge->setVisibility(0);
    chatBadge->setText(count <= 9 ? exact : std::string("9+"));
  }
  chatBadge->contentDescription = activity->i18n->tp("hud.chat_unread", count, exact);
}

void NativeHud::setPartyInvites(int count) {
  partyInvitesShown = std::max(0, count);
  placeMarks();
}

void NativeHud::setUnreadLetters(int count) {
  count = std::max(0, count);
  if (count == unreadLettersShown) return;
  unreadLettersShown = count;
  placeMarks();
}

// Has to run again after shortcutsHidden changes, or the marks stay with the previous owner. When
// both sit on the toggle, mail takes the left corner and party the right, so they do not share
// one.
void NativeHud::placeMarks() {
  if (partyMark) {
    const std::string exact = activity->i18n->integer(partyInvitesShown);
    partyMark->contentDescription = activity->t("hud.party_invites", exact);
    placeMark(*partyMark, partyInvitesShown, shortcutsHidden ? shortcutsToggle : partyButton,
              false);
  }
  if (mailMark) {
    const std::string exact = activity->i18n->integer(unreadLettersShown);
    mailMark->contentDescription = activity->t("hud.mail_unread", exact);
    placeMark(*mailMark, unreadLettersShown, shortcutsHidden ? shortcutsToggle : mailButton,
              shortcutsHidden);
  }
}

void NativeHud::placeMark(droid::TextView& mark, int count,
                          const std::shared_ptr<droid::View>& owner, bool left) {
  const std::string exact = activity->i18n->integer(count);
  mark.setText(count <= 9 ? exact : std::string("9+"));
  // The place is worked out from the owner's layout parameters, not its measured bounds, so its
  // width and height must be real pixel sizes. If px(n) were n, an owner at 100 with width 40
  // would put the mark at 125 on the right or 95 on the left.
  const auto at =
      owner ? std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(owner->getLayoutParams())
            : nullptr;
  mark.setVisibility(count > 0 && at ? droid::View::VISIBLE : droid::View::GONE);
  auto params = std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(mark.getLayoutParams());
  if (!at || !params) return;
  // A top corner, as the chat button's badge sits on its top right one.
  int x = left ? at->leftMargin - px(5) : at->leftMargin + at->width - px(15);
  int y = at->topMargin - px(4);
  keepToCorner(droid::Rect(at->leftMargin, at->topMargin, at->leftMargin + at->width,
                           at->topMargin + at->height),
               params->width, params->height, x, y);
  // Setting layout parameters asks for a new layout pass, so an unmoved mark skips it.
  if (params->leftMargin == x && params->topMargin == y) return;
  params->leftMargin = x;
  params->topMargin = y;
  mark.setLayoutParams(params);
}

void NativeHud::setChatVisible(bool shown) {
  chatVisible = shown;
  // The direction pad gives up its touch when the chat panel opens.
  if (shown) resetJoystick();
}

}  // namespace orvek
