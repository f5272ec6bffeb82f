#pragma once
// What keeps one frame's drawing from stopping the rest.
//
// A view whose drawing fails (a bitmap too large, a text that does not
// shape) stops drawing where it failed, for that frame, and the rest of the
// frame goes on in its own place (View::drawWithTransform). The first
// failure of each class of view goes to the draw failure handler; without
// one it is logged.
//
// A frame's drawing has a budget of time: once it is spent, the views not
// yet drawn are left out of that frame, so that however costly a window a
// server lays out, the client keeps answering between frames; the UI host
// draws the area of a frame cut short again in the next one. The first
// frame cut short is logged.
//
// UI thread only.

#include <exception>
#include <functional>

namespace droid {

class View;

using DrawFailureHandler = std::function<void(const View& view, const std::exception& failure)>;

// Replaces the handler and forgets which classes have failed.
void setDrawFailureHandler(DrawFailureHandler handler);

// The budget of one frame's drawing, in milliseconds.
constexpr long long kFrameDrawBudgetMs = 1500;
// The UI host opens a frame's drawing with its budget, and closes it; views
// drawn outside a frame have no budget.
void beginFrameDraw(long long budgetMs = kFrameDrawBudgetMs);
void endFrameDraw();
// Whether the open frame's budget is spent.
bool frameDrawSpent();
// Whether the open frame has left a view out because its budget was spent.
bool frameDrawCut();

}  // namespace droid
