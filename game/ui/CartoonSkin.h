#pragma once
// The game's cartoon look for windows: the palette, the frame and ribbon
// artwork, skin units (one HUD unit each) and the two packaged font families
// with one shared typeface cache; the drawables that paint in this look and
// the factories that build panels, faces and ready-made widgets from it.
//
// Drawables compute what depends only on their bounds in onBoundsChange;
// draw() allocates nothing of its own. UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/content/looper.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/shader.h"
#include "droid/graphics/typeface.h"
#include "droid/view/buttons.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/ui/CartoonPalette.h"

namespace droid {
class Context;
class EditText;
class ProgressBar;
class SeekBar;
class View;
}  // namespace droid

namespace orvek {

class GameContext;

class CartoonSkin {
 public:
  using Typefaces = std::unordered_map<std::string, std::shared_ptr<droid::Typeface>>;

  // The colour kind of a raised button face.
  enum class Kind { Base = 0, Gold = 1, Red = 2 };

  static const std::string ART;
  static const std::string NUNITO;
  static const std::string LUCKIEST;

  // Loads the palette and the artwork from the activity's assets; the unit
  // follows the activity's HUD scale.
  explicit CartoonSkin(GameContext* activity);
  // A copy at a fixed unit, sharing the artwork and the typeface cache.
  CartoonSkin(const CartoonSkin& other, float unit);

  std::shared_ptr<CartoonSkin> at(float unit) const;
  // Pixels per skin unit, not rounded.
  float unit() const;
  // floor(length × unit() + 0.5).
  int u(float length) const;

  std::vector<int> colors(Kind kind) const;
  static std::vector<float> stops(Kind kind);
  // The colour, at 0.55 alpha when disabled.
  static std::shared_ptr<droid::ColorStateList> enabledColors(int color);

  static std::string fontFile(const std::string& family);
  std::shared_ptr<droid::Typeface> typeface(const std::string& family, int weight);
  std::shared_ptr<droid::Typeface> text(int weight);
  std::shared_ptr<droid::Typeface> title();

  // --- Drawables -------------------------------------------------------------------

  // A drawable that paints with one paint, translucent: alpha and colour
  // filter go to the paint.
  class Painted : public droid::Drawable {
   public:
    explicit Painted(int flags) : paint(flags) {}
    void setAlpha(int alpha) override;
    void setColorFilter(std::shared_ptr<droid::ColorFilter> filter) override;
    int getOpacity() const override;

    droid::Paint paint;
  };

  // The window frame cut from the frame artwork: corners of `size` pixels,
  // edges laid as whole tiles, the centre stretched.
  //
  // Its 40-odd filtered pieces are the dear part of a window's repaint, so a
  // frame drawn twice at the same place on a canvas that moves by whole
  // pixels is drawn once into a bitmap that starts at the device's origin
  // and laid down whole while it stays there: the pieces do not overlap and
  // each fills whole pixels, and the filtered scale is worked out in fixed
  // point from the device's origin, so the copy gives the pixels of the
  // pieces. A frame that moves, fades or is tinted draws its pieces.
  class Frame : public Painted {
   public:
    Frame(std::shared_ptr<droid::Bitmap> art, int border, float size);
    ~Frame() override;
    void draw(droid::Canvas& canvas) override;
    void onBoundsChange(const droid::Rect& bounds) override;
    // Draws a source rectangle of the art into a destination; nothing for an
    // empty destination.
    void part(droid::Canvas& canvas, int sl, int st, int sr, int sb, int dl, int dt, int dr,
              int db);
    // Draws every piece.
    void pieces(droid::Canvas& canvas);

    // The frame drawn into a bitmap at its place on the device, and that
    // place (the bounds moved by the canvas); the place of the last frame
    // drawn straight.
    std::shared_ptr<droid::Bitmap> cached;
    droid::Rect cachedAt, lastAt;
    // How many times the frame was drawn into the bitmap.
    unsigned long long cacheBuilds = 0;

