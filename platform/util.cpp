/*
 * Stateless helpers over POSIX, zlib and SDL. The two key tables form a chain: virtualKeyFor turns
 * an SDL scan code into a virtual-key code with an extended flag, and keyCodeFor turns such a pair
 * into an Android key code, so a key needs an entry in both to get through. The file functions
 * either finish the whole job or throw, closing their descriptor on the way out. writePng builds
 * the complete image in memory before it opens the file.
 */
#include "platform/util.h"

#include <SDL2/SDL_scancode.h>
#include <SDL2/SDL_video.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"

namespace platform::detail {

namespace {

using droid::core::appendUtf8;

}  // namespace

// Walks the units once and looks one ahead after a high surrogate. The pair D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra step of i skips the low half. A high
// surrogate at the very end, or one followed by something else, falls through to the replacement,
// and the unit after it is then read on its own.
std::string narrow(const wchar_t* units, std::size_t length) {
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    // wchar_t has 32 bits on Linux, so the mask keeps just the one UTF-16 unit that the element
    // stands for.
    const char32_t u = static_cast<char32_t>(units[i]) & 0xFFFF;
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < length) {
      const char32_t low = static_cast<char32_t>(units[i + 1]) & 0xFFFF;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        ++i;
        continue;
      }
    }
    appendUtf8(out, (u >= 0xD800 && u <= 0xDFFF) ? 0xFFFD : u);
  }
  return out;
}

std::string narrow(const std::wstring& text) { return narrow(text.data(), text.size()); }

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  return droid::core::toUtf16<wchar_t>(text);
}

std::vector<std::uint8_t> readFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw droid::FileNotFoundException(path);
  struct stat st {};
  // A directory can be opened for reading too, so the type is checked here and anything but a
  // regular file counts as not found.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw droid::FileNotFoundException(path);
  }
  // The size is fixed at this point. Bytes appended later are not read, a file that shrinks
  // meanwhile makes read return 0 and so throws, and a size of 0 skips the loop and gives an empty
  // vector.
  std::vector<std::uint8_t> data(static_cast<std::size_t>(st.st_size));
  std::size_t done = 0;
  while (done < data.size()) {
    // One read may return less than asked, and Linux caps a single read a little under 2 GiB, so
    // the loop asks for at most 1 GiB and goes on from done.
    const std::size_t chunk = std::min<std::size_t>(data.size() - done, 1u << 30);
    const ssize_t n = ::read(fd, data.data() + done, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw droid::IOException("Falha ao ler " + path);
    }
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  return data;
}

namespace {

void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data,
              std::size_t size) {
  putBig32(out, static_cast<std::uint32_t>(size));
  // Marks the place after the length field, because a PNG chunk's CRC covers the type and the data
  // but not the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  putBig32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace

// An RGBA PNG made for speed: every row with the "sub" filter, deflated at
// zlib's fastest level. A capture is written on the UI thread, so it must not
// hold the frame up for long; its size matters less.
void writePng(const std::string& path, const std::uint8_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) throw std::runtime_error("Falha ao codificar PNG.");
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  // Each row has one filter byte before its pixels: a width of 2 gives a stride of 8 and 9 bytes a
  // row.
  std::vector<std::uint8_t> rows((stride + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = pixels + stride * static_cast<std::size_t>(y);
    std::uint8_t* row = rows.data() + (stride + 1) * static_cast<std::size_t>(y);
    row[0] = 1;  // sub: each byte less the same channel of the pixel to its left
    // Starts at zero for every row, so the first pixel is stored as it is. The difference wraps at
    // 256: a channel of 5 after 250 is stored as 11, and a decoder gets 5 back from 250 + 11
    // modulo 256.
    std::uint8_t left[4] = {0, 0, 0, 0};
    for (std::size_t x = 0; x < stride; x += 4) {
      // The capture is B, G, R, A; the file is R, G, B, A.
      const std::uint8_t px[4] = {in[x + 2], in[x + 1], in[x], in[x + 3]};
      for (std::size_t c = 0; c < 4; ++c) {
        row[1 + x + c] = static_cast<std::uint8_t>(px[c] - left[c]);
        left[c] = px[c];
      }
    }
  }
  // compressBound gives the worst case, so the buffer can't be too small. compress2 then sets
  // packedSize to the real length, which is why the IDAT chunk takes packedSize and not
  // packed.size().
  uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()),
                Z_BEST_SPEED) != Z_OK) {
    throw std::runtime_error("Falha ao codificar PNG.");
  }
  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBig32(header, static_cast<std::uint32_t>(width));
  putBig32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no interlace
  putChunk(png, "IHDR", header.data(), header.size());
  putChunk(png, "IDAT", packed.data(), packedSize);
  putChunk(png, "IEND", nullptr, 0);
  // Opened only now, so a failed encoding leaves an existing file at this path as it was. A new
  // file is readable and writable by its owner alone.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("Falha ao gravar " + path);
  std::size_t done = 0;
  while (done < png.size()) {
    const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      throw std::runtime_error("Falha ao gravar " + path);
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (::close(fd) != 0) throw std::runtime_error("Falha ao gravar " + path);
}

