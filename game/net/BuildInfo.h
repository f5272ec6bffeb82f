#pragma once
// Build constants seen by every game unit. BASE and UPDATE_KEY belong to the
// deployment: they come from the build settings ORVEK_API_BASE and
// ORVEK_UPDATE_KEY and are empty in a build that sets neither. A build for
// the local world (ORVEK_LOCAL_WORLD) gets the world's base, key and CA file.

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
  // A PEM file of the CA that the client trusts instead of the system's; set
  // only in a build for the local world, empty otherwise.
  static const std::string TRUST_FILE;
  // The hosts whose https pages the real-money shop may open for a payment,
  // ";"-separated and in lower case (the build setting ORVEK_PAYMENT_HOSTS;
  // "127.0.0.1" for the local world). Empty: no payment page opens.
  static const std::string PAYMENT_HOSTS;
  // "OrvekDevizu-Linux/" + VERSION: the User-Agent of every HTTP request.
  static const std::string USER_AGENT;
};

}  // namespace orvek
