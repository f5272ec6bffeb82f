#pragma once
// The local world (tests/server/local_world.py) on free ports of 127.0.0.1,
// alive as long as the object; its keys are shared by every test of the
// build (made once). Constructing it trusts the world's CA and update key.

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "droid/data/json.h"
#include "game/common/Json.h"
#include "game/net/Api.h"
#include "game/net/Updater.h"

namespace orvek::test {

class LocalWorld {
 public:
  // Whether the updater is to trust the world's update key from now on.
  enum class UpdateKey { TRUST, LEAVE };

  // `options`: further options of the world ("--party", "--diagnostics" FILE, ...).
  explicit LocalWorld(UpdateKey updateKey = UpdateKey::TRUST,
                      const std::vector<std::string>& options = {}) {
    const std::string keys = std::string(ORVEK_BINARY_DIR) + "/local-world";
    std::vector<std::string> args{"/usr/bin/python3",
                                  std::string(ORVEK_SOURCE_DIR) + "/tests/server/local_world.py",
                                  "serve",
                                  dir.path(),
                                  "--port",
                                  "0",
                                  "--lifetime",
                                  "120",
                                  "--keys",
                                  keys};
    args.insert(args.end(), options.begin(), options.end());
    server_ = std::make_unique<ChildServer>(args);
    const std::string& line = server_->firstLine;
    if (std::sscanf(line.c_str(), "PORTS %d %d", &port, &gamePort) != 2) {
      throw std::runtime_error("the local world did not start: " + line);
    }
    HttpURLConnection::trustCertificatesForTesting(keys + "/ca.pem");
    if (updateKey == UpdateKey::LEAVE) return;
    std::string key = readText(keys + "/update-key.txt");
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    Updater::setUpdateKeyForTesting(key);
  }
  LocalWorld(const LocalWorld&) = delete;
  LocalWorld& operator=(const LocalWorld&) = delete;

  std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }

  // A web API client signed in as the demo account.
  std::shared_ptr<Api> signIn() const {
    auto api = std::make_shared<Api>(base());
    const droid::JSONObject reply =
        api->call("/api/login", Json::obj("username", "orvek", "password", "orvek123"));
    std::lock_guard<std::mutex> lock(api->csrfMutex);
    api->csrfToken = reply.getString("csrf");
    return api;
  }
  // The same, with a demo character ("c1", the warrior; "c2", the god)
  // entered into the game.
  std::shared_ptr<Api> enter(const std::string& characterId = "c1") const {
    auto api = signIn();
    api->call("/api/game/start", Json::obj("characterId", characterId));
    return api;
  }

  // The entries of world.log so far: whole lines only, as the world may be
  // writing the last one.
  std::vector<droid::JSONObject> log() const {
    std::vector<droid::JSONObject> out;
    std::ifstream in(dir.file("world.log"));
    for (std::string line; std::getline(in, line);) {
      if (in.eof()) break;  // no newline after it yet
      out.emplace_back(line);
    }
    return out;
  }

  TempDir dir;
  int port = 0;
  int gamePort = 0;

 private:
  std::unique_ptr<ChildServer> server_;
};

}  // namespace orvek::test
