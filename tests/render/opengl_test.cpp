// The OpenGL presenter in a real window (run under Xvfb with Mesa).
#include "render/opengl.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// Window size and frame size at once: the fixture passes both to draw, and a capture holds 800 x
// 600 x 4 = 1920000 bytes. The literal size in the capture test and the stored golden image depend
// on these values.
constexpr int kWidth = 800, kHeight = 600;
// The clear colour (0.055, 0.075, 0.085) as blue, green, red bytes.
constexpr std::uint8_t kClear[3] = {22, 19, 14};

// Splits a 0xAARRGGBB value into blue, green, red, alpha bytes: 0xffff0000 becomes 0, 0, 255, 255.
// Rows are packed without padding, so the pitch to pass along with the pixels is w * 4.
std::vector<std::uint8_t> solid(int w, int h, std::uint32_t argb) {
  std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 4);
  for (std::size_t i = 0; i < p.size(); i += 4) {
    p[i] = argb & 255;
    p[i + 1] = (argb >> 8) & 255;
    p[i + 2] = (argb >> 16) & 255;
    p[i + 3] = argb >> 24;
  }
  return p;
}

// Builds one record of twelve floats. The order is the format that draw reads through a bare
// pointer, so a field added or moved here changes the meaning of those after it.
std::vector<float> quad(float id, float x, float y, float w, float h, float u, float v, float sw,
                        float sh, float alpha = 1, float flags = 0, float extra = 0) {
  return {id, x, y, w, h, u, v, sw, sh, alpha, flags, extra};
}

// The order of appending matters: setWorldClip counts records from the front of the list, so world
// records have to go in before overlay records.
void append(std::vector<float>& to, const std::vector<float>& q) {
  to.insert(to.end(), q.begin(), q.end());
}

// Turns a thrown std::runtime_error into its text for comparison. A call that does not throw
// yields a text that equals none of the expected ones, so a missing error fails the test too.
// Other exception types pass through to googletest.
std::string message(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "(no failure)";
}

// googletest builds a new fixture for each test, so every test has its own window, presenter and
// texture table, and ids start again at 1.
class OpenGLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT leaves SetUp at once. googletest then skips the test body but still calls
    // TearDown, which therefore has to cope with a window that was not created.
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // Placed between SDL_Init and SDL_CreateWindow because SDL applies OpenGL attributes to
    // windows created after they are set.
    render::prepareOpenGLWindow();
    window_ = SDL_CreateWindow("Orvek Devizu", 0, 0, kWidth, kHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    backend_ = render::createOpenGL(window_);
    gl_ = dynamic_cast<render::Extended*>(backend_.get());
    ASSERT_NE(gl_, nullptr);
  }
  void TearDown() override {
    // Order matters: the presenter was created on the window and must go before it, and the window
    // must go before SDL shuts down.
    backend_.reset();
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  // Draws the records and returns the captured frame.
  std::vector<std::uint8_t> frame(const std::vector<float>& q) {
    // The request has to precede draw, since a capture is taken while a frame is drawn and
    // takeCapture merely collects it.
    gl_->requestCapture();
    // Twelve floats make one record, hence the division. EXPECT is used because ASSERT needs a
    // function returning void, and this one returns the pixels.
    EXPECT_TRUE(gl_->draw(q.data(), static_cast<int>(q.size() / 12), kWidth, kHeight, false));
    std::vector<std::uint8_t> pixels;
    int w = 0, h = 0;
    EXPECT_TRUE(gl_->takeCapture(pixels, w, h));
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    return pixels;
  }

  // Row 0 is the top row. Pixel (5, 500) starts at byte (500 * 800 + 5) * 4 = 1600020. Nothing
  // checks the range, so callers keep x and y inside the frame.
  static const std::uint8_t* at(const std::vector<std::uint8_t>& p, int x, int y) {
    return p.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
  }
  // Compares blue, green and red with a tolerance of one step for rounding. Alpha is left out; the
  // capture test checks it separately.
  static void expectPixel(const std::vector<std::uint8_t>& p, int x, int y,
                          const std::uint8_t (&bgr)[3]) {
    const std::uint8_t* px = at(p, x, y);
    for (int c = 0; c < 3; ++c)
      EXPECT_NEAR(px[c], bgr[c], 1) << "pixel " << x << "," << y << " channel " << c;
  }

  SDL_Window* window_ = nullptr;
  std::unique_ptr<render::Backend> backend_;
  // A second view of the object that backend_ owns, not an owner itself; it is unusable once
  // backend_ is reset.
  render::Extended* gl_ = nullptr;
};

