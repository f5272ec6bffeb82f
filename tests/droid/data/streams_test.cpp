/*
 * Checks byte streams and whole-file helpers by their return values, exact exception classes and
 * messages, and the bytes left on disk. A stream that stalls and delivers single bytes drives the
 * base class's default methods, in-memory streams cover the end-of-data and range rules, and files
 * in a temporary folder cover seeking, closing, creating, appending and truncating. Calls within a
 * case share a stream's position or a file's content, so expected values depend on the calls
 * before them and lines can't be reordered freely.
 */
#include "droid/data/streams.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "droid/lang/exceptions.h"
#include "test_util.h"

namespace {

using droid::ByteArrayInputStream;
using droid::ByteArrayOutputStream;
using droid::File;
using droid::FileInputStream;
using droid::FileOutputStream;
using droid::Files;
using testutil::bytesOf;
using testutil::expectThrows;
using testutil::TempDir;

// Hands out at most one byte per read, with a zero-length read in between,
// to check the base defaults against a stream that returns short counts.
class TrickleStream : public droid::InputStream {
 public:
  explicit TrickleStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int read(uint8_t* buffer, int offset, int length) override {
    // The end is tested before the length, so even a zero-length read gives -1 once the bytes are
    // used up.
    if (pos_ >= bytes_.size()) return -1;
    // With a nonzero length the flag flips first: calls 1, 3 and 5 return 0, calls 2, 4 and 6
    // return one byte. A zero length short-circuits and leaves the flag alone.
    if (length == 0 || (stall_ = !stall_)) return 0;
    buffer[offset] = bytes_[pos_++];
    return 1;
  }
  using droid::InputStream::read;

 private:
  std::vector<uint8_t> bytes_;
  size_t pos_ = 0;
  bool stall_ = false;
};

TEST(StreamsTest, BaseDefaults) {
  // The one-byte read() has to ask again after a count of 0, and 0xFF must come back as 255, not
  // as the -1 that marks the end.
  TrickleStream single({0xFF, 0x00});
  EXPECT_EQ(single.read(), 255);
  EXPECT_EQ(single.read(), 0);
  EXPECT_EQ(single.read(), -1);

  TrickleStream all(bytesOf("abcdef"));
  EXPECT_EQ(all.skip(2), 2);
  EXPECT_EQ(all.readNBytes(0), std::vector<uint8_t>());
  EXPECT_EQ(all.readNBytes(2), bytesOf("cd"));
  EXPECT_EQ(all.readAllBytes(), bytesOf("ef"));
  // At the end the base skip reports 0, and a negative count is also 0 here, whereas
  // FileInputStream below moves backwards.
  EXPECT_EQ(all.skip(5), 0);
  EXPECT_EQ(all.skip(-3), 0);

  ByteArrayInputStream four(bytesOf("1234"));
  EXPECT_EQ(four.readNBytes(10), bytesOf("1234"));
  expectThrows<droid::IllegalArgumentException>([&] { four.readNBytes(-1); }, "len < 0");

  std::vector<uint8_t> large(100000);
  // The period 251 doesn't divide a power-of-two block size, so a dropped or repeated block shows:
  // a slip of 4096 bytes shifts the values by 80.
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i % 251);
  ByteArrayInputStream big(large);
  EXPECT_EQ(big.skip(1000), 1000);
  std::vector<uint8_t> rest = big.readAllBytes();
  EXPECT_EQ(rest, std::vector<uint8_t>(large.begin() + 1000, large.end()));
}

TEST(StreamsTest, ByteArrayStreams) {
  ByteArrayInputStream in(bytesOf("ab"));
  uint8_t buffer[4] = {};
  EXPECT_EQ(in.available(), 2);
  EXPECT_EQ(in.read(buffer, 0, 0), 0);
  EXPECT_EQ(in.read(buffer, 1, 3), 2);
  EXPECT_EQ(buffer[1], 'a');
  EXPECT_EQ(buffer[2], 'b');
  EXPECT_EQ(in.available(), 0);
  // The same zero-length call gave 0 while bytes remained; at the end it gives -1.
  EXPECT_EQ(in.read(buffer, 0, 0), -1);
  EXPECT_EQ(in.read(), -1);
  // The stream is already exhausted, so getting the exception rather than -1 shows that the range
  // is checked first.
  expectThrows<droid::IndexOutOfBoundsException>([&] { in.read(buffer, -1, 1); }, "offset/length");
  in.close();
  EXPECT_EQ(in.read(buffer, 0, 1), -1);  // still usable after close

  ByteArrayOutputStream out;
  const uint8_t data[] = {'x', 'y', 'z'};
  out.write(data, 1, 2);
  out.write(data, 0, 0);
  EXPECT_EQ(out.toByteArray(), bytesOf("yz"));
  // A negative length cast to size_t is refused, not copied.
  expectThrows<droid::IndexOutOfBoundsException>(
      [&] { out.write(data, 0, static_cast<size_t>(-1)); }, "offset/length");
  // This offset plus 2 wraps round to 0, so a check of the sum alone would accept it.
  expectThrows<droid::IndexOutOfBoundsException>(
      [&] { out.write(data, static_cast<size_t>(-2), 2); }, "offset/length");
  EXPECT_EQ(out.size(), 2u);
}