// Digits, letters, keypad digits and F1 to F12 run in the same order in both code sets, so a fixed
// shift does: 48 (the 0 key) becomes 7, 65 (A) becomes 29, 96 becomes 144 and 112 (F1) becomes
// 131. The rest go one by one.
int keyCodeFor(unsigned vk, bool extended) {
  if (vk >= 48 && vk <= 57) return static_cast<int>(vk) - 41;
  if (vk >= 65 && vk <= 90) return static_cast<int>(vk) - 36;
  if (vk >= 96 && vk <= 105) return static_cast<int>(vk) + 48;
  if (vk >= 112 && vk <= 123) return static_cast<int>(vk) + 19;
  switch (vk) {
    case 8:
      return 67;
    case 9:
      return 61;
    case 13:
      return extended ? 160 : 66;
    case 16:
      return 59;
    case 17:
      return extended ? 114 : 113;
    case 18:
      return extended ? 58 : 57;
    case 19:
      return 121;
    case 20:
      return 115;
    // Escape becomes Back (4) here; ActivityClient::key tells it from a real Back by the scan code
    // 27, so the two must change together.
    case 27:
      return 4;
    case 32:
      return 62;
    case 33:
      return 92;
    case 34:
      return 93;
    case 35:
      return 123;
    case 36:
      return 122;
    case 37:
      return 21;
    case 38:
      return 19;
    case 39:
      return 22;
    case 40:
      return 20;
    case 44:
      return 120;
    case 45:
      return 124;
    case 46:
      return 112;
    case 91:
      return 117;
    case 92:
      return 118;
    case 93:
      return 82;
    case 106:
      return 155;
    case 107:
      return 157;
    case 109:
      return 156;
    case 110:
      return 158;
    case 111:
      return 154;
    case 144:
      return 143;
    case 145:
      return 116;
    // Codes 160 to 165 name the left or right modifier outright and need no extended flag.
    // virtualKeyFor gives the generic 16 to 18 instead.
    case 160:
      return 59;
    case 161:
      return 60;
    case 162:
      return 113;
    case 163:
      return 114;
    case 164:
      return 57;
    case 165:
      return 58;
    case 186:
      return 74;
    case 187:
      return 70;
    case 188:
      return 55;
    case 189:
      return 69;
    case 190:
      return 56;
    case 191:
      return 76;
    case 192:
      return 68;
    case 219:
      return 71;
    case 220:
      return 73;
    case 221:
      return 72;
    case 222:
      return 75;
    default:
      return 0;
  }
}

