#pragma once
// Build constants seen by every game unit. BASE and UPDATE_KEY belong to the
// deployment: they come from the build settings ORVEK_API_BASE and
// ORVEK_UPDATE_KEY and are empty in a build that sets neither.

#include <string>

namespace orvek {

struct BuildInfo {
  static const std::string VERSION;  // "1.0.74"
  static constexpr int CODE = 70;
  static const std::string PLATFORM;  // "linux"
  // The default base URL of the web API (an https address without a trailing slash).
  static const std::string BASE;
  // The public key of update manifests: Base64 of a DER SubjectPublicKeyInfo.
  static const std::string UPDATE_KEY;
  // "OrvekDevizu-Linux/" + VERSION: the User-Agent of every HTTP request.
  static const std::string USER_AGENT;
};

}  // namespace orvek
