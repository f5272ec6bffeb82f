/*
 * Builds the shared stream algorithms on a single virtual ranged read and supplies file-backed and
 * in-memory sources and sinks. The file streams open through one helper, keep the descriptor in a
 * shared handle, and fetch it again for each read, write, skip, size query or sync, so use after
 * close throws instead of touching a stale number. Write ranges pass a common bounds check before
 * a pointer is formed. The whole-file helpers at the end are built on the file output stream, the
 * replacing one going through a temporary that is moved over the target.
 */
#include "droid/data/streams.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/paths.h"
#include "droid/lang/unicode.h"

namespace droid {
namespace {

constexpr int kCopyChunk = 16384;
constexpr int kSkipChunk = 2048;
// One write(2) call moves at most this much; the rest goes in further calls.
constexpr size_t kWriteChunk = size_t{1} << 30;

[[noreturn]] void throwClosed() { throw IOException("Stream Closed"); }

[[noreturn]] void throwSystem(const char* what, int code) {
  throw IOException(std::string(what) + core::lastErrorText(code));
}

// The directory check and open shared by both file streams.
std::shared_ptr<detail::FileHandle> openStream(const File& file, int flags) {
  if (!file.path.empty()) {
    // Opening a directory read-only succeeds on POSIX, so without this query the mistake would
    // surface only at the first read.
    detail::FileInfo info = detail::query(file.path);
    if (info.exists && info.directory) {
      throw FileNotFoundException(file.path + " (Is a directory)");
    }
  }
  int fd = detail::openPath(file.path, flags);
  if (fd < 0) {
    throw FileNotFoundException(file.path + " (" + detail::fileReason(errno) + ")");
  }
  return std::make_shared<detail::FileHandle>(fd);
}

}  // namespace

int InputStream::read() {
  // The byte is unsigned, so 0xFF comes back as 255 and cannot be confused with the end marker -1.
  uint8_t byte = 0;
  int n;
  do {
    n = read(&byte, 0, 1);
  } while (n == 0);
  return n < 0 ? -1 : byte;
}

// Skips by reading into a scratch buffer and dropping the bytes: skip(5000) asks for 2048, 2048
// and 904 when reads are full. Reaching the end early gives a smaller result, not an exception.
long long InputStream::skip(long long n) {
  if (n <= 0) return 0;
  uint8_t scratch[kSkipChunk];
  long long remaining = n;
  while (remaining > 0) {
    int count = read(scratch, 0, static_cast<int>(std::min<long long>(remaining, kSkipChunk)));
    if (count < 0) break;
    remaining -= count;
  }
  return n - remaining;
}

std::vector<uint8_t> InputStream::readAllBytes() {
  std::vector<uint8_t> bytes;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyChunk]);
  for (;;) {
    int count = read(buffer.get(), 0, kCopyChunk);
    if (count < 0) break;
    bytes.insert(bytes.end(), buffer.get(), buffer.get() + count);
  }
  return bytes;
}

std::vector<uint8_t> InputStream::readNBytes(int length) {
  if (length < 0) throw IllegalArgumentException("len < 0");
  std::vector<uint8_t> bytes;
  if (length == 0) return bytes;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[kCopyChunk]);
  // Short reads are added up until length is met or the data ends, so the result can be shorter
  // than asked. For 40000 the full requests are 16384, 16384 and 7232.
  while (bytes.size() < static_cast<size_t>(length)) {
    int want = std::min(length - static_cast<int>(bytes.size()), kCopyChunk);
    int count = read(buffer.get(), 0, want);
    if (count < 0) break;
    bytes.insert(bytes.end(), buffer.get(), buffer.get() + count);
  }
  return bytes;
}

// A caller's -1 converted to size_t lands above PTRDIFF_MAX and is refused. The subtraction comes
// last because it is only meaningful once offset is known not to exceed kMax.
void OutputStream::checkRange(size_t offset, size_t length) {
  constexpr size_t kMax = static_cast<size_t>(PTRDIFF_MAX);
  if (offset > kMax || length > kMax || length > kMax - offset) {
    throw IndexOutOfBoundsException("offset/length");
  }
}

namespace detail {

FileHandle::~FileHandle() { close(); }

void FileHandle::close() {
  if (fd >= 0) {
    ::close(fd);
    // Resetting fd to -1 makes a second close, including the one from the destructor, do nothing;
    // closing the old number again could hit an unrelated file that has since reused it.
    fd = -1;
  }
}

}  // namespace detail

FileInputStream::FileInputStream(const File& file) : handle_(openStream(file, O_RDONLY)) {}

