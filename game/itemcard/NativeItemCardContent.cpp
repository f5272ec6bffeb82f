// The item card's content: the card object, its view helpers and the tree
// that build() makes at the current card unit.

#include <cmath>
#include <limits>
#include <unordered_set>

#include "droid/graphics/drawable.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/text.h"
#include "droid/lang/unicode.h"
#include "droid/view/buttons.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/popup.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/itemcard/ItemCardHost.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/session/ActionSender.h"
#include "game/session/GameContext.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/ApprovedSkin.h"
#include "game/ui/CartoonPalette.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/HudSkin.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {

namespace {

using droid::LayoutParams;

// Logs a missing text or picture once per value, so a card still opens.
void once(const std::string& what) {
  // The set lives as long as the process and is shared by all cards, so a value is logged on its
  // first insert only. Rebuilding a card, or opening a second one with the same gap, adds nothing
  // to the log.
  static std::unordered_set<std::string> told;
  if (told.insert(what).second) droid::Log::w("NativeItemCard", what);
}

// Bundles the four callbacks through which ItemPresentation gets its words and numbers. The text
// callbacks share ownership of the I18n object, but className holds the plain context pointer, so
// the context must outlive the returned Localizer.
ItemPresentation::Localizer localizer(GameContext* activity, const droid::JSONObject& item) {
  const std::shared_ptr<I18n> i18n = activity->i18n;
  droid::NumberFormat format = droid::NumberFormat::getNumberInstance(i18n->locale());
  // Collection items get one more decimal, since their bonuses can be finer: 0.125 keeps its three
  // decimals there and is rounded to two on other items.
  format.setMaximumFractionDigits(item.has("collectionStats") ? 3 : 2);
  ItemPresentation::Localizer out;
  out.translate = [i18n](const std::string& key, const std::vector<droid::Obj>& values) {
    // A type or rarity the bundles do not know shows as the server wrote it.
    for (const std::string prefix : {"item.type.", "item.rarity."}) {
      // rfind with position 0 tests only the start of the key, so this is a prefix check. With no
      // bundle entry, "item.type.Sword" loses its ten-character prefix and shows as "Sword"; keys
      // outside the two prefixes go straight to the normal lookup.
      if (key.rfind(prefix, 0) == 0 && !i18n->has(key)) {
        once("No text for " + key);
        return key.substr(prefix.size());
      }
    }
    return i18n->tv(key, values);
  };
  out.number = [format](double value) { return format.format(value); };
  out.plural = [i18n](const std::string& key, double count, const std::vector<droid::Obj>& values) {
    return i18n->tpv(key, count, values);
  };
  // The classes an item asks for are named in the reader's own gender.
  out.className = [activity](const droid::JSONObject& type) {
    // The player is read from the state at the time of the call, not when the Localizer is made,
    // so a later state is honoured.
    return activity->state().className(
        type.optString("id"), Json::text(activity->state().player(), "sex"), *activity->i18n);
  };
  return out;
}

std::shared_ptr<droid::LinearLayout::LayoutParams> params(int w, int h) {
  return std::make_shared<droid::LinearLayout::LayoutParams>(w, h);
}

// Turns a price from the item data into whole coins, rounding down: 12.9 gives 12 and 0.4 gives 0.
// NaN, zero and negative prices give 0. The upper test must come before the cast, because
// converting a double of 2^63 or more to long long is undefined; such prices stop at the largest
// long long.
long long wholePrice(double price) {
  if (std::isnan(price) || price <= 0) return 0;
  if (price >= 9.2233720368547758e18) return std::numeric_limits<long long>::max();
  return static_cast<long long>(std::floor(price));
}

}  // namespace

// The context must also implement ItemCardHost: the cast gives null otherwise, and priceRow() uses
// host without a check. The anchor must be non-null and already owned by a shared_ptr, as
// shared_from_this() needs an owner. Building the presentation reads the player and the catalog,
// so the state has to be in place before a card is made.
NativeItemCard::NativeItemCard(GameContext* activity, const droid::JSONObject& item, bool equipped,
                               const std::string& slot, bool listing, bool preview,
                               droid::View* anchor, droid::Runnable onClose)
    : activity(activity),
      host(dynamic_cast<ItemCardHost*>(activity)),
      item(item),
      equipped(equipped),
      listing(listing),
      preview(preview),
      slot(slot),
      presentation(std::in_place, item, activity->state().player(), activity->state().catalog,
                   localizer(activity, item)),
      holder(std::make_shared<Holder>(activity, this)),
      anchor(anchor->shared_from_this()),
      onClose(std::move(onClose)) {
  // The lock is taken from the player's own inventory row with the same id, not from the item
  // handed in. An item with no such row, for example one that is not in the bag, counts as
  // unlocked.
  const droid::JSONObject own =
      Json::find(Json::array(activity->state().player(), "inventory"), item.optString("id"));
  disposalLocked = own && own.optBoolean("disposalLocked", false);
  holder->setClipChildren(false);
}

