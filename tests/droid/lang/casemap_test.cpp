#include "droid/lang/casemap.h"

#include <gtest/gtest.h>

#include <string>

#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"

namespace {

using droid::Locale;
using droid::jstr::fromCodePoint;
using droid::jstr::normalizeNFC;
using droid::jstr::normalizeNFD;
using droid::jstr::toLowerCase;
using droid::jstr::toUpperCase;

std::string cps(std::u32string s) {
  std::string out;
  for (char32_t c : s) droid::core::appendUtf8(out, c);
  return out;
}

const Locale kTurkish("tr-TR");
const Locale kAzeri("az");
const Locale kLithuanian("lt_LT");

TEST(CaseMap, OneToManyUpperCase) {
  EXPECT_EQ(toUpperCase("straße"), "STRASSE");
  EXPECT_EQ(toUpperCase(cps(U"\uFB01")), "FI");
  EXPECT_EQ(toUpperCase(cps(U"\u0390")), cps(U"\u0399\u0308\u0301"));
  EXPECT_EQ(toUpperCase(cps(U"\u0149")), cps(U"\u02BCN"));
  EXPECT_EQ(toUpperCase(cps(U"\u1F80")), cps(U"\u1F08\u0399"));
  EXPECT_EQ(toUpperCase("Ab1 ÿ é"), "AB1 Ÿ É");
  EXPECT_EQ(toUpperCase(cps(U"\U00010428")), cps(U"\U00010400"));  // outside the BMP
  EXPECT_EQ(toLowerCase("ÀÉÎ ABC"), "àéî abc");
  EXPECT_EQ(toUpperCase(""), "");
}

TEST(CaseMap, DottedCapitalILowerCasesToTwoCodePointsInRoot) {
  EXPECT_EQ(toLowerCase(cps(U"\u0130")), cps(U"i\u0307"));
  EXPECT_EQ(toLowerCase(cps(U"\u0130"), kTurkish), "i");
}

TEST(CaseMap, FinalSigma) {
  EXPECT_EQ(toLowerCase("ΟΔΟΣ"), "οδος");
  EXPECT_EQ(toLowerCase("Σ"), "σ");
  EXPECT_EQ(toLowerCase("ΑΣΑ"), "ασα");
  EXPECT_EQ(toLowerCase("ΑΣ Α"), cps(U"\u03B1\u03C2 \u03B1"));
  EXPECT_EQ(toLowerCase(cps(U"\u0391\u0301\u03A3")), cps(U"\u03B1\u0301\u03C2"));
  EXPECT_EQ(toLowerCase(cps(U"\u0391\u03A3\u0301\u0391")), cps(U"\u03B1\u03C3\u0301\u03B1"));
  EXPECT_EQ(toLowerCase("ΑΣ", kTurkish), cps(U"\u03B1\u03C2"));  // under every locale
  // Upper-casing has no sigma rule: the final sigma takes its single mapping.
  EXPECT_EQ(toUpperCase(cps(U"\u03C2")), cps(U"\u03A3"));
}

TEST(CaseMap, TurkicAndLithuanianRules) {
  EXPECT_EQ(toUpperCase("i", kTurkish), cps(U"\u0130"));
  EXPECT_EQ(toUpperCase("i", kAzeri), cps(U"\u0130"));
  EXPECT_EQ(toLowerCase("I", kTurkish), cps(U"\u0131"));
  EXPECT_EQ(toUpperCase(cps(U"\u0131"), kTurkish), "I");
  EXPECT_EQ(toUpperCase("i", kLithuanian), "I");
  EXPECT_EQ(toUpperCase("i"), "I");
  EXPECT_EQ(toUpperCase("istanbul", kTurkish), cps(U"\u0130STANBUL"));
  // The special tables are not consulted under these locales.
  EXPECT_EQ(toUpperCase("ß", kTurkish), "ß");
  EXPECT_EQ(toUpperCase("ß", kLithuanian), "ß");
  // Lithuanian maps one code point to one.
  EXPECT_EQ(toLowerCase(cps(U"\u00CC"), kLithuanian), cps(U"\u00EC"));
  EXPECT_EQ(toUpperCase("ß", Locale("de-DE")), "SS");
}

TEST(CaseMap, IllFormedBytesAndLoneSurrogates) {
  EXPECT_EQ(toUpperCase("a\xFF"
                        "b"),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(toLowerCase("A\xED\xA0\x80"), "a\xED\xA0\x80");
  EXPECT_EQ(toUpperCase("\xE2\x82"), "\xEF\xBF\xBD");
}

TEST(Normalizer, ComposeAndDecompose) {
  EXPECT_EQ(normalizeNFD("é"), cps(U"e\u0301"));
  EXPECT_EQ(normalizeNFC(cps(U"e\u0301")), "é");
  EXPECT_EQ(normalizeNFC(""), "");
  EXPECT_EQ(normalizeNFD(""), "");
  EXPECT_EQ(normalizeNFD("plain ascii"), "plain ascii");
  EXPECT_EQ(normalizeNFC(cps(U"\U0001F600x")), cps(U"\U0001F600x"));
  // Hangul syllables decompose into their jamo and compose back.
  EXPECT_EQ(normalizeNFD(cps(U"\uAC00")), cps(U"\u1100\u1161"));
  EXPECT_EQ(normalizeNFC(cps(U"\u1100\u1161")), cps(U"\uAC00"));
  // Marks are put in canonical order.
  EXPECT_EQ(normalizeNFD(cps(U"a\u0301\u0316")), cps(U"a\u0316\u0301"));
  // A long text grows past the first buffer guess.
  std::string many;
  for (int i = 0; i < 500; ++i) many += cps(U"\u1E69");  // s with dot below and dot above
  const std::string decomposed = normalizeNFD(many);
  EXPECT_EQ(decomposed.size(), 500u * 5);
  EXPECT_EQ(normalizeNFC(decomposed), many);
  // Removing marks after decomposition folds accents away.
  EXPECT_EQ(droid::jstr::stripMarks(normalizeNFD("Ação")), "Acao");
}

TEST(Normalizer, LoneSurrogateIsRefused) {
  for (const std::string& text : {std::string("a\xED\xA0\x80"), std::string("\xED\xB0\x80z"),
                                  std::string("\xED\xB0\x80\xED\xA0\x80")}) {
    for (auto* f : {&normalizeNFC, &normalizeNFD}) {
      try {
        f(text);
        ADD_FAILURE() << "no failure";
      } catch (const droid::IllegalArgumentException& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Normalizer: ", 0), 0u) << e.what();
      }
    }
  }
  // A pair written as two halves is a whole character.
  EXPECT_EQ(normalizeNFC("\xED\xA0\xBD\xED\xB8\x80"), cps(U"\U0001F600"));
}

}  // namespace
