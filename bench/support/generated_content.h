#pragma once
// Files of the local world's generated content put into a benchmark's content
// store, under the paths the client asks for.

#include <filesystem>
#include <initializer_list>
#include <string>

#include "droid/data/io.h"
#include "game/support/content_store.h"

namespace bench_support {

// Puts the generated content's files at the paths ("/game-assets/...").
inline void putContent(orvek::test::ContentStore& store, std::initializer_list<const char*> paths) {
  for (const char* path : paths) {
    store.put(path, droid::Files::readAllBytes(droid::File(
                        ORVEK_SOURCE_DIR "/tests/server/world/generated" + std::string(path))));
  }
}

// Puts every file of the generated content's folders ("hud-sky",
// "world/tilesets") into the store under "/game-assets/<folder>/<name>".
inline void putFolders(orvek::test::ContentStore& store,
                       std::initializer_list<const char*> folders) {
  const std::string content = ORVEK_SOURCE_DIR "/tests/server/world/generated";
  for (const char* folder : folders) {
    const auto dir = std::filesystem::path(content) / "game-assets" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      store.put("/game-assets/" + std::string(folder) + "/" + entry.path().filename().string(),
                droid::Files::readAllBytes(droid::File(entry.path().string())));
    }
  }
}

// The HUD's art folders.
inline void putHudArt(orvek::test::ContentStore& store) {
  putFolders(store, {"reference-ui-v3", "hud-cartoon", "hud-reference", "hud-actions", "hud-royal",
                     "status-icons", "hud-sky", "world/tilesets"});
}

}  // namespace bench_support
