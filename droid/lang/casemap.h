#pragma once
// Case mapping of whole texts with the platform's String rules (one-to-many
// upper-case mappings, the final form of Greek sigma, Turkish, Azerbaijani and
// Lithuanian rules) and the Unicode normalisation forms C and D.

#include <string>

#include "droid/lang/system.h"

namespace droid::jstr {

// Upper- and lower-cased with the rules of Locale::ROOT (not the default locale).
std::string toUpperCase(const std::string& text);
std::string toLowerCase(const std::string& text);
// Upper- and lower-cased with the rules of the locale.
std::string toUpperCase(const std::string& text, const Locale& locale);
std::string toLowerCase(const std::string& text, const Locale& locale);

// Canonical composition and decomposition. A text holding a lone surrogate is
// refused with IllegalArgumentException "Normalizer: ...".
std::string normalizeNFC(const std::string& text);
std::string normalizeNFD(const std::string& text);

}  // namespace droid::jstr
