// Floating numbers of the combat visuals: plain numbers in the digit font
// and the critical readouts with their localised label.
#include <algorithm>
#include <cmath>

#include "droid/content/context.h"
#include "droid/content/resources.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/net/Updater.h"
#include "game/world/CombatVisuals.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

// The first label row of the critical readout sheet for the language.
int labelRow(WorldView* view) {
  // Without an updater, or when its translator is not an I18n, the first entry of CODES decides
  // the row.
  const auto i18n = view->updater()
                        ? std::dynamic_pointer_cast<const I18n>(view->updater()->translator())
                        : nullptr;
  const std::string code = i18n ? i18n->code() : I18n::CODES[0];
  // Each language takes two rows, as the caller adds readout % 2: "en" uses 2 and 3, "es" 4 and 5,
  // any other code 0 and 1.
  return code == "en" ? 2 : code == "es" ? 4 : 0;
}

}  // namespace

void CombatVisuals::drawNumber(const Number& number, long long now) {
  const long long a = now - number.start;
  // A start still ahead of now draws nothing; the number waits in the list.
  if (a < 0) return;
  const float P = view->tileSize.load(), ox = view->cameraX.load(), oy = view->cameraY.load();
  const float sx = static_cast<float>(number.source.optDouble("x", 0));
  const float sy = static_cast<float>(number.source.optDouble("y", 0));

  // A negative readout selects the digit font; 0 and up name a row of the readout sheet.
  if (number.readout < 0) {
    static const std::string fontPath = DIGIT_FONT;
    static const std::string iconPath = COUNTER_ICON;
    const std::shared_ptr<WorldView::Texture> font = view->texture(fontPath);
    if (!font) return;
    const float density = view->getContext()->getResources().getDisplayMetrics().density;
    // std::max(1.0f, NaN) would give 1, so a NaN density is passed on by hand. Otherwise the scale
    // stays at 1 or more: density 2 gives 1.7.
    const float k = std::isnan(density) ? density : std::max(1.0f, 0.85f * density);
    std::shared_ptr<WorldView::Texture> icon;
    float l = 0;
    if (number.counter) {
      icon = view->texture(iconPath);
      if (!icon) return;
      l = (static_cast<float>(icon->width) + 3) * k;
    }
    const std::u16string units = droid::jstr::toU16(number.text);
    const auto glyph = [this](char16_t c) {
      return intOf(fontWidths, std::to_string(static_cast<int>(c)), 8);
    };
    float run = 0;
    // The advance is one pixel less than the glyph's width, and the drawing loop steps by the same
    // amount, so run matches what is drawn: two glyphs of width 8 take 14 * k.
    for (const char16_t c : units) run += static_cast<float>(glyph(c) - 1) * k;
    const float r = static_cast<float>(a) * 0.048f;
    float left, top;
    if (number.source.optString("type") == "experience") {
      left = ox + sx * P + 24 * k - run / 2;
      top = oy + sy * P + (8 - r) * k;
    } else {
      left = ox + (sx + 0.5f) * P - (run + l) / 2;
      top = oy + (sy + 0.5f - number.offset) * P - r * k - 2;
    }
    // Opaque through 833 ms, then linear down to 0 at 1000 ms, the age at which expire drops the
    // number.
    const float alpha = a < 834 ? 1.0f : std::max(0.0f, static_cast<float>(1000 - a) / 167.0f);
    if (icon) {
      const float iw = static_cast<float>(icon->width), ih = static_cast<float>(icon->height);
      view->quad(icon, left, top + (16 - ih) * k / 2, iw * k, ih * k, 0, 0, iw, ih, 1, 0);
      left += l;
    }
    const int perRow = font->width / 16;
    for (const char16_t c : units) {
      if (c < 32 || c > 255) continue;
      if (perRow == 0) throw droid::ArithmeticException("/ by zero");
      const int g = glyph(c);
      // The font starts at code 32 with 16-pixel cells: '0' is 48, so cell 16, which on a
      // 256-pixel sheet is column 0 of row 1.
      const int cell = c - 32;
      view->quad(font, left, top, static_cast<float>(g) * k, 16 * k,
                 static_cast<float>(16 * (cell % perRow)), static_cast<float>(16 * (cell / perRow)),
                 static_cast<float>(g), 16, alpha, WorldView::kTintFlag,
                 static_cast<float>(number.color));
      left += static_cast<float>(g - 1) * k;
    }
    return;
  }

  // The cut at 800 ms is needed as well as expire's 1000: past it the fade would turn negative and
  // its square would bring the readout back.
  if (a >= 800) return;
  static const std::string readoutPath = READOUT;
  const std::shared_ptr<WorldView::Texture> sheet = view->texture(readoutPath);
  if (!sheet) return;
  // q falls from 1 to 0 over the first 100 ms, so the height d shrinks from 1.05 tiles to 0.7; at
  // 50 ms it is 0.7875.
  const float q = 1 - static_cast<float>(a) / 100;
  const float d = 0.7f * P * (q > 0 ? 1 + q * q / 2 : 1);
  const float e = q > 0 ? q * q : 0;
  const float fade = std::min(1.0f, static_cast<float>(800 - a) / 300.0f);
  const float alpha = fade * fade;
  const float g = 0.66f * d;
  const bool odd = number.readout % 2 == 1;
  const float labelX = odd ? 384 : 445, labelWidth = odd ? 166 : 105;
  const int row = labelRow(view) + number.readout % 2;
  const float o = d * labelWidth / 32;
  // ';' minus '0' is 11, so the loop below takes the sheet's cell at x 352 as a sign ahead of the
  // digits.
  const std::string digits = number.readout > 1 ? ";" + number.text : number.text;
  float side = number.source.optDouble("fromX") > number.source.optDouble("x") ? -1.0f : 1.0f;
  if (!odd) side = -side;
  const float count = static_cast<float>(digits.size());
  // The middle slides from half a tile on one side (e = 1) to a quarter tile on the other (e = 0).
  // Label, digit steps and the last full cell together make the width that is centred.
  const float left =
      ox + ((0.75f * e - 0.25f) * side + sx + 0.5f) * P - (d + o + (count - 1) * g) / 2;
  const float top = oy + (sy + 0.5f - (odd ? 1.53f + 0.3f * e : 0.66f + 0.08f * e)) * P - d / 2;
  view->quad(sheet, left, top, o, d, labelX, static_cast<float>(32 * row), labelWidth, 32, alpha,
             0);
  for (size_t i = 0; i < digits.size(); ++i) {
    view->quad(sheet, left + o + static_cast<float>(i) * g, top, d, d,
               static_cast<float>(32 * (digits[i] - '0')), static_cast<float>(32 * number.readout),
               32, 32, alpha, 0);
  }
}

}  // namespace orvek
