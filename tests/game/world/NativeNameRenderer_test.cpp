// The overhead layer drawn by the world view of the real activity through
// the OpenGL presenter: names and bars in the name font, hints and their
// touch areas, display names, war bars, title flows, speech bubbles and the
// outlined-text caches.
#include "game/world/NativeNameRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "droid/graphics/text_watch.h"
#include "droid/lang/jstr.h"
#include "game/art/NameFont.h"
#include "game/character/OriginTitle.h"
#include "game/character/StaffTitle.h"
#include "game/labels/NativeStatusIcons.h"
#include "game/world/world_view_probe.h"
#include "support/allocation_count.h"
#include "support/error_of.h"
#include "support/golden_image.h"
#include "world_fixture.h"

namespace orvek::test {
namespace {

using Label = WorldViewProbe::Label;

// Labels move only; tests reuse theirs through copies.
Label copy(const Label& l) {
  Label c(l.id, l.name, l.x, l.y, l.hp, l.maxHp, l.npc);
  c.kind = l.kind;
  c.typeId = l.typeId;
  c.speechKey = l.speechKey;
  c.skull = l.skull;
  c.level = l.level;
  c.staffGroup = l.staffGroup;
  c.warRank = l.warRank;
  c.warSide = l.warSide;
  c.hint = l.hint;
  c.secondHint = l.secondHint;
  c.originTitle = l.originTitle;
  return c;
}
template <class... L>
std::vector<Label> list(L&&... labels) {
  std::vector<Label> out;
  (out.push_back(std::forward<L>(labels)), ...);
  return out;
}

struct Quad {
  float texture, x, y, w, h, srcX, srcY, srcW, srcH, alpha, flags, tint;
};

class NameTest : public WorldTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The skull as the local world serves it.
    const std::string skull = NativeStatusIcons::skullUrl("red");
    store.put(skull, droid::Files::readAllBytes(
                         droid::File(ORVEK_SOURCE_DIR "/tests/server/world/generated" + skull)));
    WorldTest::configure(setup);
  }
  void SetUp() override {
    WorldTest::SetUp();
    names.names = {{"monsters/wolf", "Lobo"}, {"npcs/smith", "Ferreiro"}};
    names.levelShort = "Nv.";
    names.locale = droid::Locale("pt-BR");
    world->layout(0, 0, 1280, 720);
    WorldViewProbe::backend(*world) = backend.get();
  }

  NativeNameRenderer& renderer() { return *WorldViewProbe::nameRenderer(*world); }

  // One overhead layer at the tile size; the records it appended.
  std::vector<Quad> drawLabels(const std::vector<Label>& labels, long long time, float tile = 32,
                               bool animated = true) {
    world->tileSize = tile;
    WorldViewProbe::quadCount(*world) = 0;
    renderer().draw(labels, names, WorldViewProbe::speech(*world), time, animated);
    return recorded();
  }
  std::vector<Quad> recorded() const {
    std::vector<Quad> out(static_cast<size_t>(WorldViewProbe::quadCount(*world)));
    std::copy_n(WorldViewProbe::quads(*world).data(), out.size() * WorldViewProbe::kFloats,
                reinterpret_cast<float*>(out.data()));
    return out;
  }
  static Label player(const std::string& name, float hp = 100, float maxHp = 100) {
    return Label("p1", name, 200.5f, 300.4f, hp, maxHp, false);
  }
  static Label npc(const std::string& id, const std::string& type, int hint, int second) {
    Label l(id, "Own name", 400, 300, 1, 1, true);
    l.typeId = type;
    l.hint = hint;
    l.secondHint = second;
    return l;
  }
  float atlasId() { return static_cast<float>(renderer().fontTexture()->id); }
  std::vector<Quad> glyphsOf(const std::vector<Quad>& quads) {
    std::vector<Quad> out;
    for (const Quad& q : quads)
      if (q.texture == atlasId()) out.push_back(q);
    return out;
  }
  // The speaker's bubble starts at `at`.
  void say(const std::string& key, const std::string& text, long long at) {
    WorldViewProbe::speech(*world).accept(droid::JSONObject(), false, at);
    WorldViewProbe::speech(*world).accept(
        Json::obj("social", Json::obj("messages", droid::JSONArray().put(Json::obj(
                                                      "id", key + text, "senderId", key, "text",
                                                      text, "channel", "local")))),
        false, at);
  }
  // The glyph codes of a text that draw a quad.
  int inked(const std::string& text) {
    int n = 0;
    for (int c : NameFont::cp1252(text))
      if (c != 32 && renderer().bitmapFont().widths[static_cast<size_t>(c)] > 0) ++n;
    return n;
  }

  NativeNameRendererNames names;
};

TEST_F(NameTest, NoLabelsDrawNothingAndLeaveNoTouchAreas) {
  drawLabels(list(npc("n1", "smith", -1, -1)), now());
  ASSERT_FALSE(renderer().hitBoxes.empty());
  EXPECT_TRUE(drawLabels(list(), now()).empty());
  EXPECT_TRUE(renderer().hitBoxes.empty());
  EXPECT_EQ(renderer().speakerAt(400, 290), "");
}

TEST_F(NameTest, TheBarFrameAndItsFillFollowHealthAndScale) {
  struct Row {
    float hp, tile;
    int scale;
    bool fill;
  };
  for (const Row& row :
       std::vector<Row>{Row{0, 32, 1, false}, Row{100, 32, 1, true}, Row{100, 64, 2, true}}) {
    SCOPED_TRACE(testing::Message() << "hp " << row.hp << " tile " << row.tile);
    const std::vector<Quad> q = drawLabels(list(player("Ana", row.hp)), now(), row.tile);
    const float s = static_cast<float>(row.scale);
    ASSERT_GE(q.size(), 2u);
    // The black frame, 31 x 4 scaled pixels, tinted.
    EXPECT_EQ(q[0].w, 31 * s);
    EXPECT_EQ(q[0].h, 4 * s);
    EXPECT_EQ(q[0].flags, 16);
    EXPECT_EQ(q[0].tint, 0);
    if (row.fill) {
      EXPECT_EQ(q[1].w, 29 * s);
      EXPECT_EQ(q[1].tint, static_cast<float>(0x00bc00));
      EXPECT_EQ(q.size(), 2u + inked("Ana"));
    } else {
      // Straight to the glyphs.
      EXPECT_EQ(q[1].texture, atlasId());
      EXPECT_EQ(q.size(), 1u + inked("Ana"));
    }
  }
}

TEST_F(NameTest, ASpaceDrawsNothingButAdvances) {
  const NameFont& font = renderer().bitmapFont();
  const std::vector<Quad> glyphs = glyphsOf(drawLabels(list(player("A A")), now()));
  ASSERT_EQ(glyphs.size(), 2u);
  const int a = font.widths['A'], space = font.widths[' '], gap = font.spacing.first;
  EXPECT_EQ(glyphs[1].x - glyphs[0].x, static_cast<float>(a + gap + space + gap));
  EXPECT_EQ(glyphs[0].srcW, static_cast<float>(a));
  EXPECT_EQ(glyphs[0].srcH, static_cast<float>(font.textHeight()));
}

