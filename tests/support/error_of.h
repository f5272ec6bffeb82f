#pragma once
// The message a call throws, or "" when it returns normally.

#include <exception>
#include <functional>
#include <string>

namespace test {

inline std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace test
