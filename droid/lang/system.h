#pragma once
// The runtime's view of the system it runs on: the user's locale, the clocks,
// random numbers and exact rounding, and the text log.
//
// Each concern keeps its system calls in its own file: system_locale.cpp
// (locale environment), system_clock.cpp (clocks, sleep, random source),
// system_math.cpp (pure rounding), system_log.cpp (data folder and log file),
// system_memory.cpp (memory in large pages).

#include <cstddef>
#include <string>
#include <vector>

namespace droid {

// A language with an optional script and region, held as one language tag
// ("pt-BR", "zh-Hant-TW"). The tag is kept exactly as given; "-" and "_" are
// both read as separators.
class Locale {
 public:
  Locale() = default;
  explicit Locale(std::string languageTag) : tag(std::move(languageTag)) {}
  // language + "-" + country, or the language alone when the country is empty.
  Locale(const std::string& language, const std::string& country)
      : tag(country.empty() ? language : language + "-" + country) {}

  // The lower-cased language subtag ("" for the empty tag and for "und").
  std::string getLanguage() const;
  // The upper-cased region subtag (two letters or three digits), or "".
  std::string getCountry() const;

  // The process default, read from the environment on the first call and kept
  // for the life of the process (LC_ALL, then LC_MESSAGES, then LANG; "C",
  // "POSIX" or nothing set gives en-US).
  static Locale getDefault();

  bool operator==(const Locale&) const = default;

  static const Locale ROOT;     // ""
  static const Locale ENGLISH;  // "en"
  static const Locale US;       // "en-US"

  std::string tag;
};

namespace core {

// The pieces of a language tag split at every "-" and "_" (empty pieces kept).
std::vector<std::string> subtags(const std::string& tag);

// The language tag for a POSIX locale value such as "pt_BR.UTF-8@euro"
// ("pt-BR"); "C", "POSIX" and the empty value give "en-US".
std::string localeTagFromPosix(const std::string& value);

// The program's data folder: "$XDG_DATA_HOME/Orvek Devizu" when XDG_DATA_HOME
// is an absolute path, else "$HOME/.local/share/Orvek Devizu"; "" when neither
// is set. Only computes the path; nothing is created.
std::string dataFolder();

// Creates the folder and any missing parents with mode 0700 (existing folders
// are left as they are). False when the folder does not exist afterwards.
bool makePrivateFolders(const std::string& path);

// The size of a large page of memory, and the alignment of largePageMemory.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

// `bytes` (a multiple of kLargePage) of memory from the allocator, aligned to
// kLargePage and marked for the system's large pages where it has them, so
// that a pool holding a large tree of small blocks takes fewer
// address-translation misses; null when refused.
void* largePageMemory(std::size_t bytes) noexcept;
// Gives back memory from largePageMemory.
void releaseLargePageMemory(void* memory) noexcept;

}  // namespace core

class System {
 public:
  // Monotonic nanoseconds (CLOCK_MONOTONIC); meaningful only as differences.
  static long long nanoTime() noexcept;
  // Milliseconds since 1970-01-01T00:00:00Z.
  static long long currentTimeMillis() noexcept;
  // Copies size bytes; the ranges may overlap.
  static void arraycopy(const void* source, void* destination, size_t size) noexcept;
};

class SystemClock {
 public:
  // Monotonic milliseconds since the runtime started: the time base of the
  // looper, animations and timers. A test clock, when set, replaces it.
  static long long uptimeMillis() noexcept;
  // Monotonic milliseconds with the clock's own origin, counting on while
  // the machine sleeps. A test clock, when set, replaces it.
  static long long elapsedRealtime() noexcept;
  // Blocks the calling thread; 0 or less returns at once, longer than
  // 2147483647 ms is capped there.
  static void sleep(long long millis) noexcept;

  // Test seam: freezes uptimeMillis at the given value until it is changed
  // again or the real clock is restored. Safe from any thread.
  static void setUptimeForTesting(long long millis) noexcept;
  // Moves the frozen test clock forward (it must have been set).
  static void advanceUptimeForTesting(long long millis) noexcept;
  // Restores the real monotonic clock.
  static void resetUptimeForTesting() noexcept;
  // The same three for elapsedRealtime, independent of the uptime clock.
  static void setElapsedForTesting(long long millis) noexcept;
  static void advanceElapsedForTesting(long long millis) noexcept;
  static void resetElapsedForTesting() noexcept;
};

namespace jmath {

// Uniform in [0, 1): 53 bits of a draw of a shared MT19937-64 generator seeded
// from the system's random source.
double random();
// The length of (x, y), truncated; 2147483647 at most.
int hypotInt(int x, int y) noexcept;
// The exact value of the double rounded half up (ties away from zero) at
// `scale` decimal places (a negative scale rounds to tens, hundreds...).
// NaN and the infinities throw NumberFormatException "Infinite or NaN".
double roundHalfUp(double value, int scale);
// The exact value rounded half up to `digits` significant digits (0 or less:
// unchanged).
double roundSignificantHalfUp(double value, int digits);
// The exact value rounded half up at `scale` places, in plain notation with
// exactly `scale` fraction digits ("0.10000000000000000555").
std::string bigDecimalPlainString(double value, int scale);

}  // namespace jmath

// The text log: every line goes to "<data folder>/logs/orvek-devizu.log" and,
// when standard error is a terminal, to standard error. Never throws.
class Log {
 public:
  static void e(const std::string& tag, const std::string& message);
  static void w(const std::string& tag, const std::string& message);
  static void i(const std::string& tag, const std::string& message);
  static void d(const std::string& tag, const std::string& message);
};

namespace core {
// The prefix of a log line: "YYYY-MM-DD hh:mm:ss.mmm " + the thread id padded
// to 5 columns + " " + the level letter + " ".
std::string logPrefix(int year, int month, int day, int hour, int minute, int second,
                      int millisecond, unsigned long threadId, char level);
}  // namespace core

}  // namespace droid
