#pragma once
// Fixtures of the control-centre kit: the style over the window font at
// weights 400, 500 and 700, a row model that draws glyph-text rows and
// writes down what the list tells it, and a small test screen holding one
// of each widget, every button look and a list of rows.

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "droid/content/assets.h"
#include "droid/graphics/typeface.h"
#include "game/centre/PadCenter.h"
#include "game/pad/PadGlyph.h"
#include "game/pad/PadList.h"
#include "game/pad/PadModel.h"
#include "game/pad/PadPart.h"
#include "game/pad/PadWidgets.h"

namespace orvek::PadModel {

// Tokens in test failures as kind, text and colour.
inline void PrintTo(const Token& token, std::ostream* os) {
  *os << "{" << token.kind << " \"" << token.text << "\" " << std::hex << token.color << std::dec
      << "}";
}

}  // namespace orvek::PadModel

namespace pad_test {

// The game windows' variable font, loaded the way the windows load it.
inline std::shared_ptr<droid::Typeface> windowFont(int weight) {
  droid::AssetManager assets(ORVEK_SOURCE_DIR "/assets");
  static const std::shared_ptr<droid::Typeface> family =
      droid::Typeface::createFromAsset(assets, "fonts/Roboto-variable.ttf");
  return droid::Typeface::create(family, weight, false);
}

inline orvek::PadStyle kitStyle() {
  orvek::PadStyle style;
  style.regular = windowFont(400);
  style.medium = windowFont(500);
  style.bold = windowFont(700);
  return style;
}

// Rows of fixed heights and gaps; each draws a box and its glyph text
// fitted to the row. Calls are written down as "tapped 3 12 5",
// "activated 3", "selected 3"; draws as "3", "3 selected" or
// "3 selected focused".
class Rows : public orvek::PadList::Rows {
 public:
  Rows(orvek::PadStyle* style, int n, float rowHeight, float rowGap)
      : style(style), heights(n, rowHeight), gaps(n, rowGap), selectables(n, true), texts(n) {}

  int count() const override { return static_cast<int>(heights.size()); }
  float height(int row) const override { return heights[row]; }
  float gap(int row) const override { return gaps[row]; }
  bool selectable(int row) const override { return selectables[row]; }
  void draw(droid::Canvas& canvas, int row, const droid::RectF& rect, bool selected,
            bool focused) override {
    drawn.push_back(std::to_string(row) + (selected ? " selected" : "") +
                    (focused ? " focused" : ""));
    droid::Paint box;
    box.setAntiAlias(true);
    box.setColor(static_cast<int>(selected ? 0xff48374bu : 0xff241f2eu));
    canvas.drawRoundRect(rect, 4, 4, box);
    if (focused) {
      box.setStyle(droid::Paint::STROKE);
      box.setColor(static_cast<int>(0xffc6a15fu));
      canvas.drawRoundRect(rect, 4, 4, box);
    }
    const float size = rect.height() * 0.55f;
    droid::Paint text = style->text(size, 500, static_cast<int>(0xffe1d9e8u), droid::Paint::LEFT);
    orvek::PadGlyph::fit(texts[row], text, size, rect.width() - 16);
    orvek::PadGlyph::draw(canvas, texts[row], rect.left + 8, rect.top + rect.height() * 0.7f, text,
                          0);
  }
  void tapped(int row, float x, float y) override {
    calls.push_back("tapped " + std::to_string(row) + " " + number(x) + " " + number(y));
  }
  void activated(int row) override { calls.push_back("activated " + std::to_string(row)); }
  void selectedChanged(int row) override { calls.push_back("selected " + std::to_string(row)); }

  std::vector<std::string> take() { return std::exchange(calls, {}); }
  static std::string number(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
  }

  orvek::PadStyle* style;
  std::vector<float> heights;
  std::vector<float> gaps;
  std::vector<bool> selectables;
  std::vector<orvek::PadGlyph::Tokens> texts;
  std::vector<std::string> calls;
  std::vector<std::string> drawn;
};

// The test screen on a 760 x 445 stage: a panel, a title of glyph text, the
// four tab buttons, the other seven looks (one pressed, one disabled beside
// them), the face shapes in their colours, two check boxes, a slider and a
// list of ten rows scrolled to its end with its last row focused.
struct Screen {
  using Translate = orvek::PadModel::Translator;

