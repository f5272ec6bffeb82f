// The depot's detail panel of the selected entry, and the withdrawal of a
// stored entry dragged onto the inventory beside the window.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <set>

#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/common/Saturated.h"
#include "game/features/Shops.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/NativeDrag.h"
#include "game/inventory/InventoryHost.h"
#include "game/inventory/NativeDepot.h"
#include "game/inventory/NativeInventory.h"
#include "game/items/ItemPresentation.h"
#include "game/session/ActionSender.h"
#include "game/session/GameState.h"
#include "game/trade/NativeShop.h"
#include "game/trade/TradePresentation.h"
#include "game/ui/NativeGameplayWindows.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {

namespace {

using droid::JSONArray;
using droid::JSONObject;

// Draws the panel for one entry and sends the "depot" action that stores or takes it. `details`
// runs the panel: it has the layout refitted to the window, draws header, requirements and stats,
// then builds the quantity field, the total and the trade button, which one shared refresh keeps
// in step. The typed amount lives in the shop state under a key made of direction and entry id, so
// it outlasts a redraw of the same entry. Callbacks hold the views weakly and give up once they
// are gone. `withdraw` stands apart from the panel: it turns a drop point into a target and sends
// the amount chosen there.
const std::string kWeightArt = "/game-assets/item-tooltip-v2/stats/weight.webp";

droid::Obj tag(const std::string& text) { return droid::Obj(text); }

// A rarity without a text shows its own name, told once per name.
std::string rarityText(CommandContext* context, const std::string& rarity) {
  // The translation key is built from the rarity as it comes, so a rarity "Comum" looks for
  // "item.rarity.Comum".
  const std::string key = "item.rarity." + rarity;
  if (context->i18n->has(key)) return context->t(key);
  // The set outlives the call and is shared by all callers, so the lock must be held for both the
  // size check and the insert.
  static std::mutex lock;
  static std::set<std::string> told;
  std::lock_guard<std::mutex> guard(lock);
  // The size is tested first: after 64 names nothing more is stored or logged, which bounds the
  // memory and the log however many odd names arrive.
  if (told.size() < 64 && told.insert(rarity).second) {
    droid::Log::w("NativeDepot", "Unknown rarity: " + rarity);
  }
  return rarity;
}

// The text as a base-10 whole number, or 1 when it is not one; then one
// step, saturated, kept within 1 .. most.
long long stepped(const std::string& text, int step, long long most) {
  const std::string trimmed = droid::jstr::trim(text);
  // This is the start for unreadable text, so an empty field and a step of +1 give 2, while a step
  // of -1 gives 0 and is held at 1.
  long long v = 1;
  const char* begin = trimmed.data();
  const char* end = begin + trimmed.size();
  long long parsed = 0;
  const auto [at, error] = std::from_chars(begin, end, parsed);
  // The whole text must be consumed. "12a" stops before the end and a number too large for the
  // type reports an error, so both leave the 1 in place.
  if (error == std::errc() && at == end && !trimmed.empty()) v = parsed;
  if (step > 0) {
    // The guard covers a step of one, which is what the step buttons pass. A larger step could
    // still run past the end of the range.
    v = v == std::numeric_limits<long long>::max() ? v : v + step;
  } else {
    v = v == std::numeric_limits<long long>::min() ? v : v + step;
  }
  // The upper bound is applied first, so the lower bound of 1 wins if the two ever disagree. With
  // most = 7, "7" plus one gives 8 and comes back as 7.
  return std::max(1LL, std::min(v, most));
}

}  // namespace

