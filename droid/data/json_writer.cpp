// The JSON text writer: compact text for bodies and records, indented text
// for files people read. Output is UTF-8; "/" is written "\/".

#include <cmath>

#include "droid/data/json_impl.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

// What a byte of a string needs when written: 0 itself, 1 a short escape or
// "\u00xx", 2 a look at whether it starts a lone-surrogate pattern.
struct EscapeTable {
  unsigned char kind[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) kind[c] = 1;
    kind[static_cast<unsigned char>('"')] = 1;
    kind[static_cast<unsigned char>('\\')] = 1;
    kind[static_cast<unsigned char>('/')] = 1;
    kind[0xED] = 2;
  }
};
constexpr EscapeTable kEscapes;

constexpr char kHex[] = "0123456789abcdef";

void appendUnitEscape(std::string& out, unsigned unit) {
  char buf[6] = {'\\',
                 'u',
                 kHex[(unit >> 12) & 0xF],
                 kHex[(unit >> 8) & 0xF],
                 kHex[(unit >> 4) & 0xF],
                 kHex[unit & 0xF]};
  out.append(buf, 6);
}

void appendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  const char* p = s.data();
  const std::size_t n = s.size();
  std::size_t run = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(p[i]);
    const unsigned char kind = kEscapes.kind[c];
    if (kind == 0) continue;
    if (kind == 2) {
      // ED A0..BF 80..BF is a lone UTF-16 surrogate held in the text; it
      // leaves as its escape so that the output is valid UTF-8.
      if (i + 2 >= n) continue;
      const unsigned char b1 = static_cast<unsigned char>(p[i + 1]);
      const unsigned char b2 = static_cast<unsigned char>(p[i + 2]);
      if (b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) continue;
      out.append(p + run, i - run);
      appendUnitEscape(out, 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu));
      i += 2;
      run = i + 1;
      continue;
    }
    out.append(p + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out.append("\\\"", 2);
        break;
      case '\\':
        out.append("\\\\", 2);
        break;
      case '/':
        out.append("\\/", 2);
        break;
      case '\b':
        out.append("\\b", 2);
        break;
      case '\t':
        out.append("\\t", 2);
        break;
      case '\n':
        out.append("\\n", 2);
        break;
      case '\f':
        out.append("\\f", 2);
        break;
      case '\r':
        out.append("\\r", 2);
        break;
      default:
        appendUnitEscape(out, c);
        break;
    }
  }
  out.append(p + run, n - run);
  out.push_back('"');
}

void appendNumber(std::string& out, double x) {
  detail::checkDouble(x);
  if (x == 0) {
    out += std::signbit(x) ? "-0" : "0";
    return;
  }
  constexpr double kTwo63 = 9223372036854775808.0;
  if (x >= kTwo63) {
    out += x == kTwo63 ? "9223372036854775807" : detail::doubleText(x);
    return;
  }
  if (x <= -kTwo63) {
    out += x == -kTwo63 ? "-9223372036854775808" : detail::doubleText(x);
    return;
  }
  const long long whole = static_cast<long long>(x);
  if (static_cast<double>(whole) == x) {
    detail::appendInteger(out, whole);
  } else {
    out += detail::doubleText(x);
  }
}

class Stringer {
 public:
  Stringer(std::string& out, int indent) : out_(out), indent_(indent > 0 ? indent : 0) {}

  void value(const Obj& v) {
    switch (v.index()) {
      case 2:
        out_ += std::get<2>(v) ? "true" : "false";
        break;
      case 3:
        detail::appendInteger(out_, std::get<3>(v));
        break;
      case 4:
        appendNumber(out_, std::get<4>(v));
        break;
      case 5:
        appendQuoted(out_, std::get<5>(v));
        break;
      case 6:
        object(*detail::JsonAccess::get(std::get<6>(v)));
        break;
      case 7:
        array(*detail::JsonAccess::get(std::get<7>(v)));
        break;
      default:
        out_ += "null";
        break;
    }
  }

  void object(const JSONObject::Impl& d) {
    out_ += '{';
    if (d.entries.empty()) {
      out_ += '}';
      return;
    }
    enter(&d);
    bool first = true;
    for (const auto& e : d.entries) {
      if (!first) out_ += ',';
      first = false;
      newline();
      appendQuoted(out_, e.first);
      if (indent_ > 0) {
        out_.append(": ", 2);
      } else {
        out_ += ':';
      }
      value(e.second);
    }
    leave();
    newline();
    out_ += '}';
  }

  void array(const JSONArray::Impl& d) {
    out_ += '[';
    if (d.values.empty()) {
      out_ += ']';
      return;
    }
    enter(&d);
    bool first = true;
    for (const Obj& v : d.values) {
      if (!first) out_ += ',';
      first = false;
      newline();
      value(v);
    }
    leave();
    newline();
    out_ += ']';
  }

 private:
  // A container met again on the path being written holds itself, and its
  // text would never end. The path is searched only once it is deeper than
  // any ordinary document.
  void enter(const void* contents) {
    if (path_.size() >= 32) {
      for (const void* p : path_) {
        if (p == contents) throw JSONException("Valor contém a si mesmo");
      }
    }
    path_.push_back(contents);
  }

  void leave() { path_.pop_back(); }

  void newline() {
    if (indent_ > 0) {
      out_ += '\n';
      out_.append(path_.size() * static_cast<std::size_t>(indent_), ' ');
    }
  }

  std::string& out_;
  const int indent_;
  std::vector<const void*> path_;
};

}  // namespace

namespace detail {

void writeJson(std::string& out, const Obj& value, int indent) {
  Stringer stringer(out, indent);
  stringer.value(value);
}

}  // namespace detail

std::string JSONObject::toString() const {
  const Impl& d = impl();
  std::string out;
  try {
    Stringer(out, 0).object(d);
  } catch (const JSONException&) {
    return "null";
  }
  return out;
}

std::string JSONObject::toString(int indent) const {
  const Impl& d = impl();
  std::string out;
  Stringer(out, indent).object(d);
  return out;
}

std::string JSONArray::toString() const {
  const Impl& d = impl();
  std::string out;
  try {
    Stringer(out, 0).array(d);
  } catch (const JSONException&) {
    return "null";
  }
  return out;
}

std::string JSONArray::toString(int indent) const {
  const Impl& d = impl();
  std::string out;
  Stringer(out, indent).array(d);
  return out;
}

std::string JSONObject::quote(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 2);
  appendQuoted(out, text);
  return out;
}

std::string JSONObject::numberToString(double value) {
  std::string out;
  appendNumber(out, value);
  return out;
}

}  // namespace droid
