// Glyph sequences measured, fitted, drawn, built and wrapped.
#include "game/pad/PadGlyph.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "droid/graphics/geometry.h"

namespace orvek {

namespace {

using Token = PadModel::Token;

// Both factors are multiplied by the text size: at size 10 a shape takes 9.2 and an arrow 8.
// measure() and draw() share them, which keeps alignment exact.
constexpr float kShape = 0.92f;  // advance of a shape, in text sizes
constexpr float kArrow = 0.8f;   // advance of an arrow inside text

bool shape(const Token& token) { return token.kind != Token::Text; }

// The direction byte (0x90 left … 0x93 down) of the arrow at i, or 0.
unsigned char arrowAt(std::string_view text, std::size_t i) {
  // An arrow needs three bytes, so the last two positions of a text cannot start one.
  if (i + 2 >= text.size()) return 0;
  const auto b0 = static_cast<unsigned char>(text[i]);
  const auto b1 = static_cast<unsigned char>(text[i + 1]);
  const auto b2 = static_cast<unsigned char>(text[i + 2]);
  // In UTF-8 the arrows U+2190 to U+2193 are E2 86 followed by 90 to 93, so the last byte alone
  // tells the direction.
  return b0 == 0xE2 && b1 == 0x86 && b2 >= 0x90 && b2 <= 0x93 ? b2 : 0;
}

// Calls run(begin, end) for each run of ordinary text and arrow(direction)
// for each arrow, in order; empty runs are skipped.
template <typename Run, typename Arrow>
void scan(const std::string& text, const Run& run, const Arrow& arrow) {
  std::size_t begin = 0;
  std::size_t i = 0;
  // For a letter, a left arrow and a letter (5 bytes) the calls are run(0, 1), arrow(0x90) and
  // run(4, 5). The loop stops when fewer than three bytes are left, and the final run picks those
  // up.
  while (i + 2 < text.size()) {
    const unsigned char direction = arrowAt(text, i);
    if (direction == 0) {
      ++i;
      continue;
    }
    if (i > begin) run(begin, i);
    arrow(direction);
    i += 3;
    begin = i;
  }
  if (text.size() > begin) run(begin, text.size());
}

// measureText of text[begin, end), without a copy for the whole text.
float measureRun(const std::string& text, std::size_t begin, std::size_t end,
                 const droid::Paint& paint) {
  if (begin == 0 && end == text.size()) return paint.measureText(text);
  return paint.measureText(text.substr(begin, end - begin));
}

droid::Paint strokePaint(int color, float width) {
  droid::Paint p(droid::Paint::ANTI_ALIAS_FLAG | droid::Paint::FILTER_BITMAP_FLAG);
  p.setColor(color);
  p.setStyle(droid::Paint::STROKE);
  p.setStrokeCap(droid::Paint::ROUND);
  p.setStrokeJoin(droid::Paint::ROUND_JOIN);
  p.setStrokeWidth(width);
  return p;
}

void drawShape(droid::Canvas& canvas, int kind, float cx, float cy, float u, int color) {
  // A kind outside this range draws nothing, though draw() still advances by a shape's width. The
  // check also lets the default branch below stand for the triangle.
  if (kind < Token::Cross || kind > Token::Triangle) return;
  const float r = 0.37f * u;
  // The line grows with the text but stays at least 1 wide, so small symbols remain visible.
  const float w = std::max(0.12f * u, 1.0f);
  droid::Paint p = strokePaint(color, w);
  switch (kind) {
    case Token::Cross: {
      const float a = 0.86f * r;
      p.setStrokeWidth(1.05f * w);
      canvas.drawLine(cx - a, cy - a, cx + a, cy + a, p);
      canvas.drawLine(cx - a, cy + a, cx + a, cy - a, p);
      break;
    }
    case Token::Circle:
      canvas.drawCircle(cx, cy, 0.92f * r, p);
      break;
    case Token::Square: {
      const float a = 0.84f * r;
      canvas.drawRect(cx - a, cy - a, cx + a, cy + a, p);
      break;
    }
    default: {
      droid::Path path;
      path.moveTo(cx, cy - r);
      path.lineTo(cx + 1.02f * r, cy + 0.78f * r);
      path.lineTo(cx - 1.02f * r, cy + 0.78f * r);
      path.close();
      canvas.drawPath(path, p);
      break;
    }
  }
}

void drawArrow(droid::Canvas& canvas, unsigned char direction, float ax, float ay, float u,
               int color) {
  // Unit vector of the direction. Screen y grows downwards, so up is -1.
  float dx = 0, dy = 0;
  switch (direction) {
    case 0x90:
      dx = -1;
      break;
    case 0x91:
      dy = -1;
      break;
    case 0x92:
      dx = 1;
      break;
    default:
      dy = 1;
      break;
  }
  const float s = 0.34f * u;
  const float h = 0.22f * u;
  // The direction turned by a quarter, used to spread the head to both sides. For a right arrow of
  // size 10 centred at x 50, the shaft runs from 46.6 to 53.4 and the head starts at 51.2, 2.2
  // above and below. The head's path stays open, so it is a chevron and not a triangle.
  const float nx = -dy, ny = dx;
  const float tx = ax + s * dx, ty = ay + s * dy;
  const droid::Paint p = strokePaint(color, std::max(0.1f * u, 1.0f));
  canvas.drawLine(ax - s * dx, ay - s * dy, tx, ty, p);
  droid::Path head;
  head.moveTo(tx - h * dx + h * nx, ty - h * dy + h * ny);
  head.lineTo(tx, ty);
  head.lineTo(tx - h * dx - h * nx, ty - h * dy - h * ny);
  canvas.drawPath(head, p);
}

// Nothing but bytes of value 0x20 or less.
bool blank(std::string_view text) {
  // The cast matters where char is signed: bytes of multi-byte characters would be negative there
  // and count as blank. An empty text is blank too.
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 0x20; });
}

}  // namespace