// The target is settled before the amount is asked for, so a drop on a place that takes nothing
// ends here without a question or an action.
void NativeDepot::withdraw(InventoryHost* activity, NativeInventory* inventory,
                           const JSONObject& interaction, const JSONObject& entry, float x,
                           float y) {
  CommandContext* context = &activity->inventoryContext();
  const std::shared_ptr<NativeInventory::Cell> cell = inventory->cellAt(x, y);
  // A cell under the point names its own place. Without one, the inventory is asked whether the
  // point counts as a drop on the backpack.
  const JSONObject target = cell ? NativeInventory::to(cell) : inventory->backpackTo(x, y);
  if (!target) return;
  const std::string entityId = interaction.optString("entityId");
  const std::string id = entry.optString("id");
  // The callback carries its own ids and target, because the references passed to this method need
  // not last until an amount is chosen.
  NativeDrag::amount(context, inventory->holder.get(), x, y, entry, context->t("main.depot.take"),
                     [context, entityId, id, target](int64_t n) {
                       context->actions().action(
                           "depot", Json::obj("entityId", entityId, "operation", "withdraw",
                                              "entry", id, "quantity", n, "to", target));
                     });
}

namespace {

// The layout's box [x1, y1, x2, y2] of a style at (x, y), w by h.
void place(JSONObject style, const std::string& key, float x, float y, float w, float h) {
  JSONArray box;
  // Width and height become the far corner, since the layout stores corners: (10, 20) with 30 by
  // 40 is written as [10, 20, 40, 60].
  for (const float v : {x, y, x + w, y + h}) box.put(droid::Obj(static_cast<double>(v)));
  // The style arrives by value, yet the caller's panel has to change. `fitted` relies on copies of
  // a JSONObject sharing one underlying object.
  style.put(key, droid::Obj(box));
}

// The box's y moved down by `by`.
void lower(JSONObject style, const std::string& key, float by) {
  // `ReferenceWindow::box` gives x, y, width and height, not the stored corners, so the values can
  // go straight back into `place`.
  const std::vector<float> r = ReferenceWindow::box(ReferenceWindow::list(style, key));
  // A box without four values is left as it is. Moving [10, 100, 50, 140] by 12 gives [10, 112,
  // 50, 152]: the size stays the same.
  if (r.size() == 4) place(style, key, r[0], r[1] + by, r[2], r[3]);
}

// The panel as the layout draws it where its smallest text is drawn at the
// smallest size or more, `statRows` lines of stats under the requirements; on a smaller window its
// texts grow to that size and take the room they need, each under the one before, the amount and
// the button moved down as far as the texts above them reach.
JSONObject fitted(const ReferenceWindow* w, const JSONObject& detail, int statRows) {
  // The 0.05 is a small margin, so that a grown text lands just above the smallest size rather
  // than on its edge.
  const float least = static_cast<float>(NativeGameplayWindows::SMALLEST) + 0.05f;
  // The threshold is in layout units, without the margin. Were the smallest size 12 and the scale
  // 0.5, it would be 24. The lower bound of 0.01 avoids a division by zero before the scale itself
  // is tested below.
  const float smallest = (least - 0.05f) / std::max(w->scale, 0.01f);
  // A style without a size counts as 0, and so as too small.
  const auto size = [](const JSONObject& style) {
    return static_cast<float>(style.optDouble("size", 0));
  };
  // The pill text stands for the smallest text of the panel: its size alone decides whether the
  // panel is refitted.
  const JSONObject pillText = ReferenceWindow::o(ReferenceWindow::o(detail, "pills"), "text");
  // The portrait panel, under the list, holds its texts whole as drawn.
  if (w->portrait || size(pillText) >= smallest || !(w->scale > 0)) return detail;
  // The copy goes through text to get a separate object. The edits below write into nested styles
  // and would otherwise change the layout that was passed in.
  JSONObject out(detail.toString());
  // A style's size raised to the smallest, and the height of its line.
  const float floor = least / w->scale;
  const auto grow = [&](JSONObject style) {
    const float s = std::max(size(style), floor);
    style.put("size", static_cast<double>(s));
    return s * 1.4f;
  };
  // The panel's and the icon's boxes are indexed without a check, so the layout must give four
  // values for both.
  const std::vector<float> panel = ReferenceWindow::box(ReferenceWindow::list(out, "rect"));
  const std::vector<float> art = ReferenceWindow::box(ReferenceWindow::list(out, "icon"));
  const float left = panel[0], right = panel[0] + panel[2];

  JSONObject name = ReferenceWindow::o(out, "name");
  const std::vector<float> nr = ReferenceWindow::rect(name);
  // The line is never lower than the design's, so a name that was large enough keeps its box.
  const float nameLine = std::max(nr[3], grow(name));
  place(name, "rect", nr[0], nr[1], nr[2], nameLine);

  JSONObject pills = ReferenceWindow::o(out, "pills");
  // The 4 leaves room round the pill's text: a grown line of 28 asks for a pill 32 high, unless
  // the design's pill is higher still.
  const float pillLine = std::max(static_cast<float>(pills.optDouble("h", 0)),
                                  grow(ReferenceWindow::o(pills, "text")) + 4);
  // From here on, y positions are chained: each block starts where the one above ends plus 4, so a
  // block must be placed after the one above it.
  const float pillsY = nr[1] + nameLine + 4;
  pills.put("y", static_cast<double>(pillsY));
  pills.put("h", static_cast<double>(pillLine));

  // The description runs the panel's whole width under the art.
  JSONObject description = ReferenceWindow::o(out, "description");
  const float descriptionLine = grow(description);
  // At least one line is reserved, even if the layout gives 0 or a negative number.
  const int lines = std::max(1, intOf(description, "lines", 1));
  // The text clears whichever reaches lower, pills or art. With pills ending at 150 and art at
  // 160, it starts at 164.
  const float descriptionY = std::max(pillsY + pillLine, art[1] + art[3]) + 4;
  place(description, "rect", left, descriptionY, right - left,
        descriptionLine * static_cast<float>(lines));

  JSONObject requirements = ReferenceWindow::o(out, "requirements");
  const float requirementLine = grow(requirements);
  // All the description's lines are reserved, also for a shorter text, so the blocks below do not
  // depend on how long the text is.
  const float requirementY = descriptionY + descriptionLine * static_cast<float>(lines) + 4;
  place(requirements, "rect", left, requirementY, right - left, requirementLine);

  // The stats take a line each of their grown size, as many as they are.
  JSONObject stats = ReferenceWindow::o(out, "stats");
  // `statRows` uses this step as both the row distance and the row height, so it must hold the
  // grown text.
  const float statLine = std::max(static_cast<float>(stats.optDouble("step", 0)),
                                  grow(ReferenceWindow::o(stats, "text")));
  const float statsY = requirementY + requirementLine + 4;
  stats.put("step", static_cast<double>(statLine));
  stats.put("top", static_cast<double>(statsY));
  // `statRows` shrinks its rows once there are more than this many. A high limit keeps it from
  // shrinking the texts that were just grown.
  stats.put("maxRows", 99);

  // This is the line for the held amount or the bag button, the last block placed by its own text.
  // What follows is moved as a group.
  JSONObject unit = ReferenceWindow::o(ReferenceWindow::o(out, "unit"), "label");
  const std::vector<float> ur = ReferenceWindow::rect(unit);
  const float unitLine = std::max(ur[3], grow(unit));
  const auto rows = static_cast<float>(statRows);
  // The line moves down when the stats need the room, but not above its place in the design.
  const float unitY = std::max(ur[1], statsY + statLine * rows + 4);
  place(unit, "rect", ur[0], unitY, ur[2], unitLine);
  // This is how far the line's bottom edge has moved. A line designed at 300 and 20 high that now
  // sits at 330 and is 28 high gives 358 - 320 = 38.
  const float by = unitY + unitLine - (ur[1] + ur[3]);
  // Neither the top nor the height can have shrunk, so a value of zero is the case skipped here.
  if (by > 0) {
    // Buttons, field, total and trade button all move by the same distance, which keeps their
    // places relative to one another. An element added below the held line must be moved here too.
    lower(out, "minus", by);
    lower(out, "plus", by);
    lower(ReferenceWindow::o(out, "quantity"), "rect", by);
    lower(ReferenceWindow::o(ReferenceWindow::o(out, "total"), "label"), "rect", by);
    lower(ReferenceWindow::o(ReferenceWindow::o(out, "total"), "amount"), "rect", by);
    lower(ReferenceWindow::o(out, "trade"), "rect", by);
  }
  return out;
}

// Art and name, the type and tier pills and the description.
void detailHeader(CommandContext* context, ReferenceWindow* w, const JSONObject& detail,
                  const JSONObject& entry, const ItemPresentation& presentation) {
  const std::vector<float> art = ReferenceWindow::box(ReferenceWindow::list(detail, "icon"));
  w->icon(entry, art[0], art[1], art[2], art[3]);
  w->label(plaintext::cut(entry.optString("name"), plaintext::kNameUnits),
           ReferenceWindow::o(detail, "name"))
      ->setTag(tag("depot.name"));

  // Pills.
  const JSONObject pills = ReferenceWindow::o(detail, "pills");
  const float px = static_cast<float>(pills.optDouble("x", 0));
  const float py = static_cast<float>(pills.optDouble("y", 0));
  const float ph = static_cast<float>(pills.optDouble("h", 0));
  const float pad = static_cast<float>(pills.optDouble("pad", 0));
  const float gap = static_cast<float>(pills.optDouble("gap", 0));
  const JSONObject pillArt = ReferenceWindow::o(w->spec, "pill");
  // The first pill's drawn width is kept because the second is placed after it: with x 10, width
  // 60 and gap 6, the second starts at 76.
  const float w1 = NativeShop::pill(w, pillArt.optString("type"), presentation.type, pills, px, py,
                                    ph, pad, std::nullopt);
  // An entry without a rarity is shown as this one, and the name still passes through `rarityText`
  // to be translated.
  const std::string rarity = presentation.rarity.empty() ? "Comum" : presentation.rarity;
  NativeShop::pill(w, pillArt.optString("tier"), rarityText(context, rarity), pills, px + w1 + gap,
                   py, ph, pad, std::nullopt);

  // Description.
  auto description = w->label(plaintext::paragraph(entry, "description"),
                              ReferenceWindow::o(detail, "description"));
  description->setLineSpacing(0, 1.0f);
}

// Requirements, cut at the first that no longer fits.
void requirementLine(ReferenceWindow* w, const JSONObject& detail,
                     const ItemPresentation& presentation) {
  const JSONObject requirementStyle = ReferenceWindow::o(detail, "requirements");
  const std::vector<float> rr = ReferenceWindow::rect(requirementStyle);
  // Kept in a local variable because the label call below takes its address.
  const int unmet = ReferenceWindow::color(requirementStyle.optString("unmet"));
  const float rgap = static_cast<float>(requirementStyle.optDouble("gap", 0));
  const std::string left = "left";
  float x = rr[0];
  for (const ItemPresentation::Fact& row : presentation.requirements) {
    // This is what is left of the line. In a box at x 10 and 200 wide, a first label of 124 and a
    // gap of 6 put x at 140 and leave 70.
    const float room = rr[0] + rr[2] - x;
    // The last label that fits in part gets the remaining width instead of its measured one.
    const float width = std::min(room, w->measure(row.label, requirementStyle) + 4);
    // Stops the row altogether rather than trying later requirements, so what is shown is a run
    // from the start in the given order.
    if (width <= 8) break;
    // A met requirement passes no colour of its own, while an unmet one passes the layout's
    // warning colour.
    auto label = w->label(row.label, requirementStyle, x, rr[1], width, rr[3],
                          row.met ? nullptr : &unmet, &left);
    label->setTag(tag("depot.requirement"));
    x += width + rgap;
  }
}

// Stats, the weight last.
void statRows(CommandContext* context, ReferenceWindow* w, const JSONObject& detail,
              const JSONObject& entry, const ItemPresentation& presentation,
              const ItemPresentation::Localizer& localizer) {
  // A copy, because the weight is appended to it while the presentation stays as it is.
  std::vector<ItemPresentation::Fact> stats = presentation.facts;
  // The weight is added when the entry has the key, even if its value is zero. `details` counts by
  // the same test, and the two must agree for the reserved rows to fit.
  if (entry.has("weight")) {
    stats.push_back(
        {"weight", context->t("item.weight"),
         localizer.number(entry.optDouble("weight", 0)) + " " + entry.optString("weightUnit", "oz"),
         true});
  }
  const JSONObject statStyle = ReferenceWindow::o(detail, "stats");
  const int n = static_cast<int>(stats.size());
  // Up to two stats share one row, one per column. Five stats make three rows, three on the left
  // and two on the right. No stats still give one row, which keeps the division below valid.
  // `details` passes the same formula to `fitted`.
  const int rows = n <= 2 ? 1 : (n + 1) / 2;
  // With maxRows 3 and four rows the scale is 0.75, so a step of 40 becomes 30 and the texts
  // shrink alike. At 1 or more the design's sizes are kept.
  float scale = static_cast<float>(statStyle.optDouble("maxRows", 0)) / static_cast<float>(rows);
  const float baseStep = static_cast<float>(statStyle.optDouble("step", 0));
  float step = baseStep;
  if (scale < 1) {
    step = baseStep * scale;
  } else {
    scale = 1;
  }
  const JSONObject text = ReferenceWindow::o(statStyle, "text");
  // Label and value get fresh styles, so the scaled sizes are not written back into the layout.
  JSONObject labelStyle;
  labelStyle.put("size", text.optDouble("size", 0) * scale);
  labelStyle.put("weight", intOf(text, "weight", 400));
  labelStyle.put("color", text.optString("color"));
  JSONObject valueStyle;
  valueStyle.put("size", text.optDouble("size", 0) * scale);
  valueStyle.put("weight", intOf(statStyle, "valueWeight", 700));
  valueStyle.put("color", text.optString("color"));
  valueStyle.put("align", "right");
  const JSONArray columns = ReferenceWindow::list(statStyle, "columns");
  const std::string right = "right";
  const std::string left = "left";
  for (int i = 0; i < n; ++i) {
    const JSONObject column = columns.getJSONObject(i < rows ? 0 : 1);
    const int line = i < rows ? i : i - rows;
    const float y =
        static_cast<float>(statStyle.optDouble("top", 0)) + static_cast<float>(line) * step;
    const JSONArray icon = ReferenceWindow::list(column, "icon");
    float iconSize = static_cast<float>(icon.optDouble(1, 0));
    // The icon shrinks in the same ratio as the rows. A base step of 0 is skipped, as it cannot be
    // divided by.
    if (baseStep > 0 && step / baseStep < 1) iconSize *= step / baseStep;
    const std::string& key = stats[static_cast<size_t>(i)].key;
    // The weight is no fact of the presentation, so its picture is given here instead of by
    // `statArt`.
    const std::string path = key == "weight" ? kWeightArt : ItemPresentation::statArt(key);
    w->icon(Json::obj("id", path, "icon", path), static_cast<float>(icon.optDouble(0, 0)),
            y + (step - iconSize) * 0.5f, iconSize, iconSize);
    const std::string& value = stats[static_cast<size_t>(i)].value;
    // The value ends at the column's right edge and is measured first, because the label gets what
    // it leaves.
    const float vw = w->measure(value, valueStyle) + 6;
    const float valueX = static_cast<float>(column.optDouble("value", 0));
    w->label(value, valueStyle, valueX - vw, y, vw, step, nullptr, &right)
        ->setTag(tag("depot.stat.value." + key));
    const float labelX = static_cast<float>(column.optDouble("label", 0));
    // With the label at 40, the value's edge at 200 and a value width of 50, the label has 200 -
    // 40 - 50 - 8 = 102. A very long value still leaves it 10.
    w->label(stats[static_cast<size_t>(i)].label, labelStyle, labelX, y,
             std::max(10.0f, valueX - labelX - vw - 8), step, nullptr, &left)
        ->setTag(tag("depot.stat." + key));
  }
}

// The step buttons.
void stepButtons(ReferenceWindow* w, const JSONObject& detail,
                 const std::shared_ptr<droid::EditText>& field, long long q) {
  // The buttons must not keep the field alive, and a press after it is gone does nothing.
  const std::weak_ptr<droid::EditText> fieldWeak = field;
  for (const char* key : {"minus", "plus"}) {
    const int delta = std::string(key) == "minus" ? -1 : 1;
    w->hit(ReferenceWindow::box(ReferenceWindow::list(detail, key)), delta < 0 ? "\u2212" : "+",
           droid::Runnable([fieldWeak, delta, q] {
             const auto f = fieldWeak.lock();
             if (!f) return;
             // The text is read at the press, so a step continues from what was typed. An empty
             // field goes to 2 with plus if there are that many, and to 1 with minus.
             f->setText(std::to_string(stepped(f->text.toString(), delta, q)));
           }))
        ->setTag(tag(std::string("depot.") + key));
  }
}

}  // namespace

