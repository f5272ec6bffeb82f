/*
 * Reads zip archives and reads and writes gzip data, with zlib doing the deflate work. Opening an
 * archive locates the end record, loads the central directory into a list plus a name index, and
 * leaves entry contents on disk until a stream is requested; that stream is then fully decoded in
 * memory. The gzip reader collects its whole source and checks the header on construction, then
 * inflates and verifies members on the first read. The gzip writer sends its header at once but
 * holds the compressed body until close.
 */
#include "droid/data/zip.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "droid/data/codec.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/paths.h"

namespace droid {
namespace {

[[noreturn]] void zipError(const std::string& detail) {
  throw IOException("java.util.zip.ZipException: " + detail);
}

[[noreturn]] void zlibEnd() { throw EOFException("Unexpected end of ZLIB input stream"); }

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t u32(const uint8_t* p) {
  // Each byte is widened to unsigned before shifting; a top byte of 0x80 or more shifted left by
  // 24 would not fit a signed int.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t u64(const uint8_t* p) { return u32(p) | (static_cast<uint64_t>(u32(p + 4)) << 32); }

void putU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// Whether [offset, offset + count) lies within a file of `size` bytes,
// compared so that no sum can overflow.
bool within(uint64_t offset, uint64_t count, uint64_t size) {
  // With offset 90, count 20 and size 100 the second test is 90 <= 80, so the range is refused;
  // the first test keeps size - count from wrapping.
  return count <= size && offset <= size - count;
}

// CRC-32 over any number of bytes, in pieces the checksum's int range takes.
void crcUpdate(CRC32& crc, const uint8_t* data, size_t count) {
  while (count > 0) {
    int piece = static_cast<int>(std::min<size_t>(count, INT_MAX));
    crc.update(data, 0, piece);
    data += piece;
    count -= static_cast<size_t>(piece);
  }
}

enum class InflateStatus { kDone, kTruncated, kCorrupt, kTooLarge, kNoMemory };

struct InflateResult {
  InflateStatus status = InflateStatus::kDone;
  size_t consumed = 0;  // input bytes the deflate data occupies (when done)
  std::string reason;   // zlib's own text for corrupt data
};

// Inflates the raw deflate data at data[0, size), appending at most `limit`
// bytes to out. The output grows with what is really produced, never with
// what a header claims.
InflateResult inflateRaw(const uint8_t* data, size_t size, uint64_t limit,
                         std::vector<uint8_t>& out) {
  InflateResult result;
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  // Negative window bits select raw deflate, without zlib's own header and checksum; both
  // containers here carry their own.
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
    result.status = InflateStatus::kNoMemory;
    return result;
  }
  struct End {
    z_stream* zs;
    ~End() { inflateEnd(zs); }
  } end{&zs};

  // One byte of room beyond the limit tells "exactly the limit" from "more".
  const uint64_t room = std::min<uint64_t>(limit, out.max_size() - out.size() - 1) + 1;
  // out may already hold earlier gzip members, so new output goes after start and the limit counts
  // only bytes added in this call.
  const size_t start = out.size();
  size_t used = 0;
  size_t capacity = 0;
  size_t fed = 0;
  for (;;) {
    // avail_in can be narrower than size_t, so large input is handed over in pieces, the next one
    // only when the last is used up.
    if (zs.avail_in == 0 && fed < size) {
      size_t piece = std::min<size_t>(size - fed, UINT_MAX);
      zs.next_in = const_cast<Bytef*>(data + fed);
      zs.avail_in = static_cast<uInt>(piece);
      fed += piece;
    }
    if (used == capacity) {
      if (capacity >= room) {
        result.status = InflateStatus::kTooLarge;
        break;
      }
      // Capacity doubles from 16384 and is capped at room: with a limit of 20000 it goes 16384,
      // then 20001.
      size_t grown = std::max<size_t>(16384, capacity * 2);
      capacity = static_cast<size_t>(std::min<uint64_t>(grown, room));
      try {
        out.resize(start + capacity);
      } catch (const std::bad_alloc&) {
        result.status = InflateStatus::kNoMemory;
        break;
      }
    }
    zs.next_out = out.data() + start + used;
    zs.avail_out = static_cast<uInt>(std::min<size_t>(capacity - used, UINT_MAX));
    const uInt before = zs.avail_out;
    int rc = inflate(&zs, Z_NO_FLUSH);
    used += before - zs.avail_out;
    // This test precedes the end-of-stream test, so data that finishes on the extra byte is still
    // refused.
    if (used > limit) {
      result.status = InflateStatus::kTooLarge;
      break;
    }
    if (rc == Z_STREAM_END) {
      // zlib may have been offered bytes past the deflate data; total_in counts only those it
      // used, which is how the gzip reader finds the trailer.
      result.consumed = static_cast<size_t>(zs.total_in);
      break;
    }
    if (rc == Z_OK) continue;
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && fed == size) {
      // No progress for want of input: the data ends before its last block.
      result.status = InflateStatus::kTruncated;
      break;
    }
    if (rc == Z_MEM_ERROR) {
      result.status = InflateStatus::kNoMemory;
    } else {
      result.status = InflateStatus::kCorrupt;
      if (zs.msg != nullptr) result.reason = zs.msg;
    }
    break;
  }
  // Cuts off the unused room. After a failure the partial output stays in out, and the gzip reader
  // trims it itself.
  out.resize(start + std::min<size_t>(used, capacity));
  return result;
}

std::string withReason(const std::string& detail, const std::string& reason) {
  return reason.empty() ? detail : detail + " (" + reason + ")";
}

}  // namespace

