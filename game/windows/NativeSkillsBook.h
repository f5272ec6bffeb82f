#pragma once
// The skills book (window key "skills"): its training and spells pages, the
// spells page's grid of class skills and the detail panel of the selected
// one, with the upgrade rules the panel shows. UI thread only.

#include <memory>
#include <string>

#include "droid/data/json.h"

namespace droid {
class View;
}  // namespace droid

namespace orvek {

class CommandContext;

class NativeSkillsBook {
 public:
  NativeSkillsBook() = delete;

  // --- Skills book (window key "skills") -----------------------------------------

  // Opens (or opens again) the skills book from the snapshot and the
  // activity's skillsTab and selectedSkill. Without class skills it throws
  // IllegalStateException with the "window.no_skills" text and leaves the
  // open window as it was.
  static void skills(CommandContext* activity);
  // The spells page: the points banner, the grid of class skills and the
  // detail panel of the selected one. Consumes upgradedSkill.
  static std::shared_ptr<droid::View> spells(CommandContext* activity);
  static std::shared_ptr<droid::View> skillDetail(CommandContext* activity,
                                                  const droid::JSONObject& skill, bool portrait,
                                                  bool upgraded);
  // The player's rank in the skill; 1 when it has none.
  static int rank(CommandContext* activity, const droid::JSONObject& skill);
  // Not a support skill, below its top rank, a free point and the level.
  static bool upgradable(CommandContext* activity, const droid::JSONObject& skill);
  // Why the skill cannot be upgraded: top rank, level, else no points.
  static std::string upgradeBlocked(CommandContext* activity, const droid::JSONObject& skill);
  // A rounded ink highlight over the view while it is pressed.
  static void pressableView(CommandContext* activity, droid::View* view);
  // Opens the skills book again when it is the showing window.
  static void refresh(CommandContext* activity);
  // The skill whose upgrade the server confirmed and that no spells page
  // has shown yet.
  static std::string upgradedSkill;
};

}  // namespace orvek
