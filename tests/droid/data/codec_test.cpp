/*
 * Checks Base64 and CRC32 against fixed vectors, and Base64 also by round trips over random bytes.
 * Each decoding failure is tied to its exact message, so the order in which the decoder makes its
 * checks matters as well as the result.
 */
#include "droid/data/codec.h"

#include <gtest/gtest.h>

#include <random>

#include "droid/lang/exceptions.h"
#include "test_util.h"

namespace {

using droid::Base64;
using testutil::bytesOf;
using testutil::expectThrows;

TEST(Base64Test, Encodes) {
  struct Case {
    const char* in;
    bool padding;
    const char* out;
  } cases[] = {
      {"Man", true, "TWFu"}, {"Ma", true, "TWE="}, {"Ma", false, "TWE"},
      {"M", true, "TQ=="},   {"M", false, "TQ"},   {"", true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Base64::encode(bytesOf(c.in), false, c.padding), c.out);
  // The bits of FB FF split into 62, 63 and 60. The first two are the only values whose characters
  // differ between the alphabets: + and / against - and _.
  EXPECT_EQ(Base64::encode({0xFB, 0xFF}, false, true), "+/8=");
  EXPECT_EQ(Base64::encode({0xFB, 0xFF}, true, true), "-_8=");
}

TEST(Base64Test, DecodesWithOrWithoutPadding) {
  EXPECT_EQ(Base64::decode("TQ", false), bytesOf("M"));
  EXPECT_EQ(Base64::decode("TQ==", false), bytesOf("M"));
  EXPECT_EQ(Base64::decode("TWE", false), bytesOf("Ma"));
  EXPECT_EQ(Base64::decode("TWE=", false), bytesOf("Ma"));
  EXPECT_EQ(Base64::decode("TWFu", false), bytesOf("Man"));
  EXPECT_EQ(Base64::decode("", false), std::vector<uint8_t>());
  EXPECT_EQ(Base64::decode("-_8=", true), (std::vector<uint8_t>{0xFB, 0xFF}));

  // The fixed seed makes a failure repeatable. Lengths 0 to 39 cover every remainder modulo 3,
  // with and without padding, in both alphabets.
  std::mt19937 random(7);
  for (size_t n = 0; n < 40; ++n) {
    std::vector<uint8_t> bytes(n);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    for (bool url : {false, true}) {
      for (bool pad : {false, true}) {
        EXPECT_EQ(Base64::decode(Base64::encode(bytes, url, pad), url), bytes) << n;
      }
    }
  }
}

// Decoding is strict: line ends and spaces are refused, and so is a character of the other
// alphabet. The bad byte is printed in hex without a leading zero, so a newline gives "a". In
// "TQ==TQ==" the 4 is the offset of the first byte after the padded unit.
TEST(Base64Test, DecodingFailures) {
  struct Case {
    const char* text;
    bool url;
    const char* message;
  } cases[] = {
      {"TQ=", false, "Input byte array has wrong 4-byte ending unit"},
      {"=", false, "Input byte array has wrong 4-byte ending unit"},
      {"TWFu=", false, "Input byte array has wrong 4-byte ending unit"},
      {"TQ=x", false, "Input byte array has wrong 4-byte ending unit"},
      {"T", false, "Last unit does not have enough valid bits"},
      {"TWFuT", false, "Last unit does not have enough valid bits"},
      {"TQ==TQ==", false, "Input byte array has incorrect ending byte at 4"},
      {"TWE=x", false, "Input byte array has incorrect ending byte at 4"},
      {"-_8=", false, "Illegal base64 character 2d"},
      {"+/8=", true, "Illegal base64 character 2b"},
      {"TWFu\n", false, "Illegal base64 character a"},
      {"TW.u", false, "Illegal base64 character 2e"},
      {"TW u", false, "Illegal base64 character 20"},
      {"\xFF", false, "Illegal base64 character ff"},
  };
  for (const Case& c : cases) {
    expectThrows<droid::IllegalArgumentException>([&] { Base64::decode(c.text, c.url); },
                                                  c.message);
  }
}

TEST(Crc32Test, CheckValueAndIncrementalUpdates) {
  // The standard check input for CRC-32. Splitting it 4 + 5 must give the same value as one call.
  const std::vector<uint8_t> digits = bytesOf("123456789");
  droid::CRC32 whole;
  whole.update(digits.data(), 0, 9);
  EXPECT_EQ(whole.getValue(), 0xCBF43926u);

  droid::CRC32 parts;
  parts.update(digits.data(), 0, 4);
  parts.update(digits.data(), 4, 5);
  EXPECT_EQ(parts.getValue(), 0xCBF43926u);

  droid::CRC32 none;
  none.update(digits.data(), 0, 0);
  // A negative length counts as nothing to do and leaves the value at 0.
  none.update(digits.data(), 3, -2);
  EXPECT_EQ(none.getValue(), 0u);

  // After reset() the object works like a new one, with nothing left of the digits.
  parts.reset();
  EXPECT_EQ(parts.getValue(), 0u);
  const std::vector<uint8_t> zeros(32, 0);
  parts.update(zeros.data(), 0, 32);
  EXPECT_EQ(parts.getValue(), 0x190A55ADu);
}

}  // namespace
