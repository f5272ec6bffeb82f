// The five round spell buttons of the class's combat spells, the heal and
// speed buttons of its support skills, the god class's weapon face, and the
// refresh of every slot, support and spell button.

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "droid/graphics/canvas.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/shader.h"
#include "droid/lang/exceptions.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/hud/ActionFace.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudParts.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/items/Backpack.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/HudSkin.h"

namespace orvek {

namespace {

// A player whose classId equals this takes spells from its own godSlots. classSpell, the reload
// test in SpellButton::update and the long press all branch on it.
const char* const GOD_CLASS = "deus";

// A level read for the lock, the order and the description: a record
// without one is at level 1.
long long levelOf(const droid::JSONObject& record, const char* key) {
  return record ? record.optLong(key, 1) : 1;
}

// The gradient runs from the top edge of the disc to its bottom edge, so it depends on the view's
// size. Both faces therefore build it anew on each draw.
std::shared_ptr<droid::LinearGradient> discShade(float cy, float r) {
  return std::make_shared<droid::LinearGradient>(
      0, cy - r, 0, cy + r, static_cast<int>(0xFF3E1F32u), static_cast<int>(0xFF261022u),
      droid::Shader::CLAMP);
}

}  // namespace

// --- Spells and supports ------------------------------------------------------------

droid::JSONObject NativeHud::classSpell(int index) {
  // Throws when the spell cannot be told, and does not return an empty record, so callers run it
  // under guard: the click listener does so itself, and update() is called under guard by the
  // constructor and by refreshCooldowns.
  const droid::JSONObject player = activity->state().player();
  const droid::JSONArray skills = Json::array(activity->state().catalog, "skills");
  if (Json::text(player, "classId") == GOD_CLASS) {
    const droid::JSONArray gods = Json::array(player, "godSlots");
    // An index outside the slots gives the same empty id as an empty slot. Both then end in the
    // exception below, as does an id that the catalogue's skills do not hold.
    const std::string id = index >= 0 && index < gods.length() ? gods.optString(index, "") : "";
    const droid::JSONObject skill = id.empty() ? droid::JSONObject() : Json::find(skills, id);
    if (skill.length() == 0) {
      throw droid::IllegalStateException("GOD slot without a known spell: " +
                                         std::to_string(index));
    }
    return skill;
  }
  const droid::JSONObject own =
      Json::find(Json::array(activity->state().catalog, "classes"), Json::text(player, "classId"));
  std::vector<droid::JSONObject> list = Json::list(Json::array(own, "abilities"));
  // Exactly five are required, so that the fixed range test on the index further down is enough to
  // keep the final access inside the list.
  if (list.size() != 5) {
    throw droid::IllegalStateException("Class " + Json::text(own, "id") +
                                       " must have 5 combat spells, has " +
                                       std::to_string(list.size()));
  }
  // Buttons follow the required level, and the stable sort keeps the catalogue's order among equal
  // levels. Levels 8, 1, none, 4, 4 become 1, none, 4, 4, 8: button 0 gets the second ability and
  // button 4 the first. Only this local list is reordered.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
    return levelOf(a, "requiredLevel") < levelOf(b, "requiredLevel");
  });
  // Tested while the index is still signed; a negative one turned into size_t would become a huge
  // subscript.
  if (index < 0 || index >= 5) {
    throw droid::IndexOutOfBoundsException("Spell " + std::to_string(index) + " outside 0 to 4");
  }
  return list[static_cast<size_t>(index)];
}

droid::JSONObject NativeHud::supportSkill(int index) {
  const droid::JSONObject own = Json::find(Json::array(activity->state().catalog, "classes"),
                                           Json::text(activity->state().player(), "classId"));
  // Index 0 is heal and any other value is read as speed.
  const std::string id =
      Json::text(Json::object(own, "supportSkills"), index == 0 ? "heal" : "speed");
  // An empty record means that the class has no such support. Callers test length() for it: a
  // click then shows a notice, and refreshSupport hides the caption.
  if (id.empty()) return droid::JSONObject();
  return Json::find(Json::array(activity->state().catalog, "skills"), id);
}

droid::Rect NativeHud::supportSource(int width, int height) {
  return ActionFace::centredSquare(width, height);
}