TEST_F(OpenGLTest, NamesItself) {
  EXPECT_STREQ(gl_->api(), "OpenGL");
  std::string name = gl_->deviceName();
  // Looks for a middle dot between spaces and for nothing else, so the test does not depend on the
  // names on either side of it.
  EXPECT_NE(name.find(" \u00b7 "), std::string::npos) << name;
}

TEST_F(OpenGLTest, CaptureIsTopRowFirstWithOpaqueAlpha) {
  auto red = solid(4, 4, 0xffff0000);
  unsigned id = gl_->texture(red.data(), 4, 4, 16);
  // A red band over rows 0 to 99. In a capture delivered bottom row first it would appear in rows
  // 500 to 599, and both pixel checks below would fail.
  auto pixels = frame(quad(id, 0, 0, kWidth, 100, 0, 0, 4, 4));
  ASSERT_EQ(pixels.size(), 1920000u);
  expectPixel(pixels, 5, 5, {0, 0, 255});
  expectPixel(pixels, 5, 500, kClear);
  for (std::size_t i = 3; i < pixels.size(); i += 4) ASSERT_EQ(pixels[i], 255) << i;
  // A capture is delivered once.
  std::vector<std::uint8_t> again;
  int w = 0, h = 0;
  EXPECT_FALSE(gl_->takeCapture(again, w, h));
}

TEST_F(OpenGLTest, SceneMatchesGoldenImage) {
  // A 4 x 4 texture of four coloured quadrants, drawn plain, mirrored, turned,
  // tinted, half transparent and as a gradient fill.
  std::vector<std::uint8_t> tex(4 * 4 * 4);
  const std::uint32_t colours[4] = {0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffffff};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      // Integer division picks the quadrant: (3, 1) gives 0 * 2 + 1 = 1, green, and (0, 2) gives 1
      // * 2 + 0 = 2, blue.
      std::uint32_t c = colours[(y / 2) * 2 + x / 2];
      std::uint8_t* p = tex.data() + (y * 4 + x) * 4;
      p[0] = c & 255;
      p[1] = (c >> 8) & 255;
      p[2] = (c >> 16) & 255;
      p[3] = 255;
    }
  unsigned id = gl_->texture(tex.data(), 4, 4, 16);
  std::vector<float> q;
  append(q, quad(id, 20, 20, 160, 160, 0, 0, 4, 4));
  append(q, quad(id, 200, 20, 160, 160, 0, 0, 4, 4, 1, 1));
  append(q, quad(id, 380, 20, 160, 160, 0, 0, 4, 4, 1, 4 + 2));
  // The colour travels as a float. 0x336699 is 3368601, below 2^24, so a float holds it exactly
  // and no bit of the colour is lost.
  append(q, quad(id, 560, 20, 160, 160, 0, 0, 4, 4, 1, 16, static_cast<float>(0x336699)));
  append(q, quad(id, 20, 220, 160, 160, 0, 0, 4, 4, 0.5f));
  // The last field depends on the flag: a packed colour with flag 16 above, a plain fraction with
  // flag 8 here.
  append(q, quad(id, 200, 220, 160, 160, 0, 0, 4, 4, 1, 8, 0.5f));
  append(q, quad(id, 380, 220, 320, 160, 0, 0, 0.25f, 1, 1, 32));
  auto pixels = frame(q);

  const std::string golden =
      std::string(ORVEK_SOURCE_DIR) + "/tests/render/golden/opengl-scene.png";
  // With the variable set, the frame just drawn replaces the golden file. The test then goes on to
  // the comparison, so the new file is also read back and decoded.
  if (std::getenv("ORVEK_UPDATE_GOLDEN")) {
    std::vector<std::uint8_t> rgba(pixels);
    // PNG wants red first while captures have blue first. The swap is done on a copy because
    // pixels is still needed in its own order below.
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    std::ofstream out(golden, std::ios::binary);
    // stb passes the encoded data to this callback along with the context pointer, here the
    // stream. Without captures the lambda converts to the plain function pointer that stb takes.
    auto put = [](void* to, void* data, int size) {
      static_cast<std::ofstream*>(to)->write(static_cast<const char*>(data), size);
    };
    ASSERT_NE(stbi_write_png_to_func(put, &out, kWidth, kHeight, 4, rgba.data(), kWidth * 4), 0);
  }
  std::ifstream in(golden, std::ios::binary);
  ASSERT_TRUE(in) << golden;
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), {});
  int w = 0, h = 0, n = 0;
  // The final 4 asks stb for four channels whatever the file holds, so the decoded image can be
  // indexed like the capture.
  unsigned char* want =
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(want, nullptr);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);
  int bad = 0;
  // Stops after ten differing pixels, so that a wholly wrong frame does not flood the log.
  for (std::size_t i = 0; i < pixels.size() && bad < 10; i += 4) {
    const int bgr[3] = {want[i + 2], want[i + 1], want[i]};
    for (int c = 0; c < 3; ++c)
      if (std::abs(pixels[i + c] - bgr[c]) > 1) {
        ++bad;
        // Turns the byte index back into a position: i = 6500 is pixel 1625, which is column 25 of
        // row 2.
        ADD_FAILURE() << "pixel " << (i / 4) % kWidth << "," << (i / 4) / kWidth;
        // One report per pixel, however many of its channels differ.
        break;
      }
  }
  stbi_image_free(want);
}