    std::shared_ptr<droid::Bitmap> art;
    int border;
    float size;
    droid::Rect source;
    droid::Rect destination;
    int corner = 0;
    std::vector<int> columns;
    std::vector<int> rows;
  };

  // The title ribbon: two end caps and a stretched middle.
  class Ribbon : public Painted {
   public:
    Ribbon(std::shared_ptr<droid::Bitmap> art, int cap);
    ~Ribbon() override;
    void draw(droid::Canvas& canvas) override;

    std::shared_ptr<droid::Bitmap> art;
    int cap;
    droid::Rect source;
    droid::Rect destination;
  };

  // The raised 3-D face of buttons and cards: a base band below a rimmed,
  // gradient-filled face that sinks while pressed.
  class Chunky : public Painted {
   public:
    Chunky(int base, std::vector<int> colors, std::vector<float> stops, float outline, float radius,
           float depth, float pressedDepth);
    ~Chunky() override;
    void draw(droid::Canvas& canvas) override;
    void setAlpha(int alpha) override;
    bool isStateful() const override;
    void onBoundsChange(const droid::Rect& bounds) override;
    bool onStateChange(const std::vector<int>& state) override;
    // How far a pressed view sinks.
    float pressDistance() const;

    int base;
    std::vector<int> colors;
    std::vector<float> stops;
    float outline, radius, depth, pressedDepth;
    droid::RectF rect;
    std::shared_ptr<droid::Shader> shader;
    bool pressed = false;
    bool enabled = true;
    int alpha = 255;
    // The base and face at the bounds' size, drawn once for the shader and
    // the pressed state they show, laid down while the canvas moves by whole
    // pixels and the paint has no colour filter.
    std::shared_ptr<droid::Bitmap> cached;
    std::shared_ptr<droid::Shader> cachedShader;
    bool cachedPressed = false;
    // How many times the face was drawn into the bitmap.
    unsigned long long cacheBuilds = 0;

   private:
    void face(droid::Canvas& canvas);
  };

  // The toggle switch: a rounded track and a round knob.
  class Switch : public Painted {
   public:
    Switch(int rim, int on, float u);
    ~Switch() override;
    void draw(droid::Canvas& canvas) override;
    int getIntrinsicWidth() const override;
    int getIntrinsicHeight() const override;
    bool isStateful() const override;
    bool onStateChange(const std::vector<int>& state) override;

    int rim;
    int on;
    float u;
    droid::RectF rect;
    bool checked = false;
    bool enabled = true;
  };

  // The slider bar, filled up to the drawable level.
  class Track : public Painted {
   public:
    Track(int rim, int fill, int track, float u);
    ~Track() override;
    void draw(droid::Canvas& canvas) override;
    bool onLevelChange(int level) override;

    int rim, fill, track;
    float u;
    droid::RectF rect;
  };

  // The slider thumb: a round knob with a highlight.
  class Knob : public Painted {
   public:
    Knob(int color, float u);
    ~Knob() override;
    void draw(droid::Canvas& canvas) override;
    int getIntrinsicWidth() const override;
    int getIntrinsicHeight() const override;
    void onBoundsChange(const droid::Rect& bounds) override;

    int color;
    float u;
    std::shared_ptr<droid::Shader> shader;
  };

  // A stroked check mark.
  class Check : public Painted {
   public:
    Check(int color, float size);
    ~Check() override;
    void draw(droid::Canvas& canvas) override;
    int getIntrinsicWidth() const override;
    int getIntrinsicHeight() const override;
    void onBoundsChange(const droid::Rect& bounds) override;

    int color;
    float size;
    droid::Path path;
  };