TEST_F(NameTest, HintIconsAndTouchAreasOfNonPlayerCharacters) {
  ASSERT_TRUE(settle(WorldViewProbe::kReadingMarker));
  const float hintsId =
      static_cast<float>(WorldViewProbe::texture(*world, WorldViewProbe::kReadingMarker)->id);
  std::vector<Quad> q = drawLabels(list(npc("n1", "smith", 3, 1)), now());
  std::vector<Quad> icons;
  for (const Quad& each : q)
    if (each.texture == hintsId) icons.push_back(each);
  const NativeNameLayout::NameLine line = renderer().nameLine(npc("n1", "smith", 3, 1), "Ferreiro");
  ASSERT_EQ(icons.size(), 2u);
  EXPECT_EQ(icons[0].x, 400 - 25);
  EXPECT_EQ(icons[1].x, 400 + 1);
  EXPECT_EQ(icons[0].y, static_cast<float>(line.nameTop - 26));
  EXPECT_EQ(icons[0].srcX, 3 * 32);
  EXPECT_EQ(icons[1].srcX, 1 * 32);
  ASSERT_EQ(renderer().hitBoxes.size(), 3u);
  EXPECT_EQ(renderer().hitBoxes[2].left, static_cast<float>(line.nameLeft));
  EXPECT_EQ(renderer().hitBoxes[2].bottom, static_cast<float>(line.barTop + line.barHeight));
  EXPECT_EQ(renderer().speakerAt(400 - 20, static_cast<float>(line.nameTop - 20)), "n1");

  // A first hint of -1 stops the icons.
  drawLabels(list(npc("n1", "smith", -1, 1)), now());
  EXPECT_EQ(renderer().hitBoxes.size(), 1u);

  // Two names on one spot: the later one is found; right and bottom edges miss.
  drawLabels(list(npc("n1", "smith", -1, -1), npc("n2", "smith", -1, -1)), now());
  const NativeNameRenderer::HitBox box = renderer().hitBoxes.back();
  EXPECT_EQ(renderer().speakerAt(box.left, box.top), "n2");
  EXPECT_EQ(renderer().speakerAt(box.right, box.top), "");
  EXPECT_EQ(renderer().speakerAt(box.left, box.bottom), "");
}

// Names that would run into each other stand one above the other, each
// whole; names apart keep their places.
TEST_F(NameTest, NamesThatWouldMeetStandOneAboveTheOther) {
  world->tileSize = 32;
  const struct {
    float secondX;
    bool moved;
  } cases[] = {{400, true}, {430, true}, {600, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.secondX);
    std::vector<Label> labels = list(npc("n1", "smith", -1, -1), npc("n2", "smith", -1, -1));
    labels[1].x = c.secondX;
    renderer().separate(labels, names);
    EXPECT_EQ(labels[0].y, 300);
    const NativeNameLayout::NameLine a = renderer().nameLine(labels[0], "Ferreiro");
    const NativeNameLayout::NameLine b = renderer().nameLine(labels[1], "Ferreiro");
    if (c.moved) {
      EXPECT_LE(b.barTop + b.barHeight, a.nameTop);
    } else {
      EXPECT_EQ(labels[1].y, 300);
    }
  }
  // Three on one spot make a column, a monster among them too.
  Label wolf("m1", "", 400, 300, 1, 1, false);
  wolf.kind = "monster";
  wolf.typeId = "wolf";
  std::vector<Label> three =
      list(npc("n1", "smith", -1, -1), std::move(wolf), npc("n3", "smith", -1, -1));
  renderer().separate(three, names);
  EXPECT_GT(three[0].y, three[1].y);
  EXPECT_GT(three[1].y, three[2].y);
  const NativeNameLayout::NameLine middle = renderer().nameLine(three[1], "Lobo · Nv. 1");
  const NativeNameLayout::NameLine top = renderer().nameLine(three[2], "Ferreiro");
  EXPECT_LE(top.barTop + top.barHeight, middle.nameTop);
}

// A pet's name takes part too: it stands above a name it meets, not on it.
// No label stands more than two of its lines above its own place: one with
// no room by its owner is hidden (its speech still shows), and which one
// keeps its place goes by the player's own label, then the target, then the
// nearest to the player.
TEST_F(NameTest, LabelsStayByTheirOwnersAndHideWithoutRoom) {
  world->tileSize = 32;
  const auto areaOf = [&](const Label& l, const std::string& name) {
    const NativeNameLayout::NameLine line = renderer().nameLine(l, name);
    return std::pair{static_cast<float>(line.nameTop), static_cast<float>(line.barTop + 4)};
  };
  // The pet stands at the smith's feet.
  Label pet("pet-1", "Rubi", 400, 300, 0, 0, false);
  pet.kind = "pet";
  pet.body = {392, 326, 408, 340};
  std::vector<Label> two = list(std::move(pet), npc("n1", "smith", -1, -1));
  two[1].y = 300 + 8;
  renderer().separate(two, names);
  EXPECT_EQ(two[1].y, 308) << "the name keeps its place: the pet's text gives way";
  const auto [top, bottom] = areaOf(two[1], "Ferreiro");
  EXPECT_TRUE(two[0].hidden || two[0].y + 1 <= top || two[0].y - 16 >= bottom || two[0].x > 420)
      << "the pet's text keeps off the name";

  // Four on one spot between two windows: three stack, the fourth has no
  // room by its owner (above or beside its head).
  std::vector<Label> four = list(npc("n1", "smith", -1, -1), npc("n2", "smith", -1, -1),
                                 npc("n3", "smith", -1, -1), npc("n4", "smith", -1, -1));
  WorldViewProbe::covered_(*world).assign(
      {droid::Rect(0, 302, 386, 340), droid::Rect(414, 302, 1280, 340)});
  renderer().separate(four, names);
  WorldViewProbe::covered_(*world).clear();
  const float line = 300 - areaOf(four[0], "Ferreiro").first + 1;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(four[static_cast<size_t>(i)].hidden) << i;
    EXPECT_GE(four[static_cast<size_t>(i)].y, 300 - 2 * line) << i;
  }
  EXPECT_TRUE(four[3].hidden);
  EXPECT_EQ(four[3].y, 300) << "a hidden label's speech stays by its owner";
  const size_t before = glyphsOf(drawLabels(list(copy(four[0])), now())).size();
  EXPECT_EQ(glyphsOf(drawLabels(four, now())).size(), 3 * before) << "the hidden one draws nothing";
  EXPECT_EQ(renderer().labelsDrawn(), 3u);

  // The player's label keeps its place, the target's next; the nearest to
  // the player after them, whatever the list's order.
  std::vector<Label> crowd = list(npc("far", "smith", -1, -1), npc("target", "smith", -1, -1),
                                  player("Ana"), npc("nearer", "smith", -1, -1));
  crowd[2].id = "self";
  for (Label& l : crowd) l.y = 300;
  crowd[0].x = 410;
  crowd[1].x = 400;
  crowd[2].x = 400;
  crowd[3].x = 402;
  renderer().separate(crowd, names, "self", "target");
  EXPECT_EQ(crowd[2].y, 300);
  EXPECT_FALSE(crowd[1].hidden);
  EXPECT_LT(crowd[1].y, 300);
  EXPECT_FALSE(crowd[3].hidden);
  EXPECT_LT(crowd[3].y, crowd[1].y);
  // The column above is full: the last stands beside its owner's head, as
  // near it as a name keeps to any body (4 dp), not a name's wider space.
  EXPECT_FALSE(crowd[0].hidden);
  EXPECT_GT(crowd[0].y, 300);
  const NativeNameLayout::NameLine beside = renderer().nameLine(crowd[0], "Ferreiro");
  const float left = static_cast<float>(std::min(beside.nameLeft, beside.barLeft));
  const float bodyRight = 410 + 0.4f * 32;
  EXPECT_GE(left, bodyRight + 4 * renderer().density - 1);
  EXPECT_LE(left, bodyRight + 4 * renderer().density + 1);
}

