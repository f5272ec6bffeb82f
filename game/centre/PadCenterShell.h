#pragma once
// The control centre's widgets, as its tabs and its tests reach them.
//
// UI thread only.

#include <array>
#include <memory>
#include <vector>

#include "game/centre/PadCenterParts.h"
#include "game/pad/PadControllerView.h"
#include "game/pad/PadList.h"
#include "game/pad/PadStickMeter.h"
#include "game/pad/PadWidgets.h"
#include "game/pad/centre/PadCenter.h"

namespace orvek {

// The rows of the mapping tab's action list.
class ActionRows : public PadList::Rows {
 public:
  ActionRows(PadCenter* center, PadStyle* style) : center(center), style(style) {}
  int count() const override { return 0; }
  float height(int) const override { return 26; }
  float gap(int) const override { return 3; }
  bool selectable(int) const override { return false; }
  void draw(droid::Canvas&, int, const droid::RectF&, bool, bool) override {}
  void tapped(int, float, float) override {}
  void activated(int) override {}

  PadCenter* center;
  PadStyle* style;
  PadList* list = nullptr;
};

// The rows of the profiles tab's list.
class ProfileRows : public PadList::Rows {
 public:
  ProfileRows(PadCenter* center, PadStyle* style) : center(center), style(style) {}
  int count() const override { return 0; }
  float height(int) const override { return 34; }
  float gap(int) const override { return 4; }
  bool selectable(int) const override { return true; }
  void draw(droid::Canvas&, int, const droid::RectF&, bool, bool) override {}
  void tapped(int, float, float) override {}
  void activated(int) override {}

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
