// POSIX socket calls of the game connection.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "game/net/GameSocket.h"
#include "game/net/NetErrors.h"

namespace orvek {

namespace {

// A negative handle stands for none, so callers can pass the -1 they start from without a test.
void closeHandle(int fd) {
  if (fd >= 0) ::close(fd);
}

// Reads the current flags first and changes O_NONBLOCK alone, so the handle's other status flags
// survive.
void setBlocking(int fd, bool blocking) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) fail(errno, false);
  const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  if (::fcntl(fd, F_SETFL, wanted) < 0) fail(errno, false);
}

// Stores a new handle in the connection, replacing the handle of an earlier
// attempt; a connection closed meanwhile refuses it.
void store(GameSocket::Connection& connection, int fd) {
  int old = -1;
  {
    // The lock makes the test of closed and the assignment one step against shutSocket: either
    // closed is seen here, or shutSocket finds the new handle. A refused handle is closed here
    // because the connection never came to own it.
    std::lock_guard<std::mutex> hold(connection.socketLock);
    if (connection.closed) {
      closeHandle(fd);
      throw SocketException("Socket is closed");
    }
    if (connection.users == 0) {
      old = connection.socket;
    }
    connection.socket = fd;
  }
  closeHandle(old);
}

// One attempt on one address; the deadline is shared by all attempts.
void attempt(GameSocket::Connection& connection, const addrinfo& address, const std::string& host,
             int timeoutMillis, long long deadline) {
  const int fd =
      ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC, address.ai_protocol);
  if (fd < 0) fail(errno, false);
  store(connection, fd);
  // Counts this attempt as a user, so a shutSocket during the wait leaves the close to ~Use and
  // the descriptor number cannot be reused under the poll.
  Use use(connection);
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
  // Non-blocking, so that connect returns at once and the waiting is done in the poll loop, which
  // watches the deadline and the closing flag.
  setBlocking(fd, false);
  int result;
  do {
    result = ::connect(fd, address.ai_addr, address.ai_addrlen);
  } while (result < 0 && errno == EINTR);
  if (result < 0) {
    // EALREADY turns up when a connect interrupted by a signal is called again: the first call is
    // still under way.
    if (errno != EINPROGRESS && errno != EALREADY) fail(errno, false);
    for (;;) {
      if (connection.closing.load()) throw SocketException("Socket closed");
      const long long remaining = deadline - droid::SystemClock::uptimeMillis();
      if (remaining <= 0) {
        throw droid::SocketTimeoutException("failed to connect to " + host + " after " +
                                            std::to_string(timeoutMillis) + "ms");
      }
      pollfd wait{fd, POLLOUT, 0};
      // Waits in slices of at most 100 ms so that a close is noticed soon. With 250 ms left the
      // slices are about 100, 100 and 50, and then the timeout is thrown.
      const int ready = ::poll(&wait, 1, static_cast<int>(std::min(remaining, 100LL)));
      if (ready < 0) {
        if (errno == EINTR) continue;
        fail(errno, false);
      }
      if (ready > 0) break;
    }
    if (connection.closing.load()) throw SocketException("Socket closed");
    // A writable socket has only finished connecting; SO_ERROR tells whether it succeeded, and
    // holds an errno value that fail can translate.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) < 0) fail(errno, false);
    if (error != 0) fail(error, false);
  }
  // receiveSome and sendAll count on blocking calls; on a non-blocking socket an empty buffer
  // would be reported as a timeout.
  setBlocking(fd, true);
}

}  // namespace

GameSocket::Connection::~Connection() { closeHandle(socket); }

// Pins the handle for the length of one operation. The throw comes before the count is raised, and
// a constructor that throws gets no destructor call, so users stays balanced.
Use::Use(GameSocket::Connection& connection) : connection(connection) {
  std::lock_guard<std::mutex> hold(connection.socketLock);
  if (connection.closed || connection.socket < 0) throw SocketException("Socket closed");
  ++connection.users;
  socket = connection.socket;
}

Use::~Use() {
  int toClose = -1;
  {
    std::lock_guard<std::mutex> hold(connection.socketLock);
    --connection.users;
    // The last user out after a shutSocket closes the handle; setting it to -1 keeps ~Connection
    // from closing it again.
    if (connection.closed && connection.users == 0 && connection.socket >= 0) {
      toClose = connection.socket;
      connection.socket = -1;
    }
  }
  closeHandle(toClose);
}

