/*
 * Packs bytes with GZIPOutputStream, reads them back with GZIPInputStream, and damages packed data
 * byte by byte to check each failure. Helpers do a complete trip through in-memory streams. The
 * reader checks the header in its constructor and the body and trailer on the first read, so the
 * tests expect failures at those two points. Size limits and the effects of close() are covered at
 * the end.
 */
#include <gtest/gtest.h>

#include <random>

#include "droid/data/codec.h"
#include "droid/data/streams.h"
#include "droid/data/zip.h"
#include "droid/lang/exceptions.h"
#include "test_util.h"

namespace {

using droid::ByteArrayInputStream;
using droid::ByteArrayOutputStream;
using droid::GZIPInputStream;
using droid::GZIPOutputStream;
using testutil::bytesOf;
using testutil::expectThrows;

using Bytes = std::vector<uint8_t>;

// Malformed data gives an IOException with this prefix; data that stops too early gives an
// EOFException with the plain text below.
const std::string kZipError = "java.util.zip.ZipException: ";
const std::string kEnd = "Unexpected end of ZLIB input stream";

Bytes gzip(const Bytes& data) {
  auto sink = std::make_shared<ByteArrayOutputStream>();
  GZIPOutputStream out(sink);
  out.write(data.data(), 0, data.size());
  // close() writes the packed body and the trailer, so the sink may be read only after it.
  out.close();
  return sink->toByteArray();
}

std::shared_ptr<ByteArrayInputStream> source(const Bytes& bytes) {
  return std::make_shared<ByteArrayInputStream>(bytes);
}

// The limit is in bytes and applies to the unpacked data as well as to the compressed source.
Bytes gunzip(const Bytes& bytes, size_t limit = GZIPInputStream::DEFAULT_LIMIT) {
  GZIPInputStream in(source(bytes), limit);
  return in.readAllBytes();
}

// Counts the close() calls that reach it.
class CountingOutput : public ByteArrayOutputStream {
 public:
  // Only counts and does not call the base class, as in the input class below.
  void close() override { ++closes; }
  int closes = 0;
};

class CountingInput : public ByteArrayInputStream {
 public:
  using ByteArrayInputStream::ByteArrayInputStream;
  void close() override { ++closes; }
  int closes = 0;
};

TEST(GzipTest, EmptyWriterGivesTheMinimalMember) {
  // Ten header bytes, the two bytes 03 00 of an empty deflate block, then a checksum and a length
  // of four zero bytes each.
  Bytes empty = gzip({});
  EXPECT_EQ(empty,
            (Bytes{0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(gunzip(empty), Bytes());
}

TEST(GzipTest, RoundTrips) {
  std::mt19937 random(11);
  // Random bytes hardly compress and a run of one letter compresses extremely well, so both ends
  // are covered.
  Bytes noise(100000);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  for (const Bytes& data : {bytesOf("Orvek Devizu \xE2\x82\xAC"), Bytes(100000, 'e'), noise}) {
    Bytes packed = gzip(data);
    EXPECT_EQ(gunzip(packed), data);
    droid::CRC32 crc;
    crc.update(data.data(), 0, static_cast<int>(data.size()));
    const size_t n = packed.size();
    // The trailer is the CRC-32 and then the length, four bytes each, lowest byte first. The top
    // byte is widened before the shift because a value of 0x80 or more shifted by 24 does not fit
    // in an int.
    EXPECT_EQ(packed[n - 8] | packed[n - 7] << 8 | packed[n - 6] << 16 |
                  static_cast<uint32_t>(packed[n - 5]) << 24,
              crc.getValue());
  }
  // Written in many small pieces.
  auto sink = std::make_shared<ByteArrayOutputStream>();
  GZIPOutputStream out(sink);
  // The pieces overlap: seven bytes from each offset 0 to 4999, 35000 bytes in all.
  for (int i = 0; i < 5000; ++i) out.write(noise.data(), static_cast<size_t>(i), 7);
  out.close();
  Bytes expected;
  for (int i = 0; i < 5000; ++i) expected.insert(expected.end(), &noise[i], &noise[i] + 7);
  EXPECT_EQ(gunzip(sink->toByteArray()), expected);
}

// Members placed one after another unpack as one stream. After a complete member, zero padding or
// a lone 0x1F is ignored, whereas the same 0x1F alone at the start of a stream is an error.
TEST(GzipTest, MembersAndTrailingBytes) {
  Bytes two = gzip(bytesOf("first "));
  Bytes second = gzip(bytesOf("second"));
  two.insert(two.end(), second.begin(), second.end());
  EXPECT_EQ(gunzip(two), bytesOf("first second"));

  Bytes padded = gzip(bytesOf("alone"));
  padded.insert(padded.end(), 64, 0);
  EXPECT_EQ(gunzip(padded), bytesOf("alone"));
  Bytes junk = gzip(bytesOf("alone"));
  junk.push_back(0x1F);
  EXPECT_EQ(gunzip(junk), bytesOf("alone"));
}

TEST(GzipTest, OptionalHeaderFields) {
  Bytes body = gzip(bytesOf("fields"));
  // The flags add up to 0x1E and announce all four optional fields, which must follow in the order
  // built here. The extra field starts with its length in two bytes, low byte first.
  Bytes member = {0x1F, 0x8B, 8, 0x02 | 0x04 | 0x08 | 0x10, 1, 2, 3, 4, 0, 3};
  member.insert(member.end(), {3, 0, 'x', 'y', 'z'});    // FEXTRA
  member.insert(member.end(), {'n', 'a', 'm', 'e', 0});  // FNAME
  member.insert(member.end(), {'c', 'o', 'm', 0});       // FCOMMENT
  droid::CRC32 crc;
  // The header check is the low 16 bits of the CRC-32 over all header bytes before it, so it has
  // to be computed once the other fields are in place.
  crc.update(member.data(), 0, static_cast<int>(member.size()));
  member.push_back(static_cast<uint8_t>(crc.getValue()));
  member.push_back(static_cast<uint8_t>(crc.getValue() >> 8));  // FHCRC
  // Skips the plain ten-byte header and keeps the packed data with its trailer.
  member.insert(member.end(), body.begin() + 10, body.end());
  EXPECT_EQ(gunzip(member), bytesOf("fields"));

  Bytes wrong = member;
  // Offset 24 is the first check byte: 10 fixed bytes, 5 of extra field, 5 of name and 4 of
  // comment come before it.
  wrong[24] ^= 1;  // the header check
  expectThrows<droid::IOException>([&] { GZIPInputStream in(source(wrong)); },
                                   kZipError + "Corrupt GZIP header");
}

// Rows that stop inside a field end with kEnd, including the extra field that promises 9 bytes and
// holds one. A wrong second byte or a method other than 8 is reported as malformed.
TEST(GzipTest, HeaderFailures) {
  struct Case {
    Bytes bytes;
    std::string message;
  } cases[] = {
      {{}, kEnd},
      {{0x1F}, kEnd},
      {{0x1F, 0x8C, 8, 0, 0, 0, 0, 0, 0, 0}, kZipError + "Not in GZIP format"},
      {{0x1F, 0x8B, 8, 0}, kEnd},
      {{0x1F, 0x8B, 7, 0, 0, 0, 0, 0, 0, 0}, kZipError + "Unsupported compression method"},
      {{0x1F, 0x8B, 8, 0x04, 0, 0, 0, 0, 0, 0, 9}, kEnd},
      {{0x1F, 0x8B, 8, 0x04, 0, 0, 0, 0, 0, 0, 9, 0, 1}, kEnd},
      {{0x1F, 0x8B, 8, 0x08, 0, 0, 0, 0, 0, 0, 'n'}, kEnd},
      {{0x1F, 0x8B, 8, 0x02, 0, 0, 0, 0, 0, 0, 1}, kEnd},
  };
  for (const Case& c : cases) {
    // The message also decides which exception type is expected.
    if (c.message == kEnd) {
      expectThrows<droid::EOFException>([&] { GZIPInputStream in(source(c.bytes)); }, kEnd);
    } else {
      expectThrows<droid::IOException>([&] { GZIPInputStream in(source(c.bytes)); }, c.message);
    }
  }
  expectThrows<droid::NullPointerException>([] { GZIPInputStream in(nullptr); }, "InputStream");
  expectThrows<droid::NullPointerException>([] { GZIPOutputStream out(nullptr); }, "OutputStream");
}

TEST(GzipTest, BodyAndTrailerFailures) {
  const Bytes good = gzip(bytesOf("some text to pack"));
  Bytes cutTrailer(good.begin(), good.end() - 1);  // seven trailer bytes
  Bytes badCrc = good;
  // The eighth byte from the end starts the checksum; the last byte is the top byte of the length.
  badCrc[good.size() - 8] ^= 0x40;
  Bytes badSize = good;
  badSize[good.size() - 1] ^= 1;
  // Leaves the header and only four bytes of packed data.
  Bytes cutBody(good.begin(), good.begin() + 14);
  // The low three bits of 0xFF mark a final block of type 3, which deflate reserves.
  Bytes corrupt = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0};

  for (const Bytes& bytes : {cutTrailer, cutBody}) {
    GZIPInputStream in(source(bytes));  // the header alone is checked here
    expectThrows<droid::EOFException>([&] { in.read(); }, kEnd);
  }
  for (const Bytes& bytes : {badCrc, badSize}) {
    GZIPInputStream in(source(bytes));
    expectThrows<droid::IOException>([&] { in.read(); }, kZipError + "Corrupt GZIP trailer");
  }
  GZIPInputStream bad(source(corrupt));
  expectThrows<droid::IOException>([&] { bad.read(); },
                                   kZipError + "invalid deflate data (invalid block type)");

  // A failing later member leaves the earlier ones readable, then the end.
  Bytes both = gzip(bytesOf("kept"));
  both.insert(both.end(), badCrc.begin(), badCrc.end());
  // The failure comes first, although four good bytes precede the damaged member. The next read
  // returns those bytes, and the one after it reports the end instead of failing again.
  GZIPInputStream in(source(both));
  uint8_t buffer[16];
  expectThrows<droid::IOException>([&] { in.read(buffer, 0, 16); },
                                   kZipError + "Corrupt GZIP trailer");
  EXPECT_EQ(in.read(buffer, 0, 16), 4);
  EXPECT_EQ(std::string(buffer, buffer + 4), "kept");
  EXPECT_EQ(in.read(buffer, 0, 16), -1);
}

TEST(GzipTest, LimitsInflatedAndCompressedSize) {
  Bytes bomb = gzip(Bytes(100000, 0));
  // The limit is inclusive: 100000 bytes pass a limit of 100000 and fail one of 99999.
  EXPECT_EQ(gunzip(bomb, 100000).size(), 100000u);
  GZIPInputStream in(source(bomb), 99999);
  expectThrows<droid::IOException>([&] { in.read(); },
                                   kZipError + "gzip data larger than the limit of 99999 bytes");

  // The limit counts every member together.
  Bytes two = gzip(Bytes(600, 'a'));
  Bytes more = gzip(Bytes(600, 'b'));
  two.insert(two.end(), more.begin(), more.end());
  // Either member fits into 1000 bytes alone; together they are 1200.
  GZIPInputStream members(source(two), 1000);
  expectThrows<droid::IOException>([&] { members.read(); },
                                   kZipError + "gzip data larger than the limit of 1000 bytes");

  // The packed data itself is longer than 20 bytes, so the constructor already refuses it.
  expectThrows<droid::IOException>([&] { GZIPInputStream small(source(bomb), 20); },
                                   kZipError + "gzip data larger than the limit of 20 bytes");
}

TEST(GzipTest, ReaderStates) {
  // With a damaged checksum any decoding would throw, so the calls that succeed below show that
  // nothing was decoded.
  Bytes badCrc = gzip(bytesOf("abc"));
  badCrc[badCrc.size() - 8] ^= 1;
  auto counting = std::make_shared<CountingInput>(badCrc);
  GZIPInputStream in(counting);
  uint8_t buffer[4];
  EXPECT_EQ(in.read(buffer, 0, 0), 0);  // nothing decoded, so no failure yet
  EXPECT_EQ(in.available(), 0);
  expectThrows<droid::IndexOutOfBoundsException>([&] { in.read(buffer, -1, 2); }, "offset/length");
  in.close();
  in.close();
  // The second close() does not reach the source, and reading after it fails.
  EXPECT_EQ(counting->closes, 1);
  expectThrows<droid::IOException>([&] { in.read(); }, "Stream closed");

  GZIPInputStream skipper(source(gzip(bytesOf("0123456789"))));
  EXPECT_EQ(skipper.skip(4), 4);
  EXPECT_EQ(skipper.read(), '4');
  // available() gives 0 although five bytes are still to be read, so it cannot be used to detect
  // the end.
  EXPECT_EQ(skipper.available(), 0);
}

TEST(GzipTest, WriterStates) {
  auto sink = std::make_shared<CountingOutput>();
  GZIPOutputStream out(sink);
  EXPECT_EQ(sink->size(), 10u);  // the header goes out at once
  out.write(bytesOf("x").data(), 0, 1);
  EXPECT_EQ(sink->size(), 10u);  // the body only on close
  // The cast makes the largest possible length. The call is refused and adds nothing: the stream
  // still unpacks to "x" at the end.
  expectThrows<droid::IndexOutOfBoundsException>(
      [&] { out.write(bytesOf("x").data(), 0, static_cast<size_t>(-1)); }, "offset/length");
  out.close();
  const size_t closedSize = sink->size();
  EXPECT_EQ(sink->closes, 1);
  // Unlike the reader, the writer passes every close() on to its sink, but the trailer is not
  // written again.
  out.close();
  EXPECT_EQ(sink->closes, 2);
  EXPECT_EQ(sink->size(), closedSize);
  expectThrows<droid::IOException>([&] { out.write(bytesOf("y").data(), 0, 1); },
                                   "write beyond end of stream");
  EXPECT_EQ(gunzip(sink->toByteArray()), bytesOf("x"));

  // Destroying an open writer adds nothing.
  auto quiet = std::make_shared<ByteArrayOutputStream>();
  {
    // The destructor does not finish the stream, so only the ten header bytes arrive. Whoever
    // writes must call close() or lose the data.
    GZIPOutputStream dropped(quiet);
    dropped.write(bytesOf("lost").data(), 0, 4);
  }
  EXPECT_EQ(quiet->size(), 10u);
}

}  // namespace
