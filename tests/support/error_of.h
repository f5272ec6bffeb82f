#pragma once
// The message a call throws, for tests that check failure texts.

#include <exception>
#include <functional>
#include <string>

namespace test {

// The message of whatever the call throws, or "" when it returns normally.
inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// The message of the E the call throws; "<other: …>" for another exception
// and "<no failure>" when it returns normally.
template <class E, class F>
std::string failure(F&& f) {
  try {
    f();
  } catch (const E& e) {
    return e.what();
  } catch (...) {
    try {
      throw;
    } catch (const std::exception& e) {
      return std::string("<other: ") + e.what() + ">";
    } catch (...) {
      return "<other>";
    }
  }
  return "<no failure>";
}

}  // namespace test
