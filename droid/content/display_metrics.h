#pragma once
// The display description held by the resources and followed by the views'
// unit conversions. The host keeps it current on every surface change.

namespace droid {

struct DisplayMetrics {
  float density = 1.0f;        // pixels per density-independent unit
  float scaledDensity = 1.0f;  // pixels per scaled (text) unit
  float xdpi = 96.0f;
  float ydpi = 96.0f;
  int densityDpi = 96;
  int widthPixels = 0;
  int heightPixels = 0;
};

}  // namespace droid
