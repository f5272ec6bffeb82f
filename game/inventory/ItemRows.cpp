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

droid::JSONObject ItemRows::shown(
    InventoryHost* host, const droid::JSONObject& row, const std::string& kind,
    const std::function<droid::JSONObject(const droid::JSONObject&)>& shape) {
  CommandContext& context = host->inventoryContext();
  // Why a row is left out, one kind each: never a server value.
  const char* why = "refused";
  try {
    const droid::JSONObject shown = shape ? shape(row) : row;
    const std::string id = shown.optString("id");
    why = "without an id";
    if (id.empty()) throw droid::IllegalStateException("Item row without an id");
    why = "without a picture";
    std::shared_ptr<droid::Bitmap> picture;
    try {
      picture = context.icon(shown);
    } catch (const std::exception&) {
      picture = nullptr;
    }
    if (!picture) {
      throw droid::IllegalStateException("Missing item art: " +
                                         plaintext::cut(id, plaintext::kNameUnits));
    }
    return shown;
  } catch (const std::exception& e) {
    host->shopState().badRows.skipped(&context, "game", kind + " row " + why, e);
    return droid::JSONObject(nullptr);
  }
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