TEST_F(OpenGLTest, WorldClipBecomesScissorRectangle) {
  auto white = solid(2, 2, 0xffffffff);
  unsigned id = gl_->texture(white.data(), 2, 2, 8);
  std::vector<float> q = quad(id, 0, 0, kWidth, kHeight, 0, 0, 2, 2);
  // Clips the first record to columns 10 to 109 and rows 20 to 69. The six checks below sit on
  // both sides of these edges, so an error of one pixel, or a scissor measured from the bottom,
  // shows up.
  gl_->setWorldClip(1, 10, 20, 100, 50);
  auto pixels = frame(q);
  const std::uint8_t kWhite[3] = {255, 255, 255};
  expectPixel(pixels, 10, 20, kWhite);
  expectPixel(pixels, 109, 69, kWhite);
  expectPixel(pixels, 9, 20, kClear);
  expectPixel(pixels, 10, 19, kClear);
  expectPixel(pixels, 110, 69, kClear);
  expectPixel(pixels, 109, 70, kClear);

  // The count served one frame: the same records now draw unclipped.
  expectPixel(frame(q), 400, 400, kWhite);

  // An empty clip hides the world while the overlay still draws.
  auto red = solid(2, 2, 0xffff0000);
  unsigned overlay = gl_->texture(red.data(), 2, 2, 8);
  append(q, quad(overlay, 700, 500, 50, 50, 0, 0, 2, 2));
  // A width of zero is enough to make the clip empty, even at full height. The count of 1 covers
  // the white record and leaves the red one as overlay.
  gl_->setWorldClip(1, 0, 0, 0, kHeight);
  pixels = frame(q);
  expectPixel(pixels, 400, 300, kClear);
  expectPixel(pixels, 720, 520, {0, 0, 255});
}

TEST_F(OpenGLTest, TextureIdsAreReusedLowestFirst) {
  auto p = solid(2, 2, 0xff000000);
  for (unsigned i = 1; i <= 5; ++i) EXPECT_EQ(gl_->texture(p.data(), 2, 2, 8), i);
  gl_->release(5);
  gl_->release(2);
  // Handing ids back in order of release would give 5 first.
  EXPECT_EQ(gl_->texture(p.data(), 2, 2, 8), 2u);
  EXPECT_EQ(gl_->texture(p.data(), 2, 2, 8), 5u);
  EXPECT_EQ(message([&] { gl_->release(0); }), "Textura inexistente: 0");
  gl_->release(3);
  EXPECT_EQ(message([&] { gl_->release(3); }), "Textura inexistente: 3");
  EXPECT_EQ(message([&] { gl_->release(9); }), "Textura inexistente: 9");
}

TEST_F(OpenGLTest, TextureLimits) {
  auto p = solid(2, 2, 0xff000000);
  EXPECT_EQ(message([&] { gl_->texture(p.data(), 0, 10, 0); }), "Limite de textura excedido.");
  int max = 0;
  // This calls OpenGL directly, so it relies on the presenter's context being current on this
  // thread.
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
  // The buffer holds just 2 x 2 pixels, so the size must be refused before any pixel is read.
  EXPECT_EQ(message([&] { gl_->texture(p.data(), max + 1, 1, (max + 1) * 4); }),
            "Limite de textura excedido.");
  for (int i = 0; i < 1000; ++i) gl_->texture(p.data(), 2, 2, 8);
  EXPECT_EQ(message([&] { gl_->texture(p.data(), 2, 2, 8); }), "Limite de textura excedido.");
  // With the table full, the released id is the sole free one, so the next texture has to get it.
  gl_->release(417);
  EXPECT_EQ(gl_->texture(p.data(), 2, 2, 8), 417u);
}