// The index selects the names and is also the subscript in supportLabels and supports, so it must
// agree with the 0 and 1 that refreshCooldowns passes to refreshSupport.
void NativeHud::support(int index, const NativeHudGeometry::Bounds& bounds) {
  const std::string name = index == 0 ? "heal" : "speed";
  auto view = frame();
  view->contentDescription = activity->t(index == 0 ? "hud.heal" : "hud.speed");
  view->setFocusable(true);
  view->setClickable(true);
  // The picture can be null; its size is read only when it is there, and an empty source rectangle
  // is passed otherwise.
  const auto bitmap =
      activity->windows().hudSkin->picture(activity->updater, KIT + "hud-btn-" + name + ".webp");
  view->setBackground(std::make_shared<ActionFace>(
      bitmap, bitmap ? supportSource(bitmap->getWidth(), bitmap->getHeight()) : droid::Rect(),
      true));

  // The caption lies over the whole button with a dark shade behind it, and stays gone until
  // refreshSupport finds a cooldown running.
  auto caption = label("", 14, static_cast<int>(0xFFFFFFFFu), 700);
  caption->setGravity(droid::Gravity::CENTER);
  auto shade = std::make_shared<droid::GradientDrawable>();
  shade->setColor(static_cast<int>(0x9A000000u));
  shade->setCornerRadius(static_cast<float>(px(9)));
  caption->setBackground(shade);
  caption->setVisibility(droid::View::GONE);
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT, -1);
  // The margin is a share of the button's pixel width, rounded to the nearest pixel: a button 55
  // px wide gives 7.7, so 8 px on either side.
  params->leftMargin = params->rightMargin =
      static_cast<int>(std::floor(px(bounds.width) * 0.14 + 0.5));
  params->topMargin = params->bottomMargin =
      static_cast<int>(std::floor(px(bounds.height) * 0.16 + 0.5));
  view->addView(caption, params);
  // Stored before the refresh at the end of this method, which finds the caption through this
  // array and does nothing while the entry is null.
  supportLabels[static_cast<size_t>(index)] = caption;
  supports[static_cast<size_t>(index)] = view;

  // The listener holds only a weak reference to the HUD's holder. Once that holder is gone, lock()
  // gives null and a late click does nothing.
  const std::weak_ptr<NativeHud*> weak = self_;
  view->setOnClickListener([weak, index](droid::View*) {
    auto self = weak.lock();
    if (!self) return;
    NativeHud* hud = *self;
    hud->guard([hud, index] {
      // Looked up at the click and not when the button is built, so a later change of class or
      // catalogue takes effect without a new button.
      const droid::JSONObject skill = hud->supportSkill(index);
      if (skill.length() == 0) {
        hud->activity->notices().toast(hud->activity->t("main.skills.unavailable"), true);
      } else {
        hud->activity->commands().cast(skill);
      }
    });
  });
  add(view, bounds);
  refreshSupport(index);
}

void NativeHud::refreshSupport(int index) {
  const auto& caption = supportLabels[static_cast<size_t>(index)];
  if (!caption) return;
  const droid::JSONObject skill = supportSkill(index);
  // A class without the skill counts as having no cooldown, which hides the caption by the same
  // path as a finished one.
  const double seconds = skill.length() == 0 ? 0 : activity->commands().skillCooldown(skill);
  if (seconds > 0) {
    caption->setText(cooldownCaption(seconds));
    caption->setVisibility(droid::View::VISIBLE);
  } else {
    caption->setVisibility(droid::View::GONE);
    caption->setText("");
  }
}

void NativeHud::refreshCooldowns() {
  // One backpack index for all eleven slots.
  std::shared_ptr<Backpack> backpack;
  // When the index cannot be had, backpack stays null and the slots fall back to the update that
  // takes no index. Each refresh below has a guard of its own, so a failing slot or spell does not
  // hold back the rest.
  guard([&] { backpack = activity->commands().backpackIndex(); });
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) continue;
    guard([&] {
      if (backpack) {
        slots[i]->update(static_cast<int>(i), *backpack);
      } else {
        slots[i]->update(static_cast<int>(i));
      }
    });
  }
  guard([this] { refreshSupport(0); });
  guard([this] { refreshSupport(1); });
  // The entries are used without a null test, unlike the slots above, so spells must hold only
  // built buttons.
  for (const auto& spell : spells) guard([&] { spell->update(); });
}

// --- Spell button -------------------------------------------------------------------

NativeHud::SpellButton::Face::Face(NativeHud* owner)
    : droid::View(owner->activity),
      hud(owner),
      paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG) {
  // The colour itself is covered by the shader or the bitmap, but its alpha still applies to both,
  // so it has to be opaque.
  paint.setColor(static_cast<int>(0xFF000000u));
  droid::ColorMatrix matrix;
  matrix.setSaturation(0.35f);
  droid::ColorMatrix dim;
  dim.setScale(0.38f, 0.38f, 0.38f, 1);
  // postConcat puts the dimming after the loss of colour. A neutral grey of 200 is untouched by
  // the first step and comes out as 76 from the second; alpha keeps its factor of 1.
  matrix.postConcat(dim);
  lockedFilter = std::make_shared<droid::ColorMatrixColorFilter>(matrix);
}