// Ranges are mapped by their distance from the first key: SDL_SCANCODE_C is A + 2 and gives 67.
// SDL places 0 after 9, both in the main row and on the keypad, so the zeros have their own cases
// below.
VirtualKey virtualKeyFor(int sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
    return {static_cast<unsigned>(65 + sc - SDL_SCANCODE_A), false};
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
    return {static_cast<unsigned>(49 + sc - SDL_SCANCODE_1), false};
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12)
    return {static_cast<unsigned>(112 + sc - SDL_SCANCODE_F1), false};
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24)
    return {static_cast<unsigned>(124 + sc - SDL_SCANCODE_F13), false};
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9)
    return {static_cast<unsigned>(97 + sc - SDL_SCANCODE_KP_1), false};
  switch (sc) {
    case SDL_SCANCODE_0:
      return {48, false};
    case SDL_SCANCODE_RETURN:
      return {13, false};
    case SDL_SCANCODE_ESCAPE:
      return {27, false};
    case SDL_SCANCODE_BACKSPACE:
      return {8, false};
    case SDL_SCANCODE_TAB:
      return {9, false};
    case SDL_SCANCODE_SPACE:
      return {32, false};
    case SDL_SCANCODE_MINUS:
      return {189, false};
    case SDL_SCANCODE_EQUALS:
      return {187, false};
    case SDL_SCANCODE_LEFTBRACKET:
      return {219, false};
    case SDL_SCANCODE_RIGHTBRACKET:
      return {221, false};
    case SDL_SCANCODE_BACKSLASH:
      return {220, false};
    case SDL_SCANCODE_NONUSHASH:
      return {220, false};
    case SDL_SCANCODE_SEMICOLON:
      return {186, false};
    case SDL_SCANCODE_APOSTROPHE:
      return {222, false};
    case SDL_SCANCODE_GRAVE:
      return {192, false};
    case SDL_SCANCODE_COMMA:
      return {188, false};
    case SDL_SCANCODE_PERIOD:
      return {190, false};
    case SDL_SCANCODE_SLASH:
      return {191, false};
    case SDL_SCANCODE_CAPSLOCK:
      return {20, false};
    case SDL_SCANCODE_PRINTSCREEN:
      return {44, true};
    case SDL_SCANCODE_SCROLLLOCK:
      return {145, false};
    case SDL_SCANCODE_PAUSE:
      return {19, false};
    case SDL_SCANCODE_INSERT:
      return {45, true};
    case SDL_SCANCODE_HOME:
      return {36, true};
    case SDL_SCANCODE_PAGEUP:
      return {33, true};
    case SDL_SCANCODE_DELETE:
      return {46, true};
    case SDL_SCANCODE_END:
      return {35, true};
    case SDL_SCANCODE_PAGEDOWN:
      return {34, true};
    case SDL_SCANCODE_RIGHT:
      return {39, true};
    case SDL_SCANCODE_LEFT:
      return {37, true};
    case SDL_SCANCODE_DOWN:
      return {40, true};
    case SDL_SCANCODE_UP:
      return {38, true};
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return {144, true};
    case SDL_SCANCODE_KP_DIVIDE:
      return {111, true};
    case SDL_SCANCODE_KP_MULTIPLY:
      return {106, false};
    case SDL_SCANCODE_KP_MINUS:
      return {109, false};
    case SDL_SCANCODE_KP_PLUS:
      return {107, false};
    // The same code as Return; only the flag makes keyCodeFor answer 160 in place of 66.
    case SDL_SCANCODE_KP_ENTER:
      return {13, true};
    case SDL_SCANCODE_KP_0:
      return {96, false};
    case SDL_SCANCODE_KP_PERIOD:
      return {110, false};
    // keyCodeFor has no entry for 226, nor for F13 to F24 (124 to 135), so these keys end with key
    // code 0.
    case SDL_SCANCODE_NONUSBACKSLASH:
      return {226, false};
    case SDL_SCANCODE_APPLICATION:
      return {93, true};
    // Key messages carry the generic modifier keys; the right Ctrl and Alt
    // are extended, the right Shift is not.
    case SDL_SCANCODE_LCTRL:
      return {17, false};
    case SDL_SCANCODE_LSHIFT:
      return {16, false};
    case SDL_SCANCODE_LALT:
      return {18, false};
    case SDL_SCANCODE_LGUI:
      return {91, true};
    case SDL_SCANCODE_RCTRL:
      return {17, true};
    case SDL_SCANCODE_RSHIFT:
      return {16, false};
    case SDL_SCANCODE_RALT:
      return {18, true};
    case SDL_SCANCODE_RGUI:
      return {92, true};
    default:
      return {};
  }
}

std::string picturesDir() {
  const char* home = std::getenv("HOME");
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string dirs;
  // A relative XDG_CONFIG_HOME is ignored, as an unset one is, and the home folder is used.
  if (config && *config == '/')
    dirs = std::string(config) + "/user-dirs.dirs";
  else if (home && *home)
    dirs = std::string(home) + "/.config/user-dirs.dirs";
  if (!dirs.empty()) {
    std::ifstream in(dirs);
    std::string line;
    while (std::getline(in, line)) {
      // XDG_PICTURES_DIR="$HOME/Imagens" or an absolute path, quoted.
      const std::string key = "XDG_PICTURES_DIR=";
      if (line.compare(0, key.size(), key) != 0) continue;
      std::string value = line.substr(key.size());
      if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
      value = value.substr(1, value.size() - 2);
      // With HOME=/home/u, "$HOME/Imagens" becomes /home/u/Imagens: the first five characters give
      // way to the value. Without a home folder the line is passed over, though an absolute path
      // still works.
      if (value.compare(0, 5, "$HOME") == 0) {
        if (!home || !*home) continue;
        value = home + value.substr(5);
      }
      // The first line that gives an absolute path wins; the folder itself is not checked or
      // created here.
      if (!value.empty() && value.front() == '/') return value;
    }
  }
  if (!home || !*home) throw std::runtime_error("Pasta Imagens indisponível.");
  return std::string(home) + "/Pictures";
}

void makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0700) == 0) return;
  struct stat st {};
  // errno is tested before stat runs, since stat may overwrite it. stat follows links, so a link
  // to a folder passes, while a plain file of that name throws. Parents are not created, so a
  // missing one throws too.
  if (errno == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  throw std::runtime_error("Não foi possível criar " + path);
}

// SDL holds a single on/off state, so calls don't nest and the last one decides.
void keepScreenOn(bool on) {
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

}  // namespace platform::detail
