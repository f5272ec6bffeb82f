#pragma once
// The guild-war scene of the world view: the structures of the war map with
// their animations, damage marks and labels, the guild master and the
// portal, the selected structure's range circle, the towers' shots and their
// impacts, the respawn marker and the players' war decorations. It also
// answers what the rest of the client asks of the player's war record
// (spectator, locked, the camera's cells) and what a tap on the war map means.
//
// The scene draws through a Canvas, which the world view implements; it owns
// no textures. Everything runs on the UI thread, drawing inside the world
// view's frame under its scene lock, taps between frames.

#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "game/common/Saturated.h"

namespace droid {
class Bitmap;
}

namespace orvek {

class ActionSender;

class GuildScene {
 public:
  // What the scene draws through: the world view of the current frame.
  class Canvas {
   public:
    struct Geometry {
      // Screen pixels per cell, the screen position of cell (0, 0)'s corner
      // and the view's size in pixels.
      float tile = 0;
      float originX = 0;
      float originY = 0;
      float width = 0;
      float height = 0;
    };
    virtual ~Canvas() = default;
    virtual Geometry geometry() const = 0;
    // One quad of the texture under `key` (a packaged path, decoded on
    // demand, or a key given to `keep`); left out while there is none.
    virtual void quad(const std::string& key, float x, float y, float w, float h, float srcX,
                      float srcY, float srcW, float srcH) = 0;
    // Whether the texture cache holds `key` (made ones go with the presenter).
    virtual bool cached(const std::string& key) const = 0;
    // Uploads the bitmap through the current presenter, keeps it under `key`
    // and recycles the bitmap.
    virtual void keep(const std::string& key, const std::shared_ptr<droid::Bitmap>& bitmap) = 0;
    // The combat effects' packaged sheet `name` at the cell (x, y), `time`
    // into it, turned along the path record; nothing for an unknown name.
    virtual void sheet(const std::string& name, const droid::JSONObject& path, float x, float y,
                       long long time) = 0;
    // An actor's world position at `now`, in cells.
    virtual std::pair<float, float> position(const droid::JSONObject& actor, long long now) = 0;
    // Logs an unusable server value once.
    virtual void unknown(const std::string& what) = 0;
  };

  // What the scene knows of one structure's shots and fall.
  struct Shot {
    static constexpr long long kNever = std::numeric_limits<long long>::min();
    long long firedAt = kNever;
    long long ruinedAt = kNever;
    int lastShot = 0;
    bool standing = false;
    // {"fromX", "fromY", "x", "y"} of the latest shot; empty before one.
    droid::JSONObject flight{nullptr};
  };

  // The label that the scene gives a prop it drew; an empty name for none.
  struct PropLabel {
    std::string id;
    std::string name;
    float x = 0;
    float y = 0;
    float hp = 0;
    float maxHp = 0;
  };

  static constexpr const char* kSprites = "gvg/sprites.webp";
  // The floor the war map lies on.
  static constexpr int kFloor = 7;
  static constexpr const char* kOwnCircle = "#guild-blue";
  static constexpr const char* kOtherCircle = "#guild-red";
  // The structures the scene follows in one war; a slot past them is drawn
  // without its shots and fall.
  static constexpr size_t kShots = 512;

  // The name under which the scene labels the guild master (set by the
  // world view from its translations).
  std::string masterTitle;
  // The slot of the selected structure, -1 for none.
  int selectedSlot = -1;

  // Whether the player only watches a guild war: the player's "gvg" object has
  // an "id" and a negative "side".
  static bool spectator(const droid::JSONObject& player) {
    if (!player) return false;
    const droid::JSONObject gvg = player.optJSONObject("gvg");
    return gvg && gvg.has("id") && intOf(gvg, "side", 0) < 0;
  }
  // Whether a guild war holds the player: the player's "gvg" object has an
  // "id" and either a "respawn" above 0 or the "phase" "result".
  static bool locked(const droid::JSONObject& player) {
    if (!player) return false;
    const droid::JSONObject gvg = player.optJSONObject("gvg");
    return gvg && gvg.has("id") &&
           (intOf(gvg, "respawn", 0) > 0 || gvg.optString("phase") == "result");
  }
  // Whether the cell lies in the war area of the record on the war's floor.
  static bool cameraCell(const droid::JSONObject& area, int column, int row, int floor);
  // Whether the cell falls in an object's tap area: `reach` columns each side
  // of its own, and the `depth` rows that end at its own row.
  static bool hit(const droid::JSONObject& object, int column, int row, int reach, int depth);

  // Whether a tap on the world cell was the war's; such a tap does nothing
  // else. The activity hands in its player, target and action sender.
  template <class Activity>
  static bool tap(Activity& activity, int column, int row) {
    auto* view = activity.scene();
    auto& state = activity.state();
    return tap(view ? &view->guildScene : nullptr, state.player(), state.targetId,
               activity.actions(), column, row);
  }
  static bool tap(GuildScene* scene, const droid::JSONObject& player, std::string& target,
                  ActionSender& actions, int column, int row);

  // Holds the frame's war record (rebuilding the war actors for a new
  // object); on the war map's floor (the `floor` the player is on), draws
  // the selected structure's range circle and adds the war actors in view
  // to `actors`.
  void prepare(Canvas& view, const droid::JSONObject& record,
               std::vector<droid::JSONObject>& actors, long long now, int floor = kFloor);
  // Whether the actor belongs to the war scene: a structure, or the held
  // record's own master or portal object.
  bool prop(const droid::JSONObject& actor) const;
  // Draws a prop of the war scene.
  PropLabel draw(Canvas& view, const droid::JSONObject& actor, long long now);
  // Draws a player's war decorations at the foot point: the mount under the
  // body (`mountPass`) or the ornaments over it.
  void cosmetics(Canvas& view, const droid::JSONObject& style, long long now, float x, float y,
                 const std::string& direction, bool mountPass) const;
  // Draws the respawn marker over the player and, on the war map's floor,
  // the shots in flight and their impacts.
  void effects(Canvas& view, const droid::JSONObject& player, long long now,
               int floor = kFloor) const;
  // One cell of the sprite sheet, centred on x with its bottom half a cell
  // (times `scale`) below y.
  static void sprite(Canvas& view, int row, int column, float x, float y, float scale);

  const droid::JSONObject& record() const { return state_; }
  const std::vector<droid::JSONObject>& warActors() const { return actors_; }
  const std::unordered_map<int, Shot>& shots() const { return shots_; }

 private:
  const Shot& shotOf(int slot) const;

  droid::JSONObject state_{nullptr};
  std::vector<droid::JSONObject> actors_;
  std::unordered_map<int, Shot> shots_;
};

}  // namespace orvek