TEST(StreamsTest, FileInputStreamReadsSkipsAndCloses) {
  TempDir dir;
  File file(dir / "hundred");
  std::vector<uint8_t> bytes(100);
  // Byte i holds 255 - i, so a value read back tells its position in the file.
  for (int i = 0; i < 100; ++i) bytes[i] = static_cast<uint8_t>(255 - i);
  Files::write(file, bytes);

  FileInputStream in(file);
  EXPECT_EQ(in.read(), 255);
  uint8_t buffer[16];
  EXPECT_EQ(in.read(buffer, 0, 9), 9);
  // One byte was read before these nine, so buffer[8] is the file's byte 9: 255 - 9 = 246.
  EXPECT_EQ(buffer[8], 246);
  EXPECT_EQ(in.available(), 90);
  EXPECT_EQ(in.read(buffer, 0, 0), 0);
  expectThrows<droid::IndexOutOfBoundsException>([&] { in.read(buffer, 0, -1); }, "offset/length");
  // Ten bytes are consumed, so this returns to position 5, where the value is 250.
  EXPECT_EQ(in.skip(-5), -5);
  EXPECT_EQ(in.read(), 255 - 5);

  FileInputStream skipping(file);
  // The skip may run past the 100 bytes and still reports the full 1000; the reads after it then
  // see the end, and available() stays at 0 rather than going negative.
  EXPECT_EQ(skipping.skip(1000), 1000);
  EXPECT_EQ(skipping.read(), -1);
  EXPECT_EQ(skipping.read(buffer, 0, 16), -1);
  EXPECT_EQ(skipping.available(), 0);

  in.close();
  in.close();
  expectThrows<droid::IOException>([&] { in.read(); }, "Stream Closed");
  expectThrows<droid::IOException>([&] { in.available(); }, "Stream Closed");
  expectThrows<droid::IOException>([&] { in.skip(1); }, "Stream Closed");
}

TEST(StreamsTest, FileStreamsRefuseFoldersAndMissingFiles) {
  TempDir dir;
  expectThrows<droid::FileNotFoundException>([&] { FileInputStream in(File(dir.path())); },
                                             dir.path() + " (Is a directory)");
  expectThrows<droid::FileNotFoundException>([&] { FileOutputStream out(File(dir.path())); },
                                             dir.path() + " (Is a directory)");
  expectThrows<droid::FileNotFoundException>([&] { FileInputStream in(File(dir / "none")); },
                                             dir / "none" + " (No such file or directory)");
  expectThrows<droid::FileNotFoundException>([&] { FileOutputStream out(File(dir / "none/x")); },
                                             dir / "none/x" + " (No such file or directory)");
}

TEST(StreamsTest, FileOutputStreamCreatesAppendsAndTruncates) {
  TempDir dir;
  File file(dir / "out");
  {
    FileOutputStream out(file, true);  // missing: created
    out.write(bytesOf("abc").data(), 0, 3);
    out.sync();
  }
  // A newly created file is readable and writable by its owner alone.
  EXPECT_EQ(testutil::modeOf(file.path), 0600u);
  {
    FileOutputStream out(file, true);
    const std::vector<uint8_t> more = bytesOf("XdefX");
    out.write(more.data(), 1, 3);
    out.flush();
  }
  EXPECT_EQ(Files::readString(file), "abcdef");
  {
    FileOutputStream out(file, false);
    // The temporary vector lives until the end of the full expression, so its data() pointer stays
    // valid during the call.
    out.write(bytesOf("z").data(), 0, 1);
    out.close();
    out.close();
    expectThrows<droid::IOException>([&] { out.write(bytesOf("q").data(), 0, 1); },
                                     "Stream Closed");
    expectThrows<droid::IOException>([&] { out.sync(); }, "Stream Closed");
  }
  EXPECT_EQ(Files::readString(file), "z");

  FileOutputStream out(file, false);
  expectThrows<droid::IndexOutOfBoundsException>(
      [&] { out.write(bytesOf("q").data(), 0, static_cast<size_t>(-1)); }, "offset/length");
}

TEST(StreamsTest, WholeFileWriters) {
  TempDir dir;
  File file(dir / "w");
  Files::writeString(file, "");
  EXPECT_TRUE(file.exists());
  EXPECT_EQ(file.length(), 0);
  Files::writeString(file, "ok \xE2\x82\xAC");
  EXPECT_EQ(Files::readString(file), "ok \xE2\x82\xAC");
  // A lone surrogate pattern never leaves the program; an ill-formed byte
  // becomes U+FFFD.
  Files::writeString(file,
                     "a\xED\xA0\x80"
                     "b\xC3");
  // The three surrogate bytes become one '?', and the cut-off 0xC3 becomes the three bytes of
  // U+FFFD.
  EXPECT_EQ(Files::readAllBytes(file), bytesOf("a?b\xEF\xBF\xBD"));
  expectThrows<droid::FileNotFoundException>([&] { Files::write(File(dir / "no/f"), {}); },
                                             dir / "no/f" + " (No such file or directory)");
}

}  // namespace
