#pragma once
// libasound's own messages (a machine without a sound card gets several at
// each opening of the audio device) go into the client's log, each text once
// per process, instead of onto standard error. Call once at start, before
// any audio opens; any thread.

namespace platform {

void routeAlsaMessages();

}  // namespace platform
