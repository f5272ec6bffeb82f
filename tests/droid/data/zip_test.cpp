/*
 * Checks the ZIP reader against archives assembled byte by byte, so that headers can contradict
 * the data they describe. A builder collects local headers with entry data in one buffer and
 * directory headers in another, then joins them with the end records; the fixture writes the
 * result to a numbered file for ZipFile to open. Damage to the directory is expected to fail the
 * constructor, while damage to a single entry is expected to fail only when that entry is opened.
 * Cases that patch finished archives compute field positions from the fixed record sizes, so they
 * depend on the builder's exact layout.
 */
#include "droid/data/zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <thread>

#include "droid/data/codec.h"
#include "droid/lang/exceptions.h"
#include "test_util.h"

namespace {

using droid::File;
using droid::Files;
using droid::ZipFile;
using testutil::bytesOf;
using testutil::expectThrows;
using testutil::TempDir;

using Bytes = std::vector<uint8_t>;

// ZIP fields are little-endian: 0x0403 is appended as 03 04. Bits above the low 16 are dropped.
void put16(Bytes& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}
void put64(Bytes& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}
void append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void append(Bytes& out, const std::string& more) {
  out.insert(out.end(), more.begin(), more.end());
}

// Compresses in a single call: deflateBound gives enough room for Z_FINISH to complete at once,
// and the buffer is then trimmed to the bytes produced.
Bytes rawDeflate(const Bytes& data) {
  z_stream zs;
  // Zeroed allocator fields make zlib use its default allocation functions.
  std::memset(&zs, 0, sizeof zs);
  // Negative window bits select a raw deflate stream without zlib header or checksum, which is the
  // form ZIP entries hold.
  EXPECT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(deflateBound(&zs, data.size()));
  zs.next_in = const_cast<Bytef*>(data.data());
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

uint32_t crcOf(const Bytes& data) {
  droid::CRC32 crc;
  crc.update(data.data(), 0, static_cast<int>(data.size()));
  return crc.getValue();
}

// Builds archives byte by byte, including broken ones.
class ZipBuilder {
 public:
  // Nothing ties the declared size, CRC and method to the stored bytes, so a test can make them
  // disagree.
  struct Item {
    std::string name;
    Bytes stored;  // the bytes as they lie in the archive
    int method = 0;
    uint64_t size = 0;
    uint32_t crc = 0;
    size_t localExtra = 0;  // filler bytes in the local header only
    bool zip64 = false;     // sizes and offset through the ZIP64 extra field
    // UINT64_MAX means no override, so it can't itself be written through this field or the next;
    // tests use values just below it.
    uint64_t offsetOverride = UINT64_MAX;
    uint64_t compressedOverride = UINT64_MAX;
  };

  void stored(const std::string& name, const Bytes& data) {
    Item item;
    item.name = name;
    item.stored = data;
    item.size = data.size();
    item.crc = crcOf(data);
    add(item);
  }
  // Size and CRC describe the data before compression; the compressed size comes from the stored
  // bytes.
  void deflated(const std::string& name, const Bytes& data) {
    Item item;
    item.name = name;
    item.stored = rawDeflate(data);
    item.method = 8;
    item.size = data.size();
    item.crc = crcOf(data);
    add(item);
  }

  // Appends one entry to both buffers. Overrides and ZIP64 placeholders affect the directory
  // header alone; the local header keeps the real stored length.
  void add(const Item& item) {
    // Taken before anything is appended, so it is where this entry's local header starts.
    const uint64_t offset = body_.size();
    put32(body_, 0x04034b50);
    put16(body_, 20);
    put16(body_, 0);
    put16(body_, static_cast<uint32_t>(item.method));
    put32(body_, 0);
    put32(body_, item.crc);
    put32(body_, static_cast<uint32_t>(item.stored.size()));
    put32(body_, static_cast<uint32_t>(item.size));
    put16(body_, static_cast<uint32_t>(item.name.size()));
    put16(body_, static_cast<uint32_t>(item.localExtra));
    append(body_, item.name);
    body_.insert(body_.end(), item.localExtra, 0xAA);
    append(body_, item.stored);

    const uint64_t compressed =
        item.compressedOverride != UINT64_MAX ? item.compressedOverride : item.stored.size();
    const uint64_t at = item.offsetOverride != UINT64_MAX ? item.offsetOverride : offset;
    Bytes extra;
    // The ZIP64 extra field has id 1 and 24 bytes of content: size, compressed size and offset, in
    // the order the format fixes.
    if (item.zip64) {
      put16(extra, 1);
      put16(extra, 24);
      put64(extra, item.size);
      put64(extra, compressed);
      put64(extra, at);
    }
    put32(central_, 0x02014b50);
    put16(central_, 20);
    put16(central_, 20);
    put16(central_, 0);
    put16(central_, static_cast<uint32_t>(item.method));
    put32(central_, 0);
    put32(central_, item.crc);
    // All ones in a 32-bit field sends the reader to the ZIP64 extra field for the real value.
    put32(central_, item.zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(compressed));
    put32(central_, item.zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(item.size));
    put16(central_, static_cast<uint32_t>(item.name.size()));
    put16(central_, static_cast<uint32_t>(extra.size()));
    put16(central_, 0);
    put16(central_, 0);
    put16(central_, 0);
    put32(central_, 0);
    put32(central_, item.zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(at));
    append(central_, item.name);
    append(central_, extra);
    ++count_;
  }

  // The whole archive; with zip64 the end record holds only placeholders.
  Bytes finish(const std::string& comment = "", bool zip64 = false) const {
    // Works on a copy, so one builder can produce several archives or take more entries later.
    Bytes out = body_;
    const uint64_t dirOffset = out.size();
    append(out, central_);
    if (zip64) {
      const uint64_t recordAt = out.size();
      put32(out, 0x06064b50);
      // The record's length field leaves out the signature and itself: 56 - 12 = 44.
      put64(out, 44);
      put16(out, 45);
      put16(out, 45);
      put32(out, 0);
      put32(out, 0);
      put64(out, count_);
      put64(out, count_);
      put64(out, central_.size());
      put64(out, dirOffset);
      // The 20-byte locator follows the ZIP64 record directly and gives its position, which is how
      // a reader working back from the end finds it.
      put32(out, 0x07064b50);
      put32(out, 0);
      put64(out, recordAt);
      put32(out, 1);
    }
    // The end record is 22 bytes plus the comment; tests subtract 22 from the archive size to find
    // it when the comment is empty.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(count_));
    put16(out, zip64 ? 0xFFFF : static_cast<uint32_t>(count_));
    put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(central_.size()));
    put32(out, zip64 ? 0xFFFFFFFFu : static_cast<uint32_t>(dirOffset));
    put16(out, static_cast<uint32_t>(comment.size()));
    append(out, comment);
    return out;
  }

 private:
  Bytes body_;
  Bytes central_;
  uint64_t count_ = 0;
};

Bytes readEntry(const ZipFile& zip, const std::string& name) {
  const ZipFile::Entry* entry = zip.getEntry(name);
  EXPECT_NE(entry, nullptr) << name;
  // The expectation above doesn't stop the function, so this return is what prevents a null
  // dereference.
  if (entry == nullptr) return {};
  return zip.getInputStream(*entry)->readAllBytes();
}

class ZipFileTest : public ::testing::Test {
 protected:
  File write(const Bytes& archive) {
    // Numbering restarts with each test's own fixture object, so the first archive written in a
    // test is a0.zip; RefusesBrokenEntries expects that name in a message.
    File file(dir_ / ("a" + std::to_string(next_++) + ".zip"));
    Files::write(file, archive);
    return file;
  }
  std::string zipError(const std::string& detail) {
    return "java.util.zip.ZipException: " + detail;
  }
  TempDir dir_;
  int next_ = 0;
};

TEST_F(ZipFileTest, EmptyAndTinyFiles) {
  // One byte less than the smallest possible archive, a bare 22-byte end record.
  File tiny = write(Bytes(21, 0));
  expectThrows<droid::IOException>([&] { ZipFile zip(tiny); }, zipError("zip file is empty"));
  ZipFile empty(write(ZipBuilder().finish()));
  EXPECT_TRUE(empty.entries().empty());
  EXPECT_EQ(empty.getEntry("x"), nullptr);
  expectThrows<droid::IOException>([&] { ZipFile zip(write(Bytes(100, 0))); },
                                   zipError("zip END header not found"));
  File missing(dir_ / "missing.zip");
  expectThrows<droid::FileNotFoundException>([&] { ZipFile zip(missing); },
                                             missing.path + " (No such file or directory)");
}

TEST_F(ZipFileTest, ListsFindsAndReadsEntries) {
  Bytes text = bytesOf("hello, zip");
  Bytes big(300000);
  // The pattern repeats every 16384 bytes, within deflate's 32 KiB window, so the compressed size
  // is sure to be below the original.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>((i * i) >> 7);
  ZipBuilder b;
  b.stored("assets/", {});
  b.stored("assets/a.txt", text);
  b.deflated("assets/big.bin", big);
  b.deflated("empty", {});
  // The repeated name stays in the entry list, which makes five entries, though lookup by name
  // finds the earlier one.
  b.stored("assets/a.txt", bytesOf("second"));
  ZipFile zip(write(b.finish("a comment")));

  std::vector<ZipFile::Entry> entries = zip.entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].name, "assets/");
  EXPECT_TRUE(entries[0].directory);
  EXPECT_FALSE(entries[1].directory);
  EXPECT_EQ(entries[2].method, 8);
  EXPECT_EQ(entries[2].size, big.size());
  EXPECT_EQ(entries[2].crc, crcOf(big));
  EXPECT_LT(entries[2].compressedSize, big.size());

  EXPECT_EQ(readEntry(zip, "assets/a.txt"), text);  // the first of two wins
  EXPECT_EQ(readEntry(zip, "assets/big.bin"), big);
  EXPECT_EQ(readEntry(zip, "empty"), Bytes());
  // A folder is found with or without its final slash, but adding a slash to a file's name finds
  // nothing.
  ASSERT_NE(zip.getEntry("assets"), nullptr);
  EXPECT_EQ(zip.getEntry("assets")->name, "assets/");
  EXPECT_EQ(zip.getEntry("assets/"), zip.getEntry("assets"));
  EXPECT_EQ(zip.getEntry("assets/a.txt/"), nullptr);
  EXPECT_EQ(zip.getEntry("none"), nullptr);
  EXPECT_EQ(zip.getEntry(""), nullptr);

  // An altered stored entry reads back altered; the caller's CRC-32 sees it.
  ZipBuilder altered;
  // Built by hand because stored() would compute a matching CRC.
  ZipBuilder::Item item;
  item.name = "x";
  item.stored = bytesOf("abd");
  item.size = 3;
  item.crc = crcOf(bytesOf("abc"));
  altered.add(item);
  ZipFile alteredZip(write(altered.finish()));
  Bytes read = readEntry(alteredZip, "x");
  EXPECT_EQ(read, bytesOf("abd"));
  EXPECT_NE(crcOf(read), alteredZip.getEntry("x")->crc);
}