// Scales a design measure to whole pixels, rounding halves up: at unit 0.5, p(43) is 21.5 and
// becomes 22. A small unit can bring a non-zero measure down to 0 (at unit 0.1, p(3) is 0), which
// is why callers that need at least a pixel wrap it in std::max.
int NativeItemCard::p(float x) const { return static_cast<int>(std::floor(x * unit + 0.5f)); }

std::string NativeItemCard::tr(const std::string& key) { return activity->i18n->tv(key, {}); }

std::string NativeItemCard::trv(const std::string& key, const std::vector<droid::Obj>& values) {
  return activity->i18n->tv(key, values);
}

// Makes the file name part of a type picture: "Poção Mágica" becomes "pocao-magica". The order
// matters. Accents are split off and dropped first so that their base letters survive, and
// lowercasing must precede the pattern, which would turn capitals into hyphens. Runs collapse to
// one hyphen, so trimming a single one at each end is enough. A name with no Latin letters or
// digits gives an empty string.
std::string NativeItemCard::slug(const std::string& type) {
  std::string s = droid::jstr::stripMarks(droid::jstr::normalizeNFD(type));
  s = droid::jstr::toLowerCase(s);
  s = droid::jstr::replaceAll(s, "[^a-z0-9]+", "-");
  return droid::jstr::replaceAll(s, "^-|-$", "");
}

// Builds a text button whose action is wrapped by guarded(), so an exception thrown in it reaches
// the context's failure handler instead of the view code. A null action is allowed and does
// nothing.
std::shared_ptr<droid::View> NativeItemCard::pill(const std::string& caption, bool enabled,
                                                  droid::Runnable action) {
  auto button = skin->button(caption, CartoonSkin::Kind::Base, guarded(std::move(action)));
  // Unit 0 means raw pixels. p() has already scaled the size, so a scaled unit here would enlarge
  // it a second time.
  button->setTextSize(0, static_cast<float>(p(22)));
  button->setIncludeFontPadding(false);
  button->setLineHeight(std::max(1, static_cast<int>(std::floor(25.3f * unit + 0.5f))));
  button->setGravity(droid::Gravity::CENTER);
  // A text view keeps its own minimum height apart from the one of the base view, so both are set
  // to the same value; otherwise the larger default of a button could win.
  button->setMinHeight(p(52));
  button->setMinimumHeight(p(52));
  // The bottom padding exceeds the top by 6 units, which lifts the centred caption above the
  // middle of the button.
  button->setPadding(p(18), p(8), p(18), p(14));
  button->setEnabled(enabled);
  return button;
}

void NativeItemCard::rule(droid::LinearLayout* layout) {
  auto line = std::make_shared<droid::View>(activity);
  line->setBackgroundColor(CartoonPalette::alpha(skin->palette.ink, 0.25f));
  // At a small unit p(3) rounds to 0 and the line would vanish, so it keeps at least one pixel.
  auto lp = params(LayoutParams::MATCH_PARENT, std::max(1, p(3)));
  lp->setMargins(0, p(8), 0, p(5));
  layout->addView(line, lp);
}

// Needs skin to be set, which build() does before it calls any section; the same holds for rule(),
// pill() and outlined(). The size is in design units and is scaled here, so callers pass it
// unscaled.
std::shared_ptr<droid::TextView> NativeItemCard::text(const std::string& value, float size,
                                                      int color, int weight) {
  auto view = std::make_shared<droid::TextView>(activity);
  view->setText(value);
  view->setTextColor(color);
  view->setTypeface(skin->text(weight));
  view->setTextSize(0, static_cast<float>(p(size)));
  view->setIncludeFontPadding(false);
  return view;
}

std::shared_ptr<droid::TextView> NativeItemCard::outlined(const std::string& value, float size,
                                                          int color, float outline) {
  auto view = std::make_shared<CartoonSkin::Outlined>(activity, skin->palette.ink,
                                                      static_cast<float>(p(outline)), 0.0f);
  view->setText(value);
  view->setTextColor(color);
  view->setTypeface(skin->text(900));
  view->setTextSize(0, static_cast<float>(p(size)));
  view->setIncludeFontPadding(false);
  // A stroke centred on the glyph edge reaches half its width outwards. The padding is that half,
  // rounded up, plus one spare pixel, so the outline is not cut at the view's border: a stroke of
  // 7 pixels gives 4 + 1 = 5.
  const int pad = (p(outline) + 1) / 2 + 1;
  view->setPadding(pad, pad, pad, pad);
  return view;
}

