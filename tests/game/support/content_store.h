#pragma once
// A real updater over a signed test manifest: content files are laid out as
// verified objects of an installed set in a temporary store, signed with a
// key made for the test process, and installed the way a restart without
// network installs them (Updater::resumeInstalled).

#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/data/json.h"
#include "game/common/Json.h"
#include "game/net/NetTestSupport.h"
#include "game/net/Sha256.h"
#include "game/net/Updater.h"

namespace orvek::test {

// The fixture folder of the world and art tests (the canonical catalogue and
// the generated content files, at their content paths).
inline std::string fixturePath(const std::string& name) {
  return std::string(ORVEK_SOURCE_DIR) + "/tests/game/world/fixture/" + name;
}
inline std::vector<uint8_t> fixtureBytes(const std::string& name) {
  return droid::Files::readAllBytes(droid::File(fixturePath(name)));
}
// The canonical test catalogue.
inline droid::JSONObject catalog() {
  return droid::JSONObject(droid::Files::readString(droid::File(fixturePath("catalog.json"))));
}

class ContentStore {
 public:
  ContentStore() { Updater::setUpdateKeyForTesting(signer().publicKeyBase64()); }
  ~ContentStore() { Updater::setUpdateKeyForTesting(""); }
  ContentStore(const ContentStore&) = delete;
  ContentStore& operator=(const ContentStore&) = delete;

  // Puts a content file into the next installed set.
  void put(const std::string& path, std::vector<uint8_t> bytes) { files_[path] = std::move(bytes); }
  // The same, listed with the picture's pixel ratio.
  void put(const std::string& path, std::vector<uint8_t> bytes, int pixelRatio) {
    put(path, std::move(bytes));
    ratios_[path] = pixelRatio;
  }
  // Leaves a content file out of the next installed set.
  void drop(const std::string& path) { files_.erase(path); }
  // Puts the fixture file of a content path ("/game-assets/…").
  void putFixture(const std::string& path) { put(path, fixtureBytes(path.substr(1))); }
  // Puts the files of folders of the local world's generated content
  // ("items", "item-tooltip-v2/stats", …) at their content paths.
  void putWorldArt(std::initializer_list<const char*> folders) {
    const std::string content = ORVEK_SOURCE_DIR "/tests/server/world/generated/game-assets/";
    for (const char* folder : folders) {
      for (const auto& entry : std::filesystem::directory_iterator(content + folder)) {
        put("/game-assets/" + std::string(folder) + "/" + entry.path().filename().string(),
            droid::Files::readAllBytes(droid::File(entry.path().string())));
      }
    }
  }
  // Puts the HUD's art as the local world serves it (its generated content).
  void putWorldHudArt() {
    putWorldArt({"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions", "hud-royal"});
  }

  // Puts the stat icons of item rows as the local world serves them.
  void putItemStatArt() { putWorldArt({"item-stats", "item-tooltip-v2/stats"}); }

  // Signs and installs the set; an updater that hands out its files.
  // `translator` defaults to a pass-through one.
  // `base` is where its sync asks for a newer set (nowhere by default).
  std::shared_ptr<Updater> install(std::shared_ptr<const Translator> translator = nullptr,
                                   const std::string& base = "https://127.0.0.1:9") {
    droid::JSONObject list;
    for (const auto& [path, data] : files_) {
      const std::string sha = Updater::hex(MessageDigest::sha256(data));
      writeFile(home_.file("updates/objects/" + sha), data);
      droid::JSONObject entry =
          Json::obj("sha256", sha, "size", static_cast<long long>(data.size()));
      if (ratios_.count(path)) entry.put("pixelRatio", ratios_.at(path));
      list.put(path, entry);
    }
    ++sequence_;
    const std::string payload =
        Json::obj("schema", 1, "package", Updater::PACKAGE, "sequence", sequence_, "files", list)
            .toString();
    writeText(home_.file("updates/active.json"), payload);
    writeFile(home_.file("updates/active.signed"), signer().document(payload));
    auto updater = std::make_shared<Updater>(
        droid::File(home_.path()), base,
        translator ? std::move(translator) : std::make_shared<FakeTranslator>());
    updater->resumeInstalled();
    return updater;
  }

  // A signed manifest document of `payload` under the sets' update key.
  static std::vector<unsigned char> sign(const std::string& payload) {
    return signer().document(payload);
  }
  // The sequence of the last installed set.
  long long sequence() const { return sequence_; }

 private:
  static Signer& signer() {
    static Signer s;
    return s;
  }
  TempDir home_;
  std::map<std::string, std::vector<uint8_t>> files_;
  std::map<std::string, int> ratios_;
  long long sequence_ = 0;
};

}  // namespace orvek::test
