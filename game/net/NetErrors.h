#pragma once
// The transport failures of the network client: the web API client, the game
// connection and the updater raise them, and the API client's localizedError
// turns them into texts for the player.

#include "droid/lang/exceptions.h"

namespace orvek {

DROID_DECLARE_EXCEPTION(SSLException, droid::IOException, "javax.net.ssl.SSLException");
DROID_DECLARE_EXCEPTION(SocketException, droid::IOException, "java.net.SocketException");
DROID_DECLARE_EXCEPTION(UnknownHostException, droid::IOException, "java.net.UnknownHostException");
DROID_DECLARE_EXCEPTION(URISyntaxException, droid::Exception, "java.net.URISyntaxException");

}  // namespace orvek