TEST_F(ZipFileTest, CommentsAndTheEndRecordNearestTheEnd) {
  ZipBuilder b;
  b.stored("a", bytesOf("A"));
  // 65535 is the longest comment the 16-bit length can state, so the search for the end record
  // must reach back 65535 + 22 bytes.
  ZipFile longComment(write(b.finish(std::string(65535, 'c'))));
  EXPECT_EQ(longComment.entries().size(), 1u);

  // A (zero-entry) end record hidden in the comment, nearer the end, is taken.
  Bytes fake;
  put32(fake, 0x06054b50);
  // Zero padding gives a complete record with no entries and a comment length of 0. It is accepted
  // even though the four bytes of "tail" follow it.
  fake.resize(22, 0);
  std::string comment(100, 'c');
  comment += std::string(fake.begin(), fake.end());
  comment += "tail";
  ZipFile hidden(write(b.finish(comment)));
  EXPECT_TRUE(hidden.entries().empty());
}

TEST_F(ZipFileTest, Zip64PlaceholdersAreResolved) {
  ZipBuilder b;
  b.stored("first", bytesOf("one"));
  ZipBuilder::Item item;
  item.name = "second";
  item.stored = rawDeflate(bytesOf("two two two"));
  item.method = 8;
  item.size = 11;
  item.crc = crcOf(bytesOf("two two two"));
  item.zip64 = true;
  b.add(item);
  ZipFile zip(write(b.finish("", true)));
  std::vector<ZipFile::Entry> entries = zip.entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].size, 11u);
  EXPECT_EQ(entries[1].compressedSize, item.stored.size());
  // The first entry takes a 30-byte local header, 5 bytes of name and 3 bytes of data, so the
  // second starts at 38.
  EXPECT_EQ(entries[1].localHeaderOffset, 30u + 5 + 3);
  EXPECT_EQ(readEntry(zip, "second"), bytesOf("two two two"));
  EXPECT_EQ(readEntry(zip, "first"), bytesOf("one"));

  // Placeholders without the ZIP64 records behind them.
  Bytes broken = b.finish("", true);
  const size_t locator = broken.size() - 22 - 20;
  // Spoils the locator's signature while the end record still holds placeholders.
  broken[locator] ^= 0xFF;
  expectThrows<droid::IOException>([&] { ZipFile z(write(broken)); },
                                   zipError("invalid ZIP64 END header"));
  Bytes farAway = b.finish("", true);
  // Bytes 8 to 15 of the locator hold the ZIP64 record's position, set here to 2^64 - 1.
  for (int k = 0; k < 8; ++k) farAway[locator + 8 + k] = 0xFF;
  expectThrows<droid::IOException>([&] { ZipFile z(write(farAway)); },
                                   zipError("invalid ZIP64 END header"));
}