// Gives one kind of failure for a picture that cannot be had. A null result is thrown inside the
// try on purpose, so that it and an exception from icon() leave by the same catch, with the path
// in the message and the first error kept as cause. Callers therefore never get null; typeRow()
// relies on the throw to choose its fallback.
std::shared_ptr<droid::Bitmap> NativeItemCard::bitmap(const std::string& path) {
  try {
    std::shared_ptr<droid::Bitmap> out = activity->icon(Json::obj("icon", path));
    if (out) return out;
    throw droid::IllegalStateException("no picture");
  } catch (const std::exception&) {
    throw droid::IllegalStateException("Recurso do cartão indisponível: " + path,
                                       std::current_exception());
  }
}

// Throws when the picture is missing, as bitmap() does. The sections of build() do not catch that,
// so one missing stat or coin picture stops the whole build.
std::shared_ptr<droid::View> NativeItemCard::image(const std::string& path) {
  auto drawable = std::make_shared<droid::BitmapDrawable>(bitmap(path));
  // Without filtering, scaled pixels keep hard edges instead of being blurred into each other.
  drawable->getPaint().setFilterBitmap(false);
  auto view = std::make_shared<droid::ImageView>(activity);
  view->setImageDrawable(drawable);
  view->setScaleType(droid::ImageView::FIT_CENTER);
  return view;
}

std::shared_ptr<droid::LinearLayout> NativeItemCard::row(const std::string& icon,
                                                         const std::string& label,
                                                         const std::string& value, int color) {
  auto line = activity->row();
  // This is a minimum, not a fixed height: a label that wraps onto a second line makes the row
  // grow.
  line->setMinimumHeight(p(35));
  line->setPadding(p(3), 0, 0, 0);
  auto lp = params(p(43), p(32));
  lp->setMargins(0, 0, p(7), 0);
  line->addView(image(icon), lp);
  // With an empty value the label stands alone, without a dangling colon; otherwise the two read
  // as "label: value". Width 0 with weight 1 gives the text the room the icon leaves.
  line->addView(
      text(value.empty() ? label : label + ": " + value, 22, color, 700),
      std::make_shared<droid::LinearLayout::LayoutParams>(0, LayoutParams::WRAP_CONTENT, 1.0f));
  return line;
}

// Wraps an action so that its exceptions go to the context's failure(). The wrapper holds the
// context, not the card: it does not keep the card alive by itself, and an action that needs the
// card must capture it on its own.
droid::Runnable NativeItemCard::guarded(droid::Runnable action) {
  GameContext* context = activity;
  return droid::Runnable([context, action] {
    try {
      if (action) action();
    } catch (const std::exception& e) {
      context->failure(e);
    }
  });
}

// Builds the notice for dropped items. A count of 3 gives "3 × name", while 1 or less gives the
// name alone. The name is cut before the count is joined to it, so a long name cannot push the
// count out. Being static, it needs no card and can run after the card is gone.
std::string NativeItemCard::dropped(GameContext* activity, const std::string& name,
                                    long long count) {
  const std::string shown = plaintext::cut(name, plaintext::kNameUnits);
  return activity->t("item.dropped",
                     count > 1 ? activity->i18n->integer(count) + " \u00D7 " + shown : shown);
}

// The follow-up for an action that should end the card. It holds a strong pointer, so the card
// lives until the callback has run even if its popup was closed meanwhile. onClose runs last and
// does not depend on the popup still showing.
droid::Runnable NativeItemCard::after() {
  std::shared_ptr<NativeItemCard> self = shared_from_this();
  return guarded([self] {
    if (self->popup && self->popup->isShowing()) self->popup->dismiss();
    if (self->onClose) self->onClose();
  });
}

// Closes the popup if it is up and does nothing otherwise, so repeated calls do no harm. Unlike
// after(), it does not itself call onClose.
void NativeItemCard::dismiss() {
  if (popup && popup->isShowing()) popup->dismiss();
}

