#pragma once
// droid::Uri: a lenient splitter of URI texts into scheme, host, port and
// path. Nothing is decoded; query, fragment and user information are dropped.
//
// An authority holding a backslash, whitespace or a control byte is refused:
// such a text gives a record with no scheme, host or path (port -1), so that a
// text a browser would read with another host can never pass a host check.

#include <string>

namespace droid {

class Uri {
 public:
  static Uri parse(const std::string& text);

  std::string getScheme() const { return scheme_; }  // lower case; empty when none
  std::string getHost() const { return host_; }      // lower case; brackets kept
  std::string getPath() const { return path_; }
  int getPort() const { return port_; }  // 0 to 65535, or -1
  std::string toString() const { return text_; }

 private:
  std::string text_;
  std::string scheme_;
  std::string host_;
  std::string path_;
  int port_ = -1;
};

}  // namespace droid