TEST_F(ZipFileTest, Zip64CountAboveSixteenBits) {
  ZipBuilder b;
  // A count cut to 16 bits would be 70000 - 65536 = 4464, so the entries looked up below lie
  // beyond what such a count would reach.
  for (int i = 0; i < 70000; ++i) b.stored(std::to_string(i), {static_cast<uint8_t>(i)});
  ZipFile zip(write(b.finish("", true)));
  std::vector<ZipFile::Entry> entries = zip.entries();
  ASSERT_EQ(entries.size(), 70000u);
  EXPECT_EQ(entries[69999].name, "69999");
  EXPECT_EQ(readEntry(zip, "69999"), Bytes{static_cast<uint8_t>(69999)});
  EXPECT_EQ(readEntry(zip, "65536"), Bytes{static_cast<uint8_t>(65536)});
}

TEST_F(ZipFileTest, LocalHeaderWithLongerExtraField) {
  ZipBuilder b;
  ZipBuilder::Item item;
  item.name = "x.bin";
  item.stored = bytesOf("payload");
  item.size = 7;
  // The directory states no extra bytes, so the data's start must come from the local header: 30 +
  // 5 + 300 = 335. Going by the directory would land in the filler at 35.
  item.localExtra = 300;
  b.add(item);
  b.stored("y", bytesOf("Y"));
  ZipFile zip(write(b.finish()));
  EXPECT_EQ(readEntry(zip, "x.bin"), bytesOf("payload"));
  EXPECT_EQ(readEntry(zip, "y"), bytesOf("Y"));
}