NativeHud::SpellButton::Face::~Face() = default;

void NativeHud::SpellButton::Face::onDraw(droid::Canvas& canvas) {
  const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  // The disc takes 83.69% of the shorter side and leaves the rest to the ring in the frame's
  // background. A face of 100 by 120 px gets a radius of about 41.8 px.
  const float r = std::min(w, h) * 0.8369f * 0.5f;
  const float cx = w / 2, cy = h / 2;
  canvas.save();
  // The path is a member reused between draws; without the reset, circles of earlier sizes would
  // stay in the clip.
  path.reset();
  path.addCircle(cx, cy, r, droid::Path::CW);
  canvas.clipPath(path);
  paint.setShader(discShade(cy, r));
  canvas.drawCircle(cx, cy, r, paint);
  paint.setShader(nullptr);
  if (bitmap) {
    // The picture is drawn into a square 12% larger than the disc, and the clip cuts it round.
    // With a radius of 41.8 px the square is about 94 px across, so no gap shows at the rim.
    const float half = 1.12f * r;
    destination = droid::RectF(cx - half, cy - half, cx + half, cy + half);
    if (locked) paint.setColorFilter(lockedFilter);
    canvas.drawBitmap(*bitmap, nullptr, destination, &paint);
    // The paint outlives this draw. A filter left on it would also dim the next disc, and would
    // still be there after the spell unlocks.
    paint.setColorFilter(nullptr);
  }
  canvas.restore();
}

// The face is added before the cooldown label, so the label's shade covers the picture. The first
// update() comes last because it writes to the face, the label and the frame.
NativeHud::SpellButton::SpellButton(NativeHud* owner, int spell,
                                    const NativeHudGeometry::Bounds& bounds)
    : hud(owner), index(spell) {
  CommandContext* activity = hud->activity;
  frame = hud->frame();
  frame->setBackground(
      activity->windows().hudSkin->pictureImage(activity->updater, KIT + "hud-btn-attack.webp"));
  frame->setFocusable(true);
  frame->setClickable(true);
  face = std::make_shared<Face>(hud);
  frame->addView(face, droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);

  cooldownLabel = hud->label("", 14, static_cast<int>(0xFFFFFFFFu), 700);
  cooldownLabel->setGravity(droid::Gravity::CENTER);
  auto oval = std::make_shared<droid::GradientDrawable>();
  oval->setShape(droid::GradientDrawable::OVAL);
  oval->setColor(static_cast<int>(0x9A000000u));
  cooldownLabel->setBackground(oval);
  cooldownLabel->setVisibility(droid::View::GONE);
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(
      droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT, -1);
  // 0.1631 is what the disc's 0.8369 leaves of the side, halved for the two edges, so the oval
  // shade matches the disc on a square button. At 100 px wide this is 8.155, rounded to 8.
  const int margin = static_cast<int>(std::floor(bounds.width * hud->unit * 0.1631f * 0.5f + 0.5f));
  params->leftMargin = params->topMargin = params->rightMargin = params->bottomMargin = margin;
  frame->addView(cooldownLabel, params);

  const std::weak_ptr<NativeHud*> weak = hud->self_;
  // Captures the slot number and not the button, and reads the spell again at the click, so a god
  // slot changed since then casts its new spell.
  frame->setOnClickListener([weak, spell](droid::View*) {
    auto self = weak.lock();
    if (!self) return;
    NativeHud* owner = *self;
    owner->guard([owner, spell] { owner->activity->commands().cast(owner->classSpell(spell)); });
  });
  frame->setOnLongClickListener([weak, spell](droid::View*) {
    auto self = weak.lock();
    if (!self) return false;
    // The god class picks the spell of the slot here; others keep the
    // framework's own handling.
    NativeHud* owner = *self;
    if (Json::text(owner->activity->state().player(), "classId") != GOD_CLASS) return false;
    owner->guard([owner, spell] { owner->activity->windows().godSlots(spell); });
    // True marks the long press as handled, so releasing the finger does not also cast the spell.
    return true;
  });
  hud->add(frame, bounds);
  // A class without its five spells leaves blank faces; the HUD still builds.
  hud->guard([this] { update(); });
}