// However crowded, each shown label reads as its owner's: its middle is
// nearer its owner's body than any other's, it lies on no other body nor
// window and keeps a clear space from every other label; a label is hidden
// only where no such place is left.
TEST_F(NameTest, EachShownLabelIsNearestItsOwnerAndClearOfTheOthers) {
  world->tileSize = 32;
  WorldViewProbe::characterHeight(*world) = 1.0f;
  names.names["monsters/rat"] = "Rato";
  const float d = renderer().density;
  // A character whose feet stand at (x, feet): its label's anchor above its
  // head, its body a cell wide.
  const auto who = [](const std::string& id, const std::string& kind, float x, float feet) {
    Label l(id, kind == "player" ? "Aventureira" : "", x, feet - 36, 1, 1, kind == "npc");
    l.kind = kind;
    l.typeId = kind == "npc" ? "smith" : "rat";
    l.level = 2;
    l.body = {x - 13, feet - 32, x + 13, feet};
    if (kind == "pet") {
      l.name = "Rubi";
      l.y = feet - 22;
      l.body = {x - 10, feet - 20, x + 10, feet};
    }
    return l;
  };
  const auto areaOf = [&](const Label& l) -> std::array<float, 4> {
    if (l.kind == "pet") {
      const float w = renderer().run(l.name)->width;
      return {l.x - w / 2, l.y - 16 * d, l.x + w / 2, l.y};
    }
    const std::string shown = l.kind == "npc"       ? "Ferreiro"
                              : l.kind == "monster" ? "Rato · Nv. 2"
                                                    : l.name;
    const NativeNameLayout::NameLine line = renderer().nameLine(l, shown);
    return {
        static_cast<float>(std::min(line.nameLeft, line.barLeft)), static_cast<float>(line.nameTop),
        static_cast<float>(std::max(line.nameLeft + line.nameWidth, line.barLeft + line.barWidth)),
        static_cast<float>(line.barTop + line.barHeight)};
  };
  const auto meet = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float gap) {
    return a[0] < b[2] + gap && b[0] < a[2] + gap && a[1] < b[3] && b[1] < a[3];
  };
  const auto far = [](const std::array<float, 4>& a, const std::array<float, 4>& b) {
    const float dx = (a[0] + a[2] - b[0] - b[2]) / 2, dy = (a[1] + a[3] - b[1] - b[3]) / 2;
    return dx * dx + dy * dy;
  };
  struct Scene {
    const char* what;
    int width, height;
    std::vector<Label> labels;
    std::vector<droid::Rect> windows;
    // Those that must show (by id).
    std::vector<std::string> shown;
  };
  std::vector<Scene> scenes;
  scenes.push_back({"two characters side by side",
                    1280,
                    720,
                    list(who("self", "player", 400, 400), who("rat", "monster", 432, 400)),
                    {},
                    {"self", "rat"}});
  scenes.push_back({"a pet by its owner",
                    1280,
                    720,
                    list(who("self", "player", 400, 400), who("pet", "pet", 430, 400)),
                    {},
                    {"self"}});
  scenes.push_back({"an NPC between two NPCs",
                    1280,
                    720,
                    list(who("self", "player", 400, 496), who("guide", "npc", 368, 432),
                         who("dealer", "npc", 400, 432), who("smith", "npc", 432, 432)),
                    {},
                    {"self"}});
  scenes.push_back({"a rat one cell below another player",
                    1280,
                    720,
                    list(who("self", "player", 400, 400), who("her", "player", 496, 400),
                         who("rat", "monster", 496, 432)),
                    {},
                    {"self", "her"}});
  scenes.push_back({"a label under the boss bar's rect",
                    1280,
                    720,
                    list(who("self", "player", 640, 300), who("herald", "npc", 640, 110),
                         who("rat", "monster", 560, 110)),
                    {droid::Rect(490, 0, 790, 70)},
                    {"self", "herald", "rat"}});
  scenes.push_back({"portrait, a rat at another player's feet",
                    720,
                    1280,
                    list(who("self", "player", 360, 800), who("pet", "pet", 392, 800),
                         who("her", "player", 360, 608), who("rat", "monster", 360, 640),
                         who("rat2", "monster", 328, 672)),
                    {},
                    {"self", "her"}});
  scenes.push_back({"portrait, a crowd of three rows",
                    720,
                    1280,
                    list(who("self", "player", 360, 640), who("her", "player", 392, 608),
                         who("rat", "monster", 360, 608), who("rat2", "monster", 328, 672),
                         who("pet", "pet", 392, 640)),
                    {},
                    {}});
  for (Scene& scene : scenes) {
    SCOPED_TRACE(scene.what);
    world->layout(0, 0, scene.width, scene.height);
    WorldViewProbe::covered_(*world).assign(scene.windows);
    std::vector<Label>& labels = scene.labels;
    renderer().separate(labels, names, "self", "");
    WorldViewProbe::covered_(*world).clear();
    for (const std::string& id : scene.shown) {
      const auto it =
          std::find_if(labels.begin(), labels.end(), [&](const Label& l) { return l.id == id; });
      EXPECT_FALSE(it->hidden) << id << " has room by its owner";
    }
    for (const Label& l : labels) {
      if (l.hidden) continue;
      SCOPED_TRACE(l.id);
      const std::array<float, 4> area = areaOf(l);
      EXPECT_GE(area[1], 4 * d);
      EXPECT_GE(area[0], 4 * d);
      EXPECT_LE(area[2], static_cast<float>(scene.width) - 4 * d);
      for (const droid::Rect& r : scene.windows) {
        EXPECT_FALSE(meet(area,
                          {static_cast<float>(r.left), static_cast<float>(r.top),
                           static_cast<float>(r.right), static_cast<float>(r.bottom)},
                          0))
            << "under a window";
      }
      for (const Label& other : labels) {
        if (&other == &l) continue;
        EXPECT_LE(far(area, l.body), far(area, other.body)) << "nearer " << other.id;
        EXPECT_FALSE(meet(area, other.body, 4 * d)) << "on " << other.id << "'s body";
        if (!other.hidden) {
          EXPECT_FALSE(meet(area, areaOf(other), 10 * d)) << "beside " << other.id << "'s label";
        }
      }
    }
  }
}