TEST_F(ZipFileTest, RefusesBrokenDirectories) {
  ZipBuilder b;
  b.stored("a", bytesOf("A"));
  const Bytes good = b.finish();
  const size_t end = good.size() - 22;
  // A directory header is 46 bytes plus the name, here one character. The directory thus starts at
  // 79 - 47 = 32.
  const size_t dirOffset = end - (46 + 1);

  // Overwrites bytes in a copy without changing its length, so the other records keep their
  // positions. The patch must fit inside the archive, since indexing isn't checked.
  auto variant = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    Bytes copy = good;
    size_t k = at;
    for (uint8_t v : bytes) copy[k++] = v;
    return write(copy);
  };
  // In the end record, byte 10 starts the total count, 12 the directory size and 16 its offset; in
  // a directory header, byte 28 starts the name length. The large values stay below 0xFFFFFFFF so
  // that they don't read as ZIP64 placeholders. A count of 2 promises a second header that the
  // directory doesn't have.
  struct Case {
    File file;
    std::string message;
  } cases[] = {
      // directory offset + size past the file, and a sum that would overflow 32 bits
      {variant(end + 16, {0xF0, 0xFF, 0xFF, 0xFE}),
       zipError("invalid END header (bad central directory offset)")},
      {variant(end + 12, {0xFF, 0xFF, 0xFF, 0xFE}),
       zipError("invalid END header (bad central directory offset)")},
      {variant(dirOffset, {0x50, 0x4b, 0x01, 0x01}),
       zipError("invalid CEN header (bad signature)")},
      {variant(end + 10, {2, 0}), zipError("invalid CEN header (bad signature)")},
      {variant(dirOffset + 28, {0xFF, 0xFF}), zipError("invalid CEN header (bad header size)")},
  };
  for (const Case& c : cases) {
    expectThrows<droid::IOException>([&] { ZipFile zip(c.file); }, c.message);
  }

  // A ZIP64 directory whose offset and size overflow 64 bits when added.
  ZipBuilder z;
  z.stored("a", bytesOf("A"));
  Bytes wide = z.finish("", true);
  // Steps back over the end record (22), the locator (20) and the ZIP64 record itself (56).
  const size_t record = wide.size() - 22 - 20 - 56;
  for (int k = 0; k < 8; ++k) wide[record + 40 + k] = 0xFF;  // size 2^64 - 1
  // Added in 64 bits, 2^64 - 1 and 16 wrap to 15, which would look like a position inside the
  // file.
  wide[record + 48] = 0x10;                                  // offset 16
  expectThrows<droid::IOException>([&] { ZipFile zip(write(wide)); },
                                   zipError("invalid END header (bad central directory offset)"));
}