// The held line, or the button that opens a stored bag.
void NativeDepot::heldLine(InventoryHost* activity, ReferenceWindow* w, const JSONObject& detail,
                           const JSONObject& entry, bool store, long long q,
                           const std::string& id) {
  CommandContext* context = &activity->inventoryContext();
  const JSONObject unitStyle = ReferenceWindow::o(ReferenceWindow::o(detail, "unit"), "label");
  // The bag button is for an entry lying in the depot. A container about to be stored shows its
  // held amount like anything else.
  if (!store && entry.has("contents")) {
    const std::string caption = context->t("main.depot.open_bag");
    // A gold button on the line's left, as wide as its caption needs and a
    // little taller than the line, between the stats and the amount.
    const std::vector<float> u = ReferenceWindow::rect(unitStyle);
    // The button takes its caption's width plus 56, but no more than the line's own width.
    const float face = std::min(u[2], w->measure(caption, unitStyle) + 56);
    const std::weak_ptr<GameContext> owner = context->weak_from_this();
    w->button(caption, "gold", u[0], u[1] - 4, face, u[3] + 8,
              static_cast<float>(unitStyle.optDouble("size", 15)),
              droid::Runnable([owner, activity, id] {
                // This test comes before the plain `activity` pointer is used.
                if (owner.expired()) return;
                // The id goes onto the path first, because `navigate` resets the list state and
                // draws at once from the path as it then stands.
                activity->shopState().depotPath.push_back(id);
                navigate(activity);
              }))
        ->setTag(tag("depot.open_bag"));
  } else {
    w->label(context->t(store ? "main.depot.held_bag" : "main.depot.held_depot") + ": " +
                 units(activity, q),
             unitStyle)
        ->setTag(tag("depot.held"));
  }
}

