// The translation service's lookups and numbers, digest keys, and the
// translation of a whole catalogue; lookups beside a bare hash map of texts.
// Allocations per iteration are counted by a replaced operator new.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/counting_new.h"
#include "droid/content/preferences.h"
#include "game/i18n/I18n.h"
#include "game/i18n/I18nCatalog.h"

namespace {

using orvek::I18n;
using orvek::I18nCatalog;

// Preferences go to a private folder, never the user's.
droid::SharedPreferences benchPreferences() {
  // The initialiser runs on the first call only, so the variable is set once, before any store in
  // this process is opened through here.
  static const std::string home = [] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "orvek-i18n-bench-XXXXXX").string();
    // `mkdtemp` writes the folder's real name over the six X's, so it needs a writable,
    // null-terminated copy rather than `c_str()`.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const char* made = mkdtemp(buf.data());
    // The 1 replaces a value already in the environment; without it a user's own setting would
    // stay in force. When no folder could be made, `/tmp` itself is used.
    setenv("XDG_DATA_HOME", made ? made : "/tmp", 1);
    return std::string(made ? made : "/tmp");
  }();
  // Each call takes a new name ("bench-0", "bench-1"), so no two services built here open the same
  // store.
  static std::atomic<int> next{0};
  return droid::detail::preferences("bench-" + std::to_string(next++));
}

std::string quoted(const std::string& s) { return droid::JSONObject::quote(s); }

// One member of a JSON object, without a comma: the caller places the separators.
std::string entry(const std::string& key, const std::string& pt, const std::string& en,
                  const std::string& es) {
  return quoted(key) + ":{\"pt-BR\":" + quoted(pt) + ",\"en\":" + quoted(en) +
         ",\"es\":" + quoted(es) + "}";
}

// 2,000 interface keys, two with arguments, and `records` catalogue texts
// (a name and a description per record).
std::string bundleText(int records) {
  // The first entry goes in without a comma and every later one brings its own in front, so the
  // text stays valid JSON even with `records` at 0.
  std::string text = "{" + entry("main.window.close", "Fechar a janela agora",
                                 "Close the window now", "Cerrar la ventana ahora");
  text += "," + entry("trade.offer", "%1$s oferece %2$s moedas de ouro",
                      "%1$s offers %2$s gold coins", "%1$s ofrece %2$s monedas de oro");
  for (int i = 0; i < 2000; ++i) {
    const std::string n = std::to_string(i);
    text += "," + entry("ui.key." + n, "Texto número " + n, "Text number " + n,
                        "Texto número " + n + " es");
  }
  for (int i = 0; i < records; ++i) {
    const std::string n = std::to_string(i);
    // The key is computed from the Portuguese source text, so these two strings must match the
    // ones in `catalogue` byte for byte, or its records would find no translation. Record 7 gives
    // "Item 7", with "en Item 7" and "es Item 7".
    for (const std::string& source : {"Item " + n, "Descrição do item " + n}) {
      text += "," + entry(I18nCatalog::key(source), source, "en " + source, "es " + source);
    }
  }
  return text + "}";
}

std::shared_ptr<I18n> service(int records) {
  I18n::Bundles bundles;
  bundles.put("main.json", I18n::decode(bundleText(records)));
  return std::make_shared<I18n>(benchPreferences(), bundles);
}

void BM_LookupPlain(benchmark::State& state) {
  const auto i18n = service(0);
  const std::string key = "main.window.close";
  // Read after the service is built, so that parsing the bundle does not count as the lookup's
  // allocations.
  const long long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(i18n->tv(key, {}));
  countAllocations(state, before);
}
BENCHMARK(BM_LookupPlain);

// The peer: one probe of a bare map of texts and a copy of the text.
void BM_LookupBareMap(benchmark::State& state) {
  std::unordered_map<std::string, std::string> texts;
  for (int i = 0; i < 2000; ++i) texts.emplace("ui.key." + std::to_string(i), "Texto");
  texts.emplace("main.window.close", "Fechar a janela agora");
  const std::string key = "main.window.close";
  const long long before = allocations.load();
  // The key was put in above, so `find` needs no check. The text's 21 bytes exceed the 15 that
  // libstdc++ keeps inside a string, so the copy allocates there.
  for (auto _ : state) benchmark::DoNotOptimize(std::string(texts.find(key)->second));
  countAllocations(state, before);
}
BENCHMARK(BM_LookupBareMap);

void BM_LookupTwoArguments(benchmark::State& state) {
  const auto i18n = service(0);
  const std::string key = "trade.offer";
  // Made once outside the loop, so building the arguments is neither timed nor counted. In the
  // Portuguese text "Ana" fills `%1$s` and 250 fills `%2$s`.
  const std::vector<droid::Obj> values = {droid::Obj("Ana"), droid::Obj(250)};
  const long long before = allocations.load();
  for (auto _ : state) benchmark::DoNotOptimize(i18n->tv(key, values));
  countAllocations(state, before);
}
BENCHMARK(BM_LookupTwoArguments);

void BM_Number(benchmark::State& state) {
  const auto i18n = service(0);
  for (auto _ : state) benchmark::DoNotOptimize(i18n->number(1234.5678));
}
BENCHMARK(BM_Number);

void BM_DigestKey40Bytes(benchmark::State& state) {
  // Parentheses give 40 letters; braces would give a string of two characters.
  const std::string text(40, 'a');
  for (auto _ : state) benchmark::DoNotOptimize(I18nCatalog::key(text));
}
BENCHMARK(BM_DigestKey40Bytes);

// Records whose name and description are the source texts `bundleText` makes keys for; it must be
// given at least as many records as this.
droid::JSONObject catalogue(int records) {
  droid::JSONArray items;
  for (int i = 0; i < records; ++i) {
    const std::string n = std::to_string(i);
    droid::JSONObject item;
    item.put("id", "item" + n)
        .put("name", "Item " + n)
        .put("description", "Descrição do item " + n);
    item.put("weight", i % 50).put("price", i * 3);
    items.put(item);
  }
  droid::JSONObject catalog;
  catalog.put("items", items);
  return catalog;
}

void BM_Localized5000(benchmark::State& state) {
  const auto i18n = service(5000);
  for (auto _ : state) {
    // Every iteration localizes a newly built catalogue, and building it is not timed. Both
    // objects are destroyed at the end of the body with the clock running, so their teardown is
    // part of the result.
    state.PauseTiming();
    droid::JSONObject catalog = catalogue(5000);
    state.ResumeTiming();
    I18nCatalog::Localized localized(catalog, i18n);
    benchmark::DoNotOptimize(localized.records.size());
  }
}
BENCHMARK(BM_Localized5000)->Unit(benchmark::kMillisecond);

void BM_Localized5000Language(benchmark::State& state) {
  const auto i18n = service(5000);
  droid::JSONObject catalog = catalogue(5000);
  I18nCatalog::Localized localized(catalog, i18n);
  int turn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The index runs 1, 2, 0, 1, so it differs from the one before in every iteration. The switch
    // itself is untimed and must come before `language`, which is handed the same service.
    i18n->setLanguage(I18n::CODES[static_cast<std::size_t>(++turn % 3)]);
    state.ResumeTiming();
    localized.language(i18n);
  }
}
BENCHMARK(BM_Localized5000Language)->Unit(benchmark::kMillisecond);

}  // namespace