// A label that reaches into the view is kept wholly inside it, 4 dp from
// its sides and its top, and is not lifted out of it over another; one
// wholly out of view is left where it is.
TEST_F(NameTest, LabelsOfOwnersInViewStayInsideIt) {
  world->tileSize = 32;
  const float margin = 4 * renderer().density;
  struct Case {
    float x, y;
    bool inside;
  } cases[] = {
      {2, 300, true}, {-40, 300, true}, {1278, 300, true}, {640, 6, true}, {-200, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    std::vector<Label> one = list(player("Lobos do Prado · 1"));
    one[0].x = c.x;
    one[0].y = c.y;
    renderer().separate(one, names);
    const NativeNameLayout::NameLine line = renderer().nameLine(one[0], one[0].name);
    if (!c.inside) {
      EXPECT_EQ(one[0].x, c.x);
      continue;
    }
    EXPECT_GE(std::min(line.nameLeft, line.barLeft), margin);
    EXPECT_LE(std::max(line.nameLeft + line.nameWidth, line.barLeft + line.barWidth),
              world->getWidth() - margin);
    EXPECT_GE(line.nameTop, margin);
  }
  // Two names on one spot at the top edge: the second has no room above the
  // first inside the view and is hidden rather than cut.
  std::vector<Label> top = list(npc("n1", "smith", -1, -1), npc("n2", "smith", -1, -1));
  for (Label& l : top) {
    l.x = 640;
    l.y = 6;
  }
  renderer().separate(top, names);
  EXPECT_FALSE(top[0].hidden);
  EXPECT_GE(renderer().nameLine(top[0], "Ferreiro").nameTop, margin);
  EXPECT_TRUE(top[1].hidden);
}

// The stacking grid keeps its lists from frame to frame: a crowd stacks
// the same after a larger crowd as on a grid never used, and a crowd of no
// more areas lists them without allocating.
TEST_F(NameTest, ACrowdStacksAlikeOnAKeptGridAndOnAFreshOne) {
  const auto crowd = [](int count, unsigned seed) {
    std::vector<Label> out;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      const float x = 200 + static_cast<float>(seed >> 16 & 0xFF);
      const float y = 200 + static_cast<float>(seed >> 8 & 0xFF);
      out.emplace_back("p" + std::to_string(i), "Nome " + std::to_string(i % 37), x, y, 50, 100,
                       false);
    }
    return out;
  };
  const auto copies = [](const std::vector<Label>& labels) {
    std::vector<Label> out;
    for (const Label& l : labels) out.push_back(copy(l));
    return out;
  };
  const auto heights = [](const std::vector<Label>& labels) {
    std::vector<float> out;
    for (const Label& l : labels) out.push_back(l.y);
    return out;
  };
  const std::vector<Label> small = crowd(150, 7), large = crowd(900, 11);
  std::vector<Label> none;
  renderer().separate(none, names);
  std::vector<Label> fresh = copies(small);
  renderer().separate(fresh, names);
  std::vector<Label> big = copies(large);
  renderer().separate(big, names);
  std::vector<Label> kept = copies(small);
  renderer().separate(kept, names);
  EXPECT_EQ(heights(kept), heights(fresh));
  EXPECT_NE(heights(fresh), heights(small)) << "the crowd stacks";
  // The same crowd 32 squares further down (where no view edge holds its
  // labels in) lists as many areas, in other squares: it stacks the same
  // and allocates nothing.
  std::vector<Label> moved = copies(small);
  for (Label& l : moved) l.y += 1024;
  const long long made = ::test::AllocationCount::of([&] { renderer().separate(moved, names); });
  std::vector<float> raised = heights(fresh);
  for (float& y : raised) y += 1024;
  EXPECT_EQ(heights(moved), raised);
  if (::test::AllocationCount::available()) {
    EXPECT_EQ(made, 0);
  }
}

// What a window over the world holds hides the labels' pieces under it.
TEST_F(NameTest, AWindowOverTheWorldCoversTheLabelsUnderIt) {
  const std::vector<Quad> open =
      glyphsOf(drawLabels(list(player("Ana"), npc("n1", "smith", -1, -1)), now()));
  ASSERT_FALSE(open.empty());
  // A window over the player's name only.
  WorldViewProbe::covered_(*world).assign({droid::Rect(150, 250, 260, 320)});
  const std::vector<Quad> covered =
      glyphsOf(drawLabels(list(player("Ana"), npc("n1", "smith", -1, -1)), now()));
  WorldViewProbe::covered_(*world).clear();
  EXPECT_EQ(static_cast<int>(open.size() - covered.size()), inked("Ana"));
  for (const Quad& q : covered) EXPECT_GT(q.x, 260) << "a glyph under the window";
}