// ---------------------------------------------------------------------------
// Zip archives

struct ZipFile::Impl {
  std::mutex mutex;  // guards fd and every positioned read
  int fd = -1;
  std::string path;
  uint64_t size = 0;
  std::vector<Entry> entries;
  std::unordered_map<std::string, size_t> index;

  ~Impl() {
    if (fd >= 0) ::close(fd);
  }

  bool closed() {
    std::lock_guard<std::mutex> lock(mutex);
    return fd < 0;
  }

  // Exactly count bytes from offset, or a throw.
  std::vector<uint8_t> readAt(uint64_t offset, uint64_t count) {
    std::lock_guard<std::mutex> lock(mutex);
    if (fd < 0) throw IllegalStateException("zip file closed");
    // Checking the range before allocating bounds the buffer by the file size, whatever length a
    // header claims.
    if (!within(offset, count, size)) throw EOFException("Unexpected end of zip file " + path);
    std::vector<uint8_t> bytes(static_cast<size_t>(count));
    uint64_t done = 0;
    while (done < count) {
      size_t piece = static_cast<size_t>(std::min<uint64_t>(count - done, uint64_t{1} << 30));
      ssize_t n = ::pread(fd, bytes.data() + done, piece, static_cast<off_t>(offset + done));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw IOException("read: " + core::lastErrorText(errno));
      }
      if (n == 0) throw EOFException("Unexpected end of zip file " + path);
      done += static_cast<uint64_t>(n);
    }
    return bytes;
  }

  void readDirectory();
};

