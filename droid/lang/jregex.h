#pragma once
// Regular expressions in the platform's syntax (java.util.regex), translated to
// ECMAScript and run by std::wregex. Every index counts UTF-16 code units of the
// text, like every string index of the runtime.
//
// The standard engine recurses once per character it consumes, so matching runs
// on a private deep stack with a depth guard, and texts longer than
// kMaxInputLength units are refused with droid::IllegalArgumentException.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace droid::jregex {

// The longest text (in UTF-16 units) that a matcher accepts.
inline constexpr int kMaxInputLength = 10000;

class Matcher;

class Pattern {
 public:
  // Flag bits; every other bit is accepted and ignored.
  static constexpr int CASE_INSENSITIVE = 2;
  static constexpr int MULTILINE = 8;
  static constexpr int DOTALL = 32;
  static constexpr int UNICODE_CASE = 64;

  struct Impl;

  Pattern() = default;

  // The compiled pattern, from the process-wide cache or newly built. A pattern
  // the syntax refuses, or the engine rejects, throws droid::IllegalArgumentException
  // "java.util.regex.PatternSyntaxException: <description> near: <pattern>".
  static Pattern compile(const std::string& pattern, int flags = 0);
  // Whether regex (flags 0) matches the whole input.
  static bool matches(const std::string& regex, const std::string& input);

  // The pattern text; empty for an empty handle.
  std::string pattern() const;
  // A new matcher over the text. Throws droid::NullPointerException "Pattern" for
  // an empty handle, droid::IllegalArgumentException for a text longer than
  // kMaxInputLength units.
  Matcher matcher(const std::string& input) const;
  // The pieces of the input around the matches; a positive limit gives at most
  // that many pieces, 0 drops trailing empty pieces, a negative limit keeps them.
  std::vector<std::string> split(const std::string& input, int limit) const;

 private:
  explicit Pattern(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
  friend class Matcher;
};

// A match state over one text. Copies share the state; a matcher belongs to one
// thread at a time. Every member throws droid::NullPointerException "Matcher"
// on an empty handle.
class Matcher {
 public:
  struct Impl;

  Matcher() = default;

  bool matches();
  bool lookingAt();
  bool find();

  std::string group() const;
  std::string group(int group) const;
  std::string group(const std::string& name) const;
  int start() const;
  int start(int group) const;
  int end() const;
  int end(int group) const;
  int groupCount() const;

  std::string replaceAll(const std::string& replacement);
  std::string replaceFirst(const std::string& replacement);

 private:
  explicit Matcher(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
  Impl& state() const;
  std::shared_ptr<Impl> impl_;
  friend class Pattern;
};

}  // namespace droid::jregex

namespace droid::jstr {

// The string forms of the pattern operations; the text comes first.
// Whether regex matches the whole text.
bool matches(const std::string& text, const std::string& regex);
std::string replaceFirst(const std::string& text, const std::string& regex,
                         const std::string& replacement);
std::string replaceAll(const std::string& text, const std::string& regex,
                       const std::string& replacement);
// A one-character separator (escaped or not) is split by a byte search over the
// UTF-8 text without the engine and without the length limit; any other regex
// takes the pattern path.
std::vector<std::string> split(const std::string& text, const std::string& regex, int limit);

}  // namespace droid::jstr
