#pragma once
// The drawn controller of the control centre: a gamepad seen from above
// whose 17 controls light up while held, mark the selected control and pick
// a control when tapped, with callouts naming the actions bound to the main
// controls. A controller that the host could not map to the standard layout
// is shown as a grid of its raw inputs instead (at most 42 cells).
//
// Everything the view shows comes through its `Source`; the view catches
// nothing, so an exception from the source leaves `live`, `refresh`, a tap or
// a paint. Geometry is in the kit's logical units: the logical point
// (22, 110) falls on the view's top-left corner.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "droid/graphics/canvas.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "game/pad/PadGlyph.h"
#include "game/pad/PadInput.h"
#include "game/pad/PadModel.h"
#include "game/pad/PadPart.h"

namespace orvek {

class PadControllerView : public PadGroup {
 public:
  // What the view shows, supplied by its owner.
  class Source {
   public:
    virtual ~Source() = default;
    // The controller in use, or null.
    virtual const PadInput::Device* liveDevice() const = 0;
    // The profile being edited.
    virtual const PadModel::Profile& draftProfile() const = 0;
    // The live controller's calibration, or null.
    virtual const PadModel::Center* liveCenter() const = 0;
    // "xbox", "playstation", "switch" or another value.
    virtual std::string drawnFamily() const = 0;
    // The glyph tokens of a control.
    virtual std::vector<PadModel::Token> symbolOf(const std::string& control) const = 0;
    virtual std::string actionText(const std::string& action) const = 0;
    // The short text of an action; for an empty action, the text of an
    // unbound control.
    virtual std::string shortText(const std::string& action) const = 0;
    // A control or a raw cell ("raw:" + its name) was tapped.
    virtual void componentPicked(const std::string& control) = 0;
  };

  enum Shape : int32_t {
    Bumper = 0,
    Trigger = 1,
    Stick = 2,
    Arm = 3,
    Face = 4,
    Pill = 5,
    Home = 6
  };

  struct Point {
    float x = 0;
    float y = 0;
  };

  // One control of the drawing.
  struct Geometry {
    const char* name;
    int32_t shape;
    Point anchor;  // the control's centre
    float radius;  // 0 for the shapes that are not circles
    droid::RectF rect;
    int32_t button;  // index into the snapshot's buttons; -1 for the triggers
  };

  // The 17 controls in creation order; the same for every family.
  static const std::vector<Geometry>& geometries();
  // The logical frame of a control: its rect grown by 5 (pills), 2 (d-pad
  // arms) or 4; the area that takes its taps.
  static droid::RectF grown(const Geometry& geometry);
  // The logical frame of raw cell i: six a row, rows 28 apart.
  static droid::RectF cellFrame(int64_t index);
  static constexpr int64_t kMaxCells = 42;
  static inline const droid::RectF kBodyFrame{60, 160, 424, 348};
  static inline const droid::RectF kCalloutsFrame{22, 130, 460, 336};

  // Whether `name` is drawn as selected: equal names, and "ls"/"rs" for
  // their directions ("ls.up").
  static bool selects(std::string_view selected, std::string_view name);

  // The controller body; paints no state.
  class Body : public PadPart {
   public:
    using PadPart::PadPart;
    bool touchable() const override { return false; }
    void paint(droid::Canvas& canvas) override;
  };

  // One control with the live state it was last drawn with.
  class Component : public PadPart {
   public:
    Component(droid::Context* context, PadStyle* style, PadControllerView* owner,
              const Geometry& geometry)
        : PadPart(context, style), owner(owner), geometry(geometry) {}

    bool touchable() const override { return owner->interactive; }
    void tap(float x, float y) override;
    void paint(droid::Canvas& canvas) override;
    // Reads the live device; true when the state changed.
    bool sync();

    PadControllerView* owner;
    Geometry geometry;
    bool held = false;
    bool clicked = false;  // sticks: the click button is held
    Point value;           // sticks: the position; triggers: x = the pull

   private:
    void segment(droid::Canvas& canvas, const std::string& name, bool selected);
    void stick(droid::Canvas& canvas, const std::string& name, bool selected);
    void arm(droid::Canvas& canvas, const std::string& name, bool selected);
    void face(droid::Canvas& canvas, const std::string& name, bool selected);
    void pill(droid::Canvas& canvas, bool selected);
    void home(droid::Canvas& canvas, const std::string& name, bool selected);
  };

  // The labels around the drawing and the box naming the selected control.
  class Callouts : public PadPart {
   public:
    Callouts(droid::Context* context, PadStyle* style, PadControllerView* owner)
        : PadPart(context, style), owner(owner) {}

    // One fixed callout as it is drawn.
    struct Label {
      std::vector<Point> leader;
      float leaderWidth = 1;  // 1.6 while its control is selected
      int leaderColor = 0;
      int color = 0;  // the label's; grey for an unbound control
      droid::Paint::Align align = droid::Paint::LEFT;
      int weight = 400;
      float x = 0;
      float size = 10;               // the size that wraps to at most two lines, else 8
      std::vector<float> baselines;  // one per line drawn
      std::vector<PadGlyph::Tokens> lines;
      std::vector<float> sizes;  // per line: shrunk when that line alone is too wide
    };
    // The selection box.
    struct Box {
      droid::RectF rect;
      float size = 9;
      PadGlyph::Tokens tokens;
    };

    bool touchable() const override { return false; }
    void paint(droid::Canvas& canvas) override;
    // The fixed callout of "ls", "south" or "east" for the profile.
    Label label(const PadModel::Profile& profile, const std::string& control) const;
    // False when the selection has no box.
    bool box(const PadModel::Profile& profile, Box& out) const;

    PadControllerView* owner;

   private:
    void line(droid::Canvas& canvas, const Label& label) const;
  };

  // One raw input of a controller without the standard layout.
  class RawCell : public PadPart {
   public:
    RawCell(droid::Context* context, PadStyle* style, PadControllerView* owner, int64_t index,
            std::string name)
        : PadPart(context, style), owner(owner), index(index), name(std::move(name)) {}

    bool touchable() const override { return owner->interactive; }
    void tap(float x, float y) override;
    void paint(droid::Canvas& canvas) override;
    // Reads the live device; true when the state changed.
    bool sync();

    PadControllerView* owner;
    int64_t index;
    std::string name;  // as the device reports it, without "raw:"
    float value = 0;
    bool held = false;
  };

  // The context and the style are handed to every part; neither the style
  // nor the source is owned, and both outlive the view. Builds at once.
  PadControllerView(droid::Context* context, PadStyle* style, Source* source);

  // Drops every part and makes them anew for the current device.
  void build();
  // After new controller values: redraws only the parts whose state changed
  // (or rebuilds when the device's kind changed).
  void live();
  // After a change of the draft: every part and the callouts redrawn.
  void refresh();
  // The empty string clears the selection.
  void select(const std::string& control);
  void setCallouts(bool shown);

  bool interactive = true;  // false: no part takes taps
  Source* source;
  PadStyle* style;
  std::string selected;  // a control, "raw:" + a raw name, or empty
  std::vector<std::shared_ptr<PadPart>> parts;
  std::shared_ptr<Body> body;
  std::shared_ptr<Callouts> callouts;
  bool diagram = true;  // the mode of the last build
  bool calloutsShown = true;
  std::string rawDevice;  // the raw-only device shown; empty in diagram mode

 private:
  // Builds when the device's kind changed; true when it did.
  bool rebuilt();
};

}  // namespace orvek