// 1. The art frame: the frame picture under a glow of the rarity colour.
void NativeItemCard::artFrame(const std::shared_ptr<droid::LinearLayout>& content, int rarityColor,
                              int enhancement) {
  const CartoonPalette& palette = skin->palette;
  auto art = std::make_shared<droid::FrameLayout>(activity);
  auto frameArt = std::make_shared<HudSkin::Texture>(
      ApprovedSkin::bitmap(activity->updater, ReferenceWindow::KIT + "item-frame.webp"), 1.0f, 0,
      0);
  auto glow = std::make_shared<droid::GradientDrawable>();
  glow->setGradientType(droid::GradientDrawable::RADIAL_GRADIENT);
  glow->setGradientCenter(0.5f, 0.5f);
  // The frame box is 146 units high, so half of it is 73; a radius of 68 lets the glow fade out
  // just inside the edge.
  glow->setGradientRadius(static_cast<float>(p(68)));
  // Both stops use the same hue and differ only in alpha, so the glow fades away without shifting
  // towards another colour.
  glow->setColors(
      {CartoonPalette::alpha(rarityColor, 0.6f), CartoonPalette::alpha(rarityColor, 0)});
  art->setBackground(std::make_shared<droid::LayerDrawable>(
      std::vector<std::shared_ptr<droid::Drawable>>{frameArt, glow}));
  auto icon = std::make_shared<droid::ImageView>(activity);
  try {
    icon->setImageDrawable(activity->itemDrawable(item, false));
  } catch (const std::exception&) {
    throw droid::IllegalStateException("Ícone do item indisponível", std::current_exception());
  }
  icon->setScaleType(droid::ImageView::FIT_CENTER);
  art->addView(icon, std::make_shared<droid::FrameLayout::LayoutParams>(p(112), p(112),
                                                                        droid::Gravity::CENTER));
  // Zero or a negative enhancement shows no badge. The badge is added after the icon, so it is
  // drawn over the icon's lower right corner.
  if (enhancement > 0) {
    auto badge = outlined("+" + std::to_string(enhancement), 34, palette.gold, 8);
    badge->setTag(droid::Obj(std::string("item.enhancement")));
    auto lp = std::make_shared<droid::FrameLayout::LayoutParams>(
        LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT,
        droid::Gravity::BOTTOM | droid::Gravity::RIGHT);
    lp->setMargins(0, 0, p(16), p(12));
    art->addView(badge, lp);
  }
  auto artParams = params(p(151), p(146));
  artParams->gravity = droid::Gravity::CENTER_HORIZONTAL;
  content->addView(art, artParams);
}

// 2. The title.
void NativeItemCard::titleLine(const std::shared_ptr<droid::LinearLayout>& content, int rarityColor,
                               int enhancement) {
  const ItemPresentation& pres = *presentation;
  // The title repeats the enhancement from the badge: at 3 it ends in " +3", at 0 it stays plain.
  auto title = outlined(pres.title + (enhancement > 0 ? " +" + std::to_string(enhancement) : ""),
                        30, rarityColor, 7);
  title->setGravity(droid::Gravity::CENTER);
  title->setTag(droid::Obj(std::string("item.title")));
  auto titleParams = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  titleParams->setMargins(0, p(3), 0, 0);
  content->addView(title, titleParams);
}

// 3. The prismatic stars.
void NativeItemCard::prismaticStars(const std::shared_ptr<droid::LinearLayout>& content) {
  const CartoonPalette& palette = skin->palette;
  const int stars = intOf(item, "stars", 0);
  if (stars > 0) {
    // A missing multiplier counts as 1: the number text refuses NaN.
    const double multiplier = item.optDouble("starMultiplier", 1);
    // Exactly three stars use the mystic wording and other positive counts the general one. The
    // count goes in twice, once to choose the plural form and once as a value in the text.
    auto line =
        text(activity->i18n->tpv(
                 stars == 3 ? "item.prismatic.mystic" : "item.prismatic.stars", stars,
                 {droid::Obj(stars),
                  droid::Obj(activity->i18n->number(std::isnan(multiplier) ? 1 : multiplier))}),
             23, palette.label, 900);
    line->setGravity(droid::Gravity::CENTER);
    line->setTag(droid::Obj(std::string("item.stars")));
    content->addView(line);
  }
}

