/*
 * Parses texts with Uri::parse and compares scheme, host, port and path with tables of expected
 * parts. A row also requires toString() to return the text exactly as given, even when parsing
 * finds no parts.
 */
#include "droid/data/coord_uri.h"

#include <gtest/gtest.h>

namespace {

using droid::Uri;

// An absent part is an empty string and an absent port is -1. The text is a std::string because
// one row holds a NUL byte.
struct Row {
  std::string text;
  const char* scheme;
  const char* host;
  int port;
  const char* path;
};

void expectRow(const Row& row) {
  Uri uri = Uri::parse(row.text);
  EXPECT_EQ(uri.getScheme(), row.scheme) << row.text;
  EXPECT_EQ(uri.getHost(), row.host) << row.text;
  EXPECT_EQ(uri.getPort(), row.port) << row.text;
  EXPECT_EQ(uri.getPath(), row.path) << row.text;
  EXPECT_EQ(uri.toString(), row.text);
}

TEST(UriTest, SplitsTexts) {
  // The scheme ends at the first colon, unless a slash or question mark comes earlier. User
  // information runs to the last @, so "a@b@HOST" gives "host". Scheme and host are lowercased,
  // the path is not. A port with letters depends on the host's form: "host:abc" has none, while
  // "[::1]:9z" gives 9.
  const Row rows[] = {
      {"Ab+C://u:p@HoSt:8443/A/b?q=1#F", "ab+c", "host", 8443, "/A/b"},
      {"x://a@b@HOST/p", "x", "host", -1, "/p"},
      {"x://host:abc/p", "x", "host", -1, "/p"},
      {"x://host:/p", "x", "host", -1, "/p"},
      {"x://host:08", "x", "host", 8, ""},
      {"x://[FE80::1]:8080/p", "x", "[fe80::1]", 8080, "/p"},
      {"x://[::1]", "x", "[::1]", -1, ""},
      {"x://[::1]:", "x", "[::1]", -1, ""},
      {"x://[::1]:9z", "x", "[::1]", 9, ""},
      {"x://[::1]:z", "x", "[::1]", 0, ""},
      {"x://[::1", "x", "[::1", -1, ""},
      {"x://host?q", "x", "host", -1, ""},
      {"x://host#f", "x", "host", -1, ""},
      {"x://", "x", "", -1, ""},
      {"x:", "x", "", -1, ""},
      {"x:///p", "x", "", -1, "/p"},
      {"Scheme:a/b?c", "scheme", "", -1, "a/b"},
      {"host:8080", "host", "", -1, "8080"},
      {"a/b:c", "", "", -1, "a/b:c"},
      {"?x:y", "", "", -1, "?x:y"},
      {":x//y", "", "", -1, "x//y"},
      {"://h/p", "", "h", -1, "/p"},
      {"x:/a%20b", "x", "", -1, "/a%20b"},
      {"", "", "", -1, ""},
      {"x://u@", "x", "", -1, ""},
      {"x://h:0/", "x", "h", 0, "/"},
      {"x://[::1]:+80", "x", "[::1]", 80, ""},
  };
  for (const Row& row : rows) expectRow(row);
}

TEST(UriTest, PortsOutsideTheRangeAreNone) {
  // 65535 is the last port accepted. 4294967377 is 2^32 + 81 and would become 81 if it were cut to
  // 32 bits before the range check.
  const Row rows[] = {
      {"x://h:65535", "x", "h", 65535, ""},
      {"x://h:65536", "x", "h", -1, ""},
      {"x://h:99999999999999999999/p", "x", "h", -1, "/p"},
      {"x://[::1]:65536", "x", "[::1]", -1, ""},
      {"x://[::1]:4294967377", "x", "[::1]", -1, ""},
      {"x://[::1]:-1", "x", "[::1]", -1, ""},
      {"x://h:-1", "x", "h", -1, ""},
  };
  for (const Row& row : rows) expectRow(row);
}

TEST(UriTest, RefusesAuthoritiesABrowserReadsDifferently) {
  const std::string texts[] = {
      "https://evil.example\\@pay-host/x",
      "https://evil.example @pay-host/x",
      "https://evil.example\t@pay-host",
      std::string("https://evil\0@pay-host/x", 24),
      "https://pay-host\r\n/x",
      "https://pay-host\x7f/x",
  };
  // A refused authority empties every part, not just the host, and leaves the port at -1.
  for (const std::string& text : texts) expectRow({text, "", "", -1, ""});
  // Outside the authority the same bytes are only path text.
  expectRow({"https://pay-host/a b\\c", "https", "pay-host", -1, "/a b\\c"});
}

}  // namespace
