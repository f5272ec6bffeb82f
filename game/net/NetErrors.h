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

// The causes a refusal names to the player, each under the class name of the
// failure it refines (so that the failure log keeps what it kept):
// a game frame this client cannot read (malformed, nested too deeply, over
// the decoding budget, a number that is none);
DROID_DECLARE_EXCEPTION(UnreadableStateException, droid::IOException, "java.io.IOException");
// a web API success whose body is no JSON object (an empty 204, a page);
DROID_DECLARE_EXCEPTION(UnreadableReplyException, droid::JSONException, "org.json.JSONException");
// a game frame of a kind this client does not know;
DROID_DECLARE_EXCEPTION(UnknownFrameException, droid::IOException, "java.io.IOException");
// the game server's error frame, its text as decoded: a text the bundles
// know is shown as theirs, any other as a refusal by the server;
DROID_DECLARE_EXCEPTION(ServerErrorException, droid::IOException, "java.io.IOException");
// the game server's end of the game connection once it was reached;
DROID_DECLARE_EXCEPTION(ClosedByServerException, droid::EOFException, "java.io.EOFException");
// a web API reply the server ended before it was whole (nothing, or part);
DROID_DECLARE_EXCEPTION(ReplyEndedException, droid::IOException, "java.io.IOException");
// the game server's reset of the game connection (the peer's end, not the
// player's network).
DROID_DECLARE_EXCEPTION(ResetByServerException, SocketException, "java.net.SocketException");

}  // namespace orvek
