#include "platform/input.h"

#include <SDL2/SDL.h>

#include "droid/lang/system.h"
#include "platform/util.h"

namespace platform {

namespace {

int metaOf(Uint16 mod) {
  int meta = 0;
  if (mod & KMOD_SHIFT) meta |= 1;
  if (mod & KMOD_ALT) meta |= 2;
  if (mod & KMOD_CTRL) meta |= 0x1000;
  return meta;
}

// The modifiers held now (for events that do not carry their own).
int metaState() { return metaOf(static_cast<Uint16>(SDL_GetModState())); }

}  // namespace

std::vector<char32_t> codePoints(const char* text) {
  std::vector<char32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned char b = *p;
    int n = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (n < 0) {
      out.push_back(0xFFFD);
      ++p;
      continue;
    }
    char32_t cp = n == 0 ? b : (b & (0x3F >> n));
    int i = 1;
    for (; i <= n; ++i) {
      if ((p[i] & 0xC0) != 0x80) break;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (i <= n || cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      p += i;  // skip the lead byte and the continuation bytes read
      continue;
    }
    out.push_back(cp);
    p += n + 1;
  }
  return out;
}

namespace {

PointerInput pointerAt(float x, float y, int action) {
  PointerInput p;
  p.action = action;
  p.x = x;
  p.y = y;
  p.meta = metaState();
  p.eventTime = droid::SystemClock::uptimeMillis();
  return p;
}

PointerInput pointerHere(int action) {
  int x = 0, y = 0;
  SDL_GetMouseState(&x, &y);
  return pointerAt(static_cast<float>(x), static_cast<float>(y), action);
}

}  // namespace

bool dispatchInput(Input& in, const SDL_Event& e, Client& client) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The text a key held with the left Alt would type follows its
      // key-down event; that chord is a shortcut, not typing. The right Alt
      // is AltGr on most layouts (X11 reports both as KMOD_RALT) and types.
      in.altChord = e.type == SDL_KEYDOWN && (e.key.keysym.mod & KMOD_LALT) != 0;
      const detail::VirtualKey vk = detail::virtualKeyFor(e.key.keysym.scancode);
      if (vk.vk == 0 || vk.vk > 255) return false;
      KeyInput k;
      k.down = e.type == SDL_KEYDOWN;
      k.scanCode = static_cast<int>(vk.vk);
      // The modifiers the key was typed with, not those held when the loop
      // reads it.
      const Uint16 mod = e.key.keysym.mod;
      k.meta = metaOf(mod);
      k.eventTime = droid::SystemClock::uptimeMillis();
      k.character = keyCharacter(e.key.keysym.sym, (mod & KMOD_SHIFT) != 0, (mod & KMOD_CAPS) != 0);
      if (k.down) {
        // A repeat of a key that is down counts on; any other press starts
        // at 0, also one whose release never arrived.
        if (e.key.repeat != 0 && in.keyDown[vk.vk]) {
          ++in.keyRepeat[vk.vk];
        } else {
          in.keyDown[vk.vk] = true;
          in.keyRepeat[vk.vk] = 0;
          in.keyCode[vk.vk] = detail::keyCodeFor(vk.vk, vk.extended);
        }
        in.keyCharacter[vk.vk] = k.character;
        k.keyCode = in.keyCode[vk.vk];
        k.repeat = in.keyRepeat[vk.vk];
      } else {
        k.keyCode = in.keyDown[vk.vk] ? in.keyCode[vk.vk] : detail::keyCodeFor(vk.vk, vk.extended);
        in.keyDown[vk.vk] = false;
        in.keyRepeat[vk.vk] = 0;
      }
      client.key(k);
      return true;
    }
    case SDL_TEXTINPUT:
      if (in.altChord) return false;
      // Enter, Tab, Backspace and Escape arrive as keys, never as characters.
      for (char32_t cp : codePoints(e.text.text))
        if (cp >= 32 && cp != 127) client.character(cp);
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int button = e.button.button == SDL_BUTTON_LEFT    ? 1
                         : e.button.button == SDL_BUTTON_RIGHT ? 2
                                                               : 0;
      if (button == 0) return false;
      PointerInput p = pointerAt(static_cast<float>(e.button.x), static_cast<float>(e.button.y), 0);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (in.pressedButton != 0) return false;  // one button at a time
        in.pressedButton = button;
        in.downTime = p.eventTime;
        p.button = button;
        p.action = 0;
      } else {
        if (in.pressedButton != button) return false;
        in.pressedButton = 0;
        p.action = 1;
      }
      p.downTime = in.downTime;
      client.pointer(p);
      return true;
    }
    case SDL_MOUSEMOTION: {
      PointerInput p = pointerAt(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y),
                                 in.pressedButton ? 2 : 7);
      p.button = in.pressedButton;
      // Hover events count from themselves.
      p.downTime = in.pressedButton ? in.downTime : p.eventTime;
      client.pointer(p);
      return true;
    }
    case SDL_MOUSEWHEEL: {
      // Only the vertical wheel scrolls; it turns where the pointer was
      // when it turned.
      float steps = e.wheel.preciseY;
      if (steps == 0) return false;
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      client.wheel(static_cast<float>(e.wheel.mouseX), static_cast<float>(e.wheel.mouseY), steps);
      return true;
    }
    default:
      return false;
  }
}

void cancelPointer(Input& in, Client& client) {
  if (!in.pressedButton) return;
  PointerInput p = pointerHere(3);
  p.downTime = in.downTime;
  in.pressedButton = 0;
  client.pointer(p);
}

void hoverExit(Input& in, Client& client) {
  if (in.pressedButton) return;
  PointerInput p = pointerHere(10);
  p.downTime = p.eventTime;
  client.pointer(p);
}

void releaseKeys(Input& in, Client& client) {
  cancelPointer(in, client);
  in.altChord = false;
  for (std::size_t vk = 0; vk < in.keyDown.size(); ++vk) {
    if (!in.keyDown[vk]) continue;
    in.keyDown[vk] = false;
    in.keyRepeat[vk] = 0;
    KeyInput k;
    k.down = false;
    k.keyCode = in.keyCode[vk];
    k.scanCode = static_cast<int>(vk);
    k.character = in.keyCharacter[vk];
    k.meta = metaState();
    k.eventTime = droid::SystemClock::uptimeMillis();
    client.key(k);
  }
}

}  // namespace platform
