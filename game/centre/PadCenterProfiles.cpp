// The profiles tab's buttons: use, create, rename (its layer), duplicate,
// delete, link or unlink, and restoring a profile's mapping. Each edits only
// the draft.
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>

#include "droid/graphics/drawable.h"
#include "droid/lang/jstr.h"
#include "droid/view/edit_text.h"
#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterParts.h"
#include "game/centre/PadCenterShell.h"
#include "game/diag/FailureLog.h"
#include "game/input/CommandContext.h"
#include "game/pad/PadGlyph.h"

namespace orvek {

namespace {

// Carries out the profile actions on the draft and then reports the edit through draftChanged()
// and redraws through refreshAll(). Three ids matter: selectedId is the profile the buttons act
// on, draft.active the one in use, and draftId the one restore() asks about outside the
// sensitivity tab. Deleting and restoring act only from the callback of a confirmation, and
// renaming from an overlay of its own. Those callbacks keep the profile's id instead of a pointer,
// and a raw pointer to the centre, which must outlive them.
constexpr int kBodyColor = static_cast<int>(0xffe1d9e8u);

int argb(uint32_t color) { return static_cast<int>(color); }

}  // namespace

void PadCenter::useProfile() {
  draft.active = selectedId;
  draftId = selectedId;
  draftChanged();
  refreshAll();
}

void PadCenter::createProfile() {
  const std::string id = PadModel::create(draft, t("pad.profile.new")).id;
  // The selection moves only to an id the draft really holds.
  if (draft.find(id)) {
    selectedId = id;
    refreshAll();
  }
  draftChanged();
  // Comes after the selection has moved, because the rename overlay takes its profile from
  // selectedId.
  renameField();
}

void PadCenter::duplicateProfile() {
  const PadModel::Profile* source = draft.find(selectedId);
  if (!source) return;
  // The name is built before duplicate() adds to the draft, since `source` points into the draft
  // and isn't used once its profiles may have moved.
  const std::string name = t("pad.profile.copyName", profileName(*source));
  const std::string id = PadModel::duplicate(draft, selectedId, name).id;
  if (draft.find(id)) {
    selectedId = id;
    refreshAll();
  }
  draftChanged();
}

void PadCenter::deleteProfile() {
  // The draft keeps at least one profile: with two left one can go, with one left only the hint
  // appears.
  if (draft.profiles.size() <= 1) {
    hintText(t("pad.profile.lastOne"));
    return;
  }
  const PadModel::Profile* selected = draft.find(selectedId);
  if (!selected) return;
  // A copy, so the answer applies to the profile named in the question even if the selection
  // changes meanwhile.
  const std::string id = selectedId;
  PadCenter* center = this;
  confirm(t("pad.profile.delete"),
          PadGlyph::text(t("pad.profile.deleteConfirm", profileName(*selected)), kBodyColor),
          {{t("pad.profile.delete"), droid::Runnable([center, id] {
              center->closeOverlay();
              PadModel::remove(center->draft, id);
              // draft.active is read after remove(), so it is the value remove() leaves behind.
              // With A active and B deleted while draftId is B, draftId becomes A, and the
              // selection below moves to A as well.
              if (center->draftId == id) center->draftId = center->draft.active;
              if (center->draft.find(center->draft.active)) {
                center->selectedId = center->draft.active;
                center->refreshAll();
              }
              center->draftChanged();
              center->refreshAll();
            })},
           {t("pad.cancelEdit"), droid::Runnable([center] { center->closeOverlay(); })}});
}

void PadCenter::linkProfile() {
  const PadModel::Profile* selected = draft.find(selectedId);
  if (!selected) return;
  // Works as a toggle: a device or a family alone counts as a link and is removed. Only linking
  // needs a live controller, so unlinking works with none connected.
  if (!selected->device.empty() || !selected->family.empty()) {
    PadModel::unlink(draft, selectedId);
  } else {
    const PadInput::Device* device = liveDevice();
    if (!device) {
      hintText(t("pad.hint.noController"));
      return;
    }
    PadModel::link(draft, selectedId, device->id, "");
  }
  draftChanged();
  refreshAll();
}

void PadCenter::resetProfile() { restoreMappingQuestion(selectedId); }

// Shared by resetProfile(), which passes the selected profile, and restore(), which passes
// draftId.
void PadCenter::restoreMappingQuestion(const std::string& id) {
  const PadModel::Profile* profile = draft.find(id);
  if (!profile) return;
  PadCenter* center = this;
  confirm(t("pad.restore"),
          PadGlyph::text(t("pad.restore.mapping", profileName(*profile)), kBodyColor),
          {{t("pad.confirm"), droid::Runnable([center, id] {
              center->closeOverlay();
              // Looked up again on confirming, because a pointer from when the question opened
              // could be stale by now. If the profile has gone, nothing is restored.
              if (PadModel::Profile* p = center->draft.find(id)) PadModel::restoreMapping(*p);
              center->draftChanged();
              center->refreshAll();
            })},
           {t("pad.cancelEdit"), droid::Runnable([center] { center->closeOverlay(); })}});
}

void PadCenter::renameField() {
  const PadModel::Profile* profile = draft.find(selectedId);
  if (!profile || !stage) return;
  // Any earlier overlay is closed before the member is replaced, while its list of views can still
  // be reached.
  closeOverlay();
  overlay = std::make_unique<Overlay>();
  const float sw = portrait ? 445 : 760;
  const float sh = portrait ? 790 : 445;
  // Both panels are 132 high and centred on their stage: the portrait one is 380 wide around x
  // 222.5, half of 445, the other 400 wide around 380, half of 760.
  const droid::RectF P =
      portrait ? droid::RectF{32.5f, 329, 412.5f, 461} : droid::RectF{180, 156.5f, 580, 288.5f};
  // The 48 is a margin of 20 at each side and 8 between the two buttons, so each is 166 wide in
  // portrait and 176 otherwise.
  const float w = (P.right - P.left - 48) / 2;
  const auto put = [this](const std::shared_ptr<droid::View>& view, const droid::RectF& frame) {
    stage->place(view, frame);
    overlay->views.push_back(view);
  };
  put(std::make_shared<PadCenterParts::Shade>(activity, &style), {0, 0, sw, sh});
  put(std::make_shared<PadPanel>(activity, &style, argb(0xff191622), argb(0xffc3a064)), P);
  auto heading = std::make_shared<PadLabel>(activity, &style, 13, 700, argb(0xfff3deb2),
                                            droid::Paint::CENTER, 13);
  heading->setText(t("pad.profile.rename"));
  put(heading, {P.left + 12, P.top + 12, P.right - 12, P.top + 30});

  // The edit field is a platform view that takes pixels, so its text size, padding, corners and
  // border are multiplied by k, while the frames given to put() stay in stage units.
  const float k = stage->padScale();
  auto field = std::make_shared<droid::EditText>(activity);
  field->setSingleLine(true);
  field->setText(profileName(*profile));
  field->setHint(t("pad.profile.nameHint"));
  field->setTextColor(argb(0xffe1d9e8));
  field->setHintTextColor(argb(0xff8c8299));
  field->setTypeface(style.regular);
  // Unit 0 means raw pixels, so the size isn't scaled a second time by the display density.
  field->setTextSize(0, 12 * k);
  const int pad = static_cast<int>(8 * k);
  field->setPadding(pad, 0, pad, 0);
  auto background = std::make_shared<droid::GradientDrawable>();
  background->setColor(argb(0xff14121c));
  background->setCornerRadius(4 * k);
  // At a scale below 0.5 rounding would give 0 and the border would vanish, hence the minimum of
  // 1.
  background->setStroke(std::max(1, static_cast<int>(std::lround(k))), argb(0xffc3a064));
  field->setBackground(background);
  put(field, {P.left + 20, P.top + 40, P.right - 20, P.top + 68});

  // Confirms with a name of more than spaces, for the profile selected now.
  const std::string id = selectedId;
  PadCenter* center = this;
  // The field stores a listener that holds `accept`. A shared pointer in there would make the
  // field own itself and never be freed.
  const std::weak_ptr<droid::EditText> weakField = field;
  const auto accept = [center, id, weakField] {
    const std::shared_ptr<droid::EditText> f = weakField.lock();
    if (!f) return;
    const std::string name = droid::jstr::trim(f->text.toString());
    // A blank name changes nothing and leaves the overlay open for another try.
    if (name.empty()) return;
    if (PadModel::Profile* p = center->draft.find(id)) p->name = name;
    center->closeOverlay();
    center->draftChanged();
    center->refreshAll();
  };
  field->setOnEditorActionListener([center, accept](droid::TextView*, int, droid::KeyEvent*) {
    // An exception is recorded here so that it doesn't pass into the platform code that calls the
    // listener.
    try {
      accept();
    } catch (const std::exception& e) {
      FailureLog::record(center->activity, "game", e);
    }
    // Reports the key action as handled, also when the name was refused.
    return true;
  });
  put(std::make_shared<PadButton>(activity, &style, t("pad.confirm"), SAVE,
                                  droid::Runnable([center, accept] {
                                    try {
                                      accept();
                                    } catch (const std::exception& e) {
                                      FailureLog::record(center->activity, "game", e);
                                    }
                                  })),
      {P.left + 20, P.bottom - 40, P.left + 20 + w, P.bottom - 14});
  put(std::make_shared<PadButton>(activity, &style, t("pad.cancelEdit"), RESTORE,
                                  droid::Runnable([center] { center->closeOverlay(); })),
      {P.right - 20 - w, P.bottom - 40, P.right - 20, P.bottom - 14});
  overlay->field = field;
  field->requestFocus();
  // The part that had the focus is asked to redraw before the pointer to it is cleared, since it
  // can't be reached through the style afterwards.
  if (style.focused) style.focused->invalidate();
  style.focused = nullptr;
  style.focusShown = false;
}

}  // namespace orvek