int FileInputStream::openFd() const {
  if (!handle_ || handle_->fd < 0) throwClosed();
  return handle_->fd;
}

int FileInputStream::read(uint8_t* buffer, int offset, int length) {
  const int fd = openFd();
  if ((offset | length) < 0) throw IndexOutOfBoundsException("offset/length");
  if (length == 0) return 0;
  for (;;) {
    ssize_t n = ::read(fd, buffer + offset, static_cast<size_t>(length));
    if (n > 0) return static_cast<int>(n);
    if (n == 0) return -1;
    if (errno != EINTR) throwSystem("read: ", errno);
  }
}

void FileInputStream::close() {
  if (handle_) handle_->close();
}

int FileInputStream::available() {
  const int fd = openFd();
  struct stat st;
  if (::fstat(fd, &st) != 0) return 0;
  off_t position = ::lseek(fd, 0, SEEK_CUR);
  if (position < 0) return 0;
  long long left = static_cast<long long>(st.st_size) - position;
  if (left < 0) return 0;
  return left >= 2147483647LL ? 2147483647 : static_cast<int>(left);
}

long long FileInputStream::skip(long long n) {
  const int fd = openFd();
  off_t before = ::lseek(fd, 0, SEEK_CUR);
  if (before < 0) throwSystem("skip: ", errno);
  // Moves the file position without reading, so unlike the base version it does not stop at the
  // end of the file, and a negative n moves backwards.
  off_t after = ::lseek(fd, static_cast<off_t>(n), SEEK_CUR);
  if (after < 0) throwSystem("skip: ", errno);
  return static_cast<long long>(after) - before;
}

FileOutputStream::FileOutputStream(const File& file, bool append)
    : handle_(openStream(file, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC))) {}

int FileOutputStream::openFd() const {
  if (!handle_ || handle_->fd < 0) throwClosed();
  return handle_->fd;
}

void FileOutputStream::write(const uint8_t* buffer, size_t offset, size_t length) {
  const int fd = openFd();
  checkRange(offset, length);
  const uint8_t* data = buffer + offset;
  while (length > 0) {
    ssize_t n = ::write(fd, data, std::min(length, kWriteChunk));
    if (n < 0) {
      if (errno == EINTR) continue;
      throwSystem("write: ", errno);
    }
    data += n;
    length -= static_cast<size_t>(n);
  }
}

void FileOutputStream::close() {
  if (handle_) handle_->close();
}

void FileOutputStream::sync() {
  const int fd = openFd();
  if (::fsync(fd) != 0) throwSystem("sync failed: ", errno);
}

int ByteArrayInputStream::read(uint8_t* buffer, int offset, int length) {
  if ((offset | length) < 0) throw IndexOutOfBoundsException("offset/length");
  // The end test precedes the length test, so a zero-length read at the end gives -1, while
  // FileInputStream gives 0.
  if (position_ >= bytes_.size()) return -1;
  if (length == 0) return 0;
  size_t count = std::min(static_cast<size_t>(length), bytes_.size() - position_);
  std::memcpy(buffer + offset, bytes_.data() + position_, count);
  position_ += count;
  return static_cast<int>(count);
}

int ByteArrayInputStream::available() {
  size_t left = bytes_.size() - std::min(position_, bytes_.size());
  return left >= 2147483647u ? 2147483647 : static_cast<int>(left);
}

void ByteArrayOutputStream::write(const uint8_t* buffer, size_t offset, size_t length) {
  checkRange(offset, length);
  if (length == 0) return;
  bytes_.insert(bytes_.end(), buffer + offset, buffer + offset + length);
}

void Files::write(const File& f, const std::vector<uint8_t>& bytes) {
  FileOutputStream out(f, false);
  out.write(bytes.data(), 0, bytes.size());
  out.close();
}

void Files::writeString(const File& f, const std::string& text) { write(f, jstr::utf8Bytes(text)); }

void Files::writeReplacing(const File& temporary, const File& target,
                           const std::vector<uint8_t>& bytes) {
  try {
    FileOutputStream out(temporary, false);
    try {
      out.write(bytes.data(), 0, bytes.size());
      // Syncing before the move puts the contents on disk before the target name can refer to
      // them. The target is untouched until then, and a failure removes the temporary and
      // rethrows.
      out.sync();
      out.close();
    } catch (...) {
      try {
        out.close();
      } catch (...) {
      }
      throw;
    }
    move(temporary, target, true, true);
  } catch (...) {
    deleteIfExists(temporary);
    throw;
  }
}

}  // namespace droid