void ZipFile::Impl::readDirectory() {
  if (size < 22) zipError("zip file is empty");
  // The END record has 22 fixed bytes and a comment of up to 65535, so its start lies within the
  // last 65557 bytes.
  const uint64_t tailLength = std::min<uint64_t>(size, 65557);
  const uint64_t tailStart = size - tailLength;
  std::vector<uint8_t> tail = readAt(tailStart, tailLength);
  uint64_t endAt = 0;
  bool found = false;
  // Searches backwards so the signature nearest the end of the file wins. k is decremented inside
  // the condition: a 22-byte file starts with k = 1 and tests only position 0.
  for (uint64_t k = tailLength - 22 + 1; k-- > 0;) {
    if (u32(tail.data() + k) == 0x06054b50u) {
      endAt = k;
      found = true;
      break;
    }
  }
  if (!found) zipError("zip END header not found");
  const uint8_t* end = tail.data() + endAt;
  uint64_t count = u16(end + 10);
  uint64_t dirSize = u32(end + 12);
  uint64_t dirOffset = u32(end + 16);

  // A field filled with ones means its real value did not fit and stands in the ZIP64 record,
  // which is reached through the 20-byte locator directly before the END record.
  if (count == 0xFFFF || dirSize == 0xFFFFFFFFu || dirOffset == 0xFFFFFFFFu) {
    const uint64_t endPosition = tailStart + endAt;
    if (endPosition < 20) zipError("invalid ZIP64 END header");
    std::vector<uint8_t> locator = readAt(endPosition - 20, 20);
    if (u32(locator.data()) != 0x07064b50u) zipError("invalid ZIP64 END header");
    const uint64_t recordAt = u64(locator.data() + 8);
    if (!within(recordAt, 56, size)) zipError("invalid ZIP64 END header");
    std::vector<uint8_t> record = readAt(recordAt, 56);
    if (u32(record.data()) != 0x06064b50u) zipError("invalid ZIP64 END header");
    count = u64(record.data() + 32);
    dirSize = u64(record.data() + 40);
    dirOffset = u64(record.data() + 48);
  }
  if (!within(dirOffset, dirSize, size)) {
    zipError("invalid END header (bad central directory offset)");
  }
  if (count == 0) return;

  std::vector<uint8_t> dir = readAt(dirOffset, dirSize);
  const size_t total = dir.size();
  // count is only a claim, so the reservation is capped by how many records of at least 46 bytes
  // the directory could hold: 460 bytes allow 10.
  entries.reserve(static_cast<size_t>(std::min<uint64_t>(count, total / 46)));
  size_t pos = 0;
  for (uint64_t taken = 0; taken < count; ++taken) {
    if (total - pos < 46 || u32(dir.data() + pos) != 0x02014b50u) {
      zipError("invalid CEN header (bad signature)");
    }
    const uint8_t* r = dir.data() + pos;
    const size_t nameLength = u16(r + 28);
    const size_t extraLength = u16(r + 30);
    const size_t commentLength = u16(r + 32);
    const size_t recordLength = 46 + nameLength + extraLength + commentLength;
    // Keeps pos at or below total, which the subtraction at the top of the loop relies on, and
    // keeps the name and extra reads inside dir.
    if (recordLength > total - pos) zipError("invalid CEN header (bad header size)");

    Entry entry;
    entry.method = u16(r + 10);
    entry.crc = u32(r + 16);
    entry.compressedSize = u32(r + 20);
    entry.size = u32(r + 24);
    entry.localHeaderOffset = u32(r + 42);
    entry.name.assign(reinterpret_cast<const char*>(r + 46), nameLength);

    const uint8_t* extra = r + 46 + nameLength;
    size_t q = 0;
    while (extraLength - q >= 4) {
      const uint16_t id = u16(extra + q);
      const size_t length = u16(extra + q + 2);
      if (length > extraLength - q - 4) break;
      if (id == 1) {
        const uint8_t* block = extra + q + 4;
        // The ZIP64 block stores only the values whose 32-bit field is all ones, in this fixed
        // order. If just the offset is marked, its 8 bytes are the first in the block, so c moves
        // only when a value is taken.
        size_t c = 0;
        if (entry.size == 0xFFFFFFFFu && length - c >= 8) {
          entry.size = u64(block + c);
          c += 8;
        }
        if (entry.compressedSize == 0xFFFFFFFFu && length - c >= 8) {
          entry.compressedSize = u64(block + c);
          c += 8;
        }
        if (entry.localHeaderOffset == 0xFFFFFFFFu && length - c >= 8) {
          entry.localHeaderOffset = u64(block + c);
          c += 8;
        }
      }
      q += 4 + length;
    }
    entry.directory = !entry.name.empty() && entry.name.back() == '/';
    // Must run before push_back, which moves the name away and changes entries.size(). emplace
    // keeps an existing key, so of two entries with one name lookup finds the first, while the
    // list holds both.
    index.emplace(entry.name, entries.size());
    entries.push_back(std::move(entry));
    pos += recordLength;
  }
}

ZipFile::ZipFile(const File& file) : impl_(std::make_shared<Impl>()) {
  impl_->path = file.path;
  int fd = detail::openPath(file.path, O_RDONLY);
  if (fd < 0) {
    int code = errno;
    if (code == ENOENT || code == ENOTDIR) {
      throw FileNotFoundException(file.path + " (No such file or directory)");
    }
    throw IOException(file.path + ": " + core::lastErrorText(code));
  }
  // Handing the descriptor to Impl before the remaining checks lets its destructor close it if one
  // of them throws.
  impl_->fd = fd;
  struct stat st;
  if (::fstat(fd, &st) != 0) throw IOException("size: " + core::lastErrorText(errno));
  if (S_ISDIR(st.st_mode)) throw IOException(file.path + ": " + core::lastErrorText(EISDIR));
  impl_->size = static_cast<uint64_t>(st.st_size);
  impl_->readDirectory();
}

