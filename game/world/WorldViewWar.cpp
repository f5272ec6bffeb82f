// The world view as the guild-war scene draws through it.
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "droid/graphics/bitmap.h"
#include "game/pvp/GuildScene.h"
#include "game/world/CombatVisuals.h"
#include "game/world/WorldView.h"

namespace orvek {

// Draws the guild-war scene with the world view's own camera, texture cache and combat visuals,
// each call being passed on to the view held by reference. The canvas keeps no state of its own
// and must not outlive that view. What keep() stores under a key is what cached() then finds, and
// quad() asks the view for its texture by such a key.
class WorldView::WarCanvas final : public GuildScene::Canvas {
 public:
  explicit WarCanvas(WorldView& view) : view_(view) {}

  Geometry geometry() const override {
    return {view_.tileSize.load(), view_.cameraX.load(), view_.cameraY.load(),
            static_cast<float>(view_.getWidth()), static_cast<float>(view_.getHeight())};
  }
  void quad(const std::string& key, float x, float y, float w, float h, float srcX, float srcY,
            float srcW, float srcH) override {
    view_.quad(view_.texture(key), x, y, w, h, srcX, srcY, srcW, srcH, 1, 0);
  }
  bool cached(const std::string& key) const override { return view_.textures_.count(key) != 0; }
  void keep(const std::string& key, const std::shared_ptr<droid::Bitmap>& bitmap) override {
    auto made = std::make_shared<WorldView::Texture>(WorldView::Texture{
        WorldView::upload(view_.backend_, bitmap), bitmap->getWidth(), bitmap->getHeight()});
    // Size and pixels are taken before this call, since recycle() gives up the bitmap's pixels;
    // the caller's shared bitmap cannot be drawn afterwards.
    bitmap->recycle();
    view_.textures_[key] = std::move(made);
  }
  void sheet(const std::string& name, const droid::JSONObject& path, float x, float y,
             long long time) override {
    const CombatVisuals& visuals = *view_.combatVisuals_;
    if (!visuals.classic) return;
    const droid::JSONObject definition = visuals.classic.optJSONObject(name);
    // A name with no classic definition draws nothing.
    if (!definition) return;
    view_.combatVisuals_->drawSheet(definition, path, x, y, time, true, std::nanf(""));
  }
  std::pair<float, float> position(const droid::JSONObject& actor, long long now) override {
    const WorldView::PointF at = view_.position(actor, now);
    return {at.x, at.y};
  }
  void unknown(const std::string& what) override { view_.unknown(what); }

 private:
  WorldView& view_;
};

// The canvas is made on the first call and reused, so later calls return the same object.
GuildScene::Canvas& WorldView::war() {
  if (!warCanvas_) warCanvas_ = std::make_unique<WarCanvas>(*this);
  return *warCanvas_;
}

}  // namespace orvek
