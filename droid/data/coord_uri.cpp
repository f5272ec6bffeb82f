#include "droid/data/coord_uri.h"

namespace droid {
namespace {

constexpr int kMaxPort = 65535;

void toLowerAscii(std::string& s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

bool refusedInAuthority(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F || c == '\\';
}

// Decimal digits from `from` up to the first other byte; a value above the
// port range gives -1, no digit at all gives 0.
int portDigits(const std::string& s, size_t from, bool negative) {
  long value = 0;
  for (size_t i = from; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > kMaxPort) return -1;
  }
  if (negative && value != 0) return -1;
  return static_cast<int>(value);
}

// The port after a bracketed host: an optional sign, then digits up to the
// first other byte.
int portAfterBracket(const std::string& s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  return portDigits(s, i, negative);
}

// The port after the last colon of a plain host: one or more digits and
// nothing else, else -1.
int plainPort(const std::string& s) {
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return -1;
  return portDigits(s, 0, false);
}

}  // namespace

Uri Uri::parse(const std::string& text) {
  Uri uri;
  uri.text_ = text;
  if (text.empty()) return uri;
  const size_t colon = text.find_first_of(":/?#");
  if (colon == std::string::npos || text[colon] != ':') {
    uri.path_ = text;
    return uri;
  }
  std::string scheme = text.substr(0, colon);
  toLowerAscii(scheme);
  const std::string rest = text.substr(colon + 1);

  std::string remainder;
  std::string host;
  int port = -1;
  if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '/') {
    const size_t stop = rest.find_first_of("/?#", 2);
    std::string authority =
        rest.substr(2, stop == std::string::npos ? std::string::npos : stop - 2);
    for (char c : authority) {
      if (refusedInAuthority(c)) return uri;
    }
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    if (!authority.empty() && authority[0] == '[') {
      const size_t close = authority.find(']');
      if (close != std::string::npos) {
        host = authority.substr(0, close + 1);
        const std::string after = authority.substr(close + 1);
        if (after.size() >= 2 && after[0] == ':') port = portAfterBracket(after.substr(1));
      } else {
        host = authority;
      }
    } else {
      const size_t last = authority.rfind(':');
      if (last != std::string::npos) {
        host = authority.substr(0, last);
        port = plainPort(authority.substr(last + 1));
      } else {
        host = authority;
      }
    }
    toLowerAscii(host);
    if (stop != std::string::npos) remainder = rest.substr(stop);
  } else {
    remainder = rest;
  }
  uri.scheme_ = std::move(scheme);
  uri.host_ = std::move(host);
  uri.port_ = port;
  uri.path_ = remainder.substr(0, remainder.find_first_of("?#"));
  return uri;
}

}  // namespace droid