std::vector<ZipFile::Entry> ZipFile::entries() const {
  if (!impl_ || impl_->closed()) throw IllegalStateException("zip file closed");
  return impl_->entries;
}

const ZipFile::Entry* ZipFile::getEntry(const std::string& name) const {
  if (!impl_ || impl_->closed()) throw IllegalStateException("zip file closed");
  auto found = impl_->index.find(name);
  if (found == impl_->index.end()) {
    // A directory can be asked for without its slash: "lib" falls back to "lib/".
    if (!name.empty() && name.back() == '/') return nullptr;
    found = impl_->index.find(name + "/");
    if (found == impl_->index.end()) return nullptr;
  }
  // Points into the loaded list, which is not modified after construction, so it stays usable as
  // long as the Impl lives, even after close.
  return &impl_->entries[found->second];
}

std::shared_ptr<InputStream> ZipFile::getInputStream(const Entry& entry) const {
  if (!impl_) throw IllegalStateException("zip file closed");
  std::vector<uint8_t> local = impl_->readAt(entry.localHeaderOffset, 30);
  if (u32(local.data()) != 0x04034b50u) zipError("invalid LOC header (bad signature)");
  // The local header's own name and extra lengths are used because they can differ from the
  // directory's. A header at 1000 with lengths 8 and 4 puts the data at 1000 + 30 + 12 = 1042.
  const uint64_t start = entry.localHeaderOffset + 30 + u16(local.data() + 26) +
                         u16(local.data() + 28);  // within the file: no overflow
  if (!within(start, entry.compressedSize, impl_->size)) {
    zipError("invalid LOC header (bad entry size)");
  }
  std::vector<uint8_t> data = impl_->readAt(start, entry.compressedSize);
  if (entry.method == 0) return std::make_shared<ByteArrayInputStream>(std::move(data));
  if (entry.method != 8) zipError("invalid compression method");
  std::vector<uint8_t> inflated;
  InflateResult result = inflateRaw(data.data(), data.size(), entry.size, inflated);
  switch (result.status) {
    case InflateStatus::kDone:
      break;
    case InflateStatus::kTooLarge:
      zipError("invalid entry size (more data than the declared " + std::to_string(entry.size) +
               " bytes)");
    case InflateStatus::kTruncated:
      zipError("invalid entry compressed data (unexpected end of data)");
    case InflateStatus::kNoMemory:
      throw IOException("java.lang.OutOfMemoryError");
    case InflateStatus::kCorrupt:
      zipError(withReason("invalid entry compressed data", result.reason));
  }
  return std::make_shared<ByteArrayInputStream>(std::move(inflated));
}

void ZipFile::close() {
  if (!impl_) return;
  // Waits for a positioned read in progress; otherwise its descriptor number could be closed and
  // reused for another file under it. Streams already returned own their bytes and keep working.
  std::lock_guard<std::mutex> lock(impl_->mutex);
  if (impl_->fd >= 0) {
    ::close(impl_->fd);
    impl_->fd = -1;
  }
}

// ---------------------------------------------------------------------------
// Gzip reader

namespace {

constexpr uint8_t kFhcrc = 0x02, kFextra = 0x04, kFname = 0x08, kFcomment = 0x10;

// The offset just after the member header that starts at p.
size_t readGzipHeader(const std::vector<uint8_t>& data, size_t p) {
  // p must not exceed the data size: the checks compare the bytes left, n - p or n - q, which
  // would wrap otherwise. Optional fields are parsed in their fixed order of extra, name, comment
  // and header checksum.
  const size_t n = data.size();
  if (n - p < 2) zlibEnd();
  if (data[p] != 0x1F || data[p + 1] != 0x8B) zipError("Not in GZIP format");
  if (n - p < 10) zlibEnd();
  if (data[p + 2] != 8) zipError("Unsupported compression method");
  const uint8_t flags = data[p + 3];
  size_t q = p + 10;
  if (flags & kFextra) {
    if (n - q < 2) zlibEnd();
    size_t length = u16(data.data() + q);
    q += 2;
    if (n - q < length) zlibEnd();
    q += length;
  }
  for (uint8_t field : {kFname, kFcomment}) {
    if (!(flags & field)) continue;
    const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data.data() + q, 0, n - q));
    if (zero == nullptr) zlibEnd();
    q = static_cast<size_t>(zero - data.data()) + 1;
  }
  if (flags & kFhcrc) {
    if (n - q < 2) zlibEnd();
    CRC32 crc;
    // Covers the header from its first byte up to but not including the checksum, of which only
    // the low 16 bits are stored.
    crcUpdate(crc, data.data() + p, q - p);
    if (u16(data.data() + q) != (crc.getValue() & 0xFFFF)) zipError("Corrupt GZIP header");
    q += 2;
  }
  return q;
}

}  // namespace