// A label is whole or not shown: one that meets a window over the world
// stands above it when there is room by its owner, else beside it (lower
// beside its body when the window lies across its head), else it is hidden; it
// is never cut by the window.
TEST_F(NameTest, ALabelUnderAWindowMovesAboveItOrHidesWhole) {
  world->tileSize = 32;
  const int whole = inked("Ana");
  const NativeNameLayout::NameLine free = renderer().nameLine(player("Ana"), "Ana");
  const int bottom = free.barTop + free.barHeight;
  const struct Case {
    const char* what;
    droid::Rect window;
    bool shown;
  } cases[] = {
      {"over the name's right half: it stands above",
       droid::Rect(free.nameLeft + free.nameWidth / 2, free.nameTop, 400, bottom + 40), true},
      {"over the whole label and far above it", droid::Rect(150, 100, 260, 320), false},
      {"beside it", droid::Rect(300, 250, 400, 320), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorldViewProbe::covered_(*world).assign({c.window});
    std::vector<Label> one = list(player("Ana"));
    renderer().separate(one, names);
    EXPECT_EQ(one[0].hidden, !c.shown);
    const std::vector<Quad> glyphs = glyphsOf(drawLabels(one, now()));
    WorldViewProbe::covered_(*world).clear();
    EXPECT_EQ(static_cast<int>(glyphs.size()), c.shown ? whole : 0);
    for (const Quad& q : glyphs) {
      const bool under = q.x < c.window.right && c.window.left < q.x + q.w &&
                         q.y < c.window.bottom && c.window.top < q.y + q.h;
      EXPECT_FALSE(under) << "a glyph under the window at " << q.x << ", " << q.y;
    }
  }
  // A tall figure whose head and the room beside it lie under a window
  // across the view (the boss bar): its label stands beside its body, below
  // the window and above its feet.
  Label tall = player("Ana");
  tall.body = {188, 304, 213, 380};
  const droid::Rect bar(0, 0, 1280, 320);
  WorldViewProbe::covered_(*world).assign({bar});
  std::vector<Label> one = list(std::move(tall));
  renderer().separate(one, names);
  WorldViewProbe::covered_(*world).clear();
  ASSERT_FALSE(one[0].hidden);
  const NativeNameLayout::NameLine beside = renderer().nameLine(one[0], "Ana");
  EXPECT_GE(beside.nameTop, bar.bottom);
  EXPECT_LE(beside.barTop + beside.barHeight, 380);
  EXPECT_GE(std::min(beside.nameLeft, beside.barLeft), 213);
}

// Neighbours' labels keep apart: two names side by side on one row never
// touch, no label lies on the player's own character, and a pet's label
// gives way to a player's name even when the pet is nearer.
TEST_F(NameTest, NeighboursKeepApartAndPetsGiveWay) {
  world->tileSize = 32;
  WorldViewProbe::characterHeight(*world) = 1.25f;
  const auto areaOf = [&](const Label& l) {
    const NativeNameLayout::NameLine line = renderer().nameLine(l, l.name);
    return std::array<float, 4>{
        static_cast<float>(std::min(line.nameLeft, line.barLeft)), static_cast<float>(line.nameTop),
        static_cast<float>(std::max(line.nameLeft + line.nameWidth, line.barLeft + line.barWidth)),
        static_cast<float>(line.barTop + line.barHeight)};
  };
  const auto apart = [](const std::array<float, 4>& a, const std::array<float, 4>& b, float gap) {
    return a[2] + gap <= b[0] || b[2] + gap <= a[0] || a[3] <= b[1] || b[3] <= a[1];
  };
  // Side by side, a pixel apart: the second stands above the first.
  std::vector<Label> row = list(player("Arlo"), player("Bia"));
  row[1].id = "p2";
  row[1].x = areaOf(row[0])[2] + 1 + (row[1].x - areaOf(row[1])[0]);
  renderer().separate(row, names);
  EXPECT_FALSE(row[1].hidden);
  EXPECT_TRUE(apart(areaOf(row[0]), areaOf(row[1]), 4 * renderer().density));

  // A character one cell below the player: its label would lie over the
  // player's body.
  std::vector<Label> below = list(player("Ana"), player("Bruna"));
  below[0].id = "self";
  below[1].id = "p2";
  below[1].y = below[0].y + 32;
  renderer().separate(below, names, "self", "");
  const std::array<float, 4> body{below[0].x - 12, below[0].y + 4, below[0].x + 12,
                                  below[0].y + 40};
  EXPECT_TRUE(below[1].hidden || apart(areaOf(below[1]), body, 0));

  // The pet stands nearer the player than Bruna, on her label's place.
  Label pet("pet-1", "Rubi", 0, 0, 0, 0, false);
  pet.kind = "pet";
  std::vector<Label> three = list(player("Ana"), std::move(pet), player("Bruna"));
  three[0].id = "self";
  three[2].id = "p2";
  three[2].x = three[0].x + 96;
  three[1].x = three[2].x - 8;
  three[1].y = three[2].y;
  renderer().separate(three, names, "self", "");
  EXPECT_FALSE(three[2].hidden);
  EXPECT_EQ(three[2].y, three[0].y) << "Bruna keeps her place";
  EXPECT_TRUE(three[1].hidden || three[1].y < three[2].y) << "the pet's label gives way";
}

TEST_F(NameTest, APlayersSkullSitsAtTheIconPlaceOnceDecoded) {
  Label marked = player("Ana");
  marked.skull = "red";
  const NativeNameLayout::NameLine line = renderer().nameLine(marked, "Ana");
  const size_t plain = drawLabels(list(player("Ana")), now()).size();
  // The first frame only asks for the icon.
  EXPECT_EQ(drawLabels(list(copy(marked)), now()).size(), plain);
  const std::shared_ptr<WorldViewProbe::Texture> icon = settle(NativeStatusIcons::skullUrl("red"));
  ASSERT_TRUE(icon);
  const std::vector<Quad> q = drawLabels(list(copy(marked)), now());
  ASSERT_EQ(q.size(), plain + 1);
  const auto found = std::find_if(q.begin(), q.end(), [&](const Quad& each) {
    return each.texture == static_cast<float>(icon->id);
  });
  ASSERT_NE(found, q.end());
  EXPECT_EQ(found->x, static_cast<float>(line.iconLeft));
  EXPECT_EQ(found->y, static_cast<float>(line.iconTop));
  EXPECT_EQ(found->w, static_cast<float>(line.iconSize));
  EXPECT_EQ(found->h, static_cast<float>(line.iconSize));
  EXPECT_EQ(found->srcW, static_cast<float>(icon->width));
  EXPECT_EQ(found->srcH, static_cast<float>(icon->height));
  // Non-player characters never wear one, whatever their label says.
  Label smith = npc("n1", "smith", -1, -1);
  smith.skull = "red";
  for (const Quad& each : drawLabels(list(std::move(smith)), now()))
    EXPECT_NE(each.texture, static_cast<float>(icon->id));
  // A colour the icons do not know ends the frame with the service's error.
  marked.skull = "green";
  EXPECT_EQ(::test::errorOf([&] { drawLabels(list(copy(marked)), now()); }),
            "Caveira desconhecida: green");
}

TEST_F(NameTest, DisplayNamesComeFromTheTable) {
  Label wolf("m1", "wolf-7", 300, 300, 5, 10, false);
  wolf.kind = "monster";
  wolf.typeId = "wolf";
  struct Row {
    const char* locale;
    int level;
    const char* shown;
  };
  for (const Row& row :
       {Row{"pt-BR", 12, "Lobo \u00b7 Nv. 12"}, Row{"pt-BR", 1234, "Lobo \u00b7 Nv. 1.234"},
        Row{"es", 1234, "Lobo \u00b7 Nv. 1234"}}) {
    SCOPED_TRACE(row.shown);
    names.locale = droid::Locale(row.locale);
    wolf.level = row.level;
    const std::vector<Quad> glyphs = glyphsOf(drawLabels(list(copy(wolf)), now()));
    ASSERT_EQ(static_cast<int>(glyphs.size()), inked(row.shown));
    EXPECT_EQ(glyphs[0].x, static_cast<float>(renderer().nameLine(wolf, row.shown).nameLeft));
  }

  Label ghost = copy(wolf);
  ghost.typeId = "ghost";
  EXPECT_EQ(
      ::test::failure<droid::IllegalStateException>([&] { drawLabels(list(copy(ghost)), now()); }),
      "Display actor definition is missing: ghost");
  // A seasonal NPC keeps its own name even without an entry.
  Label eclipse = npc("eclipse-3", "unknown", -1, -1);
  const std::vector<Quad> glyphs = glyphsOf(drawLabels(list(copy(eclipse)), now()));
  EXPECT_EQ(static_cast<int>(glyphs.size()), inked("Own name"));
}

TEST_F(NameTest, WarBarsFillInTheirSidesColour) {
  struct Row {
    int side;
    int colour;
  };
  for (const Row& row : std::vector<Row>{Row{0, 0x0096f6}, Row{1, 0xe82320}, Row{-1, 0xe82320}}) {
    Label war("e1", "", 300, 300, 50, 100, false);
    war.kind = "warPlayer";
    war.warSide = row.side;
    const std::vector<Quad> q = drawLabels(list(copy(war)), now(), 28);
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0].w, 24);
    EXPECT_EQ(q[1].w, 11);
    EXPECT_EQ(q[1].h, 3);
    EXPECT_EQ(q[1].tint, static_cast<float>(row.colour));
    EXPECT_EQ(q[2].h, 1);
  }
}