  // The check box: a rimmed square with a white check mark when checked.
  class Tick : public Painted {
   public:
    Tick(int rim, int fill, float u, int size);
    ~Tick() override;
    void draw(droid::Canvas& canvas) override;
    int getIntrinsicWidth() const override;
    int getIntrinsicHeight() const override;
    bool isStateful() const override;
    void onBoundsChange(const droid::Rect& bounds) override;
    bool onStateChange(const std::vector<int>& state) override;

    int rim, fill;
    int size;
    float u;
    droid::RectF rect;
    Check mark;
    bool checked = false;
  };

  // The page arrow, pointing right or left; dimmed while disabled.
  class Chevron : public Painted {
   public:
    Chevron(int color, float strokeWidth, bool right);
    ~Chevron() override;
    void draw(droid::Canvas& canvas) override;
    bool isStateful() const override;
    void onBoundsChange(const droid::Rect& bounds) override;
    bool onStateChange(const std::vector<int>& state) override;

    bool right;
    droid::Path path;
    bool enabled = true;
  };

  // The round close button with its "×".
  class Close : public Painted {
   public:
    Close(int rim, int face, std::shared_ptr<droid::Typeface> typeface, float u);
    ~Close() override;
    void draw(droid::Canvas& canvas) override;
    void setAlpha(int alpha) override;
    void setColorFilter(std::shared_ptr<droid::ColorFilter> filter) override;
    void onBoundsChange(const droid::Rect& bounds) override;

    int rim, face;
    float u;
    droid::Paint textPaint;
    std::shared_ptr<droid::Shader> shader;
    float centerX = 0, centerY = 0, radius = 0;
    // Where the glyph's baseline goes for the current bounds.
    float baseline = 0;
  };

  // How outlined text is drawn: a stroke of `width` in `color` round the
  // glyphs, and a filled copy `offset` pixels lower as a drop shadow.
  //
  // Stroking the glyphs is the dear part of a window's repaint, so the
  // stroke and the shadow are drawn once into a bitmap that is laid under
  // the text while the layout, the outline's colour and the font stay the
  // same and the canvas only moves by whole pixels; otherwise they are
  // drawn straight onto the canvas.
  struct Outline {
    Outline(int edgeColor, float edgeWidth, float shadowOffset)
        : color(edgeColor), width(edgeWidth), offset(shadowOffset) {}
    int color = 0;
    float width = 0;
    float offset = 0;
    // Draws the view's text layout with its outline in place of the view's
    // own text drawing.
    void draw(droid::TextView& view, droid::Canvas& canvas);

    // The stroke and shadow of `layout` as last drawn, `margin` pixels
    // beyond the layout on every side; what they were drawn with.
    struct Cache {
      std::shared_ptr<droid::StaticLayout> layout;
      std::shared_ptr<droid::Typeface> typeface;
      std::shared_ptr<droid::Bitmap> bitmap;
      float textSize = 0, width = 0, offset = 0;
      int edge = 0;
      int margin = 0;
    } cache;
    // How many times the cache was drawn anew.
    unsigned long long cacheBuilds = 0;

   private:
    void drawEdges(droid::StaticLayout& layout, droid::TextPaint& paint, int edge,
                   droid::Canvas& canvas) const;
  };

  class Outlined : public droid::TextView {
   public:
    Outlined(droid::Context* context, int color, float width, float offset);
    ~Outlined() override;
    void onDraw(droid::Canvas& canvas) override;
    Outline outline;
  };

  class OutlinedButton : public droid::Button {
   public:
    OutlinedButton(droid::Context* context, int color, float width, float offset);
    ~OutlinedButton() override;
    void onDraw(droid::Canvas& canvas) override;
    Outline outline;
  };

  // --- Drawable factories (sizes in skin units) -----------------------------------