struct GZIPInputStream::State {
  std::shared_ptr<InputStream> source;
  size_t limit = 0;
  std::vector<uint8_t> compressed;
  size_t bodyOffset = 0;
  std::vector<uint8_t> inflated;
  size_t position = 0;
  bool decoded = false;
  bool closed = false;

  [[noreturn]] void tooLarge() const {
    zipError("gzip data larger than the limit of " + std::to_string(limit) + " bytes");
  }

  void decode();
};

void GZIPInputStream::State::decode() {
  // Set before the work so a failed decode is not repeated; a later read serves just the members
  // that passed their checks.
  decoded = true;
  size_t p = bodyOffset;
  for (;;) {
    const size_t memberStart = inflated.size();
    // The limit covers all members together: with 1000 allowed and 600 already produced, the next
    // may add 400.
    InflateResult result =
        inflateRaw(compressed.data() + p, compressed.size() - p, limit - memberStart, inflated);
    switch (result.status) {
      case InflateStatus::kDone:
        break;
      case InflateStatus::kTooLarge:
        inflated.resize(memberStart);
        tooLarge();
      case InflateStatus::kTruncated:
        inflated.resize(memberStart);
        zlibEnd();
      case InflateStatus::kNoMemory:
        inflated.resize(memberStart);
        throw IOException("java.lang.OutOfMemoryError");
      case InflateStatus::kCorrupt:
        inflated.resize(memberStart);
        zipError(withReason("invalid deflate data", result.reason));
    }
    p += result.consumed;
    if (compressed.size() - p < 8) {
      inflated.resize(memberStart);
      zlibEnd();
    }
    CRC32 crc;
    const size_t memberSize = inflated.size() - memberStart;
    crcUpdate(crc, inflated.data() + memberStart, memberSize);
    // The trailer stores the size modulo 2^32, hence the cast; a member of 2^32 + 5 bytes records
    // 5.
    if (u32(compressed.data() + p) != crc.getValue() ||
        u32(compressed.data() + p + 4) != static_cast<uint32_t>(memberSize)) {
      inflated.resize(memberStart);
      zipError("Corrupt GZIP trailer");
    }
    p += 8;
    if (p == compressed.size()) break;
    try {
      p = readGzipHeader(compressed, p);
    } catch (const IOException&) {
      break;  // trailing bytes that are no member (zero padding) end the data
    }
  }
  compressed.clear();
  compressed.shrink_to_fit();
}

GZIPInputStream::GZIPInputStream(std::shared_ptr<InputStream> in, size_t limit) {
  if (!in) throw NullPointerException("InputStream");
  auto state = std::make_shared<State>();
  state->source = std::move(in);
  state->limit = limit;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[16384]);
  for (;;) {
    int count = state->source->read(buffer.get(), 0, 16384);
    if (count < 0) break;
    // The limit applies to the compressed bytes too. The subtraction cannot wrap, since this test
    // keeps the collected size at or below limit.
    if (static_cast<size_t>(count) > limit - state->compressed.size()) state->tooLarge();
    state->compressed.insert(state->compressed.end(), buffer.get(), buffer.get() + count);
  }
  state->bodyOffset = readGzipHeader(state->compressed, 0);
  state_ = std::move(state);
}

