#pragma once
// The "Orvek Origin" title: its text, its colours and the pace of its flow.

#include <string>
#include <vector>

namespace orvek {

class OriginTitle {
 public:
  OriginTitle() = delete;

  static inline const std::string TEXT = "Orvek Origin";
  static inline const std::vector<int> FLOW = {0xFFC93C, 0xE09B1A, 0xFFE58A, 0xFFFFFF, 0xFFC93C};

  // The flow offset at a time: one period every 2200 ms; 0 when still.
  static float shift(long long now, bool animated);
  static int color(float position);
};

}  // namespace orvek