  // A rectangle of the colour with corner radius; an ink stroke of at least
  // one pixel when stroke > 0.
  std::shared_ptr<droid::GradientDrawable> box(int color, float stroke, float radius) const;
  // The pale group panel.
  std::shared_ptr<droid::GradientDrawable> group() const;
  // The inset field panel.
  std::shared_ptr<droid::GradientDrawable> field() const;
  // An ink panel without stroke.
  std::shared_ptr<droid::GradientDrawable> dark(float radius) const;
  // A raised card that does not sink.
  std::shared_ptr<Chunky> card() const;
  // A raised face of the kind that sinks to one unit while pressed.
  std::shared_ptr<Chunky> chunky(Kind kind, float radius, float depth) const;
  std::shared_ptr<Frame> frame() const;
  // The pixels the frame's rim covers at each edge of a frame larger than
  // its corners: 49 of its art's 90-pixel border, drawn at the corner's size.
  int frameRim() const;
  std::shared_ptr<Ribbon> ribbon() const;
  // The dark brown background of full-screen boards.
  static std::shared_ptr<droid::GradientDrawable> backdrop();
  // Gives the scrolling area a bar that stays shown while there is more to
  // scroll: a translucent ink thumb of the corner radius, inset in the bar's
  // `size` pixels by the given pixels (all sizes in pixels).
  void keepScrollBar(droid::ScrollView& area, int size, float radius, int left, int top, int right,
                     int bottom) const;

  // The chunky as the view's background, and a 60 ms sink while pressed.
  static void pressOn(droid::View* view, const std::shared_ptr<Chunky>& chunky);

  // --- View factories ------------------------------------------------------------

  std::shared_ptr<droid::TextView> label(const std::string& text, float size, int color,
                                         int weight);
  // An upper-cased section heading.
  std::shared_ptr<droid::TextView> section(const std::string& text);
  std::shared_ptr<droid::TextView> help(const std::string& text);
  // Light text on an ink strip.
  std::shared_ptr<droid::TextView> strip(const std::string& text);
  // A key cap.
  std::shared_ptr<droid::TextView> key(const std::string& text);
  // Gold title-font text on an ink plaque.
  std::shared_ptr<droid::TextView> plaque(const std::string& text);
  // One line of outlined white title text, shrinking to fit.
  std::shared_ptr<Outlined> title(const std::string& text, float size);
  // A title on the ribbon artwork, in capitals (bannerText).
  std::shared_ptr<Outlined> ribbon(const std::string& text, float size);
  // A banner's title as the ribbon shows it: upper-cased by the rules of the
  // interface language, so that every title reads in the title face's
  // capitals, whatever case its text is written in.
  std::string bannerText(const std::string& text) const;
  std::shared_ptr<droid::CheckBox> toggle(const std::string& text, bool checked);
  std::shared_ptr<droid::SeekBar> slider(int max, int progress);
  std::shared_ptr<droid::ProgressBar> bar(int color);
  // The round close button; its accessible name is "main.window.close".
  std::shared_ptr<droid::Button> close(droid::Runnable action);
  // A raised button of the kind; Red buttons have outlined title captions.
  std::shared_ptr<droid::Button> button(const std::string& text, Kind kind, float radius,
                                        droid::Runnable action);
  std::shared_ptr<droid::Button> button(const std::string& text, Kind kind, droid::Runnable action);
  std::shared_ptr<droid::Button> tab(const std::string& text, bool selected,
                                     droid::Runnable action);
  // The room the check mark of a chosen choice takes beside a caption of
  // the given text size, with its padding.
  static int choiceMarkRoom(float textSize);
  // A button with a check mark at the right while chosen.
  std::shared_ptr<droid::Button> choice(const std::string& text, bool chosen,
                                        droid::Runnable action);
  // A single-line text input with the hint.
  std::shared_ptr<droid::EditText> field(const std::string& hint);

  GameContext* activity;
  CartoonPalette palette;
  // The artwork "frame.webp" and "ribbon.webp".
  std::shared_ptr<droid::Bitmap> frameArt;
  std::shared_ptr<droid::Bitmap> ribbonArt;
  std::shared_ptr<Typefaces> typefaces;
  std::function<float()> unitFunction;
};

}  // namespace orvek