// 4. The type row.
void NativeItemCard::typeRow(const std::shared_ptr<droid::LinearLayout>& content, int rarityColor) {
  const CartoonPalette& palette = skin->palette;
  const ItemPresentation& pres = *presentation;
  auto typeRow = activity->row();
  // The type name falls back from itemType to group and then to "Item", whose slug leads to the
  // same item.webp that serves as the fallback picture below.
  const std::string itemType = item.optString("itemType", item.optString("group", "Item"));
  std::string path;
  // This reads the slot field of the item data, not the slot the card was opened with. Accessories
  // share one picture, so their type name plays no part in the path.
  if (item.optString("slot") == "accessory") {
    path = "/game-assets/equipment/accessory-type.webp";
  } else {
    path = KIT + "types/" + slug(itemType) + ".webp";
    try {
      // The load is only a probe: its result is dropped, and a throw switches the path to the
      // general picture. That one is not probed, so if it is missing too, image() below throws.
      bitmap(path);
    } catch (const std::exception&) {
      once("No type picture " + path);
      path = KIT + "types/item.webp";
    }
  }
  auto typeIcon = image(path);
  typeIcon->setTag(droid::Obj(std::string("item.type.icon")));
  // The description carries the path that was finally chosen, so it tells whether the fallback was
  // used.
  typeIcon->contentDescription = path;
  typeRow->addView(typeIcon, params(p(40), p(36)));
  auto typeText = text(pres.type, 25, palette.label, 800);
  auto lp =
      std::make_shared<droid::LinearLayout::LayoutParams>(0, LayoutParams::WRAP_CONTENT, 1.0f);
  lp->setMargins(p(8), 0, 0, 0);
  typeRow->addView(typeText, lp);
  const std::string rarityKey = "item.rarity." + pres.rarity;
  std::string rarity = pres.rarity;
  // A rarity without a translation is shown by its raw name and logged once, so a new rarity does
  // not stop the card.
  if (activity->i18n->has(rarityKey)) {
    rarity = tr(rarityKey);
  } else {
    once("No text for the rarity " + pres.rarity);
  }
  typeRow->addView(outlined(rarity, 21, rarityColor, 6));
  content->addView(typeRow);
}

// 5. The requirements.
void NativeItemCard::requirements(const std::shared_ptr<droid::LinearLayout>& content) {
  const CartoonPalette& palette = skin->palette;
  const ItemPresentation& pres = *presentation;
  auto reqs = activity->col();
  reqs->setPadding(p(38), 0, 0, 0);
  std::string classText;
  // Both flags start as met, so an item that sets no class or level requirement gets the good
  // colour.
  bool classMet = true;
  bool levelMet = true;
  for (const auto& fact : pres.requirements) {
    if (fact.key == "class") {
      classText = fact.label;
      classMet = fact.met;
    } else if (fact.key == "level") {
      levelMet = fact.met;
    }
  }
  // The level falls back from requiredLevel to level and then to 1, so the line always has a
  // number to show.
  const int requiredLevel = intOf(item, "requiredLevel", intOf(item, "level", 1));
  const std::string line =
      classText.empty()
          ? trv("item.requiredLevel", {droid::Obj(requiredLevel)})
          : trv("item.requiredLevelClass", {droid::Obj(requiredLevel), droid::Obj(classText)});
  // Level and class share one line and so one colour: a player with the right level but the wrong
  // class sees the whole line in the bad colour.
  auto levelLine = text(line, 23, classMet && levelMet ? palette.good : palette.bad, 800);
  levelLine->setTag(droid::Obj(std::string("item.requirement")));
  reqs->addView(levelLine);
  // Training and skill requirements get a line each, coloured by their own result. A second pass
  // keeps them below the shared level line wherever they stand in the list.
  for (const auto& fact : pres.requirements) {
    if (fact.key == "training" || fact.key == "skill")
      reqs->addView(text(fact.label, 23, fact.met ? palette.good : palette.bad, 800));
  }
  content->addView(reqs);
}

// 7, 8. The stat rows.
void NativeItemCard::statRows(const std::shared_ptr<droid::LinearLayout>& content) {
  const CartoonPalette& palette = skin->palette;
  const ItemPresentation& pres = *presentation;
  if (item.has("collectionStats"))
    content->addView(text(tr("item.collection.base"), 22, palette.label, 900));
  if (pres.facts.empty()) {
    auto none =
        text(tr(item.has("collectionStats") ? "item.collection.none" : "item.noCombatStats"), 19,
             palette.help, 700);
    none->setTag(droid::Obj(std::string("item.stat.none")));
    content->addView(none);
  } else {
    // A stat takes the good colour if its key is one of the three named below or has a non-zero
    // entry in affixes. An affix value of 4 colours its row; a value of 0 or no entry leaves it in
    // ink.
    const droid::JSONObject affixes = Json::object(item, "affixes");
    for (const auto& fact : pres.facts) {
      const bool good = fact.key == "crit" || fact.key == "critDamage" || fact.key == "leech" ||
                        affixes.optDouble(fact.key, 0) != 0;
      auto line = row(ItemPresentation::statArt(fact.key), fact.label, fact.value,
                      good ? palette.good : palette.ink);
      line->setTag(droid::Obj("item.stat." + fact.key));
      content->addView(line);
    }
  }
}

