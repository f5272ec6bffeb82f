/*
 * Checks how an account's VIP end, in seconds since the epoch, becomes a yes or no, a local date
 * in day, month, year parts, and the label and badge drawn for it. The date depends on the
 * process-wide TZ variable, so those cases run inside a Zone, which restores it on leaving scope.
 */
#include "game/login/AccountStatus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace orvek {
namespace {

// Sets TZ for one test and puts it back.
class Zone {
 public:
  explicit Zone(const char* tz) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    // The text is copied before setenv, which may invalidate the pointer getenv returned.
    if (had_) old_ = old;
    setenv("TZ", tz, 1);
    // tzset makes the C library take up the changed TZ.
    tzset();
  }
  ~Zone() {
    // An unset TZ is kept apart from an empty one, so the destructor removes the variable instead
    // of setting it to "".
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

std::vector<std::string> texts(const std::vector<droid::Obj>& values) {
  std::vector<std::string> out;
  for (const droid::Obj& v : values) out.push_back(v.toString());
  return out;
}

TEST(AccountStatus, VipWhileTheEndLiesAhead) {
  const double now = static_cast<double>(droid::System::currentTimeMillis()) / 1000.0;
  EXPECT_TRUE(AccountStatus::vip(now + 1));
  EXPECT_FALSE(AccountStatus::vip(now - 1));
  EXPECT_FALSE(AccountStatus::vip(0));
  // Infinity and 1e300 lie ahead of now, yet they do not count as VIP, and date throws for all
  // four values.
  for (double odd : {std::numeric_limits<double>::quiet_NaN(),
                     std::numeric_limits<double>::infinity(), 1e300, -1e300}) {
    EXPECT_FALSE(AccountStatus::vip(odd)) << odd;
    EXPECT_THROW(AccountStatus::date(odd), droid::IllegalStateException) << odd;
  }
}

TEST(AccountStatus, DateIsLocalAndCutsTheFraction) {
  const struct {
    const char* tz;
    std::vector<std::string> expected;
  } zones[] = {
      {"UTC", {"01", "01", "2026"}},
      {"<-03>3", {"31", "12", "2025"}},
      {"<+09>-9", {"01", "01", "2026"}},
  };
  // 1767225600 is midnight UTC on 1 January 2026. POSIX zone offsets count westwards, so "<-03>3"
  // is three hours behind UTC and still shows 31 December.
  for (const auto& zone : zones) {
    Zone z(zone.tz);
    EXPECT_EQ(texts(AccountStatus::date(1767225600.0)), zone.expected) << zone.tz;
    EXPECT_EQ(texts(AccountStatus::date(1767225600.9994)), zone.expected) << zone.tz;
  }
  Zone utc("UTC");
  // 0.9995 s round up to the next whole second, which is still that day.
  EXPECT_EQ(texts(AccountStatus::date(1767225599.9995)),
            (std::vector<std::string>{"01", "01", "2026"}));
  // 0.9994 s stays below the rounding step, so the date remains 31 December.
  EXPECT_EQ(texts(AccountStatus::date(1767225599.9994)),
            (std::vector<std::string>{"31", "12", "2025"}));
}

TEST(AccountStatus, LabelColourAndBadge) {
  EXPECT_EQ(AccountStatus::label(true, "VIP até 01/01/2026"), "\u265B VIP até 01/01/2026");
  EXPECT_EQ(AccountStatus::label(false, "Conta grátis"), "Conta grátis");
  // With the alpha byte at FF the colour is negative as a signed int, so it is compared as
  // unsigned.
  EXPECT_EQ(static_cast<unsigned>(AccountStatus::textColor(true)), 0xFF3D2400u);
  EXPECT_EQ(static_cast<unsigned>(AccountStatus::textColor(false)), 0xFFFFFFFFu);

  auto free = AccountStatus::badge(false, 11, 1);
  // The casts are required: braces do not allow narrowing an unsigned constant that does not fit
  // an int.
  EXPECT_EQ(free->colors,
            (std::vector<int>{static_cast<int>(0xFF6AA1E8u), static_cast<int>(0xFF2F63ADu)}));
  EXPECT_EQ(free->orientation, droid::GradientDrawable::TOP_BOTTOM);
  EXPECT_EQ(free->strokeWidth, 1);
  EXPECT_EQ(static_cast<unsigned>(free->strokeColor), 0xFF1E4A87u);
  EXPECT_FLOAT_EQ(free->cornerRadius, 11.0f);
  auto vip = AccountStatus::badge(true, 5, 2);
  EXPECT_EQ(vip->colors,
            (std::vector<int>{static_cast<int>(0xFFFFE9A0u), static_cast<int>(0xFFE8A92Cu)}));
  EXPECT_EQ(static_cast<unsigned>(vip->strokeColor), 0xFFA86F0Cu);
  EXPECT_EQ(vip->strokeWidth, 2);
}

}  // namespace
}  // namespace orvek
