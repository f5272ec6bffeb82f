#pragma once
// The control centre's widgets, as its tabs and its tests reach them.
//
// UI thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterParts.h"
#include "game/pad/PadControllerView.h"
#include "game/pad/PadList.h"
#include "game/pad/PadStickMeter.h"
#include "game/pad/PadWidgets.h"

namespace orvek {

// The rows of the mapping tab's action list: a heading per category, then
// its actions. What a row shows of the bindings is read from the draft at
// every draw.
class ActionRows : public PadList::Rows {
 public:
  struct Item {
    bool header = false;
    std::string name;  // the category of a heading, else the action
  };

  ActionRows(PadCenter* center, PadStyle* style);
  int count() const override { return static_cast<int>(items.size()); }
  float height(int row) const override { return items[static_cast<size_t>(row)].header ? 15 : 26; }
  float gap(int row) const override { return items[static_cast<size_t>(row)].header ? 3 : 4; }
  bool selectable(int row) const override { return !items[static_cast<size_t>(row)].header; }
  void draw(droid::Canvas& canvas, int row, const droid::RectF& rect, bool selected,
            bool focused) override;
  void tapped(int row, float x, float y) override;
  void activated(int row) override;
  void selectedChanged(int row) override;
  // The row of an action, or -1.
  int rowOf(const std::string& action) const;
  // What the chip of an action's row shows: the glyph of its first control
  // and how many more there are; nothing while it is captured.
  std::vector<PadModel::Token> chipOf(const std::string& action) const;
  // The label of an action in `width`: one line while it shrinks no further
  // than 9.5, else two lines of at most 9.5 (a third and further lines go
  // onto the second). The baselines are below the row's top.
  struct Line {
    std::vector<PadModel::Token> tokens;
    float size;
    float baseline;
  };
  std::vector<Line> label(const std::string& action, float width) const;

  std::vector<Item> items;
  PadList* list = nullptr;
  PadCenter* center;
  PadStyle* style;
};

// The rows of a control picker: unbind, bind an action, or go on to a
// combination or a stick direction.
class OptionRows : public PadList::Rows {
 public:
  struct Option {
    int kind = 0;  // 0 unbind, 1 bind, 2 a combination, 3 a stick direction
    std::string control;
    std::string action;
    std::vector<PadModel::Token> label;
    std::vector<PadModel::Token> chipTokens;
  };
  using Picked = std::function<void(const Option&)>;

  OptionRows(std::vector<Option> options, Picked picked, PadStyle* style)
      : options(std::move(options)), picked(std::move(picked)), style(style) {}
  int count() const override { return static_cast<int>(options.size()); }
  float height(int) const override { return 24; }
  float gap(int) const override { return 3; }
  bool selectable(int) const override { return true; }
  void draw(droid::Canvas& canvas, int row, const droid::RectF& rect, bool selected,
            bool focused) override;
  // Both hand `picked` a copy: it closes the overlay, which owns these rows.
  void tapped(int row, float x, float y) override;
  void activated(int row) override;

  std::vector<Option> options;
  Picked picked;
  PadStyle* style;
};

// The rows of the profiles tab's list: the draft's profiles in their order,
// each with its name, its link and, on the active one, a badge.
class ProfileRows : public PadList::Rows {
 public:
  ProfileRows(PadCenter* center, PadStyle* style) : center(center), style(style) {}
  int count() const override;
  float height(int) const override { return 34; }
  float gap(int) const override { return 4; }
  bool selectable(int) const override { return true; }
  void draw(droid::Canvas& canvas, int row, const droid::RectF& rect, bool selected,
            bool focused) override;
  // Both select the row's profile.
  void tapped(int row, float x, float y) override;
  void activated(int row) override;
  // The second line of a profile's row: its device or family link, or "".
  std::string linkText(const PadModel::Profile& profile) const;

  PadCenter* center;
  PadStyle* style;
};

struct PadCenter::Parts {
  std::shared_ptr<PadCenterParts::Backdrop> backdrop;
  std::shared_ptr<PadLabel> brand;
  std::shared_ptr<PadLabel> title;
  std::shared_ptr<PadCenterParts::Status> status;
  std::shared_ptr<PadCenterParts::Close> close;
  std::array<std::shared_ptr<PadButton>, 4> tabs;
  std::shared_ptr<PadPanel> visualPanel;
  std::shared_ptr<PadPanel> detailPanel;
  std::shared_ptr<PadLabel> visualCaption;
  std::shared_ptr<PadLabel> detailCaption;
  std::shared_ptr<PadLabel> visualNote;
  std::shared_ptr<PadLabel> detailNote;
  std::shared_ptr<PadControllerView> pad;
  std::unique_ptr<ActionRows> actionRows;
  std::shared_ptr<PadList> actions;
  std::array<std::shared_ptr<PadStickMeter>, 2> meters;
  std::array<std::shared_ptr<PadLabel>, 2> stickCaptions;
  std::array<std::shared_ptr<PadSlider>, 2> dead;
  std::array<std::shared_ptr<PadSlider>, 2> sensitivity;
  std::array<std::shared_ptr<PadCheck>, 2> invertX;
  std::array<std::shared_ptr<PadCheck>, 2> invertY;
  std::shared_ptr<PadSlider> trigger;
  std::shared_ptr<PadButton> calibrateButton;
  std::unique_ptr<ProfileRows> profileRows;
  std::shared_ptr<PadList> profiles;
  std::shared_ptr<PadLabel> character;
  std::shared_ptr<PadButton> useButton;
  std::shared_ptr<PadButton> createButton;
  std::shared_ptr<PadButton> renameButton;
  std::shared_ptr<PadButton> duplicateButton;
  std::shared_ptr<PadButton> deleteButton;
  std::shared_ptr<PadButton> linkButton;
  std::shared_ptr<PadButton> resetButton;
  std::vector<std::shared_ptr<PadCenterParts::Reading>> readings;
  std::shared_ptr<PadCenterParts::Bar> bar;
  std::shared_ptr<PadButton> cancelButton;
  std::shared_ptr<PadButton> restoreButton;
  std::shared_ptr<PadButton> testButton;
  std::shared_ptr<PadButton> saveButton;

  // The seven profile buttons in their order on the tab.
  std::array<PadButton*, 7> profileButtons() const {
    return {useButton.get(),    createButton.get(), renameButton.get(), duplicateButton.get(),
            deleteButton.get(), linkButton.get(),   resetButton.get()};
  }
};

}  // namespace orvek
