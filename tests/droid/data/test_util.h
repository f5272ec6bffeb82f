#pragma once
// Helpers shared by the data-layer tests: a temporary folder per test and a
// check of an exception's exact class and message.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "droid/data/io.h"
#include "support/temp_dir.h"

namespace testutil {

using testing_support::TempDir;

inline std::vector<uint8_t> bytesOf(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

inline unsigned modeOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Runs f and checks that it throws exactly the class E with the given message.
template <typename E, typename F>
void expectThrows(F&& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "nothing thrown, expected: " << message;
  } catch (const E& e) {
    EXPECT_EQ(typeid(e), typeid(E)) << "thrown " << typeid(e).name();
    EXPECT_EQ(std::string(e.what()), message);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "other exception " << typeid(e).name() << ": " << e.what();
  }
}

}  // namespace testutil