TEST_F(ZipFileTest, RefusesBrokenEntries) {
  ZipBuilder b;
  b.stored("ok", bytesOf("fine"));
  // One item is reused for the entries below, so a field keeps its value until it is set again;
  // reordering them changes what later entries declare.
  ZipBuilder::Item item;
  item.name = "method12";
  item.stored = bytesOf("xx");
  item.method = 12;
  b.add(item);
  item.name = "bigsize";
  item.method = 0;
  item.zip64 = true;
  item.compressedOverride = UINT64_MAX - 1;
  b.add(item);
  item.name = "faroffset";
  // Clears the previous entry's override; the offset set next is so high that adding the 30-byte
  // header length wraps round.
  item.compressedOverride = UINT64_MAX;
  item.offsetOverride = UINT64_MAX - 4;
  b.add(item);
  item.name = "badlocal";
  item.zip64 = false;
  // Offset 4 lies just past the first local header's signature, so other header bytes are read in
  // its place.
  item.offsetOverride = 4;
  b.add(item);
  item.name = "corrupt";
  item.offsetOverride = UINT64_MAX;
  item.method = 8;
  // The low three bits of 0xFF mark a final block of type 3, which deflate reserves as invalid.
  item.stored = {0xFF, 0xFF, 0xFF};
  item.size = 100;
  b.add(item);
  item.name = "cut";
  item.stored = rawDeflate(Bytes(5000, 'q'));
  item.stored.resize(item.stored.size() / 2);
  item.size = 5000;
  b.add(item);
  item.name = "bomb";
  item.stored = rawDeflate(Bytes(100000, 0));
  item.size = 1000;  // declares far less than it inflates to
  b.add(item);
  item.name = "exact";
  // The declared size is still the 1000 set for the entry before, which matches this data.
  item.stored = rawDeflate(Bytes(1000, 7));
  b.add(item);
  item.name = "short";
  item.size = 5000;  // declares more: what is there is served
  b.add(item);
  ZipFile zip(write(b.finish()));

  // Dereferences the lookup directly, so it may be called only with names added above.
  auto open = [&](const std::string& name) { return zip.getInputStream(*zip.getEntry(name)); };
  expectThrows<droid::IOException>([&] { open("method12"); },
                                   zipError("invalid compression method"));
  expectThrows<droid::IOException>([&] { open("bigsize"); },
                                   zipError("invalid LOC header (bad entry size)"));
  expectThrows<droid::EOFException>([&] { open("faroffset"); },
                                    "Unexpected end of zip file " + dir_ / "a0.zip");
  expectThrows<droid::IOException>([&] { open("badlocal"); },
                                   zipError("invalid LOC header (bad signature)"));
  expectThrows<droid::IOException>([&] { open("corrupt"); },
                                   zipError("invalid entry compressed data (invalid block type)"));
  // Nothing is read from the stream here, so the error shows that inflating happens while the
  // entry is being opened.
  expectThrows<droid::IOException>(
      [&] { open("cut"); }, zipError("invalid entry compressed data (unexpected end of data)"));
  expectThrows<droid::IOException>(
      [&] { open("bomb"); },
      zipError("invalid entry size (more data than the declared 1000 bytes)"));
  // The failed opens before this leave the archive usable for its other entries.
  EXPECT_EQ(open("exact")->readAllBytes(), Bytes(1000, 7));
  EXPECT_EQ(open("short")->readAllBytes(), Bytes(1000, 7));
  EXPECT_EQ(open("ok")->readAllBytes(), bytesOf("fine"));
}

