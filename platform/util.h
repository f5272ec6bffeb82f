// Small services of the host: text conversion for system calls, whole-file
// reading, PNG screenshots, key-code translation, the user's folders and the
// screen saver.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::detail {

// UTF-16 units (held as wchar_t, one unit each) to UTF-8; every unit that is
// not part of a well-formed pair (a lone surrogate) becomes U+FFFD.
std::string narrow(const std::wstring& text);
std::string narrow(const wchar_t* units, std::size_t length);
// UTF-8 to UTF-16 units held as wchar_t; ill-formed bytes become U+FFFD.
std::wstring widen(const std::string& text);

// The exact contents of a file. Throws droid::FileNotFoundException (message:
// the path) when it can't be opened, droid::IOException "Falha ao ler " + path
// when reading stops short.
std::vector<std::uint8_t> readFile(const std::string& path);

// Writes width x height pixels (blue, green, red, alpha; top row first, rows
// tightly packed) as a PNG. Throws std::runtime_error "Falha ao codificar PNG."
// or "Falha ao gravar " + path.
void writePng(const std::string& path, const std::uint8_t* pixels, int width, int height);

// The Android key code of a virtual-key code (the codes the views take as scan
// codes); `extended` tells keypad Enter and the right Ctrl and Alt apart. 0: none.
int keyCodeFor(unsigned vk, bool extended);

// The virtual-key code of an SDL key (by its scan code, so it does not depend
// on the keyboard layout), with its extended flag; 0 when it has none.
struct VirtualKey {
  unsigned vk = 0;
  bool extended = false;
};
VirtualKey virtualKeyFor(int sdlScancode);

// The user's Pictures folder: the XDG_PICTURES_DIR line of
// "$XDG_CONFIG_HOME/user-dirs.dirs" (else "$HOME/.config/user-dirs.dirs"),
// else "$HOME/Pictures". Throws std::runtime_error "Pasta Imagens
// indisponível." without a home folder.
std::string picturesDir();

// Creates a folder (mode 0700); an existing folder is fine. Throws
// std::runtime_error "Não foi possível criar " + path.
void makeFolder(const std::string& path);

// Keeps the display from blanking while `on` (the screen saver is off), or
// lets it blank again.
void keepScreenOn(bool on);

}  // namespace platform::detail
