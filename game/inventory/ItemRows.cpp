/*
 * Narrows server item rows to those a grid cell can draw. drawable sends each row through shown,
 * which calls shaped when a shape function is given and then checks the id and the icon. A failure
 * at any of these points is reported to badRows in the shop state and comes back as a null handle,
 * so callers test the result instead of catching.
 */
#include "game/inventory/ItemRows.h"

#include <exception>
#include <memory>
#include <utility>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "game/common/PlainText.h"
#include "game/features/Shops.h"
#include "game/input/CommandContext.h"
#include "game/inventory/InventoryHost.h"

namespace orvek {

namespace {

void skipped(InventoryHost* host, const std::string& kind, const char* why,
             const std::exception& failure) {
  host->shopState().badRows.skipped(&host->inventoryContext(), "game", kind + " row " + why,
                                    failure);
}

}  // namespace

droid::JSONObject ItemRows::shaped(
    InventoryHost* host, const droid::JSONObject& row, const std::string& kind,
    const std::function<droid::JSONObject(const droid::JSONObject&)>& shape) {
  try {
    return shape(row);
  } catch (const std::exception& e) {
    // Why a row is left out, one kind each: never a server value.
    skipped(host, kind, "refused", e);
    return droid::JSONObject(nullptr);
  }
}

droid::JSONObject ItemRows::shown(
    InventoryHost* host, const droid::JSONObject& row, const std::string& kind,
    const std::function<droid::JSONObject(const droid::JSONObject&)>& shape) {
  // With no shape function the row itself is handed on, not a copy.
  const droid::JSONObject shown = shape ? shaped(host, row, kind, shape) : row;
  if (!shown) return shown;
  const std::string id = shown.optString("id");
  if (id.empty()) {
    // The exception is built but not thrown; it only carries the text into the record.
    skipped(host, kind, "without an id", droid::IllegalStateException("Item row without an id"));
    return droid::JSONObject(nullptr);
  }
  std::shared_ptr<droid::Bitmap> picture;
  // An icon lookup that throws ends like one that returns null: the row is dropped under the same
  // reason, and the loop in drawable goes on.
  try {
    picture = host->inventoryContext().icon(shown);
  } catch (const std::exception&) {
    picture = nullptr;
  }
  if (!picture) {
    skipped(host, kind, "without a picture",
            droid::IllegalStateException("Missing item art: " +
                                         plaintext::cut(id, plaintext::kNameUnits)));
    return droid::JSONObject(nullptr);
  }
  return shown;
}

std::vector<droid::JSONObject> ItemRows::drawable(
    InventoryHost* host, const std::vector<droid::JSONObject>& rows, const std::string& kind,
    const std::function<droid::JSONObject(const droid::JSONObject&)>& shape) {
  std::vector<droid::JSONObject> out;
  out.reserve(rows.size());
  for (const droid::JSONObject& row : rows) {
    if (droid::JSONObject kept = shown(host, row, kind, shape)) out.push_back(std::move(kept));
  }
  return out;
}

}  // namespace orvek