// 10, 11. The special effect or the description.
void NativeItemCard::effectBox(const std::shared_ptr<droid::LinearLayout>& content) {
  const CartoonPalette& palette = skin->palette;
  auto heading = activity->row();
  heading->addView(image(KIT + "stats/special-effect.webp"), params(p(43), p(32)));
  auto lp =
      std::make_shared<droid::LinearLayout::LayoutParams>(0, LayoutParams::WRAP_CONTENT, 1.0f);
  lp->setMargins(p(7), 0, 0, 0);
  heading->addView(text(tr(item.has("specialEffect") ? "item.specialEffect" : "item.description"),
                        26, palette.label, 900),
                   lp);
  content->addView(heading);
  auto box = activity->col();
  box->setBackground(skin->box(static_cast<int>(0xFFFBF3DA), 3, 16.8f));
  box->setPadding(p(17), p(12), p(17), p(12));
  // The special effect may come as an object with a name and description or as a plain string,
  // which is alternative 5 of the variant. For anything else the item's own description is used,
  // and if that is absent too, a stock text.
  const droid::Obj effect = item.opt("specialEffect");
  if (const droid::JSONObject object = effect.asObject()) {
    // An empty name adds no line, so the box does not open with a blank row.
    if (!object.optString("name").empty())
      box->addView(text(plaintext::cut(object.optString("name"), plaintext::kNameUnits), 23,
                        palette.ink, 900));
    box->addView(text(object.optString("description"), 20, palette.ink, 700));
  } else if (effect.index() == 5) {
    box->addView(text(std::get<5>(effect), 20, palette.ink, 700));
  } else {
    box->addView(
        text(item.optString("description", tr("item.noSpecialEffect")), 20, palette.ink, 700));
  }
  auto boxParams = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  boxParams->setMargins(0, p(4), 0, 0);
  content->addView(box, boxParams);
}

// 12, 13. Durability and weight.
void NativeItemCard::durabilityAndWeight(const std::shared_ptr<droid::LinearLayout>& content) {
  const CartoonPalette& palette = skin->palette;
  const I18n& i18n = *activity->i18n;
  // The row needs a durability field and a non-zero maximum. An item with a maximum of 0 or none
  // does not wear out, and "0 / 0" would tell nothing.
  if (item.has("durability") && item.optDouble("maxDurability", 0) != 0) {
    content->addView(row(KIT + "stats/durability.webp", tr("item.durability"),
                         i18n.number(sane::amount(item.optDouble("durability", 0))) + " / " +
                             i18n.number(sane::amount(item.optDouble("maxDurability", 0))),
                         palette.ink));
  }
  {
    // A missing, zero or negative quantity counts as one piece, so the weight below is at least
    // that of a single item.
    const double quantity = std::max(sane::amount(item.optDouble("quantity", 1)), 1.0);
    const std::string word = item.optString("weightUnit", "oz");
    const double weight = sane::amount(item.optDouble("weight", 0));
    // A stack shows both the weight of one piece and of the whole: 5 pieces of 2 oz give 2 and 10.
    // A single piece shows only "2 oz".
    const std::string value =
        quantity > 1
            ? trv("item.totalWeight",
                  {droid::Obj(i18n.number(weight)), droid::Obj(word),
                   droid::Obj(i18n.number(sane::amount(quantity * weight))), droid::Obj(word)})
            : i18n.number(weight) + " " + word;
    auto line = row(KIT + "stats/weight.webp", tr("item.weight"), value, palette.ink);
    line->setTag(droid::Obj(std::string("item.weight")));
    content->addView(line);
  }
}

