/*
 * Checks how batch_quads turns quad records of 12 floats into vertices and into runs, which are
 * stretches of consecutive vertices drawn with one texture. The BatchQuads tests build records
 * with quad and append and pass them through run, which supplies texture sizes from a Table and
 * gathers the output in a Batch. px and py turn vertices back into pixels, and coverOf replays the
 * runs to find what is drawn at a point. The last test covers WorldClip and stands apart from the
 * rest.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/backend.h"

namespace {

using orvek::Run;
using orvek::Vertex;

struct Table {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sizes;  // by id - 1
};

struct Batch {
  std::vector<Vertex> vertices = std::vector<Vertex>(orvek::kVertexBudget);
  std::vector<Run> runs;
  int written = 0;
};

std::vector<float> quad(float id, float x, float y, float w, float h, float u = 0, float v = 0,
                        float sw = 1, float sh = 1, float alpha = 1, float flags = 0,
                        float extra = 0) {
  return {id, x, y, w, h, u, v, sw, sh, alpha, flags, extra};
}

// The size callback indexes the table unchecked, so it relies on batch_quads asking only for ids
// from 1 to the table size passed along. With a null order the runs follow the list.
Batch run(const std::vector<float>& records, const Table& table, int width = 800, int height = 600,
          int capacity = orvek::kVertexBudget, orvek::BatchOrder* order = nullptr) {
  Batch b;
  auto size = [&](std::uint32_t id, std::uint32_t& w, std::uint32_t& h) {
    w = table.sizes[id - 1].first;
    h = table.sizes[id - 1].second;
  };
  b.written = orvek::batch_quads(
      records.data(), static_cast<int>(records.size() / 12), width, height,
      static_cast<std::uint32_t>(table.sizes.size()), size, b.vertices.data(), capacity, b.runs,
      [](float&, float&) {}, order);
  return b;
}

void append(std::vector<float>& to, const std::vector<float>& q) {
  to.insert(to.end(), q.begin(), q.end());
}

// Pixel position of a clip-space vertex in an 800 x 600 frame.
float px(const Vertex& v) { return (v.x + 1) * 400; }
float py(const Vertex& v) { return (v.y + 1) * 300; }

TEST(BatchQuads, VerticesOfAPlainQuad) {
  Table t{{{64, 128}}};
  // In clip space x is 100 / 400 - 1 = -0.75 and y is 50 / 300 - 1 = -0.833333. The source
  // rectangle is in texels, so u goes from 10 / 64 to (10 + 30) / 64 = 0.625. The six vertices are
  // two triangles, which is why later tests read the four corners at 0, 1, 2 and 4.
  Batch b = run(quad(1, 100, 50, 200, 100, 10, 20, 30, 40, 0.5f), t);
  ASSERT_EQ(b.written, 6);
  struct {
    float x, y, u, v;
  } want[6] = {{-0.75f, -0.833333f, 0.15625f, 0.15625f}, {-0.25f, -0.833333f, 0.625f, 0.15625f},
               {-0.25f, -0.5f, 0.625f, 0.46875f},        {-0.25f, -0.5f, 0.625f, 0.46875f},
               {-0.75f, -0.5f, 0.15625f, 0.46875f},      {-0.75f, -0.833333f, 0.15625f, 0.15625f}};
  for (int i = 0; i < 6; ++i) {
    const Vertex& v = b.vertices[i];
    EXPECT_NEAR(v.x, want[i].x, 1e-4) << i;
    EXPECT_NEAR(v.y, want[i].y, 1e-4) << i;
    EXPECT_NEAR(v.u, want[i].u, 1e-6) << i;
    EXPECT_NEAR(v.v, want[i].v, 1e-6) << i;
    EXPECT_FLOAT_EQ(v.alpha, 0.5f);
    EXPECT_FLOAT_EQ(v.r, 1);
    EXPECT_FLOAT_EQ(v.g, 1);
    EXPECT_FLOAT_EQ(v.b, 1);
  }
  ASSERT_EQ(b.runs.size(), 1u);
  EXPECT_EQ(b.runs[0].texture, 1u);
}

TEST(BatchQuads, RunsGroupConsecutiveTextures) {
  Table t{{{4, 4}, {4, 4}, {4, 4}}};
  std::vector<float> r;
  // The last quad returns to texture 1 but cannot join the first run, as runs keep the list's
  // order when no BatchOrder is given. Six vertices a quad put the runs at 0, 12 and 24.
  for (float id : {1, 1, 3, 3, 1}) append(r, quad(id, 0, 0, 10, 10));
  Batch b = run(r, t);
  ASSERT_EQ(b.runs.size(), 3u);
  const std::uint32_t want[3][3] = {{1, 0, 12}, {3, 12, 12}, {1, 24, 6}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b.runs[i].texture, want[i][0]);
    EXPECT_EQ(b.runs[i].first, want[i][1]);
    EXPECT_EQ(b.runs[i].count, want[i][2]);
  }
}

TEST(BatchQuads, IdsAreTruncatedAndInvalidOnesSkipped) {
  Table t{{{4, 4}, {8, 8}}};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The id is cut to an integer before the range check: 2.7 draws texture 2, 0.5 becomes 0 and is
  // skipped, and 3 is past the two textures of the table.
  struct Case {
    float id;
    int vertices;
    std::uint32_t texture;
  } cases[] = {{2.7f, 6, 2}, {-1, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {3, 0, 0}, {nan, 0, 0}};
  for (const Case& c : cases) {
    Batch b = run(quad(c.id, 0, 0, 10, 10), t);
    EXPECT_EQ(b.written, c.vertices) << c.id;
    if (c.vertices) {
      EXPECT_EQ(b.runs[0].texture, c.texture);
    }
  }
  // A non-finite field anywhere in the record skips it; the next one still draws.
  std::vector<float> r = quad(1, inf, 0, 10, 10);
  append(r, quad(1, 0, 0, 10, 10, 0, 0, 1, 1, nan));
  append(r, quad(2, 0, 0, 10, 10));
  Batch b = run(r, t);
  EXPECT_EQ(b.written, 6);
  ASSERT_EQ(b.runs.size(), 1u);
  EXPECT_EQ(b.runs[0].texture, 2u);
  EXPECT_EQ(b.runs[0].first, 0u);
}

// Texture coordinates sampled at the four corners (TL, TR, BR, BL) for each
// orientation of a 0..1 source, as (u, v) pairs.
TEST(BatchQuads, MirrorsAndTransposeChooseSourceCorners) {
  Table t{{{1, 1}}};
  const float L = 0, R = 1, T = 0, B = 1;
  // Flag 1 mirrors left to right, 2 top to bottom, and 4 swaps the axes; 3.9 is cut to 3. The
  // mirrors act on the source coordinates after the swap: with 4 the top right corner samples (L,
  // B), and with 5 that becomes (R, B).
  struct Case {
    float flags;
    float c[4][2];
  } cases[] = {
      {0, {{L, T}, {R, T}, {R, B}, {L, B}}}, {1, {{R, T}, {L, T}, {L, B}, {R, B}}},
      {2, {{L, B}, {R, B}, {R, T}, {L, T}}}, {3.9f, {{R, B}, {L, B}, {L, T}, {R, T}}},
      {4, {{L, T}, {L, B}, {R, B}, {R, T}}}, {5, {{R, T}, {R, B}, {L, B}, {L, T}}},
      {6, {{L, B}, {L, T}, {R, T}, {R, B}}}, {7, {{R, B}, {R, T}, {L, T}, {L, B}}},
  };
  const int corner[4] = {0, 1, 2, 4};
  for (const Case& c : cases) {
    Batch b = run(quad(1, 0, 0, 10, 10, 0, 0, 1, 1, 1, c.flags), t);
    for (int k = 0; k < 4; ++k) {
      EXPECT_FLOAT_EQ(b.vertices[corner[k]].u, c.c[k][0]) << c.flags << " corner " << k;
      EXPECT_FLOAT_EQ(b.vertices[corner[k]].v, c.c[k][1]) << c.flags << " corner " << k;
    }
  }
}

TEST(BatchQuads, FillUsesCornerAlphasAndTheFirstTexel) {
  Table t{{{4, 8}}};
  // With flag 32 the four source fields are corner alphas, each multiplied by the quad's alpha:
  // 0.1 * 0.5 = 0.05. The orientation bits, 7, then have no effect, and each corner samples the
  // centre of the first texel, 0.5 / 4 and 0.5 / 8.
  Batch b = run(quad(1, 0, 0, 10, 10, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 32 + 7), t);
  const float alphas[4] = {0.05f, 0.1f, 0.15f, 0.2f};
  const int corner[4] = {0, 1, 2, 4};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(b.vertices[corner[k]].alpha, alphas[k], 1e-6);
    EXPECT_FLOAT_EQ(b.vertices[corner[k]].u, 0.125f);
    EXPECT_FLOAT_EQ(b.vertices[corner[k]].v, 0.0625f);
  }
}

TEST(BatchQuads, RotationAndSkewMoveCorners) {
  Table t{{{4, 4}}};
  // A quarter turn about the centre (200, 100): the top left corner lies (-100, -50) from it,
  // turns to (50, -100) and lands on (250, 0).
  Batch rotated = run(quad(1, 100, 50, 200, 100, 0, 0, 1, 1, 1, 8, std::acos(-1.0f) / 2), t);
  EXPECT_NEAR(px(rotated.vertices[0]), 250, 1e-3);
  EXPECT_NEAR(py(rotated.vertices[0]), 0, 1e-3);
  EXPECT_NEAR(px(rotated.vertices[1]), 250, 1e-3);
  EXPECT_NEAR(py(rotated.vertices[1]), 200, 1e-3);

  // Flag 64 takes the next record as shifts: its first field, 7, moves the right edge down and its
  // second, 11, moves the bottom edge right. The bottom right corner gets both, (300 + 11, 150 +
  // 7).
  std::vector<float> r = quad(1, 100, 50, 200, 100, 0, 0, 1, 1, 1, 64);
  append(r, quad(7, 11, 0, 0, 0));
  Batch skewed = run(r, t);
  ASSERT_EQ(skewed.written, 6);  // the skew record is not a quad of its own
  EXPECT_NEAR(px(skewed.vertices[1]), 300, 1e-3);
  EXPECT_NEAR(py(skewed.vertices[1]), 57, 1e-3);
  EXPECT_NEAR(px(skewed.vertices[2]), 311, 1e-3);
  EXPECT_NEAR(py(skewed.vertices[2]), 157, 1e-3);
  EXPECT_NEAR(px(skewed.vertices[4]), 111, 1e-3);
  EXPECT_NEAR(py(skewed.vertices[4]), 150, 1e-3);
}

TEST(BatchQuads, TintComesFromExtra) {
  Table t{{{4, 4}}};
  // 0x336699 is below 2 to the power 24, so a float holds it exactly. Each byte is divided by 255:
  // 0x33 is 51, giving 0.2.
  Batch b = run(quad(1, 0, 0, 10, 10, 0, 0, 1, 1, 1, 16, static_cast<float>(0x336699)), t);
  EXPECT_NEAR(b.vertices[0].r, 0.2f, 1e-6);
  EXPECT_NEAR(b.vertices[0].g, 0.4f, 1e-6);
  EXPECT_NEAR(b.vertices[0].b, 0.6f, 1e-6);
}

TEST(BatchQuads, SkewRecordMissingOrSkipped) {
  Table t{{{4, 4}}};
  std::vector<float> last = quad(1, 0, 0, 10, 10);
  append(last, quad(0, 0, 0, 10, 10, 0, 0, 1, 1, 1, 64));  // id 0, still incomplete
  EXPECT_THROW(
      {
        try {
          run(last, t);
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Geometria incompleta do personagem.");
          throw;
        }
      },
      std::runtime_error);

  // A skewed quad that is skipped still uses up its second record; were that read as a quad, 12
  // vertices would come out.
  std::vector<float> skipped = quad(0, 0, 0, 10, 10, 0, 0, 1, 1, 1, 64);
  append(skipped, quad(1, 5, 0, 10, 10));  // the skew record, never a quad
  append(skipped, quad(1, 0, 0, 10, 10));
  EXPECT_EQ(run(skipped, t).written, 6);
}

TEST(BatchQuads, BudgetHoldsThirtyThousandQuads) {
  Table t{{{4, 4}}};
  std::vector<float> r;
  for (int i = 0; i < 30000; ++i) append(r, quad(1, 0, 0, 1, 1));
  EXPECT_EQ(run(r, t).written, orvek::kVertexBudget);
  // One quad past the 30000 that fit, at six vertices each, must throw rather than be dropped.
  append(r, quad(1, 0, 0, 1, 1));
  try {
    run(r, t);
    FAIL() << "no budget failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Quadro excedeu o orçamento de geometria.");
  }
}

// The quads (by their alpha, k / 1000 for the k-th) that cover the centre of
// pixel (x, y), in the order the runs draw them.
std::vector<int> coverOf(const Batch& b, float x, float y) {
  std::vector<int> out;
  // Each value tells on which side of one edge the point lies. Mixed signs mean outside; a zero
  // counts for neither sign, so a point on an edge is inside, whichever way the triangle winds.
  const auto inside = [&](const Vertex& a, const Vertex& c, const Vertex& d) {
    const float ax = px(a), ay = py(a), cx = px(c), cy = py(c), dx = px(d), dy = py(d);
    const float d1 = (x - cx) * (ay - cy) - (ax - cx) * (y - cy);
    const float d2 = (x - dx) * (cy - dy) - (cx - dx) * (y - dy);
    const float d3 = (x - ax) * (dy - ay) - (dx - ax) * (y - ay);
    const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
  };
  for (const Run& r : b.runs) {
    for (std::uint32_t v = r.first; v < r.first + r.count; v += 6) {
      const Vertex* q = &b.vertices[v];
      if (inside(q[0], q[1], q[2]) || inside(q[3], q[4], q[5]))
        out.push_back(static_cast<int>(std::lround(q[0].alpha * 1000)));
    }
  }
  return out;
}

// With an order kept, quads of one texture that nothing drawn between them
// overlaps share a run, wherever they stand in the list; every pixel is
// covered by the same quads in the same order as the list draws them. Cases:
// labels over a crowd (a bar, a name and a body each, apart), a stack of
// quads on one spot, rotated and skewed quads, quads touching edge to edge
// and a pseudo-random scatter.
TEST(BatchQuads, AnOrderKeptDrawsInFewerRunsWhatTheListDrawsOnEveryPixel) {
  Table t{{{4, 4}, {4, 4}, {4, 4}, {4, 4}}};
  struct Case {
    const char* name;
    std::vector<float> records;
    size_t runsAtMost;
  };
  std::vector<Case> cases;
  int k = 0;
  const auto add = [&](std::vector<float>& to, float id, float x, float y, float w, float h,
                       float flags = 0, float extra = 0) {
    // The counter goes on through all cases and ends at 451, so the alphas stay below 1 and
    // differ, and lround in coverOf gets each number back.
    append(to, quad(id, x, y, w, h, 0, 0, 1, 1, static_cast<float>(++k) / 1000, flags, extra));
  };
  {
    Case c{"labels apart", {}, 3};
    for (int i = 0; i < 12; ++i) {
      const float x = static_cast<float>(20 + 60 * i), y = static_cast<float>(40 + 35 * (i % 3));
      add(c.records, 1, x, y, 40, 30);       // the body
      add(c.records, 2, x, y - 12, 40, 4);   // its bar
      add(c.records, 3, x, y - 24, 40, 10);  // its name
    }
    cases.push_back(std::move(c));
  }
  {
    // Swapping any two neighbours would change what lies on top, so the six runs cannot be merged.
    Case c{"a stack on one spot", {}, 6};
    for (const float id : {1, 2, 1, 2, 1, 2}) add(c.records, id, 100, 100, 50, 50);
    cases.push_back(std::move(c));
  }
  {
    Case c{"turned, skewed and touching", {}, 9};
    add(c.records, 1, 100, 100, 80, 20, 8, 0.7f);
    add(c.records, 2, 120, 80, 30, 60);
    add(c.records, 1, 300, 100, 50, 50, 64);
    append(c.records, quad(0, 15, 20, 0, 0));  // the skew record
    add(c.records, 2, 350, 100, 50, 50);
    add(c.records, 1, 400, 100, 50, 50);
    add(c.records, 2, 400, 150, 50, 50);
    add(c.records, 1, 100, 300, 64, 64);
    add(c.records, 2, 164, 300, 64, 64);
    add(c.records, 1, 228, 300, 64, 64);
    cases.push_back(std::move(c));
  }
  {
    Case c{"scatter", {}, 400};
    unsigned seed = 7;
    const auto next = [&](unsigned most) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % most;
    };
    for (int i = 0; i < 400; ++i)
      add(c.records, static_cast<float>(1 + next(4)), static_cast<float>(next(780)),
          static_cast<float>(next(580)), static_cast<float>(4 + next(60)),
          static_cast<float>(4 + next(40)), next(5) == 0 ? 8 : 0,
          static_cast<float>(next(628)) / 100);
    cases.push_back(std::move(c));
  }
  // One order object serves all cases, so state left by an earlier call must not affect the next.
  orvek::BatchOrder order;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Batch listed = run(c.records, t);
    const Batch ordered = run(c.records, t, 800, 600, orvek::kVertexBudget, &order);
    ASSERT_EQ(ordered.written, listed.written);
    EXPECT_LE(ordered.runs.size(), c.runsAtMost);
    EXPECT_LE(ordered.runs.size(), listed.runs.size());
    std::uint32_t drawn = 0;
    // The runs must follow each other without gap or overlap and end at the last vertex, so each
    // vertex is drawn exactly once.
    for (const orvek::Run& r : ordered.runs) {
      EXPECT_EQ(r.first, drawn);
      drawn += r.count;
    }
    EXPECT_EQ(drawn, static_cast<std::uint32_t>(ordered.written));
    int differing = 0;
    for (int y = 0; y < 600; y += 2)
      for (int x = 0; x < 800; x += 2) {
        const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
        if (coverOf(ordered, cx, cy) != coverOf(listed, cx, cy)) ++differing;
      }
    EXPECT_EQ(differing, 0);
  }
  // The labels apart: one run for each texture; the stack keeps its six.
  EXPECT_EQ(run(cases[0].records, t, 800, 600, orvek::kVertexBudget, &order).runs.size(), 3u);
  EXPECT_EQ(run(cases[1].records, t, 800, 600, orvek::kVertexBudget, &order).runs.size(), 6u);
}

TEST(WorldClip, StoresNegativesAsZeroAndServesOneFrame) {
  render::WorldClip c;
  // Count, width and height are raised to 0, but a negative position is kept.
  c.set(-3, -5, -6, -1, -2);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.x, -5);
  EXPECT_EQ(c.y, -6);
  EXPECT_EQ(c.width, 0);
  EXPECT_EQ(c.height, 0);
  c.set(4, 1, 2, 3, 4);
  // The first take hands out the count and sets it to 0, so a second call gets 0 until set runs
  // again; the rectangle stays.
  EXPECT_EQ(c.take(), 4);
  EXPECT_EQ(c.take(), 0);
  EXPECT_EQ(c.width, 3);
}

}  // namespace
