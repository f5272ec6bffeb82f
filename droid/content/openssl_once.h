#pragma once
// OpenSSL is started once per process without its exit-time cleanup. That
// cleanup frees the library's per-thread state at exit while worker threads
// (executors, transfers) may still be ending and freeing their own share of it,
// a double free. Every user of OpenSSL in the client (the seal, digests,
// signatures, libcurl's transfers) calls this before its first OpenSSL call; the
// library's memory is then left to the process's end.
namespace droid {

void openSslOnce();

}  // namespace droid
