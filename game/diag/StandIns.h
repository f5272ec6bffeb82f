#pragma once
// Stand-ins for two pieces of the network client that diagnostics reads: the
// build constants and the web API's failure of a reply outside 200-299. They
// keep the names' meaning and values so that swapping in the real ones is a
// change of these two definitions only.

#include <string>

#include "droid/lang/exceptions.h"

namespace orvek::detail {

// Stand-in for the build constants of the client.
struct BuildInfoStandIn {
  static constexpr const char* VERSION = "1.0.74";
  static constexpr int CODE = 70;
};

// Stand-in for the web API client's failure of a reply outside 200-299: the
// server's error text as its message and the HTTP status beside it.
class HttpFailureStandIn : public droid::IOException {
 public:
  HttpFailureStandIn(int httpStatus, const std::string& message)
      : droid::IOException(message), status(httpStatus) {}
  const char* javaName() const noexcept override { return "devizu.orvek.client.Api$HttpFailure"; }

  int status;
};

}  // namespace orvek::detail