// The trade button.
std::shared_ptr<droid::View> NativeDepot::tradeButton(InventoryHost* activity, ReferenceWindow* w,
                                                      const JSONObject& trade,
                                                      const JSONObject& interaction,
                                                      const std::shared_ptr<droid::EditText>& field,
                                                      const std::string& caption,
                                                      const std::vector<float>& rect, bool store,
                                                      long long q, const std::string& id) {
  CommandContext* context = &activity->inventoryContext();
  const JSONArray iconSize = ReferenceWindow::list(trade, "iconSize");
  // The picture and caption are drawn without an action. The hit area added below over the same
  // box takes the press.
  group(activity, w, store ? CHEST : BAG, static_cast<float>(iconSize.optDouble(0, 0)),
        static_cast<float>(iconSize.optDouble(1, 0)), static_cast<float>(trade.optDouble("gap", 0)),
        caption, ReferenceWindow::o(trade, "text"), rect, std::nullopt);
  const std::string entityId = interaction.optString("entityId");
  const std::weak_ptr<droid::EditText> fieldWeak = field;
  const std::shared_ptr<droid::View> tradeArea = w->hit(
      rect, caption, droid::Runnable([context, fieldWeak, q, store, entityId, id] {
        const auto f = fieldWeak.lock();
        if (!f) return;
        // The text is parsed again at the press rather than taken from the refresh, so what is
        // sent matches the field at that moment.
        int n = 0;
        try {
          n = TradePresentation::quantity(f->text.toString(), q);
        } catch (const droid::IllegalArgumentException&) {
          // Unreadable or out-of-range text shows the allowed range of 1 to q on the field, and
          // nothing is sent.
          f->setError(context->t("main.shop.quantity_range", context->i18n->integer(1),
                                 context->i18n->integer(q)));
          return;
        }
        // The two directions differ in form: a deposit carries a list of items, here with one
        // element, while a withdrawal names one entry and sends no target, unlike the drag.
        if (store) {
          JSONArray items;
          items.put(droid::Obj(Json::obj("itemId", id, "quantity", static_cast<int64_t>(n))));
          context->actions().action(
              "depot", Json::obj("entityId", entityId, "operation", "deposit", "items", items));
        } else {
          context->actions().action(
              "depot", Json::obj("entityId", entityId, "operation", "withdraw", "entry", id,
                                 "quantity", static_cast<int64_t>(n)));
        }
      }));
  tradeArea->setTag(tag("depot.trade"));
  // Enter in the field is tied to this same area, so both ways run one check and one action.
  NativeGameplayWindows::pressOnEnter(*field, tradeArea);
  return tradeArea;
}

