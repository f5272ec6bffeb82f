/*
 * Turns the VIP end time into a yes or no, a date and the look of the status badge. Both vip() and
 * date() go through millis(), so they agree on which end times are usable, but vip() answers false
 * for the others where date() throws. The label, colour and badge functions take the answer as a
 * flag and read no clock.
 */
#include "game/login/AccountStatus.h"

#include <cmath>
#include <ctime>

#include "droid/data/format.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace orvek {

namespace {

// Milliseconds of the end time, rounded half away from zero; false when the
// value cannot be held (NaN, infinite, beyond ±2^62 ms).
bool millis(double seconds, long long& out) {
  const double ms = seconds * 1000.0;
  // The range is tested before llround, whose result is unspecified when it does not fit; 4.0e18
  // stays below the 64-bit limit of about 9.2e18.
  if (!std::isfinite(ms) || std::fabs(ms) >= 4.0e18) return false;
  out = std::llround(ms);
  return true;
}

}  // namespace

bool AccountStatus::vip(double seconds) {
  long long end = 0;
  if (!millis(seconds, end)) return false;
  // An end time equal to the present millisecond no longer counts.
  return end > droid::System::currentTimeMillis();
}

std::vector<droid::Obj> AccountStatus::date(double seconds) {
  long long ms = 0;
  if (!millis(seconds, ms)) throw droid::IllegalStateException("Data do VIP inválida.");
  // The division drops the fraction: 1700000000.9 s becomes 1700000000900 ms and then 1700000000
  // s.
  const time_t whole = static_cast<time_t>(ms / 1000);
  struct tm local {};
  if (localtime_r(&whole, &local) == nullptr) {
    throw droid::IllegalStateException("Data do VIP inválida.");
  }
  // tm_mon counts from 0 and tm_year from 1900, so 0 and 125 give "01" and "2025".
  return {
      droid::Obj(droid::jstr::formatv(droid::Locale::ROOT, "%02d", {droid::Obj(local.tm_mday)})),
      droid::Obj(droid::jstr::formatv(droid::Locale::ROOT, "%02d", {droid::Obj(local.tm_mon + 1)})),
      droid::Obj(std::to_string(static_cast<long long>(local.tm_year) + 1900)),
  };
}

std::string AccountStatus::label(bool vip, const std::string& text) {
  return vip ? "\xE2\x99\x9B " + text : text;
}

int AccountStatus::textColor(bool vip) {
  return vip ? static_cast<int>(0xFF3D2400u) : static_cast<int>(0xFFFFFFFFu);
}

std::shared_ptr<droid::GradientDrawable> AccountStatus::badge(bool vip, float radius,
                                                              int strokeWidth) {
  const std::vector<int> colors =
      vip ? std::vector<int>{static_cast<int>(0xFFFFE9A0u), static_cast<int>(0xFFE8A92Cu)}
          : std::vector<int>{static_cast<int>(0xFF6AA1E8u), static_cast<int>(0xFF2F63ADu)};
  auto drawable =
      std::make_shared<droid::GradientDrawable>(droid::GradientDrawable::TOP_BOTTOM, colors);
  drawable->setShape(droid::GradientDrawable::RECTANGLE);
  drawable->setCornerRadius(radius);
  drawable->setStroke(strokeWidth, static_cast<int>(vip ? 0xFFA86F0Cu : 0xFF1E4A87u));
  return drawable;
}

}  // namespace orvek