TEST_F(OpenGLTest, UpdateReplacesOnlyTheRectangle) {
  auto black = solid(64, 64, 0xff000000);
  unsigned id = gl_->texture(black.data(), 64, 64, 256);
  // 60 + 10 = 70 passes the width of 64. The rectangle is refused as a whole, not cut to fit.
  EXPECT_EQ(message([&] { gl_->update(id, black.data(), 256, 60, 0, 10, 10); }),
            "Atualização fora da textura.");
  EXPECT_EQ(message([&] { gl_->update(id, black.data(), 256, -1, 0, 1, 1); }),
            "Atualização fora da textura.");
  gl_->update(77, black.data(), 256, 0, 0, 0, 10);  // nothing to do, even for no texture
  EXPECT_EQ(message([&] { gl_->update(77, black.data(), 256, 0, 0, 1, 1); }),
            "Textura inexistente: 77");

  // The image shares the texture's coordinates: the rectangle is read from its place.
  auto image = solid(64, 64, 0xff00ff00);
  // Covers columns 16 to 23 and rows 8 to 11. Its first pixel lies 8 * 256 + 16 * 4 = 2112 bytes
  // into the image.
  gl_->update(id, image.data(), 256, 16, 8, 8, 4);
  // Drawn at its own size from the corner, so frame and texture coordinates are the same in the
  // checks below.
  auto pixels = frame(quad(id, 0, 0, 64, 64, 0, 0, 64, 64));
  expectPixel(pixels, 16, 8, {0, 255, 0});
  expectPixel(pixels, 23, 11, {0, 255, 0});
  expectPixel(pixels, 24, 11, {0, 0, 0});
  expectPixel(pixels, 16, 12, {0, 0, 0});
}

TEST_F(OpenGLTest, DrawOfAnEmptyFrameKeepsTheCaptureRequest) {
  auto white = solid(2, 2, 0xffffffff);
  unsigned id = gl_->texture(white.data(), 2, 2, 8);
  std::vector<float> q = quad(id, 0, 0, kWidth, kHeight, 0, 0, 2, 2);
  gl_->setWorldClip(1, 0, 0, 10, 10);
  gl_->requestCapture();
  // A zero width and, below, a negative count are declined with false instead of an exception.
  // Both leave the capture request pending, while the clip set above does not outlast them.
  EXPECT_FALSE(gl_->draw(q.data(), 1, 0, kHeight, false));
  EXPECT_FALSE(gl_->draw(q.data(), -1, kWidth, kHeight, false));
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  EXPECT_FALSE(gl_->takeCapture(pixels, w, h));
  // The pending request is served by the next frame, whose world is no longer clipped.
  EXPECT_TRUE(gl_->draw(q.data(), 1, kWidth, kHeight, false));
  ASSERT_TRUE(gl_->takeCapture(pixels, w, h));
  expectPixel(pixels, 400, 300, {255, 255, 255});
}

TEST_F(OpenGLTest, ReleasedTextureDrawsNothing) {
  auto white = solid(2, 2, 0xffffffff);
  unsigned a = gl_->texture(white.data(), 2, 2, 8);
  unsigned b = gl_->texture(white.data(), 2, 2, 8);
  // Drawing with a released id skips that record and goes on to the next, unlike release and
  // update, which throw for such an id.
  gl_->release(a);
  std::vector<float> q = quad(a, 0, 0, 100, 100, 0, 0, 2, 2);
  append(q, quad(b, 200, 0, 100, 100, 0, 0, 2, 2));
  auto pixels = frame(q);
  expectPixel(pixels, 50, 50, kClear);
  expectPixel(pixels, 250, 50, {255, 255, 255});
}

TEST_F(OpenGLTest, SplitSkewPairFailsTheFrame) {
  auto white = solid(2, 2, 0xffffffff);
  unsigned id = gl_->texture(white.data(), 2, 2, 8);
  std::vector<float> q = quad(id, 0, 0, 100, 100, 0, 0, 2, 2, 1, 64);
  append(q, quad(0, 0, 0, 0, 0, 0, 0, 0, 0));
  // The record with flag 64 needs the one after it as its second half. A world count of 1 puts the
  // border between the two, so neither side has a complete pair and draw throws. Without that
  // border the same two records are accepted.
  gl_->setWorldClip(1, 0, 0, kWidth, kHeight);
  EXPECT_EQ(message([&] { gl_->draw(q.data(), 2, kWidth, kHeight, false); }),
            "Geometria incompleta do personagem.");
  EXPECT_TRUE(gl_->draw(q.data(), 2, kWidth, kHeight, false));  // the count was consumed
}

}  // namespace
