#pragma once
// Byte streams with the platform's stream behaviour: the abstract bases, the
// file streams over POSIX file descriptors and the in-memory streams.
//
// Streams are held through std::shared_ptr and never copied. Reads take int
// ranges as the platform's streams do; writes take size_t ranges and write in
// pieces, so any buffer the process holds can be written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "droid/data/io.h"

namespace droid {

class InputStream {
 public:
  InputStream() = default;
  InputStream(const InputStream&) = delete;
  InputStream& operator=(const InputStream&) = delete;
  virtual ~InputStream() = default;

  // Reads up to length bytes into buffer + offset; the count, or -1 at the end.
  // A length above 0 gives at least 1 byte or -1.
  virtual int read(uint8_t* buffer, int offset, int length) = 0;
  // One byte as 0 to 255, or -1 at the end.
  virtual int read();
  virtual void close() {}
  virtual int available() { return 0; }
  virtual long long skip(long long n);

  std::vector<uint8_t> readAllBytes();
  std::vector<uint8_t> readNBytes(int length);
};

// Closes a stream when the scope ends. A failure to close is swallowed: what
// was read before decides the outcome.
class ClosingGuard {
 public:
  explicit ClosingGuard(InputStream& stream) : stream_(stream) {}
  ClosingGuard(const ClosingGuard&) = delete;
  ClosingGuard& operator=(const ClosingGuard&) = delete;
  ~ClosingGuard() {
    try {
      stream_.close();
    } catch (...) {
    }
  }

 private:
  InputStream& stream_;
};

class OutputStream {
 public:
  OutputStream() = default;
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;
  virtual ~OutputStream() = default;

  // Writes the length bytes at buffer + offset.
  virtual void write(const uint8_t* buffer, size_t offset, size_t length) = 0;
  virtual void flush() {}
  virtual void close() {}

 protected:
  // Refuses a range that a negative number turned into (either value above
  // PTRDIFF_MAX) or whose end overflows: IndexOutOfBoundsException "offset/length".
  static void checkRange(size_t offset, size_t length);
};

namespace detail {
// An open file descriptor shared by a file stream; the last holder closes it.
struct FileHandle {
  explicit FileHandle(int descriptor) : fd(descriptor) {}
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  void close();
  int fd;
};
}  // namespace detail

class FileInputStream : public InputStream {
 public:
  explicit FileInputStream(const File& file);
  int read(uint8_t* buffer, int offset, int length) override;
  using InputStream::read;
  void close() override;
  int available() override;
  long long skip(long long n) override;

 private:
  int openFd() const;
  std::shared_ptr<detail::FileHandle> handle_;
};

class FileOutputStream : public OutputStream {
 public:
  explicit FileOutputStream(const File& file, bool append = false);
  void write(const uint8_t* buffer, size_t offset, size_t length) override;
  void flush() override {}
  void close() override;
  // Makes the written bytes durable (fsync).
  void sync();

 private:
  int openFd() const;
  std::shared_ptr<detail::FileHandle> handle_;
};

class ByteArrayInputStream : public InputStream {
 public:
  explicit ByteArrayInputStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int read(uint8_t* buffer, int offset, int length) override;
  using InputStream::read;
  int available() override;

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

class ByteArrayOutputStream : public OutputStream {
 public:
  ByteArrayOutputStream() = default;
  void write(const uint8_t* buffer, size_t offset, size_t length) override;

  // The bytes collected so far.
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> toByteArray() const { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace droid