// Turns an errno value into the exception callers catch. EAGAIN counts as a timeout because a
// blocking recv gives it when SO_RCVTIMEO runs out.
[[noreturn]] void fail(int code, bool reading) {
  switch (code) {
    case EBADF:
    case ENOTSOCK:
    case ECONNABORTED:
    case ESHUTDOWN:
    case ECANCELED:
    case EINTR:
      throw SocketException("Socket closed");
    case ECONNRESET:
    case EPIPE:
      throw ResetByServerException("Connection reset");
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT:
      throw droid::SocketTimeoutException(reading ? "Read timed out" : "connect timed out");
    case ECONNREFUSED:
      throw SocketException("Connection refused");
    case ENETUNREACH:
    case EHOSTUNREACH:
      throw SocketException("Network is unreachable");
    default:
      throw SocketException("Socket error " + std::to_string(code));
  }
}

void connectSocket(GameSocket::Connection& connection, const std::string& host, int port,
                   int timeoutMillis) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  // A NUL inside the name would end c_str() early and look up a different, shorter host.
  if (host.find('\0') != std::string::npos ||
      ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
    if (found) ::freeaddrinfo(found);
    throw UnknownHostException(host);
  }
  // Starts after the lookup, so name resolution does not use up timeoutMillis. With 5000 ms, a
  // first address refused after 1200 ms leaves 3800 ms for the others.
  const long long deadline = droid::SystemClock::uptimeMillis() + timeoutMillis;
  std::exception_ptr last;
  try {
    for (addrinfo* address = found; address; address = address->ai_next) {
      try {
        attempt(connection, *address, host, timeoutMillis, deadline);
        last = nullptr;
        break;
      } catch (const droid::SocketTimeoutException&) {
        throw;
      } catch (const SocketException&) {
        // A closed connection ends the attempts; a refused address tries the next.
        if (connection.closing.load() || connection.closed) throw;
        last = std::current_exception();
      }
    }
  } catch (...) {
    ::freeaddrinfo(found);
    throw;
  }
  ::freeaddrinfo(found);
  // Set only when no address connected; the failure of the last one tried is reported.
  if (last) std::rethrow_exception(last);
}

void setReceiveTimeout(GameSocket::Connection& connection, int millis) {
  Use use(connection);
  timeval limit{};
  // 1500 ms becomes 1 s and 500000 µs; 0 leaves both fields zero, which means no timeout.
  limit.tv_sec = millis / 1000;
  limit.tv_usec = (millis % 1000) * 1000;
  if (::setsockopt(use.handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit) < 0) {
    fail(errno, false);
  }
}

// Makes one successful recv, which may bring fewer bytes than size; 0 is the end of the stream.
size_t receiveSome(GameSocket::Connection& connection, uint8_t* buffer, size_t size) {
  Use use(connection);
  for (;;) {
    const ssize_t got = ::recv(use.handle(), buffer, size, 0);
    if (got >= 0) return static_cast<size_t>(got);
    if (errno == EINTR) continue;
    // A socket shut down by a close reads as the end of the stream or an error.
    if (connection.closing.load()) throw SocketException("Socket closed");
    fail(errno, true);
  }
}

void sendAll(GameSocket::Connection& connection, const uint8_t* data, size_t size) {
  Use use(connection);
  size_t done = 0;
  while (done < size) {
    // send may take part of the data: if 600 of 1000 bytes go, the next round sends 400 from
    // offset 600. MSG_NOSIGNAL turns a broken connection into EPIPE instead of a SIGPIPE signal.
    const ssize_t sent = ::send(use.handle(), data + done, size - done, MSG_NOSIGNAL);
    if (sent < 0) {
      if (errno == EINTR) continue;
      if (connection.closing.load()) throw SocketException("Socket closed");
      fail(errno, false);
    }
    done += static_cast<size_t>(sent);
  }
}

bool shutSocket(GameSocket::Connection& connection) {
  bool expected = false;
  // The exchange lets one caller through and raises closing before the lock is taken, so the waits
  // and failing calls of other threads can already see it. With users present the socket is shut
  // down, which wakes blocked calls, and ~Use closes it.
  if (!connection.closing.compare_exchange_strong(expected, true)) return false;
  int toClose = -1;
  {
    std::lock_guard<std::mutex> hold(connection.socketLock);
    connection.closed = true;
    if (connection.socket >= 0) {
      if (connection.users > 0) {
        ::shutdown(connection.socket, SHUT_RDWR);
      } else {
        toClose = connection.socket;
        connection.socket = -1;
      }
    }
  }
  closeHandle(toClose);
  return true;
}

}  // namespace orvek