TEST_F(ZipFileTest, CloseAndSharedUse) {
  ZipBuilder b;
  for (int i = 0; i < 16; ++i) {
    // Length and fill byte differ per entry, so data mixed up between threads would fail the
    // comparison.
    b.deflated("e" + std::to_string(i), Bytes(20000 + i, static_cast<uint8_t>(i)));
  }
  ZipFile zip(write(b.finish()));
  std::vector<std::thread> threads;
  // Each thread counts in its own slot, so no lock is needed; the slots are read after the joins.
  // A full score is 8 rounds of 16 entries, 128.
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 16; ++i) {
          Bytes data = readEntry(zip, "e" + std::to_string(i));
          if (data == Bytes(20000 + i, static_cast<uint8_t>(i))) ++good[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(good, std::vector<int>(4, 128));

  std::shared_ptr<droid::InputStream> kept = zip.getInputStream(*zip.getEntry("e3"));
  // Copied by value so that the later call on the closed archive doesn't go through a pointer
  // obtained from it.
  const ZipFile::Entry entry = *zip.getEntry("e3");
  ZipFile copy = zip;
  copy.close();
  zip.close();
  expectThrows<droid::IllegalStateException>([&] { zip.entries(); }, "zip file closed");
  expectThrows<droid::IllegalStateException>([&] { zip.getEntry("e3"); }, "zip file closed");
  expectThrows<droid::IllegalStateException>([&] { zip.getInputStream(entry); }, "zip file closed");
  // A stream obtained before the close still delivers its whole entry, 20000 + 3 bytes of value 3.
  EXPECT_EQ(kept->readAllBytes(), Bytes(20003, 3));
}

}  // namespace
