#pragma once
// Transport failures of the game socket. The web API client's transport
// declares the same classes; this header stands in until they are shared.

#if __has_include("game/net/NetErrors.h")
#include "game/net/NetErrors.h"
#else
#include "droid/lang/exceptions.h"

namespace orvek {

DROID_DECLARE_EXCEPTION(SocketException, droid::IOException, "java.net.SocketException");
DROID_DECLARE_EXCEPTION(UnknownHostException, droid::IOException, "java.net.UnknownHostException");

}  // namespace orvek
#endif
