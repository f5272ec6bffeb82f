#pragma once
// The HUD's frame art by short name: from the update store when the skin
// holds an updater ("/game-assets/hud-royal/<name>.webp"), else from the
// packaged assets ("ui/<name>.webp"); each skin decodes an image once. And
// the drawable through which HUD and interface images are shown: stretched
// whole, or cut into nine with corners of a fixed size. UI thread only.

#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"

namespace droid {
class Context;
}  // namespace droid

namespace orvek {

class Updater;

class HudSkin {
 public:
  class Texture : public droid::Drawable {
   public:
    // border: the nine-slice border in source pixels (0: stretch the whole
    // bitmap); the corners are drawn inset × scale pixels wide.
    Texture(std::shared_ptr<droid::Bitmap> bitmap, float scale, int border, int inset);
    ~Texture() override;
    void draw(droid::Canvas& canvas) override;
    void setAlpha(int alpha) override;
    void setColorFilter(std::shared_ptr<droid::ColorFilter> filter) override;
    int getOpacity() const override;

    std::shared_ptr<droid::Bitmap> bitmap;
    droid::Paint paint;
    int border;
    float inset;

   private:
    droid::Rect source_;
    droid::RectF destination_;
  };

  // Made without an updater by the activity when it is created (the
  // packaged images), and again with one once the content is verified. It
  // only stores its arguments, so that the activity can make one without
  // linking the window kit.
  HudSkin(droid::Context* owner, std::shared_ptr<Updater> store)
      : context(owner), updater(std::move(store)) {}

  // The decoded image; a failure is IllegalStateException "Não foi possível
  // carregar a moldura <name>" with the cause, and nothing is cached.
  std::shared_ptr<droid::Bitmap> image(const std::string& name);
  // The image "window" nine-sliced: corners of 48 source pixels drawn 23
  // density-independent pixels wide.
  std::shared_ptr<droid::Drawable> frame();
  // The image "circle", stretched whole.
  std::shared_ptr<droid::Drawable> circle();

  // A HUD picture of the update store ("/game-assets/…") through `store`.
  // One that is missing or does not decode is null, so that its place stays
  // empty, and it is recorded in the failure log once per path for this
  // skin (the first 64 paths). frame() and circle() take the same rule.
  std::shared_ptr<droid::Bitmap> picture(const std::shared_ptr<Updater>& store,
                                         const std::string& path);
  // The picture stretched whole (drawing nothing when it is null).
  std::shared_ptr<droid::Drawable> pictureImage(const std::shared_ptr<Updater>& store,
                                                const std::string& path);

  droid::Context* context;
  std::shared_ptr<Updater> updater;
  std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> images;

 private:
  // Records a missing picture once; answers nothing.
  void missing(const std::string& path, const std::exception& e);
  std::unordered_set<std::string> missing_;
};

}  // namespace orvek