// 15, 16. The price.
void NativeItemCard::priceRow(const std::shared_ptr<droid::LinearLayout>& content) {
  const CartoonPalette& palette = skin->palette;
  const I18n& i18n = *activity->i18n;
  long long amount = 0;
  // For an item outside a listing the price comes from its own price field. A listed item gets the
  // host's unit price instead, but only if it carries price or sellPrice; priced stays false
  // otherwise and the line after this block fills the amount.
  bool priced = !listing;
  if (listing) {
    // A stored depot item need not carry a price: it reads as a bag item.
    if (item.has("price") || item.has("sellPrice")) {
      priced = true;
      // The selling flag chooses both the amount and the caption, so the two must be read from the
      // same host state.
      amount = host->cardUnitPrice(item, host->shopSelling());
      content->addView(
          text(tr(host->shopSelling() ? "shop.sellUnit" : "shop.buyUnit"), 19, palette.label, 800));
    }
  }
  if (!listing || !priced) amount = wholePrice(item.optDouble("price", 0));
  {
    auto prices = activity->row();
    prices->setTag(droid::Obj(std::string("item.price")));
    // The host's list is matched by position to NAMES and COLOURS, so its order has to be ruby,
    // gold, silver, copper. A shorter list is allowed: the cells it does not reach show 0, and all
    // four coins are drawn in any case.
    const std::vector<long long> coins = host->cardCoins(amount);
    static const char* const NAMES[] = {"ruby", "gold", "silver", "copper"};
    static const uint32_t COLOURS[] = {0xFFFF8F7D, 0xFFF6DC6B, 0xFFFFFFFF, 0xFFE7A47C};
    for (size_t i = 0; i < 4; ++i) {
      auto cell = activity->row();
      cell->setGravity(droid::Gravity::CENTER);
      cell->addView(image(KIT + "currency/" + NAMES[i] + ".webp"), params(p(40), p(40)));
      auto count = outlined(i18n.integer(i < coins.size() ? coins[i] : 0), 27,
                            static_cast<int>(COLOURS[i]), 6);
      count->setTag(droid::Obj(std::string("item.coin.") + NAMES[i]));
      // An amount keeps to one line in the room its coin leaves, smaller when it is long
      // (a single-line view scrolls sideways, so the sizing would never shrink it).
      count->setMaxLines(1);
      count->setGravity(droid::Gravity::CENTER_VERTICAL);
      // Auto-sizing demands a minimum above 0 and a maximum above the minimum, and throws
      // otherwise. The bounds 1 and 2 keep that true at tiny units: at 0.05 both p(12) and p(27)
      // round to 1, and the maximum is raised to 2. The last two arguments are a step of 1 and raw
      // pixels.
      count->setAutoSizeTextTypeUniformWithConfiguration(std::max(1, p(12)), std::max(2, p(27)), 1,
                                                         0);
      auto lp =
          std::make_shared<droid::LinearLayout::LayoutParams>(0, LayoutParams::WRAP_CONTENT, 1.0f);
      lp->setMargins(p(8), 0, 0, 0);
      cell->addView(count, lp);
      prices->addView(cell, std::make_shared<droid::LinearLayout::LayoutParams>(
                                0, LayoutParams::WRAP_CONTENT, 1.0f));
    }
    auto lp = params(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
    lp->setMargins(0, p(6), 0, 0);
    content->addView(prices, lp);
  }
}

// The lock of the item against being thrown away or sold.
void NativeItemCard::disposalLock(const std::shared_ptr<droid::FrameLayout>& outer) {
  // The callbacks hold the card and the button weakly. The listener belongs to a view of this
  // card, so a strong pointer would let the button keep its own card alive, and a late reply may
  // find the card already gone.
  std::weak_ptr<NativeItemCard> weak = weak_from_this();
  auto lock = std::make_shared<droid::ImageButton>(activity);
  lock->setImageResource(disposalLocked ? 0x7F020002 : 0x7F020003);
  lock->setScaleType(droid::ImageView::FIT_CENTER);
  lock->setPadding(p(10), p(10), p(10), p(10) + p(5));
  auto chunky = skin->chunky(CartoonSkin::Kind::Base, 15.6f, 3);
  lock->setBackground(chunky);
  CartoonSkin::pressOn(lock.get(), chunky);
  lock->setTag(droid::Obj(std::string("item.disposalLock")));
  lock->contentDescription = tr(disposalLocked ? "item.disposalUnlock" : "item.disposalLock");
  droid::ImageButton* button = lock.get();
  std::weak_ptr<droid::View> weakButton = lock;
  const droid::Runnable click = guarded([weak, weakButton] {
    const std::shared_ptr<NativeItemCard> self = weak.lock();
    const std::shared_ptr<droid::View> view = weakButton.lock();
    if (!self || !view) return;
    const std::string id = self->item.optString("id");
    // The button is off while the request is under way, so a second tap cannot send an opposite
    // request. It is turned on again by the last callback given to actionAfter(), or at once when
    // that returns 0.
    view->setEnabled(false);
    // The wanted state is fixed at the tap and used for both the request and the notice, so the
    // notice fits what was asked even if disposalLocked changes before the reply.
    const bool locking = !self->disposalLocked;
    const int sent = self->activity->actions().actionAfter(
        "setItemDisposalLock", Json::obj("itemId", id, "locked", locking),
        self->guarded([weak, id, locking] {
          const std::shared_ptr<NativeItemCard> card = weak.lock();
          if (!card) return;
          card->activity->notices().toast(
              card->activity->t(locking ? "item.locked" : "item.unlocked",
                                plaintext::cut(card->presentation->title, plaintext::kNameUnits)),
              false);
          // The new lock is read back from the inventory rather than taken from the request, so
          // the card shows what the state holds. It is set before refit(), because the picture and
          // description of the button are chosen from it when the views are made.
          const droid::JSONObject own =
              Json::find(Json::array(card->activity->state().player(), "inventory"), id);
          card->disposalLocked = own && own.optBoolean("disposalLocked", false);
          // The state with the locked row builds the bag again after this
          // reply; the card stays open through it, until the next turn.
          card->keepThroughBuild = true;
          card->activity->handler.post(droid::Runnable([weak] {
            if (const auto held = weak.lock()) held->keepThroughBuild = false;
          }));
          card->holder->refit(droid::Runnable());
        }),
        [weakButton] {
          if (const auto v = weakButton.lock()) v->setEnabled(true);
        });
    if (sent == 0) view->setEnabled(true);
  });
  lock->setOnClickListener([click](droid::View*) { click(); });
  (void)button;
  auto lockParams = std::make_shared<droid::FrameLayout::LayoutParams>(
      p(52), p(52), droid::Gravity::TOP | droid::Gravity::LEFT);
  // The top margin of 56 is the column's own top margin of 21 plus its padding of 35, so the lock
  // starts level with the content.
  lockParams->setMargins(p(31), p(56), 0, 0);
  outer->addView(lock, lockParams);
}

// Makes a new view tree on each call from the card's current unit; nothing from an earlier tree is
// reused. The sections are added to one vertical column, so the order of the calls below is the
// order on the screen. A picture that fails to load without a fallback throws out of here.
std::shared_ptr<droid::View> NativeItemCard::build() {
  // This has to come first: the text, line and button helpers all take their fonts and colours
  // from skin, and it must match the unit that p() uses.
  skin = activity->windows().cartoon()->at(1.6666666f * unit);
  const ItemPresentation& pres = *presentation;
  // Accent codes count from 1 while the table counts from 0. The clamp keeps the index in range: 0
  // or less takes the first colour, and a code past the end takes the last.
  const int accent =
      std::clamp(pres.accentCode, 1, static_cast<int>(ItemPresentation::COLORS.size()));
  const int rarityColor = static_cast<int>(ItemPresentation::COLORS[accent - 1]);

  auto outer = std::make_shared<droid::FrameLayout>(activity);
  outer->setClipChildren(false);
  outer->setClipToPadding(false);
  auto content = activity->col();

  // Read once and handed to both the art frame and the title, so the badge and the title suffix
  // agree.
  const int enhancement = intOf(item, "enhancement", 0);

  artFrame(content, rarityColor, enhancement);
  titleLine(content, rarityColor, enhancement);
  prismaticStars(content);
  typeRow(content, rarityColor);
  requirements(content);
  rule(content.get());

  statRows(content);
  rule(content.get());

  effectBox(content);
  durabilityAndWeight(content);
  rule(content.get());

  priceRow(content);

  // The framed column with the action row.
  std::shared_ptr<droid::View> actionRow = preview ? nullptr : actions();
  auto column = std::make_shared<Column>(activity, this, content, actionRow);
  // The frame is drawn with a skin of its own scale, separate from the skin member, so the helpers
  // keep the scale set at the top.
  column->setBackground(activity->windows().cartoon()->at(unit * 34 / 40)->frame());
  column->setPadding(p(31), p(35), p(31), p(34));
  auto columnParams = std::make_shared<droid::FrameLayout::LayoutParams>(
      LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT);
  columnParams->setMargins(p(3), p(21), p(3), p(24));
  outer->addView(column, columnParams);

  NativeItemCard* card = this;
  auto close = skin->close([card] { card->dismiss(); });
  close->contentDescription = tr("item.close");
  close->setTag(droid::Obj(std::string("item.close")));
  auto closeParams = std::make_shared<droid::FrameLayout::LayoutParams>(
      p(52), p(52), droid::Gravity::TOP | droid::Gravity::RIGHT);
  closeParams->setMargins(0, p(15), 0, 0);
  // The close button and the lock are added after the column, because later children of a frame
  // layout are drawn on top and are offered touches first.
  outer->addView(close, closeParams);

  if (!preview) disposalLock(outer);
  return outer;
}

}  // namespace orvek