  Screen(orvek::PadStyle* style, const Translate& t) : rows(style, 10, 20, 4) {
    using orvek::PadButton;
    using orvek::PadCenter;
    using Token = orvek::PadModel::Token;
    stage = std::make_shared<orvek::PadStage>(nullptr, 760, 445);
    auto panel = std::make_shared<orvek::PadPanel>(nullptr, style, static_cast<int>(0xff17141fu),
                                                   static_cast<int>(0xff3e344bu));
    stage->place(panel, {8, 8, 752, 437});

    title = std::make_shared<orvek::PadLabel>(
        nullptr, style, 15, 700, static_cast<int>(0xfff2d08eu), droid::Paint::LEFT, 17);
    title->setTokens(orvek::PadGlyph::rich(
        "Pressione \x01 para pular, \x02 para andar",
        {orvek::PadModel::glyph("south", "playstation", t),
         orvek::PadGlyph::text("\u2191\u2193", static_cast<int>(0xff9fd3ffu))},
        0));
    stage->place(title, {24, 20, 400, 44});

    const char* tabs[] = {"pad.tab.mapping", "pad.tab.sensitivity", "pad.tab.profiles",
                          "pad.tab.test"};
    for (int i = 0; i < 4; ++i) {
      auto tab = std::make_shared<PadButton>(nullptr, style, t(tabs[i]),
                                             i == 0 ? PadCenter::TAB_ON : PadCenter::TAB_OFF,
                                             droid::Runnable());
      const float left = 24 + static_cast<float>(i) * 124;
      stage->place(tab, {left, 52, left + 116, 76});
      buttons.push_back(tab);
    }
    const std::pair<const char*, PadButton::Look> looks[] = {
        {"pad.cancel.capture", PadCenter::SMALL},
        {"pad.profile.delete", PadCenter::DANGER},
        {"pad.sens.calibrate", PadCenter::PRIMARY},
        {"pad.profile.create", PadCenter::SECONDARY},
        {"pad.save", PadCenter::SAVE},
        {"pad.testConfig", PadCenter::TEST},
        {"pad.restore", PadCenter::RESTORE},
        {"pad.profile.link", PadCenter::SECONDARY},
        {"pad.profile.use", PadCenter::PRIMARY}};
    for (int i = 0; i < 9; ++i) {
      auto button = std::make_shared<PadButton>(nullptr, style, t(looks[i].first), looks[i].second,
                                                droid::Runnable());
      const float top = 90 + static_cast<float>(i) * 36;
      stage->place(button, {24, top, 184, top + 28});
      buttons.push_back(button);
    }
    buttons[11]->setEnabled(false);  // "pad.profile.link"
    buttons[12]->pressed = true;     // "pad.profile.use"

    shapes = std::make_shared<orvek::PadLabel>(
        nullptr, style, 20, 400, static_cast<int>(0xffe1d9e8u), droid::Paint::CENTER, 22);
    std::vector<Token> faces;
    for (const char* face : {"south", "east", "west", "north"}) {
      faces.push_back(orvek::PadModel::symbol(face, "playstation", t));
      faces.push_back({Token::Text, " ", 0});
    }
    faces.push_back({Token::Text, "\u2190\u2191\u2192\u2193 L1 + R2", 0});
    shapes->setTokens(faces);
    stage->place(shapes, {210, 90, 470, 120});

    on = std::make_shared<orvek::PadCheck>(nullptr, style, "Inverter eixo X", [](bool) {});
    on->setChecked(true);
    stage->place(on, {214, 134, 470, 154});
    off = std::make_shared<orvek::PadCheck>(nullptr, style, "Inverter eixo Y", [](bool) {});
    stage->place(off, {214, 160, 470, 180});
    slider = std::make_shared<orvek::PadSlider>(
        nullptr, style, "Zona morta", 0, 100, 5, [](int v) { return std::to_string(v) + "%"; },
        [](int) {});
    slider->setValue(35);
    stage->place(slider, {214, 192, 470, 222});

    for (int i = 0; i < 10; ++i) {
      rows.texts[i] =
          orvek::PadGlyph::rich("Linha " + std::to_string(i + 1) + "  \x01",
                                {orvek::PadModel::glyph(i % 2 ? "lb+east" : "dpad.up", "xbox", t)},
                                static_cast<int>(0xffe1d9e8u));
    }
    list = std::make_shared<orvek::PadList>(nullptr, style, &rows);
    stage->place(list, {500, 90, 736, 190});
    list->scroll(10);  // to the end: the thumb at the bottom
    list->select(9);
    style->focused = list.get();
    style->focusShown = true;
  }

  Rows rows;  // outlives the list
  std::shared_ptr<orvek::PadStage> stage;
  std::shared_ptr<orvek::PadLabel> title;
  std::shared_ptr<orvek::PadLabel> shapes;
  std::vector<std::shared_ptr<orvek::PadButton>> buttons;
  std::shared_ptr<orvek::PadCheck> on;
  std::shared_ptr<orvek::PadCheck> off;
  std::shared_ptr<orvek::PadSlider> slider;
  std::shared_ptr<orvek::PadList> list;
};

}  // namespace pad_test
