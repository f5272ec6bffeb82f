#pragma once
// The skin widgets the pre-game screens are made of, over one skin copy:
// text labels, the input box, raised buttons, choice and tab buttons, the
// progress bar, the window frame, the backdrop and the title ribbon. Each
// takes its colours, typefaces and sizes from the skin, so a skin copy at a
// fixed unit gives the same screens at any density.

#include <memory>
#include <string>

#include "droid/content/looper.h"
#include "droid/graphics/drawable.h"
#include "game/ui/CartoonSkin.h"

namespace droid {
class Button;
class EditText;
class ProgressBar;
class TextView;
class View;
}  // namespace droid

namespace orvek::login {

// The body typeface at the weight, text size × unit pixels, no font padding.
std::shared_ptr<droid::TextView> label(CartoonSkin& skin, const std::string& text, float size,
                                       int color, int weight);
// The title face, one line, centred, auto-sized up to size units.
std::shared_ptr<droid::TextView> title(CartoonSkin& skin, const std::string& text, float size);
// A rounded box of the fill colour; a border of max(1, u(stroke)) in "ink".
std::shared_ptr<droid::GradientDrawable> box(CartoonSkin& skin, int color, float stroke,
                                             float radius);
// The input box: box(0xFFFFFBEE, 3, 14).
std::shared_ptr<droid::Drawable> fieldBox(CartoonSkin& skin);
// A single-line input on the input box with the hint in the hint colour.
std::shared_ptr<droid::EditText> field(CartoonSkin& skin, const std::string& hint);
// A raised button of the colour kind.
std::shared_ptr<droid::Button> button(CartoonSkin& skin, const std::string& text,
                                      CartoonSkin::Kind kind, droid::Runnable onClick);
// A button with a check mark beside the caption, marked when selected.
std::shared_ptr<droid::Button> choice(CartoonSkin& skin, const std::string& caption, bool selected,
                                      droid::Runnable action);
std::shared_ptr<droid::Button> tab(CartoonSkin& skin, const std::string& text, bool selected,
                                   droid::Runnable action);
std::shared_ptr<droid::ProgressBar> bar(CartoonSkin& skin, int color);
// The window frame, the full-screen backdrop and the title ribbon.
std::shared_ptr<droid::Drawable> frame(CartoonSkin& skin);
std::shared_ptr<droid::Drawable> backdrop(CartoonSkin& skin);
std::shared_ptr<droid::View> ribbon(CartoonSkin& skin, const std::string& title, float size);
// The raised background of a colour kind, and a view given it with the
// pressed look.
std::shared_ptr<droid::Drawable> chunky(CartoonSkin& skin, CartoonSkin::Kind kind, float radius,
                                        float depth);
void pressOn(droid::View& view, std::shared_ptr<droid::Drawable> drawable);
// The check mark of the colour, size pixels; a chevron stroked at the width.
std::shared_ptr<droid::Drawable> check(int color, float size);
std::shared_ptr<droid::Drawable> chevron(int color, float width, bool right);

}  // namespace orvek::login