int GZIPInputStream::read(uint8_t* buffer, int offset, int length) {
  State& s = *state_;
  if (s.closed) throw IOException("Stream closed");
  if ((offset | length) < 0) throw IndexOutOfBoundsException("offset/length");
  if (length == 0) return 0;
  if (!s.decoded) s.decode();
  if (s.position >= s.inflated.size()) return -1;
  size_t count = std::min(static_cast<size_t>(length), s.inflated.size() - s.position);
  std::memcpy(buffer + offset, s.inflated.data() + s.position, count);
  s.position += count;
  return static_cast<int>(count);
}

void GZIPInputStream::close() {
  State& s = *state_;
  if (s.closed) return;
  // Set first so that a repeated close returns early even if closing the source throws.
  s.closed = true;
  s.compressed = std::vector<uint8_t>();
  s.inflated = std::vector<uint8_t>();
  s.source->close();
}

// ---------------------------------------------------------------------------
// Gzip writer

struct GZIPOutputStream::State {
  std::shared_ptr<OutputStream> target;
  // zlib's internal state points back at this struct, so it must stay at one address once
  // initialised; State is therefore set up in place behind a shared_ptr.
  z_stream zs;
  bool zsReady = false;
  std::vector<uint8_t> body;  // deflated so far; nothing reaches the target before close
  CRC32 crc;
  uint64_t count = 0;
  bool closed = false;

  State() { std::memset(&zs, 0, sizeof zs); }
  ~State() {
    if (zsReady) deflateEnd(&zs);
  }

  // Deflates the pending input into body: with Z_NO_FLUSH until all of it is
  // taken, with Z_FINISH until the stream ends.
  void pump(int flush) {
    constexpr size_t kChunk = 65536;
    for (;;) {
      const size_t used = body.size();
      body.resize(used + kChunk);
      zs.next_out = body.data() + used;
      zs.avail_out = kChunk;
      int rc = deflate(&zs, flush);
      body.resize(used + (kChunk - zs.avail_out));
      if (rc == Z_STREAM_ERROR) throw IOException("deflate failed");
      // Without Z_FINISH, leftover output room shows that all input was taken; a full buffer may
      // hide more, so it goes round again. That extra round can give Z_BUF_ERROR, which only means
      // nothing was left to do.
      if (flush == Z_FINISH ? rc == Z_STREAM_END : zs.avail_out != 0) return;
    }
  }
};

GZIPOutputStream::GZIPOutputStream(std::shared_ptr<OutputStream> out) {
  if (!out) throw NullPointerException("OutputStream");
  auto state = std::make_shared<State>();
  state->target = std::move(out);
  if (deflateInit2(&state->zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw IOException("deflate failed");
  }
  state->zsReady = true;
  static const uint8_t header[10] = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0};
  state->target->write(header, 0, sizeof header);
  state_ = std::move(state);
}

void GZIPOutputStream::write(const uint8_t* buffer, size_t offset, size_t length) {
  State& s = *state_;
  if (s.closed) throw IOException("write beyond end of stream");
  checkRange(offset, length);
  const uint8_t* data = buffer + offset;
  crcUpdate(s.crc, data, length);
  s.count += length;
  while (length > 0) {
    size_t piece = std::min<size_t>(length, UINT_MAX);
    s.zs.next_in = const_cast<Bytef*>(data);
    s.zs.avail_in = static_cast<uInt>(piece);
    s.pump(Z_NO_FLUSH);
    data += piece;
    length -= piece;
  }
}

void GZIPOutputStream::close() {
  State& s = *state_;
  if (!s.closed) {
    s.closed = true;
    try {
      std::vector<uint8_t> tail;
      if (s.count == 0) {
        // With no input, these two bytes are a complete empty deflate stream; the result is 10 + 2
        // + 8 = 20 bytes.
        tail = {0x03, 0x00};
      } else {
        s.zs.next_in = nullptr;
        s.zs.avail_in = 0;
        s.pump(Z_FINISH);
        tail = std::move(s.body);
      }
      putU32(tail, s.crc.getValue());
      putU32(tail, static_cast<uint32_t>(s.count));
      s.body = std::vector<uint8_t>();
      s.target->write(tail.data(), 0, tail.size());
    } catch (...) {
      try {
        // The target is closed even when finishing failed, and an error from that close is dropped
        // so the first one reaches the caller.
        s.target->close();
      } catch (...) {
      }
      throw;
    }
  }
  s.target->close();
}

}  // namespace droid