// Runs on each cooldown refresh, so the costly parts are kept: the spell record in made, the
// picture under artKey and the locked description by language. Only the lock and the cooldown are
// worked out every time.
void NativeHud::SpellButton::update() {
  CommandContext* activity = hud->activity;
  const droid::JSONObject player = activity->state().player();
  const droid::JSONObject& catalog = activity->state().catalog;
  // The spell is the class's, or the god slot's: read again only when the
  // catalogue, the class or the slot's spell changed.
  const std::string classId = Json::text(player, "classId");
  std::string godId;
  if (classId == GOD_CLASS) {
    const droid::JSONArray gods = Json::array(player, "godSlots");
    if (index >= 0 && index < gods.length()) godId = gods.optString(index, "");
  }
  // The catalogue is compared by identity and not by content, which keeps this test cheap enough
  // for every refresh.
  if (!made.known || made.catalog.identity() != catalog.identity() || made.classId != classId ||
      made.godId != godId) {
    // Cleared first and set again only at the end of the block. If classSpell throws, the
    // half-filled record is not used and the next update reads again.
    made.known = false;
    ++spellReads;
    made.spell = hud->classSpell(index);
    const droid::JSONObject sprite = made.spell.optJSONObject("iconSprite");
    made.artKey = Json::text(made.spell, "id") + Json::text(made.spell, "icon") +
                  (sprite ? sprite.toString() : std::string());
    made.name = Json::text(made.spell, "name");
    made.required = levelOf(made.spell, "requiredLevel");
    made.catalog = catalog;
    made.classId = classId;
    made.godId = godId;
    // Name and required level may have changed, so the locked description has to be composed anew
    // even in the same language.
    made.described = false;
    made.known = true;
  }
  const droid::JSONObject& spell = made.spell;
  const long long required = made.required;
  // The player's god flag opens every spell. Otherwise a spell that requires level 10 is locked at
  // level 9 and open at 10.
  const bool locked = !player.optBoolean("god", false) && levelOf(player, "level") < required;

  // A failed picture is kept aside and thrown at the end, so that the lock, the description and
  // the cooldown are still brought up to date.
  std::exception_ptr artFailure;
  if (made.artKey != artKey) {
    try {
      ++artBuilds;
      face->bitmap = activity->icon(spell);
      // Set only after the icon was made. After a failure the old picture stays and the next
      // update tries again.
      artKey = made.artKey;
      face->invalidate();
    } catch (const std::exception&) {
      artFailure = std::current_exception();
    }
  }
  if (locked != face->locked) {
    face->locked = locked;
    face->invalidate();
  }
  // A locked spell keeps 0 here, so its cooldown is not asked for and the label stays hidden.
  double seconds = 0;
  if (locked) {
    const std::string language = activity->i18n->code();
    if (!made.described || made.language != language) {
      made.lockedDescription =
          made.name + ". " +
          activity->t("main.skills.required_level", activity->i18n->integer(required));
      made.language = language;
      made.described = true;
    }
    frame->contentDescription = made.lockedDescription;
  } else {
    frame->contentDescription = made.name;
    seconds = activity->commands().skillCooldown(spell);
  }
  if (seconds > 0) {
    cooldownLabel->setText(hud->cooldownCaption(seconds));
    cooldownLabel->setVisibility(droid::View::VISIBLE);
  } else {
    cooldownLabel->setVisibility(droid::View::GONE);
    cooldownLabel->setText("");
  }
  if (artFailure) throw droid::IllegalStateException("Unable to load spell art", artFailure);
}

// --- God attack face -----------------------------------------------------------------

NativeHud::GodAttackFace::GodAttackFace(NativeHud* owner)
    : droid::View(owner->activity),
      hud(owner),
      paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG),
      bitmap(owner->activity->windows().hudSkin->picture(
          owner->activity->updater, "/game-assets/class-attack-weapons/deus.webp")) {}

NativeHud::GodAttackFace::~GodAttackFace() = default;

// Uses the same disc proportions as the spell faces, so the attack button matches them. There is
// no clip: the corners of a square picture reach about 1.13 radii from the centre.
void NativeHud::GodAttackFace::onDraw(droid::Canvas& canvas) {
  const auto w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
  const float r = std::min(w, h) * 0.8369f * 0.5f;
  const float cx = w / 2, cy = h / 2;
  paint.setShader(discShade(cy, r));
  canvas.drawCircle(cx, cy, r, paint);
  paint.setShader(nullptr);
  if (!bitmap) return;
  const auto bw = static_cast<float>(bitmap->getWidth()),
             bh = static_cast<float>(bitmap->getHeight());
  // Fits the longer side to 1.6 radii and keeps the proportions: with a radius of 40, a picture of
  // 200 by 100 is scaled by 0.32 to 64 by 32. The inner max of 1 avoids a division by zero.
  const float scale = 1.6f * r / std::max(1.0f, std::max(bw, bh));
  destination = droid::RectF(cx - bw * scale / 2, cy - bh * scale / 2, cx + bw * scale / 2,
                             cy + bh * scale / 2);
  canvas.drawBitmap(*bitmap, nullptr, destination, &paint);
}

}  // namespace orvek
