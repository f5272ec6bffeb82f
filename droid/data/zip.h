#pragma once
// Zip archives (read only, ZIP64 included) and gzip streams (RFC 1952), with
// the platform's checks and messages. Deflate is zlib's.
//
// Format failures are droid::IOException with "java.util.zip.ZipException: "
// before the detail. Archives and gzip data arrive from the network, so every
// size and offset is checked against what is really there, an entry never
// inflates past its declared size and a gzip reader never past its limit.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/streams.h"

namespace droid {

class ZipFile {
 public:
  // One central-directory record.
  struct Entry {
    std::string name;  // the stored bytes; '/' separates folders
    uint64_t size = 0;
    uint64_t compressedSize = 0;
    uint32_t crc = 0;
    int method = 0;  // 0 stored, 8 deflated; others are refused when read
    uint64_t localHeaderOffset = 0;
    bool directory = false;  // the name ends with '/'
  };

  // Opens the archive and reads its central directory; throws on any failure,
  // leaving nothing open.
  explicit ZipFile(const File& file);

  // Every record in directory order, duplicates included.
  std::vector<Entry> entries() const;
  // The first entry of that name, else the folder of that name (name + "/");
  // null when there is none. The pointer lives as long as any copy of this ZipFile.
  const Entry* getEntry(const std::string& name) const;
  // The entry's whole uncompressed data in memory. The size and CRC-32 are not
  // compared: callers that need the check make it over what they read.
  std::shared_ptr<InputStream> getInputStream(const Entry& entry) const;
  void close();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

class GZIPInputStream : public InputStream {
 public:
  // The most inflated (and compressed) bytes a reader takes unless told otherwise.
  static constexpr size_t DEFAULT_LIMIT = size_t{256} << 20;

  // Reads the whole source and checks the first member's header. More than
  // `limit` bytes of input or of inflated output throw the zip error.
  explicit GZIPInputStream(std::shared_ptr<InputStream> in, size_t limit = DEFAULT_LIMIT);
  int read(uint8_t* buffer, int offset, int length) override;
  using InputStream::read;
  void close() override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class GZIPOutputStream : public OutputStream {
 public:
  // Writes the member header at once; the body and trailer follow on close().
  explicit GZIPOutputStream(std::shared_ptr<OutputStream> out);
  void write(const uint8_t* buffer, size_t offset, size_t length) override;
  void close() override;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace droid
