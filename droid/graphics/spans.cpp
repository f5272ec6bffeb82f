// Styled text: sub-sequences, span editing, input filters and text helpers.

#include <string>

#include "droid/graphics/geometry.h"
#include "droid/graphics/text.h"
#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"

namespace droid {

// Offsets and lengths count UTF-16 units, although the text is stored as UTF-8; append relies on
// this matching the size that replace checks against.
int CharSequence::length() const { return jstr::length(text); }

CharSequence CharSequence::subSequence(int start, int end) const {
  std::u16string u = gfx::toU16(text);
  if (start < 0 || end < start || end > static_cast<int>(u.size())) {
    throw IndexOutOfBoundsException("subSequence: start/end");
  }
  CharSequence out(gfx::toU8(std::u16string_view(u).substr(start, end - start)));
  int len = end - start;
  for (const auto& s : spans) {
    // A span that only touches an edge is kept and becomes empty: for subSequence(2, 5), a span
    // 5..8 turns into 3..3.
    if (s.start > end || s.end < start) continue;
    SpanRange r = s;
    // Moves the span to the new origin and clips it: for subSequence(2, 5), a span 0..4 becomes
    // 0..2.
    r.start = std::clamp(s.start - start, 0, len);
    r.end = s.end > end ? len : s.end - start;
    // Matters only for a span stored with its end before its start; others already come out in
    // order.
    r.end = std::max(r.end, r.start);
    out.spans.push_back(std::move(r));
  }
  return out;
}

// Appends without looking for an equal span, so setting one twice stores two ranges. The flags are
// kept unchecked and read later by replace: bits 4-5 rule the start, bits 0-1 the end.
void SpannableStringBuilder::setSpan(const Span& span, int start, int end, int flags) {
  int n = length();
  std::string range = "setSpan (" + std::to_string(start) + " ... " + std::to_string(end) + ")";
  if (end < start) throw IndexOutOfBoundsException(range + " has end before start");
  if (end > n) throw IndexOutOfBoundsException(range + " ends beyond length " + std::to_string(n));
  if (start < 0 || end < 0) throw IndexOutOfBoundsException(range + " starts before 0");
  spans.push_back({span, start, end, flags});
}

namespace {

// Maps one span boundary over the replacement of [start, end) by m units. Inserting 3 units at 5
// moves a boundary at 5 to 8 in mode 2 and leaves it at 5 in other modes.
int mapBoundary(int p, int mode, int start, int end, int m, int delta) {
  if (p < start) return p;
  if (p > end) return p + delta;
  if (start == end) return mode == 2 ? p + m : p;
  // Only boundaries strictly inside the range depend on the mode. Replacing 2..6 by 3 units sends
  // 4 to 5 in mode 2 and to 2 otherwise, while 2 stays and 6 becomes 5 in both.
  if (mode == 2) return p > start ? start + m : start;
  return p < end ? start : start + m;
}

}  // namespace

SpannableStringBuilder& SpannableStringBuilder::replace(int start, int end,
                                                        const CharSequence& with) {
  std::u16string u = gfx::toU16(text);
  int n = static_cast<int>(u.size());
  if (start < 0 || end > n || start > end) {
    throw IndexOutOfBoundsException("replace (" + std::to_string(start) + " ... " +
                                    std::to_string(end) + ")");
  }
  CharSequence source = with;  // may be this builder itself
  std::u16string inserted = gfx::toU16(source.text);
  int m = static_cast<int>(inserted.size());
  int delta = m - (end - start);
  std::vector<SpanRange> next;
  next.reserve(spans.size() + source.spans.size());
  for (const auto& s : spans) {
    // Drops a span whose whole content is replaced if both flag bits are set. An exact match with
    // new text survives: with flags 0x21, span 2..4 goes when 2..4 is deleted, but becomes 2..5
    // when three units replace it.
    if (start < end && (s.flags & 0x20) && (s.flags & 0x01) && start <= s.start && s.end <= end &&
        !(s.start == start && s.end == end && m > 0)) {
      continue;
    }
    SpanRange r = s;
    r.start = mapBoundary(s.start, (s.flags >> 4) & 3, start, end, m, delta);
    r.end = mapBoundary(s.end, s.flags & 3, start, end, m, delta);
    // An empty span can turn inside out: at 5 with flags 0x21, inserting 3 units gives start 8 and
    // end 5, so the end is pulled up to 8.
    if (r.end < r.start) r.end = r.start;
    next.push_back(std::move(r));
  }
  for (const auto& s : source.spans) {
    SpanRange r = s;
    r.start += start;
    r.end += start;
    next.push_back(std::move(r));
  }
  u.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), inserted);
  std::string t = gfx::toU8(u);
  // Both fields change only here, after the conversions and copies that can throw, so a failure
  // leaves text and spans matching.
  text = std::move(t);
  spans = std::move(next);
  return *this;
}

SpannableStringBuilder& SpannableStringBuilder::append(const CharSequence& t) {
  int n = length();
  return replace(n, n, t);
}

SpannableStringBuilder& SpannableStringBuilder::append(const CharSequence& t, const Span& span,
                                                       int flags) {
  int n = length();
  replace(n, n, t);
  // length() is read again after the replacement, so the span covers just the appended units n to
  // the new end.
  setSpan(span, n, length(), flags);
  return *this;
}

SpannableStringBuilder& SpannableStringBuilder::insert(int where, const CharSequence& t) {
  return replace(where, where, t);
}

SpannableStringBuilder& SpannableStringBuilder::remove(int start, int end) {
  return replace(start, end, CharSequence());
}

InputFilter::~InputFilter() = default;

std::optional<CharSequence> InputFilter::LengthFilter::filter(const CharSequence& source, int start,
                                                              int end, const CharSequence& dest,
                                                              int dstart, int dend) {
  // Room left once the replaced part of dest is gone: max 5, dest length 4 and one unit replaced
  // give 5 - (4 - 1) = 2. An empty result rejects the input, nullopt accepts it unchanged.
  int keep = max - (dest.length() - (dend - dstart));
  if (keep <= 0) return CharSequence();
  if (keep >= end - start) return std::nullopt;
  int cut = start + keep;
  char16_t c = jstr::charAt(source.text, cut - 1);
  // The last kept unit is the first half of a surrogate pair, so it is dropped rather than kept
  // without its partner.
  if (c >= 0xD800 && c <= 0xDBFF) {
    cut--;
    if (cut == start) return CharSequence();
  }
  return source.subSequence(start, cut);
}

std::optional<CharSequence> InputFilter::AllCaps::filter(const CharSequence& source, int start,
                                                         int end, const CharSequence&, int, int) {
  CharSequence sub = source.subSequence(start, end);
  std::string upper = jstr::toUpperCase(sub.text);
  if (upper == sub.text) return std::nullopt;
  if (source.spans.empty()) return CharSequence(upper);
  CharSequence out(upper);
  // Upper-casing can change the length, as with "ß" to "SS"; the offsets would no longer fit, so
  // the spans are then left out.
  if (jstr::length(upper) == sub.length()) out.spans = sub.spans;
  return out;
}

std::string TextUtils::join(const std::string& delimiter, const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); i++) {
    if (i) out += delimiter;
    out += items[i];
  }
  return out;
}

std::string TextUtils::htmlEncode(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  // Going by bytes works for UTF-8, since multi-byte characters contain no ASCII bytes. Each input
  // byte is handled once, so "&lt;" becomes "&amp;lt;".
  for (char c : s) {
    switch (c) {
      case '"':
        out += "&quot;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace droid