// The refresh: the total and the button follow the field.
std::shared_ptr<droid::Runnable> NativeDepot::tradeRefresh(
    InventoryHost* activity, ReferenceWindow* w, const std::shared_ptr<droid::EditText>& field,
    const std::shared_ptr<droid::TextView>& total, const std::shared_ptr<droid::View>& tradeArea,
    const std::vector<float>& rect, long long q) {
  const std::weak_ptr<droid::EditText> fieldWeak = field;
  // The cover is remembered behind a shared pointer because the lambda cannot assign to its own
  // captures and its copies must see the same one. The inner pointer is weak, so the cover's life
  // is left to the window.
  const auto layer = std::make_shared<std::weak_ptr<droid::View>>();
  const std::weak_ptr<droid::TextView> totalWeak = total;
  const std::weak_ptr<droid::View> areaWeak = tradeArea;
  const std::weak_ptr<ReferenceWindow> windowWeak = w->weak_from_this();
  const auto refresh = std::make_shared<droid::Runnable>(
      droid::Runnable([activity, fieldWeak, q, totalWeak, areaWeak, windowWeak, rect, layer] {
        const auto f = fieldWeak.lock();
        const auto t = totalWeak.lock();
        const auto area = areaWeak.lock();
        // All three views are needed. If one is gone, the window it belonged to is no longer worth
        // updating.
        if (!f || !t || !area) return;
        // -1 stands for text that is not a valid amount, and picks the disabled branch below.
        int n = -1;
        try {
          n = TradePresentation::quantity(f->text.toString(), q);
        } catch (const droid::IllegalArgumentException&) {
          n = -1;
        }
        if (n >= 0) {
          t->setText(units(activity, n));
          area->setEnabled(true);
          // The cover is hidden, not removed, so the next bad amount can show it again.
          if (const auto cover = layer->lock()) cover->setVisibility(droid::View::GONE);
          return;
        }
        t->setText(units(activity, 0));
        // The area itself is disabled as well as covered, so it is not the picture alone that
        // tells the state.
        area->setEnabled(false);
        std::shared_ptr<droid::View> cover = layer->lock();
        // The cover is made at the first bad amount. A panel whose amount stays valid never draws
        // one.
        if (!cover) {
          const auto window = windowWeak.lock();
          if (!window) return;
          cover = window->disabled(rect, area);
          cover->setTag(tag("depot.trade.disabled"));
          *layer = cover;
        }
        // This also serves a cover kept from an earlier bad amount, which was hidden in the
        // meantime.
        cover->setVisibility(droid::View::VISIBLE);
      }));
  return refresh;
}

