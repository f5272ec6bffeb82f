// The world view's texture cache: images decoded on the executor
// "texturas", uploaded to the presenter on the UI thread.
#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/paint.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "game/art/OutfitMaterial.h"
#include "game/world/WorldView.h"
#include "game/world/WorldViewRecords.h"
#include "render/backend.h"

namespace orvek {

namespace {

constexpr const char* kUnreadable = "Não foi possível ler o recurso: ";

// Packaged images of the client itself; everything else is a content file.
bool packaged(const std::string& path) {
  // A path outside these names is decoded by OutfitMaterial, even if it contains one of them
  // further in.
  return path == "survival-icons.png" || droid::jstr::startsWith(path, "plunder/") ||
         droid::jstr::startsWith(path, "gvg/");
}

}  // namespace

// Answers the uploaded texture, or null while its image is still being decoded, so the caller has
// to ask again on a later frame. A finished decode is uploaded here, by the first call that finds
// it.
std::shared_ptr<WorldView::Texture> WorldView::texture(const std::string& path) {
  const auto cached = textures_.find(path);
  if (cached != textures_.end()) return cached->second;
  std::shared_ptr<droid::Bitmap> bitmap;
  std::exception_ptr failure;
  bool inserted = false;
  {
    std::unique_lock<std::mutex> lock(records_->decodes->mutex);
    const auto done = records_->decodes->finished.find(path);
    if (done != records_->decodes->finished.end()) {
      bitmap = std::move(done->second.bitmap);
      failure = done->second.failure;
      TextureMap::node_type entry = std::move(done->second.entry);
      // The result is taken out before the upload and before the throw. After a failure the path
      // is therefore in neither table, and the next call submits a fresh decode.
      records_->decodes->finished.erase(done);
      lock.unlock();
      if (failure) throw droid::IllegalStateException(kUnreadable + path, failure);
      if (!bitmap) return nullptr;
      const Texture uploaded{upload(backend_, bitmap), bitmap->getWidth(), bitmap->getHeight()};
      bitmap->recycle();
      if (entry.empty()) {
        auto made = std::make_shared<Texture>(uploaded);
        textures_[path] = made;
        return made;
      }
      // The task has already made the map node with an empty Texture; filling it and handing the
      // node over spares this thread those allocations.
      std::shared_ptr<Texture> made = entry.mapped();
      *made = uploaded;
      textures_.insert(std::move(entry));
      return made;
    }
    inserted = records_->decodes->pending.insert(path).second;
  }
  if (inserted) submitDecode(path);
  return nullptr;
}

// Blocks until the image is decoded. The first call to texture submits the decode if none is
// pending; the wait ends on a failure too, because that is also put in finished; the second call
// then uploads the image or throws.
std::shared_ptr<WorldView::Texture> WorldView::textureNow(const std::string& path) {
  std::shared_ptr<Texture> t = texture(path);
  if (t) return t;
  {
    std::unique_lock<std::mutex> lock(records_->decodes->mutex);
    records_->decodes->ready.wait(lock,
                                  [&] { return records_->decodes->finished.count(path) != 0; });
  }
  t = texture(path);
  if (!t) throw droid::IllegalStateException("Textura não ficou pronta: " + path);
  return t;
}

// Starts the decode without waiting, uploading or reporting a failed decode: the result stays in
// finished until texture collects it.
void WorldView::prefetch(const std::string& path) {
  if (textures_.count(path)) return;
  bool inserted = false;
  {
    std::lock_guard<std::mutex> lock(records_->decodes->mutex);
    if (!records_->decodes->finished.count(path))
      inserted = records_->decodes->pending.insert(path).second;
  }
  if (inserted) submitDecode(path);
}

// The caller must have put the path in pending first. The task holds the table and the updater by
// shared pointer, and not the view itself.
void WorldView::submitDecode(const std::string& path) {
  std::shared_ptr<TextureDecodes> table = records_->decodes;
  std::shared_ptr<Updater> files = updater_;
  droid::AssetManager assets = getContext()->getAssets();
  decoder_->execute([table, files, assets, path] {
    std::shared_ptr<droid::Bitmap> bitmap;
    std::exception_ptr failure;
    try {
      if (packaged(path)) {
        std::shared_ptr<droid::InputStream> stream = assets.open(path);
        bitmap = droid::BitmapFactory::decodeStream(*stream, nullptr, nullptr);
      } else {
        bitmap = OutfitMaterial::decode(files, path);
      }
      if (!bitmap) throw droid::IllegalStateException(kUnreadable + path);
    } catch (...) {
      // The failure is kept for the thread that asks for the texture; without a result in
      // finished, textureNow would go on waiting.
      bitmap.reset();
      failure = std::current_exception();
    }
    // The cache's entry, made here rather than on the UI thread.
    TextureMap::node_type entry;
    if (bitmap) {
      TextureMap made;
      made.emplace(path, std::make_shared<Texture>());
      entry = made.extract(made.begin());
    }
    {
      std::lock_guard<std::mutex> lock(table->mutex);
      // Both changes happen under one lock: a call that saw the path in neither table would submit
      // a second decode.
      table->pending.erase(path);
      table->finished[path] = Decoded{std::move(bitmap), failure, std::move(entry)};
    }
    table->ready.notify_all();
    platform::requestFrame();
  });
}

unsigned WorldView::upload(render::Backend* presenter,
                           const std::shared_ptr<droid::Bitmap>& bitmap) {
  if (!presenter) throw droid::IllegalStateException("Renderizador nativo indisponível.");
  return presenter->texture(reinterpret_cast<const std::uint8_t*>(bitmap->pixelsBGRA()),
                            bitmap->getWidth(), bitmap->getHeight(), bitmap->stride());
}

std::shared_ptr<WorldView::Texture> WorldView::whiteTexture() {
  const auto cached = textures_.find("#white");
  if (cached != textures_.end()) return cached->second;
  auto bitmap = droid::Bitmap::createBitmap(1, 1, droid::Bitmap::ARGB_8888);
  bitmap->eraseColor(static_cast<int>(0xFFFFFFFFu));
  auto made = std::make_shared<Texture>(Texture{upload(backend_, bitmap), 1, 1});
  bitmap->recycle();
  textures_["#white"] = made;
  return made;
}

std::shared_ptr<WorldView::Texture> WorldView::frameTexture(bool combat) {
  const std::string key = combat ? "#frame-combat" : "#frame-peaceful";
  const auto cached = textures_.find(key);
  if (cached != textures_.end()) return cached->second;
  auto bitmap = droid::Bitmap::createBitmap(64, 64, droid::Bitmap::ARGB_8888);
  {
    droid::Canvas canvas(bitmap);
    droid::Paint paint(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG);
    paint.setStyle(droid::Paint::STROKE);
    // A stroke is centred on its rectangle: 8 wide at 4, it covers 0 to 8, right up to the image's
    // edge. The coloured one, 4 wide on the same rectangle, covers 2 to 6 and leaves 2 pixels of
    // the dark one on each side.
    paint.setStrokeWidth(8);
    paint.setColor(static_cast<int>(0xB0000000u));
    canvas.drawRect(4, 4, 60, 60, paint);
    paint.setStrokeWidth(4);
    paint.setColor(static_cast<int>(combat ? 0xFFFF3030u : 0xFF3FE066u));
    canvas.drawRect(4, 4, 60, 60, paint);
  }
  auto made = std::make_shared<Texture>(Texture{upload(backend_, bitmap), 64, 64});
  bitmap->recycle();
  textures_[key] = made;
  return made;
}

}  // namespace orvek
