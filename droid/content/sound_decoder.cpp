#include "droid/content/sound_decoder.h"

#include <cstring>
#include <limits>
#include <memory>

#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace droid::detail {

namespace {

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
bool tag(const std::uint8_t* p, const char* t) { return std::memcmp(p, t, 4) == 0; }

// stb_vorbis trusts the lengths in the comment header: a vendor or comment
// length, or a comment count, larger than the packet overflows its buffers or
// dereferences a null list when an allocation fails. This reads the comment
// packet the way the decoder will (pages in file order from the start, the
// identification packet alone on the first page) and accepts the file only
// when every length fits inside it. Returns the packet's size, 0 to refuse.
std::size_t checkVorbisComments(const std::uint8_t* d, std::size_t n) {
  std::size_t at = 0;
  auto pageAt = [&](std::size_t pos, std::size_t& segments) {
    if (n - pos < 27 || !tag(d + pos, "OggS")) return false;
    segments = d[pos + 26];
    return n - pos - 27 >= segments;
  };
  std::size_t segments = 0;
  if (!pageAt(at, segments) || segments != 1) return 0;
  at += 27 + 1 + d[27];
  if (at > n) return 0;
  std::vector<std::uint8_t> packet;
  bool first = true;
  bool complete = false;
  while (!complete) {
    if (!pageAt(at, segments)) return 0;
    bool continued = (d[at + 5] & 1) != 0;
    if (continued == first) return 0;  // a new packet never continues; a split one must
    first = false;
    const std::uint8_t* table = d + at + 27;
    std::size_t body = at + 27 + segments;
    for (std::size_t i = 0; i < segments && !complete; ++i) {
      std::size_t len = table[i];
      if (n - body < len) return 0;
      packet.insert(packet.end(), d + body, d + body + len);
      body += len;
      complete = len < 255;
    }
    if (!complete && segments == 0) return 0;
    at = body;
  }
  const std::size_t size = packet.size();
  if (size < 7 + 4 || packet[0] != 3 || std::memcmp(packet.data() + 1, "vorbis", 6) != 0) return 0;
  std::size_t pos = 7;
  auto field = [&](std::uint32_t& v) {
    if (size - pos < 4) return false;
    v = u32(packet.data() + pos);
    pos += 4;
    return true;
  };
  std::uint32_t vendor = 0;
  if (!field(vendor) || vendor > size - pos) return 0;
  pos += vendor;
  std::uint32_t count = 0;
  if (!field(count) || count > (size - pos) / 4) return 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t len = 0;
    if (!field(len) || len > size - pos) return 0;
    pos += len;
  }
  return size;
}

// Every allocation of the Vorbis decoder comes from one arena of ours, so a
// file that makes the decoder fail half-way leaves nothing behind; a header
// that needs more than the arena is tried again with a larger one.
constexpr std::size_t kFirstArena = 256 * 1024;
constexpr std::size_t kLargestArena = 32 * 1024 * 1024;
constexpr std::size_t kLargestVorbisFile = std::size_t{1} << 28;

bool decodeVorbis(const std::uint8_t* data, std::size_t size, DecodedSound& out) {
  if (size >= kLargestVorbisFile) return false;
  const std::size_t comments = checkVorbisComments(data, size);
  if (comments == 0) return false;
  // The comments are copied into the arena before anything else: the first
  // arena always holds them, so that allocation never fails.
  const std::size_t first = std::max(kFirstArena, 4 * comments + kFirstArena);
  std::unique_ptr<char[]> arena;
  stb_vorbis* v = nullptr;
  for (std::size_t bytes = first; !v && bytes <= std::max(kLargestArena, first); bytes *= 2) {
    arena.reset(new char[bytes]);  // the decoder writes what it allocates before reading it
    stb_vorbis_alloc alloc{arena.get(), static_cast<int>(bytes)};
    int error = 0;
    v = stb_vorbis_open_memory(data, static_cast<int>(size), &error, &alloc);
    if (!v && error != VORBIS_outofmem) return false;
  }
  if (!v) return false;
  std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> decoder(v, stb_vorbis_close);
  stb_vorbis_info info = stb_vorbis_get_info(v);
  const int channels = info.channels;
  if (channels < 1 || info.sample_rate < 1 ||
      info.sample_rate > static_cast<unsigned>(std::numeric_limits<int>::max())) {
    return false;
  }
  std::vector<short> frame(static_cast<std::size_t>(channels) * 8192);
  for (;;) {
    int n = stb_vorbis_get_frame_short_interleaved(v, channels, frame.data(),
                                                   static_cast<int>(frame.size()));
    if (n <= 0) break;
    std::size_t count = static_cast<std::size_t>(n) * static_cast<std::size_t>(channels);
    if (out.samples.size() + count > kMaxDecodedSamples) return false;
    out.samples.insert(out.samples.end(), frame.begin(),
                       frame.begin() + static_cast<std::ptrdiff_t>(count));
  }
  if (out.samples.empty()) return false;
  out.channels = channels;
  out.sampleRate = static_cast<int>(info.sample_rate);
  return true;
}

bool decodeWave(const std::uint8_t* data, std::size_t size, DecodedSound& out) {
  if (size < 12 || !tag(data, "RIFF") || !tag(data + 8, "WAVE") || size < 20) return false;
  if (static_cast<std::uint64_t>(u32(data + 16)) + 20 > size) return false;
  bool haveFormat = false;
  int formatTag = 0;
  int channels = 0;
  std::int32_t rate = 0;
  int bits = 0;
  const std::uint8_t* samples = nullptr;
  std::size_t sampleBytes = 0;
  std::size_t at = 12;
  // Every chunk read here lies wholly inside the file.
  while (size - at >= 8) {
    std::uint64_t length = u32(data + at + 4);
    if (length > size - at - 8) break;
    const std::uint8_t* body = data + at + 8;
    if (tag(data + at, "fmt ") && length >= 16) {
      haveFormat = true;
      formatTag = u16(body);
      channels = u16(body + 2);
      rate = static_cast<std::int32_t>(u32(body + 4));
      bits = u16(body + 14);
    } else if (tag(data + at, "data")) {
      samples = body;
      sampleBytes = static_cast<std::size_t>(length);
    }
    std::uint64_t step = 8 + length + (length & 1);
    if (step > size - at) break;
    at += static_cast<std::size_t>(step);
  }
  if (!haveFormat || formatTag != 1 || !samples || channels < 1 || rate < 1) return false;
  if (bits == 16) {
    std::size_t n = sampleBytes / 2;
    if (n == 0) return false;
    out.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      out.samples[i] = static_cast<std::int16_t>(u16(samples + 2 * i));
    }
  } else if (bits == 8) {
    if (sampleBytes == 0) return false;
    out.samples.resize(sampleBytes);
    for (std::size_t i = 0; i < sampleBytes; ++i) {
      out.samples[i] = static_cast<std::int16_t>((samples[i] - 128) * 256);
    }
  } else {
    return false;
  }
  out.channels = channels;
  out.sampleRate = rate;
  return true;
}

}  // namespace

bool decodeSound(const std::uint8_t* data, std::size_t size, DecodedSound& out) {
  out = DecodedSound{};
  if (size < 4) return false;
  bool ok = tag(data, "OggS") ? decodeVorbis(data, size, out) : decodeWave(data, size, out);
  if (!ok || out.channels < 1 || out.sampleRate < 1 || out.samples.empty()) {
    out = DecodedSound{};
    return false;
  }
  return true;
}

}  // namespace droid::detail
