/*
 * Keeps one watch pointer per thread, swapped by nested WatchingText scopes, and tests text boxes
 * against their clip.
 */
#include "droid/graphics/text_watch.h"

namespace droid {

namespace {

thread_local TextWatch* current = nullptr;

constexpr double kSlack = 1;

}  // namespace

bool TextSeen::clipped() const {
  if (hidden()) return false;
  return ink.x0 < clip.x0 - kSlack || ink.y0 < clip.y0 - kSlack || ink.x1 > clip.x1 + kSlack ||
         ink.y1 > clip.y1 + kSlack;
}

// Strict comparisons: a box that only touches the clip's edge counts as hidden.
bool TextSeen::hidden() const {
  return !(ink.x1 > clip.x0 && ink.x0 < clip.x1 && ink.y1 > clip.y0 && ink.y0 < clip.y1);
}

TextWatch::~TextWatch() = default;

TextWatch* gfx::textWatch() { return current; }

WatchingText::WatchingText(TextWatch& watch) : before_(current) { current = &watch; }

// Nested scopes must end in reverse order, or an outdated pointer is restored.
WatchingText::~WatchingText() { current = before_; }

}  // namespace droid
