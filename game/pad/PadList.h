#pragma once
// The kit's scrolling list: a vertical run of rows of varying height, drawn
// by a row model and clipped to the list's frame, scrolled by dragging, by
// the wheel (30 units a notch) and to keep the selected row in view. The
// list owns the selection; the model is told when it moves, when a row is
// tapped and when the controller confirms the selected row.
//
// After the model changes, the owner calls `clampOffset`, re-selects or
// deselects, and invalidates: the list does not correct the selection by
// itself.
//
// UI thread only.

#include "game/pad/PadPart.h"

namespace orvek {

class PadList : public PadPart {
 public:
  // The row model; rectangles and positions are logical.
  class Rows {
   public:
    virtual ~Rows() = default;
    virtual int count() const = 0;
    virtual float height(int row) const = 0;
    // The space after a row (never used after the last).
    virtual float gap(int row) const = 0;
    virtual bool selectable(int row) const = 0;
    // Paints one row, with its own selection and focus highlight.
    virtual void draw(droid::Canvas& canvas, int row, const droid::RectF& rect, bool selected,
                      bool focused) = 0;
    // x, y relative to the row's top-left corner.
    virtual void tapped(int row, float x, float y) = 0;
    // The controller's confirm on the selected row.
    virtual void activated(int row) = 0;
    virtual void selectedChanged(int /*row*/) {}
  };

  // The rows are not owned and must outlive the list.
  PadList(droid::Context* context, PadStyle* style, Rows* rows)
      : PadPart(context, style), rows(rows) {}

  // Rows, gaps between them; 0 without rows.
  float contentHeight() const;
  // Brings the offset into 0 … content height − frame height.
  void clampOffset();
  droid::RectF rowRect(int row) const;
  // The row under the logical y, or -1.
  int at(float y) const;
  // Selects a selectable row (telling the model when it changed) and shows it.
  void select(int row);
  // Silent.
  void deselect();
  // Scrolls the least amount that shows the row.
  void reveal(int row);
  // The scroll bar's thumb, inside the frame's right edge; empty when the
  // content fits.
  droid::RectF thumb() const;

  bool draggable() const override { return true; }
  bool focusStop() const override { return true; }
  void paint(droid::Canvas& canvas) override;
  void down(float x, float y) override;
  void move(float x, float y) override;
  void tap(float x, float y) override;
  // Always consumed, also at the ends.
  bool scroll(float amount) override;
  void activate() override;
  // Moves the selection to the next selectable row; false off either end.
  bool arrow(int dx, int dy) override;
  // The selected row cut to the frame, else the frame.
  droid::RectF focusRect() const override;

  Rows* rows;
  int selected = -1;
  float offset = 0;      // how far the content is moved up
  float dragOffset = 0;  // the offset when the touch went down
};

}  // namespace orvek
