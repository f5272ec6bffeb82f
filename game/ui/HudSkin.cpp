/*
 * Supplies the HUD with drawables and turns a failed load into blank art. Loading an image throws
 * on failure, but the methods that build drawables catch this, have it logged and wrap a null
 * bitmap, which the texture's draw skips, so their callers get a drawable object either way. Frame
 * art passes through the skin's own cache, while pictures by path are asked of ApprovedSkin on
 * each call.
 */
#include "game/ui/HudSkin.h"

#include <algorithm>
#include <exception>

#include "droid/content/assets.h"
#include "droid/content/context.h"
#include "droid/content/resources.h"
#include "droid/data/io.h"
#include "droid/data/streams.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/exceptions.h"
#include "game/diag/FailureLog.h"
#include "game/net/Updater.h"
#include "game/ui/ApprovedSkin.h"

namespace orvek {

// --- Texture ---------------------------------------------------------------------------

HudSkin::Texture::Texture(std::shared_ptr<droid::Bitmap> image, float scale, int sliceBorder,
                          int cornerInset)
    : bitmap(std::move(image)),
      paint(3),
      border(sliceBorder),
      inset(static_cast<float>(cornerInset) * scale) {}

HudSkin::Texture::~Texture() = default;

// The nine-slice path pairs two sets of cut lines, one in the bitmap and one on the canvas, and
// stretches each cell between neighbouring lines onto its counterpart. Corners thus keep their
// size while edges and centre take up the rest.
void HudSkin::Texture::draw(droid::Canvas& canvas) {
  if (!bitmap) return;
  const float l = static_cast<float>(bounds.left), t = static_cast<float>(bounds.top);
  const float r = static_cast<float>(bounds.right), b = static_cast<float>(bounds.bottom);
  if (border <= 0) {
    destination_.set(l, t, r, b);
    canvas.drawBitmap(*bitmap, nullptr, destination_, &paint);
    return;
  }
  const int W = bitmap->getWidth(), H = bitmap->getHeight();
  // Opposite corners never overlap: they meet in the middle at most.
  const float m = std::min(inset, 0.5f * std::min(r - l, b - t));
  // A bitmap 144 pixels wide with border 48 is cut at 0, 48, 96 and 144. In bounds 300 by 60 an
  // inset of 46 is held to 30, so the rows are cut at 0, 30, 30 and 60 and the middle one is
  // empty.
  const int sx[4] = {0, border, W - border, W};
  const int sy[4] = {0, border, H - border, H};
  const float dx[4] = {l, l + m, r - m, r};
  const float dy[4] = {t, t + m, b - m, b};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      source_.set(sx[col], sy[row], sx[col + 1], sy[row + 1]);
      destination_.set(dx[col], dy[row], dx[col + 1], dy[row + 1]);
      if (source_.isEmpty() || destination_.isEmpty()) continue;
      canvas.drawBitmap(*bitmap, &source_, destination_, &paint);
    }
  }
}

void HudSkin::Texture::setAlpha(int alpha) {
  // The paint is read only while drawing, so a change shows only after the redraw that
  // invalidateSelf() asks for.
  paint.setAlpha(alpha);
  invalidateSelf();
}

void HudSkin::Texture::setColorFilter(std::shared_ptr<droid::ColorFilter> filter) {
  paint.setColorFilter(std::move(filter));
  invalidateSelf();
}

// The art may have clear pixels, and a null bitmap draws nothing at all, so what lies beneath must
// still be painted.
int HudSkin::Texture::getOpacity() const { return TRANSLUCENT; }

// --- HudSkin ---------------------------------------------------------------------------

std::shared_ptr<droid::Bitmap> HudSkin::image(const std::string& name) {
  auto cached = images.find(name);
  // A null entry counts as absent and is loaded again.
  if (cached != images.end() && cached->second) return cached->second;
  try {
    std::shared_ptr<droid::Bitmap> decoded;
    if (updater) {
      const droid::File local = updater->file("/game-assets/hud-royal/" + name + ".webp");
      decoded = droid::BitmapFactory::decodeFile(local.getPath());
    } else {
      auto stream = context->getAssets().open("ui/" + name + ".webp");
      decoded = droid::BitmapFactory::decodeStream(*stream);
      stream->close();
    }
    // A decoder can report failure by returning null; throwing inside the try gives that case the
    // same wrapping as a failed read.
    if (!decoded) throw droid::IOException("Invalid HUD texture: " + name);
    images[name] = decoded;
    return decoded;
  } catch (const std::exception&) {
    throw droid::IllegalStateException("Não foi possível carregar a moldura " + name,
                                       std::current_exception());
  }
}

std::shared_ptr<droid::Drawable> HudSkin::frame() {
  const float density = context->getResources().getDisplayMetrics().density;
  std::shared_ptr<droid::Bitmap> window;
  try {
    window = image("window");
  } catch (const std::exception& e) {
    missing("window", e);
  }
  // At density 2 the corners are 46 pixels wide. After a failure the bitmap is null, and the next
  // call tries the load again.
  return std::make_shared<Texture>(window, density, 48, 23);
}

std::shared_ptr<droid::Drawable> HudSkin::circle() {
  std::shared_ptr<droid::Bitmap> round;
  try {
    round = image("circle");
  } catch (const std::exception& e) {
    missing("circle", e);
  }
  return std::make_shared<Texture>(round, 1.0f, 0, 0);
}

std::shared_ptr<droid::Bitmap> HudSkin::picture(const std::shared_ptr<Updater>& store,
                                                const std::string& path) {
  try {
    return ApprovedSkin::bitmap(store, path);
  } catch (const std::exception& e) {
    missing(path, e);
    return nullptr;
  }
}

std::shared_ptr<droid::Drawable> HudSkin::pictureImage(const std::shared_ptr<Updater>& store,
                                                       const std::string& path) {
  return std::make_shared<Texture>(picture(store, path), 1.0f, 0, 0);
}

void HudSkin::missing(const std::string& path, const std::exception& e) {
  // The size test comes first, so a full set neither grows nor logs; insert() then reports whether
  // the name is new.
  if (missing_.size() >= 64 || !missing_.insert(path).second) return;
  FailureLog::record(context, "game", e);
}

}  // namespace orvek
