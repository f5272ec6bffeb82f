#pragma once
// How the account's VIP status is shown: whether a VIP end time lies ahead,
// its local date, the label with its crown, the text colour and the badge.
// The end time is the server's "vipUntil": seconds since 1970 UTC, possibly
// with a fraction.

#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/graphics/drawable.h"

namespace orvek {

class AccountStatus {
 public:
  // VIP while the end time, to the nearest millisecond, is after now. A
  // non-finite or out-of-range end time is never VIP.
  static bool vip(double seconds);
  // Day ("%02d"), month ("%02d") and full year of the end time in the local
  // time zone. IllegalStateException "Data do VIP inválida." when it has no
  // calendar date (non-finite, out of range).
  static std::vector<droid::Obj> date(double seconds);
  // For a VIP: U+265B, a blank, then the text; otherwise the text.
  static std::string label(bool vip, const std::string& text);
  static int textColor(bool vip);
  // Top-to-bottom gradient with a solid outline.
  static std::shared_ptr<droid::GradientDrawable> badge(bool vip, float radius, int strokeWidth);
};

}  // namespace orvek