// `store` is true for an entry of the bag, which is deposited, and false for one in the depot,
// which is withdrawn. The order matters in the second half: the remembered amount is settled
// before the field is filled, and the refresh needs the field, the total and the trade area to
// exist.
void NativeDepot::details(InventoryHost* activity, ReferenceWindow* w, const JSONObject& layout,
                          const JSONObject& entry, const JSONObject& interaction, bool store) {
  CommandContext* context = &activity->inventoryContext();
  Shops& shops = activity->shopState();
  const std::shared_ptr<I18n> i18n = context->i18n;
  ItemPresentation::Localizer localizer{
      [context](const std::string& key, const std::vector<droid::Obj>& values) {
        return context->t(key, values);
      },
      // A server's text may read as no finite number: it shows as none.
      [i18n](double value) { return i18n->number(std::isfinite(value) ? value : 0); },
      [i18n](const std::string& key, double count, const std::vector<droid::Obj>& values) {
        return i18n->tpv(key, count, values);
      },
      // The classes an item asks for are named in the reader's own gender.
      [context](const JSONObject& type) {
        return context->state().className(
            type.optString("id"), Json::text(context->state().player(), "sex"), *context->i18n);
      }};
  const ItemPresentation presentation(entry, context->state().player(), context->state().catalog,
                                      localizer);
  // The rows must be known before anything is drawn, since they decide how far the lower half of
  // the panel moves down.
  const int stats = static_cast<int>(presentation.facts.size()) + (entry.has("weight") ? 1 : 0);
  const JSONObject detail = fitted(w, layout, stats <= 2 ? 1 : (stats + 1) / 2);

  detailHeader(context, w, detail, entry, presentation);
  requirementLine(w, detail, presentation);
  statRows(context, w, detail, entry, presentation, localizer);

  // The amount: the whole stack for a new entry, what was typed otherwise.
  const long long quantity = entry.optLong("quantity", 1);
  // A missing, zero or negative quantity counts as one, so the range 1 to q always holds a value.
  const long long q = quantity > 0 ? quantity : 1;
  const std::string id = entry.optString("id");
  // The direction is part of the key. After typing 3 for "store:a", opening "take:a" starts again
  // with its whole stack.
  const std::string amountKey = (store ? "store:" : "take:") + id;
  // With the same key the text is left as typed, even if it is not a valid amount, so a redraw
  // does not undo the player's input.
  if (shops.depotAmountKey != amountKey) {
    shops.depotAmountKey = amountKey;
    shops.depotAmount = std::to_string(q);
  }

  heldLine(activity, w, detail, entry, store, q, id);

  // The quantity field.
  const JSONObject quantityStyle = ReferenceWindow::o(detail, "quantity");
  const std::vector<float> qr = ReferenceWindow::rect(quantityStyle);
  const std::shared_ptr<droid::EditText> field =
      w->input(shops.depotAmount, quantityStyle, qr[0], qr[1], qr[2], qr[3], "");
  field->setInputType(2);
  field->setTag(tag("depot.quantity"));
  field->contentDescription = context->t("main.shop.quantity");

  // The total line.
  const std::string right = "right";
  const std::string caption = context->t(store ? "main.depot.store" : "main.depot.take");
  const JSONObject totalStyle = ReferenceWindow::o(detail, "total");
  w->label(caption + ":", ReferenceWindow::o(totalStyle, "label"));
  const JSONObject amountStyle = ReferenceWindow::o(totalStyle, "amount");
  const std::vector<float> ar = ReferenceWindow::rect(amountStyle);
  // The total starts with the whole stack, and the refresh at the end replaces it with the
  // remembered amount.
  const std::shared_ptr<droid::TextView> total =
      w->label(units(activity, q), amountStyle, ar[0], ar[1], ar[2], ar[3], nullptr, &right);
  total->setTag(tag("depot.total"));

  // The trade button.
  const JSONObject trade = ReferenceWindow::o(detail, "trade");
  const std::vector<float> rect = ReferenceWindow::box(ReferenceWindow::list(trade, "rect"));
  const std::shared_ptr<droid::View> tradeArea =
      tradeButton(activity, w, trade, interaction, field, caption, rect, store, q, id);

  const auto refresh = tradeRefresh(activity, w, field, total, tradeArea, rect, q);

  stepButtons(w, detail, field, q);
  // With a single item there is nothing to choose, so typing is switched off.
  if (quantity < 2) field->setEnabled(false);
  // The text is stored as typed, without a check. The refresh reads the field itself and judges
  // whether it is valid.
  context->rememberText(field.get(), [activity, refresh](const std::string& typed) {
    activity->shopState().depotAmount = typed;
    refresh->run();
  });
  // A first run is needed because the remembered text may differ from q or be invalid, and the
  // total and button were drawn without looking at it.
  refresh->run();
}

}  // namespace orvek
