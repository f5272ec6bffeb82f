// The eleven hotkey slots: the seven of the hotbar and the four floating
// hotkeys. Each shows what its binding holds (the item's icon, its count in
// the backpack, a grey look while it cannot be used, its countdown); a
// click uses the item, a long click opens the binding picker.

#include <cmath>
#include <exception>
#include <string>

#include "droid/graphics/drawable.h"
#include "droid/graphics/shader.h"
#include "droid/lang/exceptions.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/hud/NativeHud.h"
#include "game/hud/NativeHudParts.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/FloatingHotkeyPosition.h"
#include "game/input/PlayerCommands.h"
#include "game/items/Backpack.h"
#include "game/labels/WholeNumber.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"

namespace orvek {

namespace {

// Builds the hotkey slots and keeps each one in step with its binding. buildHotbar and
// buildFloatingSlots create the slots and place them; the Slot constructor registers its button
// with the activity's commands and wires the clicks. Later, update reads the binding, looks up the
// item and the backpack and writes the result into the views. Texts, the item record and the
// picture are cached in the slot and made again only when what they depend on changes, so frequent
// refreshes stay cheap.
constexpr int HOTBAR = 7;

void fill(droid::FrameLayout& parent, const std::shared_ptr<droid::View>& view) {
  parent.addView(view, droid::LayoutParams::MATCH_PARENT, droid::LayoutParams::MATCH_PARENT);
}

}  // namespace

// --- Slot ---------------------------------------------------------------------------

NativeHud::Slot::Slot(NativeHud* owner, int index) : hud(owner) {
  CommandContext* activity = hud->activity;
  frame = hud->frame();
  auto background = std::make_shared<droid::GradientDrawable>(
      droid::GradientDrawable::TOP_BOTTOM,
      std::vector<int>{static_cast<int>(0xC729161Bu), static_cast<int>(0xC138231Eu)});
  background->setCornerRadius(static_cast<float>(hud->px(6)));
  background->setStroke(std::max(1, hud->px(1)), static_cast<int>(0xFFCF873Cu));
  frame->setBackground(background);
  frame->setOutlineProvider(droid::ViewOutlineProvider::BACKGROUND);
  // Clips the children to the background's rounded shape, so the icon and the cooldown shade do
  // not cover its corners.
  frame->setClipToOutline(true);

  icon = std::make_shared<droid::ImageView>(activity);
  icon->setScaleType(droid::ImageView::FIT_CENTER);
  const int inset = hud->px(index >= HOTBAR ? 4 : 6);
  icon->setPadding(inset, inset, inset, inset);

  quantityLabel = hud->label("", 11, static_cast<int>(0xFFFFECC6u), 700);
  quantityLabel->setGravity(droid::Gravity::BOTTOM | droid::Gravity::RIGHT);
  quantityLabel->setPadding(0, 0, hud->px(3), hud->px(1));

  cooldownLabel = hud->label("", 17, static_cast<int>(0xFFFFFFFFu), 700);
  cooldownLabel->setTag(droid::Obj("hud.cooldown." + std::to_string(index)));
  cooldownLabel->setGravity(droid::Gravity::CENTER);
  cooldownLabel->setBackgroundColor(static_cast<int>(0xBB190D26u));
  cooldownLabel->setVisibility(droid::View::GONE);

  button = std::make_shared<droid::Button>(activity);
  button->setText("");
  button->setBackgroundColor(0);
  button->setPadding(0, 0, 0, 0);
  button->setMinHeight(0);
  button->setMinimumHeight(0);
  // The button is also held by the commands' slotViews, so it can outlive the HUD. The listeners
  // therefore hold a weak reference and do nothing once the HUD is gone.
  const std::weak_ptr<NativeHud*> weak = hud->self_;
  button->setOnClickListener([weak, index](droid::View*) {
    auto self = weak.lock();
    if (!self) return;
    NativeHud* owner = *self;
    owner->guard([owner, index] { owner->activity->commands().activateSlot(index); });
  });
  button->setOnLongClickListener([weak, index](droid::View*) {
    if (auto self = weak.lock()) {
      NativeHud* owner = *self;
      owner->guard([owner, index] { owner->activity->windows().configureSlot(index); });
    }
    // Marks the long press as handled; otherwise lifting the finger would also count as a click
    // and use the item.
    return true;
  });

  // Later children lie on top, so this order matters: the count is over the icon, the countdown
  // shade covers both, and the transparent button comes last to receive the touches.
  fill(*frame, icon);
  fill(*frame, quantityLabel);
  fill(*frame, cooldownLabel);
  fill(*frame, button);

  // Each slot sets the same size, which keeps entries already stored. The index must be 0 to 10.
  activity->commands().slotViews.resize(11);
  activity->commands().slotViews[static_cast<size_t>(index)] = button;
}

void NativeHud::Slot::update(int index) {
  update(index, *hud->activity->commands().backpackIndex());
}

void NativeHud::Slot::update(int index, const Backpack& backpack) {
  CommandContext* activity = hud->activity;
  PlayerCommands& commands = activity->commands();
  const I18n& i18n = *activity->i18n;
  static const std::string kNone;
  // An index outside the slots reads as an empty binding. The static string gives the reference
  // something lasting to point to.
  const std::string& binding = index >= 0 && index < static_cast<int>(commands.slots.size())
                                   ? commands.slots[static_cast<size_t>(index)]
                                   : kNone;
  const std::string language = i18n.code();
  auto emptyText = [&]() -> const std::string& {
    if (made.emptyIndex != index || made.emptyLanguage != language) {
      made.emptyText = activity->t("hud.empty_slot", i18n.integer(index + 1));
      made.emptyIndex = index;
      made.emptyLanguage = language;
    }
    return made.emptyText;
  };
  auto hideCooldown = [this] {
    cooldownLabel->setVisibility(droid::View::GONE);
    cooldownLabel->setText("");
  };
  // An item binding is "i:" followed by the base id, so "i:potion" gives "potion". Anything else
  // is shown as an empty slot. The cached item, picture and grey state are left alone, so binding
  // the same item again can reuse them.
  if (binding.rfind("i:", 0) != 0) {
    icon->setVisibility(droid::View::INVISIBLE);
    button->contentDescription = emptyText();
    quantityLabel->setText("");
    hideCooldown();
    return;
  }

  const std::string base = binding.substr(2);
  // The record the activity's item lookup gives: the translated owned row
  // of that id, else the catalogue's. Looked up again only when one of
  // them, the base id or the language changed.
  const droid::JSONObject owned = backpack.owned(base);
  const droid::JSONObject& catalog = activity->state().catalog;
  if (!made.known || made.base != base || made.language != language ||
      made.row.identity() != owned.identity() || made.catalog.identity() != catalog.identity()) {
    // Cleared before the lookup and set again only at its end, so a lookup that throws is repeated
    // at the next refresh.
    made.known = false;
    made.described = false;
    made.item = commands.item(base);
    if (made.item && made.item.length() > 0) {
      const droid::JSONObject sprite = made.item.optJSONObject("iconSprite");
      // Joins everything that picks the picture, so a change of icon or sprite under the same id
      // still yields a new key.
      made.artKey = base + Json::text(made.item, "icon") +
                    (sprite ? sprite.toString() : droid::JSONObject().toString());
    } else {
      made.artKey.clear();
    }
    made.base = base;
    made.language = language;
    made.row = owned;
    made.catalog = catalog;
    made.known = true;
  }
  const droid::JSONObject& item = made.item;

  const droid::JSONObject row = backpack.pile(base);
  long long count = 0;
  double cooldown = 0;
  // Grey is the starting assumption: with no pile, or a count of zero, the item stays grey and has
  // no countdown. Otherwise itemUseBlock decides, where reason 0 means usable. Only a positive
  // count looks up the cooldown.
  bool grey = true;
  if (row) {
    // The slot uses one stack and counts what every stack of the kind holds.
    count = backpack.count(base);
    if (count > 0) {
      cooldown = commands.bindingCooldown(binding, row);
      grey = commands.itemUseBlock(row, cooldown).reason != 0;
    } else if (count < 0) {
      grey = commands.itemUseBlock(row, 0).reason != 0;
    }
  }
  // A new lookup clears described, so a changed name or language remakes the texts even when the
  // count is the same.
  if (!made.described || made.count != count) {
    made.quantity = i18n.integer(count);
    made.description =
        item && item.length() > 0
            ? activity->t("main.item_quantity", Json::text(item, "name"), made.quantity)
            : std::string();
    made.count = count;
    made.described = true;
  }

  // A picture that fails to load is reported after the rest is shown; the
  // art key stays, so the next refresh tries again.
  std::exception_ptr artFailure;
  if (item && item.length() > 0) {
    icon->setVisibility(droid::View::VISIBLE);
    if (made.artKey != artKey) {
      try {
        ++drawableBuilds;
        icon->setImageDrawable(activity->itemDrawable(item, true));
        artKey = made.artKey;
      } catch (const std::exception&) {
        artFailure = std::current_exception();
      }
    }
    // The filter is touched only when the state flips; greyed must always match what the icon
    // carries. Multiplying by 0x78 in each channel turns a white 255 into 120.
    if (grey != greyed) {
      greyed = grey;
      if (grey) {
        icon->setColorFilter(static_cast<int>(0xFF787878u), droid::PorterDuff::MULTIPLY);
      } else {
        icon->setColorFilter(nullptr);
      }
    }
    button->contentDescription = made.description;
  } else {
    icon->setVisibility(droid::View::INVISIBLE);
    button->contentDescription = emptyText();
  }
  quantityLabel->setText(made.quantity);
  if (cooldown > 0) {
    cooldownLabel->setText(hud->cooldownCaption(cooldown));
    cooldownLabel->setVisibility(droid::View::VISIBLE);
  } else {
    hideCooldown();
  }
  // Thrown last, so the count, description and countdown are already up to date. Callers must
  // expect update to throw.
  if (artFailure) throw droid::IllegalStateException("Unable to load slot art", artFailure);
}

// --- Building -------------------------------------------------------------------------

void NativeHud::buildHotbar() {
  hotbarFrame = frame();
  add(hotbarFrame, geometry.hotbar);
  // The distance between the left edges of neighbouring slots. With slots 50 wide it is 55.5, so
  // slot 2 starts at 111.
  const float pitch = geometry.slot + 5.5f;
  for (int i = 0; i < HOTBAR; ++i) {
    auto slot = std::make_shared<Slot>(this, i);
    slots[static_cast<size_t>(i)] = slot;
    add(hotbarFrame.get(), slot->frame, pitch * static_cast<float>(i), 0, geometry.slot,
        geometry.hotbar.height);
  }
  // A second loop puts the key labels above all the slot frames. They are stored in slot order,
  // which is the index setSlotKey uses.
  for (int i = 0; i < HOTBAR; ++i) {
    auto key = label("", 11, static_cast<int>(0xFFFFFFFFu), 700);
    key->setGravity(droid::Gravity::CENTER_VERTICAL | droid::Gravity::LEFT);
    keyLabels.push_back(key);
    add(hotbarFrame.get(), key, 4 + pitch * static_cast<float>(i), 1, geometry.slot - 7, 14);
  }
}

void NativeHud::buildFloatingSlots(int width, int height) {
  const int size = px(geometry.floatingHotkey(0).width);
  // The orientation is part of the key, so portrait and landscape places are remembered
  // separately.
  const std::string orientation = geometry.portrait ? "portrait." : "landscape.";
  for (int i = 0; i < 4; ++i) {
    auto slot = std::make_shared<Slot>(this, i + HOTBAR);
    slots[static_cast<size_t>(i + HOTBAR)] = slot;
    auto container = frame();
    fill(*container, slot->frame);
    content->addView(container, size, size);
    const std::string prefix = activity->state().key("floating." + orientation + std::to_string(i));
    const NativeHudGeometry::Bounds b = geometry.floatingHotkey(i);
    // The default place becomes a fraction of the free space left beside the button. With a width
    // of 1000, a size of 100 and an offset of 450 pixels it is 0.5, and the branch without
    // preferences turns that back into 450. The lower limit of 1 avoids dividing by zero or a
    // negative when the button fills the area.
    const float x = static_cast<float>(px(b.x)) / static_cast<float>(std::max(1, width - size));
    const float y = static_cast<float>(px(b.y)) / static_cast<float>(std::max(1, height - size));
    if (activity->preferences) {
      // The place the player dragged it to, else its default one.
      FloatingHotkeyPosition::create(container.get(), slot->button.get(), *activity->preferences,
                                     prefix)
          ->restore(x, y, width, height, size);
    } else {
      container->setTranslationX(x * static_cast<float>(std::max(0, width - size)));
      container->setTranslationY(y * static_cast<float>(std::max(0, height - size)));
    }
    // Both lists grow together, so the same index gives a container and its preference key.
    floatingFrames.push_back(container);
    floatingPrefixes.push_back(prefix);
  }
}

void NativeHud::setSlotKey(int index, const std::string& text) {
  // Only the hotbar has key labels, so a floating slot's index throws, as does any index before
  // buildHotbar has run.
  if (index < 0 || index >= static_cast<int>(keyLabels.size())) {
    throw droid::IndexOutOfBoundsException("Hotbar key label " + std::to_string(index) +
                                           " outside 0 to 6");
  }
  keyLabels[static_cast<size_t>(index)]->setText(text);
}

std::string NativeHud::cooldownCaption(double seconds) {
  // Below one second the unrounded value goes to the decimal text. From there on 1.0 shows 1 and
  // 4.2 shows 5, so the caption does not run ahead of the real time left.
  if (seconds < 1) return activity->t("hud.cooldown_decimal", seconds);
  // Whole seconds rounded up, held at the end of the 64-bit range.
  return activity->t("hud.cooldown_seconds",
                     activity->i18n->integer(saturate64(std::ceil(seconds))));
}

}  // namespace orvek