// Measures run by run, just as draw() moves its pen, so that both reach the same width. The sum is
// kept in double and narrowed once.
float PadGlyph::advance(const std::string& text, const droid::Paint& paint) {
  if (text.empty()) return 0;
  const double u = paint.getTextSize();
  double width = 0;
  scan(
      text,
      [&](std::size_t begin, std::size_t end) { width += measureRun(text, begin, end, paint); },
      [&](unsigned char) { width += kArrow * u; });
  return static_cast<float>(width);
}

float PadGlyph::measure(const Tokens& tokens, const droid::Paint& paint) {
  const double u = paint.getTextSize();
  double total = 0;
  for (const Token& token : tokens) total += shape(token) ? kShape * u : advance(token.text, paint);
  return static_cast<float>(total);
}

// Leaves the paint at the returned size on every path, and callers draw with it afterwards.
// Assumes that width grows in proportion to size: 200 wide at size 9 with a limit of 150 gives
// 6.75. There is no lower limit, and text that already fits is not enlarged.
float PadGlyph::fit(const Tokens& tokens, droid::Paint& paint, float size, float maxWidth) {
  paint.setTextSize(size);
  if (tokens.empty()) return size;
  const float total = measure(tokens, paint);
  // The second test also keeps a zero width out of the division below.
  if (total <= maxWidth || total <= 0) return size;
  const float fitted = size * maxWidth / total;
  paint.setTextSize(fitted);
  return fitted;
}

void PadGlyph::draw(droid::Canvas& canvas, const Tokens& tokens, float x, float baseline,
                    const droid::Paint& paint, int color) {
  // Alignment is applied once, to x, for the whole sequence. The copy is set to LEFT because each
  // run is then drawn from the pen; with the caller's alignment every run would be shifted again.
  droid::Paint textPaint(paint);
  textPaint.setTextAlign(droid::Paint::LEFT);
  const float u = paint.getTextSize();
  if (paint.getTextAlign() == droid::Paint::CENTER) {
    x -= measure(tokens, paint) / 2;
  } else if (paint.getTextAlign() == droid::Paint::RIGHT) {
    x -= measure(tokens, paint);
  }
  const float arrowY = baseline - 0.36f * u;
  for (const Token& token : tokens) {
    // A colour of 0 means that each token keeps its own.
    const int c = color != 0 ? color : static_cast<int>(token.color);
    if (shape(token)) {
      // Centred at 0.46 of the text size, half of the shape's advance. Arrows use 0.4 for the same
      // reason.
      drawShape(canvas, token.kind, x + 0.46f * u, arrowY, u, c);
      x += kShape * u;
      continue;
    }
    textPaint.setColor(c);
    float pen = x;
    scan(
        token.text,
        [&](std::size_t begin, std::size_t end) {
          if (begin == 0 && end == token.text.size()) {
            canvas.drawText(token.text, pen, baseline, textPaint);
            pen += textPaint.measureText(token.text);
            return;
          }
          const std::string run = token.text.substr(begin, end - begin);
          canvas.drawText(run, pen, baseline, textPaint);
          pen += textPaint.measureText(run);
        },
        [&](unsigned char direction) {
          drawArrow(canvas, direction, pen + 0.4f * u, arrowY, u, c);
          pen += kArrow * u;
        });
    x = pen;  // the token's start + its advance
  }
}

