/*
 * Defines the destructors and resets a paint by assigning a default one.
 */
#include "droid/graphics/paint.h"

namespace droid {

Paint::~Paint() = default;

void Paint::reset() { static_cast<Paint&>(*this) = Paint(); }

TextPaint::~TextPaint() = default;

}  // namespace droid
