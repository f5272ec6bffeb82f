/*
 * Builds small WAV files byte by byte and checks the channels, sample rate and 16-bit samples that
 * decodeSound makes of them. Chunks are appended to a body, the body is wrapped in a RIFF header,
 * and the result is decoded from memory. Refused content has to give false and leave the samples
 * empty. A recorded Ogg Vorbis file covers the second format.
 */
#include "droid/content/sound_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using droid::detail::DecodedSound;
using droid::detail::decodeSound;

// Writes the lowest byte first, as RIFF requires: 400 becomes 0x90 0x01 0x00 0x00.
void put32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(Bytes& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
// A declared size other than 0 replaces the true one, which lets a test announce more data than
// follows. A body of odd length gets a padding byte that the size does not count: 3 bytes are
// announced as 3 and take up 4.
void chunk(Bytes& b, const std::string& id, const Bytes& body, std::uint32_t declared = 0) {
  b.insert(b.end(), id.begin(), id.end());
  put32(b, declared ? declared : static_cast<std::uint32_t>(body.size()));
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
}
// Byte rate and frame size are derived: 2 channels of 16 bits at 44100 give 176400 and 4. The
// fields fill 16 bytes; another size cuts the end off or adds zeros.
Bytes fmt(int tag, int channels, int rate, int bits, int size = 16) {
  Bytes f;
  put16(f, static_cast<std::uint16_t>(tag));
  put16(f, static_cast<std::uint16_t>(channels));
  put32(f, static_cast<std::uint32_t>(rate));
  put32(f, static_cast<std::uint32_t>(rate * channels * bits / 8));
  put16(f, static_cast<std::uint16_t>(channels * bits / 8));
  put16(f, static_cast<std::uint16_t>(bits));
  f.resize(static_cast<std::size_t>(size));
  return f;
}
Bytes riff(const Bytes& chunks) {
  Bytes b = {'R', 'I', 'F', 'F'};
  // The RIFF size counts the four letters WAVE as well as the chunks.
  put32(b, static_cast<std::uint32_t>(chunks.size() + 4));
  b.insert(b.end(), {'W', 'A', 'V', 'E'});
  b.insert(b.end(), chunks.begin(), chunks.end());
  return b;
}

bool decode(const Bytes& b, DecodedSound& out) { return decodeSound(b.data(), b.size(), out); }

TEST(SoundDecoder, EightBitSamplesAreWidened) {
  Bytes c;
  chunk(c, "fmt ", fmt(1, 1, 22050, 8));
  chunk(c, "data", {0, 128, 255});
  DecodedSound out;
  ASSERT_TRUE(decode(riff(c), out));
  EXPECT_EQ(out.channels, 1);
  EXPECT_EQ(out.sampleRate, 22050);
  // Eight-bit samples are unsigned with silence at 128, so each becomes (v - 128) * 256: 255 gives
  // 127 * 256 = 32512.
  EXPECT_EQ(out.samples, (std::vector<std::int16_t>{-32768, 0, 32512}));
}

TEST(SoundDecoder, SixteenBitDataBeforeFormatAndOddLength) {
  Bytes c;
  // The data comes before its format, so it can only be converted once the later chunk is found.
  // To get there the reader has to step over the padding bytes of two odd chunks. The seventh data
  // byte is half a sample and is dropped.
  chunk(c, "data", {0x01, 0x00, 0xFF, 0x7F, 0x00, 0x80, 0x55});  // 7 bytes: three samples
  chunk(c, "LIST", {1, 2, 3});
  chunk(c, "fmt ", fmt(1, 1, 48000, 16, 18));
  DecodedSound out;
  ASSERT_TRUE(decode(riff(c), out));
  EXPECT_EQ(out.samples, (std::vector<std::int16_t>{1, 32767, -32768}));
}

TEST(SoundDecoder, RefusedContent) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  auto wave = [](const Bytes& format, const Bytes& data) {
    Bytes c;
    chunk(c, "fmt ", format);
    chunk(c, "data", data);
    return riff(c);
  };
  Bytes truncatedData;
  chunk(truncatedData, "fmt ", fmt(1, 1, 8000, 16));
  chunk(truncatedData, "data", {1, 2, 3, 4}, 400);  // declares more than remains
  // Only a chunk header that announces the largest 32-bit size, with no body: adding that size to
  // a 32-bit position would wrap round.
  Bytes oversizedFirst = riff({'f', 'm', 't', ' ', 0xFF, 0xFF, 0xFF, 0xFF});
  // Most WAV cases spoil a single property of an otherwise valid file, so that a refusal points to
  // that property.
  std::vector<Case> cases = {
      {"short", {'R', 'I', 'F'}},
      {"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0, 0, 0, 0, 0, 0, 0}},
      {"fmt of 14 bytes", wave(fmt(1, 1, 8000, 16, 14), {1, 2})},
      {"float format", wave(fmt(3, 1, 8000, 16), {1, 2})},
      {"24 bits", wave(fmt(1, 1, 8000, 24), {1, 2, 3})},
      {"no channels", wave(fmt(1, 0, 8000, 16), {1, 2})},
      {"negative rate", wave(fmt(1, 1, -5, 16), {1, 2})},
      {"one data byte", wave(fmt(1, 1, 8000, 16), {1})},
      {"empty data", wave(fmt(1, 1, 8000, 8), {})},
      {"no data",
       [] {
         Bytes c;
         chunk(c, "fmt ", fmt(1, 1, 8000, 16));
         return riff(c);
       }()},
      {"data chunk past the end", riff(truncatedData)},
      {"first chunk past the end", oversizedFirst},
      {"OggS without Vorbis", {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    DecodedSound out;
    EXPECT_FALSE(decode(c.bytes, out)) << c.what;
    EXPECT_TRUE(out.samples.empty()) << c.what;
  }
}

TEST(SoundDecoder, StereoWaveKeepsInterleaving) {
  Bytes c;
  chunk(c, "fmt ", fmt(1, 2, 44100, 16));
  chunk(c, "data", {0x10, 0x00, 0x20, 0x00, 0x30, 0x00, 0x40, 0x00});
  DecodedSound out;
  ASSERT_TRUE(decode(riff(c), out));
  EXPECT_EQ(out.channels, 2);
  // Samples stay in file order, left and right in turn, and are counted singly: two stereo frames
  // give four values.
  EXPECT_EQ(out.samples, (std::vector<std::int16_t>{16, 32, 48, 64}));
}

}  // namespace

namespace {

TEST(SoundDecoder, OggVorbisDecodesToSixteenBitSamples) {
  std::ifstream in(std::string(ORVEK_SOURCE_DIR) + "/tests/droid/content/data/tone.ogg",
                   std::ios::binary);
  Bytes ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that cannot be opened gives an empty buffer, so this stops the test with a clear cause
  // before decoding.
  ASSERT_GT(ogg.size(), 100u);
  DecodedSound out;
  ASSERT_TRUE(decode(ogg, out));
  EXPECT_EQ(out.channels, 1);
  EXPECT_EQ(out.sampleRate, 8000);
  // 0.1 s at 8000 samples a second is 800; the margin leaves room for a codec that does not keep
  // the exact length.
  EXPECT_NEAR(static_cast<double>(out.samples.size()), 800.0, 200.0);  // 0.1 s of tone
  auto loudest = *std::max_element(out.samples.begin(), out.samples.end());
  EXPECT_GT(loudest, 6000);

  // A stream whose headers are readable but which yields no samples counts as a failure, not as an
  // empty sound.
  Bytes cut(ogg.begin(), ogg.begin() + static_cast<std::ptrdiff_t>(ogg.size() / 3));
  EXPECT_FALSE(decode(cut, out));  // headers only, no audio
}

}  // namespace