// Arrows stay inside the single token and are found only when it is measured or drawn.
PadGlyph::Tokens PadGlyph::text(const std::string& text, int color) {
  return {Token{Token::Text, text, static_cast<uint32_t>(color)}};
}

// Replaces placeholder bytes with token sequences: byte 1 stands for parts[0], byte 2 for
// parts[1], and so on. The colour applies to the text in between, while inserted parts keep
// theirs.
PadGlyph::Tokens PadGlyph::rich(const std::string& text, const std::vector<Tokens>& parts,
                                int color) {
  Tokens out;
  std::string pending;
  auto flush = [&] {
    if (pending.empty()) return;
    out.push_back(Token{Token::Text, std::move(pending), static_cast<uint32_t>(color)});
    // A moved-from string has no defined content, so it is cleared before more text is collected.
    pending.clear();
  };
  for (const char c : text) {
    // Bytes read signed: no byte of a multi-byte character is a placeholder.
    const int b = static_cast<signed char>(c);
    // A control byte beyond the number of parts stays in the text. With ten or more parts a
    // newline, byte 10, would be taken as a placeholder.
    if (b >= 1 && static_cast<std::size_t>(b) <= parts.size()) {
      flush();
      const Tokens& part = parts[static_cast<std::size_t>(b - 1)];
      out.insert(out.end(), part.begin(), part.end());
    } else {
      pending += c;
    }
  }
  flush();
  return out;
}

// Breaks greedily after spaces and between tokens, measuring at the paint's current size. No
// tokens at all still gives one empty line.
std::vector<PadGlyph::Tokens> PadGlyph::wrap(const Tokens& tokens, const droid::Paint& paint,
                                             float maxWidth) {
  std::vector<Tokens> lines(1);
  double width = 0;
  const double u = paint.getTextSize();
  auto add = [&](const Token& piece, double w) {
    Tokens& line = lines.back();
    // Neighbouring text of one colour is joined again, so a line holds few tokens although it was
    // placed word by word.
    if (!line.empty() && line.back().kind == Token::Text && piece.kind == Token::Text &&
        line.back().color == piece.color) {
      line.back().text += piece.text;
    } else {
      line.push_back(piece);
    }
    width += w;
  };
  auto place = [&](const Token& piece, double w) {
    // Blank pieces are dropped at the start of a line and do not open a new one, so they may run
    // past maxWidth.
    if (piece.kind == Token::Text && blank(piece.text)) {
      if (width > 0) add(piece, w);
      return;
    }
    // The first piece of a line is taken whatever its width, so an overlong word gets a line to
    // itself and is not cut. Callers have to shrink such a line themselves.
    if (width > 0 && width + w > maxWidth) {
      // Removes one space from the end of the line being closed, so it does not shift
      // right-aligned or centred text. The last line is not trimmed.
      Tokens& line = lines.back();
      if (!line.empty() && line.back().kind == Token::Text && !line.back().text.empty() &&
          line.back().text.back() == ' ')
        line.back().text.pop_back();
      lines.emplace_back();
      width = 0;
    }
    add(piece, w);
  };
  for (const Token& token : tokens) {
    if (shape(token)) {
      place(token, kShape * u);
      continue;
    }
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= token.text.size(); ++i) {
      // Cuts after each space, and at the end only if something is left. "A B" gives "A " and "B".
      // The space belongs to the word before it and counts towards its width.
      const bool cut = i < token.text.size() ? token.text[i] == ' ' : i > begin;
      if (!cut) continue;
      const std::size_t end = i < token.text.size() ? i + 1 : i;
      const Token piece{Token::Text, token.text.substr(begin, end - begin), token.color};
      place(piece, advance(piece.text, paint));
      begin = end;
    }
  }
  return lines;
}

}  // namespace orvek
