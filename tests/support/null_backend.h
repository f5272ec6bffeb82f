#pragma once
// A presenter that takes every upload and draw and keeps nothing: what a
// frame costs on the client's side alone, with no GPU behind it.

#include <cstdint>
#include <string>

#include "render/backend.h"

namespace testing_support {

class NullBackend : public render::Backend {
 public:
  unsigned texture(const std::uint8_t*, int, int, int) override { return ++last_; }
  void update(unsigned, const std::uint8_t*, int, int, int, int, int) override {}
  void release(unsigned) override {}
  bool draw(const float*, int, int, int, bool) override { return true; }
  void setVsync(bool) override {}
  const char* api() const override { return "null"; }
  std::string deviceName() const override { return "null"; }

 private:
  unsigned last_ = 0;
};

}  // namespace testing_support
