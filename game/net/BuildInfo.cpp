/*
 * Turns the build settings into the BuildInfo constants; a setting the build leaves out becomes an
 * empty text.
 */
#include "game/net/BuildInfo.h"

#ifndef ORVEK_API_BASE
#define ORVEK_API_BASE ""
#endif
#ifndef ORVEK_UPDATE_KEY
#define ORVEK_UPDATE_KEY ""
#endif
#ifndef ORVEK_PAYMENT_HOSTS
#define ORVEK_PAYMENT_HOSTS ""
#endif
#ifndef ORVEK_TRUST_FILE
#define ORVEK_TRUST_FILE ""
#endif

namespace orvek {

const std::string BuildInfo::VERSION = "1.0.74";
const std::string BuildInfo::PLATFORM = "linux";
const std::string BuildInfo::BASE = ORVEK_API_BASE;
const std::string BuildInfo::UPDATE_KEY = ORVEK_UPDATE_KEY;
const std::string BuildInfo::TRUST_FILE = ORVEK_TRUST_FILE;
const std::string BuildInfo::PAYMENT_HOSTS = ORVEK_PAYMENT_HOSTS;
// Must stay below VERSION: objects of one file are initialised in the order of their definitions.
const std::string BuildInfo::USER_AGENT = "OrvekDevizu-Linux/" + BuildInfo::VERSION;

}  // namespace orvek
