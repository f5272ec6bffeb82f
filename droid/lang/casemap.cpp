// Whole-text case mapping over the built-in Unicode tables, and normalisation
// through ICU.

#include "droid/lang/casemap.h"

#include <unicode/unorm2.h>
#include <unicode/utypes.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/paths.h"
#include "droid/lang/unicode.h"

namespace droid::jstr {

namespace {

using core::Category;

// Languages whose case rules differ from the root locale.
enum class Rules { Root, Turkic, Lithuanian };

Rules rulesFor(const Locale& locale) {
  const std::string language = locale.getLanguage();
  if (language == "tr" || language == "az") return Rules::Turkic;
  if (language == "lt") return Rules::Lithuanian;
  return Rules::Root;
}

// The one-to-one mapping of a code point under the rules: the simple mappings
// of the character database, with the dotted and dotless i of Turkic languages.
char32_t mapSimple(char32_t c, bool upper, Rules rules) {
  if (rules == Rules::Turkic) {
    if (upper && c == U'i') return 0x0130;
    if (!upper && c == U'I') return 0x0131;
    if (!upper && c == 0x0130) return U'i';
  }
  return upper ? core::simpleUpperCase(c) : core::simpleLowerCase(c);
}

bool isCased(char32_t c) {
  const Category k = core::category(c);
  return k == Category::Lu || k == Category::Ll || k == Category::Lt;
}

// Capital sigma at position k lower-cases to the final form when a cased
// letter comes before it and none after it (marks are skipped both ways).
char32_t lowerSigma(const std::vector<char32_t>& cps, size_t k) {
  bool casedBefore = false;
  for (size_t i = k; i-- > 0;) {
    if (core::isMarkCategory(core::category(cps[i]))) continue;
    casedBefore = isCased(cps[i]);
    break;
  }
  if (!casedBefore) return 0x03C3;
  for (size_t i = k + 1; i < cps.size(); ++i) {
    if (core::isMarkCategory(core::category(cps[i]))) continue;
    return isCased(cps[i]) ? 0x03C3 : 0x03C2;
  }
  return 0x03C2;
}

std::string convertCase(const std::string& text, bool upper, const Locale& locale) {
  const Rules rules = rulesFor(locale);
  const bool special = rules != Rules::Root;
  const bool turkic = rules == Rules::Turkic;

  std::vector<char32_t> cps;
  cps.reserve(text.size());
  for (size_t i = 0; i < text.size();) cps.push_back(core::decodeUtf8(text, i).value);

  std::string out;
  out.reserve(text.size());
  for (size_t k = 0; k < cps.size(); ++k) {
    const char32_t c = cps[k];
    if (c < 0x80) {
      if (upper && c >= U'a' && c <= U'z') {
        core::appendUtf8(out, turkic && c == U'i' ? mapSimple(c, true, rules) : c - 32);
      } else if (!upper && c >= U'A' && c <= U'Z') {
        core::appendUtf8(out, turkic && c == U'I' ? mapSimple(c, false, rules) : c + 32);
      } else {
        core::appendUtf8(out, special ? mapSimple(c, upper, rules) : c);
      }
    } else if (!upper && c == 0x03A3) {
      core::appendUtf8(out, lowerSigma(cps, k));
    } else if (special) {
      core::appendUtf8(out, mapSimple(c, upper, rules));
    } else if (upper) {
      if (const core::SpecialCasing* row = core::findSpecialUpper(c)) {
        for (char32_t m : row->mapped) {
          if (m != 0) core::appendUtf8(out, m);
        }
      } else {
        core::appendUtf8(out, mapSimple(c, true, rules));
      }
    } else if (c == 0x0130) {
      core::appendUtf8(out, U'i');
      core::appendUtf8(out, 0x0307);
    } else {
      core::appendUtf8(out, mapSimple(c, false, rules));
    }
  }
  return out;
}

enum class Form { C, D };

[[noreturn]] void refuse(const std::string& why) {
  throw IllegalArgumentException("Normalizer: " + why);
}

std::string normalize(const std::string& text, Form form) {
  if (text.empty()) return {};
  const std::u16string source = toU16(text);
  // ICU passes lone surrogates through; they are not text that can be normalised.
  for (size_t i = 0; i < source.size(); ++i) {
    const char16_t u = source[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < source.size() && source[i + 1] >= 0xDC00 &&
        source[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      refuse(core::lastErrorText(EILSEQ));
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* normalizer =
      form == Form::C ? unorm2_getNFCInstance(&status) : unorm2_getNFDInstance(&status);
  if (U_FAILURE(status)) refuse(u_errorName(status));

  // A first attempt at the source's size, then one at the size ICU asks for.
  std::u16string result(source.size() + source.size() / 2 + 4, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    status = U_ZERO_ERROR;
    const int32_t n = unorm2_normalize(normalizer, reinterpret_cast<const UChar*>(source.data()),
                                       static_cast<int32_t>(source.size()),
                                       reinterpret_cast<UChar*>(result.data()),
                                       static_cast<int32_t>(result.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR && attempt == 0) {
      result.assign(static_cast<size_t>(n), u'\0');
      continue;
    }
    if (U_FAILURE(status)) refuse(u_errorName(status));
    result.resize(static_cast<size_t>(n));
    return fromU16(result);
  }
  refuse("buffer");
}

}  // namespace

std::string toUpperCase(const std::string& text) { return convertCase(text, true, Locale::ROOT); }
std::string toLowerCase(const std::string& text) { return convertCase(text, false, Locale::ROOT); }
std::string toUpperCase(const std::string& text, const Locale& locale) {
  return convertCase(text, true, locale);
}
std::string toLowerCase(const std::string& text, const Locale& locale) {
  return convertCase(text, false, locale);
}

std::string normalizeNFC(const std::string& text) { return normalize(text, Form::C); }
std::string normalizeNFD(const std::string& text) { return normalize(text, Form::D); }

}  // namespace droid::jstr