TEST_F(NameTest, SpeechFadesInAndOut) {
  const long long t0 = now();
  say("p1/c1", "Oi", t0);
  Label ana = player("Ana");
  ana.speechKey = "p1/c1";
  const size_t plain = drawLabels(list(player("Ana")), t0 + 100).size();
  struct Row {
    long long age;
    float alpha;
  };
  for (const Row& row : std::vector<Row>{Row{100, 0.5f}, Row{4900, 0.4f}}) {
    const std::vector<Quad> q = drawLabels(list(copy(ana)), t0 + row.age);
    ASSERT_GT(q.size(), plain);
    // The bubble's body is 0.78 of the speech's alpha.
    EXPECT_FLOAT_EQ(q[plain].alpha, 0.78f * row.alpha);
    EXPECT_EQ(q[plain].tint, static_cast<float>(0x241529));
  }
  EXPECT_EQ(drawLabels(list(copy(ana)), t0 + 5000).size(), plain);
}

// The texts the scene places glyph by glyph, a pet's outlined name, a
// bubble's line and a name in the name font, are told to the thread's text
// watch at their drawn size.
TEST_F(NameTest, OutlinedTextsAreToldToTheTextWatch) {
  struct Heard : droid::TextWatch {
    std::vector<droid::TextSeen> texts;
    void seen(const droid::TextSeen& text) override { texts.push_back(text); }
  } heard;
  const long long t0 = now();
  say("p1/c1", "Oi", t0);
  Label ana = player("Ana");
  ana.speechKey = "p1/c1";
  Label pet("pet-1", "Outono", 600, 300, 0, 0, false);
  pet.kind = "pet";
  {
    droid::WatchingText watching(heard);
    drawLabels(list(copy(ana), copy(pet)), t0 + 1000);
  }
  drawLabels(list(copy(ana), copy(pet)), t0 + 1000);
  // The letters baked into the glyph pictures are drawn into those, not
  // onto the scene.
  std::multiset<std::string> told;
  for (const droid::TextSeen& t : heard.texts) {
    if (t.target != nullptr) continue;
    told.insert(t.text);
    // The name font is an 11-pixel face drawn at the tile's whole scale.
    const float size = t.text == "Ana"
                           ? 11.0f * static_cast<float>(NativeNameLayout::scale(world->tileSize))
                           : 11 * renderer().density;
    EXPECT_FLOAT_EQ(t.size, size) << t.text;
    EXPECT_FALSE(t.clipped() || t.hidden()) << t.text;
    EXPECT_GT(t.ink.x1 - t.ink.x0, 0) << t.text;
  }
  EXPECT_EQ(told, (std::multiset<std::string>{"Ana", "Oi", "Outono"}));
}

