// The world view's texture cache and its background decodes.
#include <string>

#include "droid/lang/exceptions.h"
#include "game/world/world_view_probe.h"
#include "support/allocation_count.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

// A presenter that counts its uploads and forwards everything else.
class CountingBackend : public render::Backend {
 public:
  explicit CountingBackend(render::Backend& real) : real_(real) {}
  unsigned texture(const std::uint8_t* p, int w, int h, int stride) override {
    ++uploads;
    if (stand_in) return kStandIn + static_cast<unsigned>(uploads);
    return real_.texture(p, w, h, stride);
  }
  void update(unsigned id, const std::uint8_t* p, int s, int x, int y, int w, int h) override {
    real_.update(id, p, s, x, y, w, h);
  }
  void release(unsigned id) override {
    if (id < kStandIn) real_.release(id);
  }
  bool draw(const float* q, int n, int w, int h, bool r) override {
    return real_.draw(q, n, w, h, r);
  }
  void setVsync(bool on) override { real_.setVsync(on); }
  const char* api() const override { return real_.api(); }
  std::string deviceName() const override { return real_.deviceName(); }
  int uploads = 0;
  // Uploads answered with ids of their own instead of the presenter's, to
  // count what the world view does without what the presenter does.
  bool stand_in = false;
  static constexpr unsigned kStandIn = 1u << 30;

 private:
  render::Backend& real_;
};

class WorldTextures : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    counting = std::make_unique<CountingBackend>(*backend);
    // The first frame adopts the presenter.
    hostQuads.clear();
    world->frame(*counting, hostQuads, 1280, 720, now());
    ASSERT_EQ(WorldViewProbe::backend(*world), counting.get());
  }
  void TearDown() override {
    WorldTest::TearDown();
    counting.reset();
  }
  std::string unreadable(const std::string& path) {
    try {
      WorldViewProbe::textureNow(*world, path);
    } catch (const droid::IllegalStateException& e) {
      return e.what();
    }
    return "(none)";
  }
  std::unique_ptr<CountingBackend> counting;
};

// A texture whose decode has finished is taken in on the UI thread without
// an allocation of ours: its cache entry was made on the decoding thread.
TEST_F(WorldTextures, TakingInADecodedTextureAllocatesNothingOfOurs) {
  EXPECT_FALSE(WorldViewProbe::texture(*world, kSpark));
  {
    std::unique_lock<std::mutex> lock(WorldViewProbe::decodes(*world)->mutex);
    WorldViewProbe::decodes(*world)->ready.wait(
        lock, [&] { return WorldViewProbe::decodes(*world)->finished.count(kSpark) != 0; });
  }
  std::shared_ptr<WorldViewProbe::Texture> t;
  const std::string path = kSpark;
  counting->stand_in = true;
  const long long made =
      ::test::AllocationCount::ours([&] { t = WorldViewProbe::texture(*world, path); });
  counting->stand_in = false;
  ASSERT_TRUE(t);
  EXPECT_EQ(t->height, 64);
  EXPECT_EQ(t->width, 128);
  EXPECT_NE(t->id, 0u);
  EXPECT_EQ(WorldViewProbe::texture(*world, kSpark), t);
  EXPECT_EQ(counting->uploads, 1);
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(made, 0);
  }
}

TEST_F(WorldTextures, DecodeOnceThenUpload) {
  EXPECT_FALSE(WorldViewProbe::texture(*world, kSpark));
  EXPECT_FALSE(WorldViewProbe::texture(*world, kSpark));
  {
    std::lock_guard<std::mutex> lock(WorldViewProbe::decodes(*world)->mutex);
    EXPECT_TRUE(WorldViewProbe::decodes(*world)->pending.count(kSpark) ||
                WorldViewProbe::decodes(*world)->finished.count(kSpark));
  }
  EXPECT_EQ(WorldViewProbe::decoder(*world)->queued() <= 1, true);
  auto t = WorldViewProbe::textureNow(*world, kSpark);
  ASSERT_TRUE(t);
  EXPECT_NE(t->id, 0u);
  EXPECT_EQ(t->width, 128);
  EXPECT_EQ(t->height, 64);
  EXPECT_EQ(counting->uploads, 1);
  EXPECT_EQ(WorldViewProbe::texture(*world, kSpark), t);
  WorldViewProbe::prefetch(*world, kSpark);  // cached: nothing
  EXPECT_EQ(counting->uploads, 1);
  std::lock_guard<std::mutex> lock(WorldViewProbe::decodes(*world)->mutex);
  EXPECT_TRUE(WorldViewProbe::decodes(*world)->pending.empty());
  EXPECT_TRUE(WorldViewProbe::decodes(*world)->finished.empty());
}

TEST_F(WorldTextures, AnUnreadablePathFailsOnceThenQueuesAgain) {
  const std::string path = "/game-assets/missing.webp";
  EXPECT_EQ(unreadable(path), "Não foi possível ler o recurso: " + path);
  // The failure was reported; the next request decodes again.
  EXPECT_FALSE(WorldViewProbe::texture(*world, path));
  std::lock_guard<std::mutex> lock(WorldViewProbe::decodes(*world)->mutex);
  EXPECT_TRUE(WorldViewProbe::decodes(*world)->pending.count(path) ||
              WorldViewProbe::decodes(*world)->finished.count(path));
}

TEST_F(WorldTextures, PackagedOrContentByThePathsStart) {
  // From the packaged assets of the install folder.
  EXPECT_EQ(WorldViewProbe::textureNow(*world, "gvg/x")->width, 3);
  EXPECT_EQ(WorldViewProbe::textureNow(*world, "plunder/x")->width, 5);
  EXPECT_EQ(WorldViewProbe::textureNow(*world, "survival-icons.png")->width, 32 * 48);
  // From the content files, which hold none of these.
  EXPECT_EQ(unreadable("gvg"), "Não foi possível ler o recurso: gvg");
  EXPECT_EQ(unreadable("a/gvg/x"), "Não foi possível ler o recurso: a/gvg/x");
}

TEST_F(WorldTextures, BuiltInTextures) {
  auto white = WorldViewProbe::whiteTexture(*world);
  EXPECT_EQ(WorldViewProbe::whiteTexture(*world), white);
  EXPECT_EQ(counting->uploads, 1);
  EXPECT_EQ(white->width, 1);
  auto combat = WorldViewProbe::frameTexture(*world, true);
  auto peaceful = WorldViewProbe::frameTexture(*world, false);
  EXPECT_NE(combat->id, peaceful->id);
  EXPECT_EQ(combat->width, 64);
  EXPECT_EQ(WorldViewProbe::frameTexture(*world, true), combat);
  EXPECT_EQ(counting->uploads, 3);
  // A new presenter forgets the old one's textures.
  hostQuads.clear();
  world->frame(*backend, hostQuads, 1280, 720, now());
  EXPECT_TRUE(WorldViewProbe::textures(*world).empty());
  EXPECT_EQ(world->apiName, std::string(backend->api()));
}

TEST_F(WorldTextures, UploadNeedsAPresenter) {
  auto bitmap = droid::Bitmap::createBitmap(1, 1, droid::Bitmap::ARGB_8888);
  try {
    WorldViewProbe::upload(nullptr, bitmap);
    ADD_FAILURE();
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Renderizador nativo indisponível.");
  }
}

}  // namespace
}  // namespace orvek::test