// A bubble that would have to move past the view's edge to stand clear of
// a window over the world is not drawn at all, rather than cut there.
TEST_F(NameTest, ABubbleWithNoRoomLeftWholeIsNotDrawn) {
  const long long t0 = now();
  say("p1/c1", "Bom dia a todos vocês que estão aqui na praça", t0);
  Label ana = player("Ana");
  ana.speechKey = "p1/c1";
  ana.y = 300;
  struct Case {
    const char* what;
    droid::Rect window;
    bool drawn;
  } cases[] = {
      {"below a window with room under it", droid::Rect(0, 0, 2000, 120), true},
      {"a window down to the view's foot", droid::Rect(0, 0, 2000, world->getHeight() - 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Label> labels = list(copy(ana));
    WorldViewProbe::covered_(*world).assign({c.window});
    renderer().separate(labels, names, "p1", "");
    const std::vector<Quad> q = drawLabels(labels, t0 + 1000);
    WorldViewProbe::covered_(*world).clear();
    const bool body = std::any_of(q.begin(), q.end(), [](const Quad& each) {
      return each.tint == static_cast<float>(0x241529);
    });
    EXPECT_EQ(body, c.drawn);
  }
}

TEST_F(NameTest, ABubbleSitsInsideTheView) {
  const std::shared_ptr<NativeNameRenderer::Run> run = renderer().run("Oi");
  WorldViewProbe::quadCount(*world) = 0;
  renderer().bubble({"Oi"}, 0, 100, 1);
  const std::vector<Quad> q = recorded();
  ASSERT_GE(q.size(), 14u);
  // The middle body band spans the whole bubble: (run + 14) x (23 - 4).
  EXPECT_FLOAT_EQ(q[1].x, 4);
  EXPECT_FLOAT_EQ(q[1].w, run->width + 14);
  EXPECT_FLOAT_EQ(q[1].h, 19);
  EXPECT_FLOAT_EQ(q[0].y, 100 - 5 - 23);
  // The tail's first step is centred on L + 6; its tip ends at the anchor.
  // The border left of the tail has no width here and is left out; the
  // tail's first step is centred on L + 6 and its tip ends at the anchor.
  EXPECT_FLOAT_EQ(q[11].x, 4 + 6 - 4);
  EXPECT_FLOAT_EQ(q[11].w, 8);
  EXPECT_FLOAT_EQ(q[13].y + q[13].h, 100);
  EXPECT_EQ(q.size(), 14u + 4 * 2);  // and the two outlined glyphs
}

// A bubble is read whole by its speaker: never under a window over the
// world nor past the view's top (it stands below them), never over another
// label (it stands above it) nor, moved down, over its speaker's own.
TEST_F(NameTest, ABubbleStandsClearOfWindowsAndOtherLabels) {
  world->tileSize = 32;
  const long long t0 = now();
  say("p1/c1", "Bom dia a todos vocês que estão aqui na praça", t0);
  const float d = renderer().density;
  struct Case {
    const char* what;
    float y;
    std::vector<droid::Rect> windows;
    bool neighbour;
  } cases[] = {
      {"under the boss bar", 120, {droid::Rect(100, 0, 400, 90)}, false},
      {"at the view's top", 30, {}, false},
      {"below a neighbour's label", 300, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Label ana = player("Ana");
    ana.speechKey = "p1/c1";
    ana.y = c.y;
    std::vector<Label> labels = list(std::move(ana));
    if (c.neighbour) {
      // A smith one cell and a half up and to the right, where the bubble
      // would stand.
      labels.push_back(npc("n1", "smith", -1, -1));
      labels.back().x = 230;
      labels.back().y = c.y - 40;
    }
    WorldViewProbe::covered_(*world).assign(c.windows);
    renderer().separate(labels, names, "p1", "");
    const std::vector<Quad> q = drawLabels(labels, t0 + 1000);
    WorldViewProbe::covered_(*world).clear();
    std::array<float, 4> box{1e9f, 1e9f, -1e9f, -1e9f};
    int lines = 0;
    for (const Quad& each : q) {
      if (each.tint == static_cast<float>(0x241529) || each.tint == static_cast<float>(0xb99258)) {
        box = {std::min(box[0], each.x), std::min(box[1], each.y),
               std::max(box[2], each.x + each.w), std::max(box[3], each.y + each.h)};
      }
    }
    ASSERT_LT(box[0], box[2]) << "the bubble is drawn";
    const std::vector<std::string> said =
        OverheadSpeech::wrap("Bom dia a todos vocês que estão aqui na praça");
    lines = static_cast<int>(said.size());
    ASSERT_GE(lines, 2);
    EXPECT_GE(box[3] - box[1], static_cast<float>(lines) * 15 * d) << "every line's room";
    EXPECT_GE(box[1], 4 * d);
    for (const droid::Rect& r : c.windows)
      EXPECT_GE(box[1], static_cast<float>(r.bottom)) << "under the window";
    // Moved down or not, it never lies across its own speaker's name.
    const NativeNameLayout::NameLine own = renderer().nameLine(labels[0], "Ana");
    EXPECT_TRUE(box[3] <= static_cast<float>(own.nameTop) ||
                box[1] >= static_cast<float>(own.barTop + own.barHeight))
        << "over Ana's own name";
    if (c.neighbour) {
      ASSERT_FALSE(labels[1].hidden);
      const NativeNameLayout::NameLine line = renderer().nameLine(labels[1], "Ferreiro");
      const bool apart = box[3] <= static_cast<float>(line.nameTop) ||
                         box[1] >= static_cast<float>(line.barTop + line.barHeight) ||
                         box[2] <= static_cast<float>(line.nameLeft) ||
                         box[0] >= static_cast<float>(line.nameLeft + line.nameWidth);
      EXPECT_TRUE(apart) << "over the smith's name";
    }
  }
}

TEST_F(NameTest, TitlesStackAboveTheNameAndTheBubbleAboveThem) {
  ASSERT_TRUE(settle("gvg/sprites.webp"));
  const long long t0 = now();
  say("p1/c1", "Oi", t0);
  Label ana = player("Ana");
  ana.speechKey = "p1/c1";
  ana.originTitle = true;
  ana.staffGroup = 4;  // "[Game Master]"
  const NativeNameLayout::NameLine line = renderer().nameLine(ana, "Ana");
  for (const int rank : {0, 2}) {
    SCOPED_TRACE(rank);
    ana.warRank = rank;
    const std::vector<Quad> q = drawLabels(list(copy(ana)), t0 + 1000);
    std::vector<float> rows;
    for (const Quad& each : q)
      if (each.texture == atlasId() && each.w == 1 &&
          std::find(rows.begin(), rows.end(), each.y) == rows.end())
        rows.push_back(each.y);
    // One quad per font column on the origin line, then the staff line.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], static_cast<float>(line.titleY(1)));
    EXPECT_EQ(rows[1], static_cast<float>(line.titleY(2)));
    // The bubble's tail tip is 2 px above the highest line used.
    float tip = 0;
    for (const Quad& each : q)
      if (each.tint == static_cast<float>(0x241529)) tip = std::max(tip, each.y + each.h);
    EXPECT_EQ(tip, static_cast<float>(line.titleY(rank ? 4 : 2) - 2));
  }
}

TEST_F(NameTest, TitleGradientsMoveOnlyWhenAnimated) {
  Label ana = player("Ana");
  ana.originTitle = true;
  const auto tints = [&](long long time, bool animated) {
    std::vector<float> out;
    for (const Quad& q : drawLabels(list(copy(ana)), time, 32, animated))
      if (q.w == 1) out.push_back(q.tint);
    return out;
  };
  const long long t0 = now();
  EXPECT_EQ(tints(t0, false), tints(t0 + 550, false));
  EXPECT_NE(tints(t0, true), tints(t0 + 550, true));
  // The first column at rest takes the flow's colour half a pixel in.
  EXPECT_EQ(tints(t0, false).front(),
            static_cast<float>(StaffTitle::flow(OriginTitle::FLOW, 134.44444f, 0.5f)));
}

TEST_F(NameTest, OutlinedTextIsMadeOncePerPresenter) {
  Label pet("pet1", "Rex", 300, 300, 1, 1, false);
  pet.kind = "pet";
  drawLabels(list(copy(pet)), now());
  const unsigned long long made = renderer().glyphsMade;
  EXPECT_EQ(made, 3u);
  // Glyph quads: two glows and one glow of the wide blur per glyph, then
  // the glyphs, in the pet's colour.
  const std::vector<Quad> q = drawLabels(list(copy(pet)), now());
  ASSERT_EQ(q.size(), 12u);
  EXPECT_EQ(q[0].tint, static_cast<float>(0x152014));
  EXPECT_EQ(q[11].tint, static_cast<float>(0xe4dcaf));
  EXPECT_EQ(renderer().glyphsMade, made);
  // A presenter change forgets them; the next frame makes them again.
  WorldViewProbe::destroy(*world);
  WorldViewProbe::backend(*world) = backend.get();
  EXPECT_EQ(renderer().cachedGlyphs(), 0u);
  drawLabels(list(copy(pet)), now());
  EXPECT_EQ(renderer().glyphsMade, 2 * made);
}

TEST_F(NameTest, TheOutlineCachesAreBounded) {
  // One more distinct line than the run cache holds: the oldest goes, and
  // its glyphs, still cached, keep their textures.
  for (size_t i = 0; i <= NativeNameRenderer::RUN_LIMIT; ++i)
    renderer().run("linha " + std::to_string(i));
  EXPECT_EQ(renderer().cachedRuns(), NativeNameRenderer::RUN_LIMIT);
  EXPECT_EQ(renderer().pendingReleases(), 0u);
  const unsigned long long runs = renderer().runsMade;
  renderer().run("linha 1");
  EXPECT_EQ(renderer().runsMade, runs);
  renderer().run("linha 0");
  EXPECT_EQ(renderer().runsMade, runs + 1);

  // Glyphs: the oldest goes, and the runs that use it with it; its texture
  // waits for release until nothing draws with it.
  renderer().clear();
  renderer().run("ba");
  std::shared_ptr<NativeNameRenderer::Run> held = renderer().run("a");
  const int limit = static_cast<int>(NativeNameRenderer::GLYPH_LIMIT);
  for (int i = 0; i < limit - 2; ++i) renderer().glyph(0x100 + i);
  EXPECT_EQ(renderer().cachedGlyphs(), NativeNameRenderer::GLYPH_LIMIT);
  EXPECT_EQ(renderer().cachedRuns(), 2u);
  renderer().glyph(0x100 + limit);  // 'b' goes, and "ba" with it
  EXPECT_EQ(renderer().cachedRuns(), 1u);
  EXPECT_EQ(renderer().pendingReleases(), 1u);
  renderer().glyph(0x100 + limit + 1);  // 'a' goes, and "a": still held here
  EXPECT_EQ(renderer().cachedRuns(), 0u);
  EXPECT_EQ(renderer().pendingReleases(), 1u);
  held.reset();
  EXPECT_EQ(renderer().pendingReleases(), 2u);
  // The next frame hands them over and forgets them.
  drawLabels(list(), now());
  EXPECT_EQ(renderer().pendingReleases(), 0u);
}

// A bubble reads as it was said, accents and all: its lines hold the text's
// words whole, and each letter stands where the shaped line puts it (within
// half a pixel), so a space between two words is never lost among the gaps
// between letters.
TEST_F(NameTest, ABubbleKeepsItsWordsWholeAndApart) {
  for (const char* said :
       {"¿Qué tal? Señora, ¿cómo está usted hoy?", "Olá, você está aí? Ação! Já volto, tá bom?",
        "Bom dia, aventureiros!"}) {
    const std::string text = said;
    SCOPED_TRACE(text);
    const std::vector<std::string> lines = OverheadSpeech::wrap(text);
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, text);
    // Over a speaker on a pixel and between two.
    for (const float anchor : {640.0f, 640.5f}) {
      SCOPED_TRACE(anchor);
      WorldViewProbe::quadCount(*world) = 0;
      renderer().bubble(lines, anchor, 400, 1);
      // The sharp glyphs, in the bubble's text colour, line after line.
      std::vector<Quad> sharp;
      for (const Quad& q : recorded())
        if (q.tint == static_cast<float>(0xfff2dc) && q.srcX == 0) sharp.push_back(q);
      size_t next = 0;
      for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_LE(OverheadSpeech::length(line), OverheadSpeech::LINE);
        std::vector<float> advances;
        renderer().paint.getTextWidths(line, advances);
        const std::u16string units = droid::jstr::toU16(line);
        float shaped = 0, first = 0;
        for (size_t i = 0; i < units.size(); ++i) {
          if (units[i] != u' ') {
            ASSERT_LT(next, sharp.size());
            // A glyph's cell on a whole pixel, as it was drawn.
            const float pen = sharp[next++].x;
            EXPECT_EQ(pen, std::floor(pen)) << "unit " << i;
            if (i == 0) first = pen;
            EXPECT_NEAR(pen - first, shaped, 0.5f) << "unit " << i;
          }
          shaped += advances[i];
        }
      }
      EXPECT_EQ(next, sharp.size());
    }
  }
}

// Every kind of overhead label over the fixture scene, presented by OpenGL
// and compared with a golden image (1 per channel).
TEST_F(NameTest, GoldenOverheadLayer) {
  ASSERT_TRUE(settle(WorldViewProbe::kReadingMarker));
  ASSERT_TRUE(settle("gvg/sprites.webp"));
  // The player alone under the crafted labels, so that they stay legible.
  droid::JSONObject alone = unlit(state());
  alone.remove("entities");
  world->accept(alone, true, now());
  draw();
  settle(kSpark);
  settle("/game-assets/characters/bodies.webp");
  draw();
  std::vector<float> scene = hostQuads;

  const long long t0 = now();
  say("p1/c1", "Bom dia, aventureiros!", t0);
  say("n1", "Preciso de ferro para a forja.", t0);
  Label hero("p1", "Ana", 300, 420, 70, 100, false);
  hero.speechKey = "p1/c1";
  hero.originTitle = true;
  hero.staffGroup = 4;
  Label veteran("p3", "Bruno", 560, 430, 20, 100, false);
  veteran.warRank = 2;
  Label smith = npc("n1", "smith", 3, 1);
  smith.x = 800;
  smith.y = 430;
  smith.speechKey = "n1";
  Label wolf("m1", "wolf", 1000, 430, 3, 10, false);
  wolf.kind = "monster";
  wolf.typeId = "wolf";
  wolf.level = 12;
  Label pet("pet1", "Rex", 1150, 430, 1, 1, false);
  pet.kind = "pet";
  Label ally("a1", "", 300, 600, 80, 100, false);
  ally.kind = "warPlayer";
  ally.warSide = 0;
  Label enemy("e1", "", 400, 600, 40, 100, false);
  enemy.kind = "warPlayer";
  enemy.warSide = 1;
  Label self("s1", "Ana", 560, 620, 1, 1, false);
  self.kind = "warSelf";
  drawLabels(list(std::move(hero), std::move(veteran), std::move(smith), std::move(wolf),
                  std::move(pet), std::move(ally), std::move(enemy), std::move(self)),
             t0 + 1000, 65);
  scene.insert(scene.end(), WorldViewProbe::quads(*world).begin(),
               WorldViewProbe::quads(*world).begin() +
                   static_cast<long>(WorldViewProbe::quadCount(*world)) * WorldViewProbe::kFloats);

  auto* presenter = dynamic_cast<render::Extended*>(backend.get());
  ASSERT_NE(presenter, nullptr);
  presenter->requestCapture();
  ASSERT_TRUE(presenter->draw(
      scene.data(), static_cast<int>(scene.size() / WorldViewProbe::kFloats), 1280, 720, false));
  std::vector<std::uint8_t> pixels;
  int w = 0, h = 0;
  ASSERT_TRUE(presenter->takeCapture(pixels, w, h));
  ASSERT_EQ(w, 1280);
  ASSERT_EQ(h, 720);
  // The capture is BGRA; the image wants ARGB words.
  auto image = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::uint8_t* p = pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
      image->setPixel(x, y, static_cast<int>(0xFF000000u | p[2] << 16 | p[1] << 8 | p[0]));
    }
  }
  EXPECT_TRUE(testing_support::matchesGolden(
      *image, ORVEK_SOURCE_DIR "/tests/game/world/golden/overhead.png", "overhead"));
}

}  // namespace
}  // namespace orvek::test
