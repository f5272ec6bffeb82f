#pragma once
// The local world (tests/server/local_world.py) on free ports of 127.0.0.1,
// alive as long as the object; its keys are shared by every test of the
// build (made once). Constructing it trusts the world's CA and update key.

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "droid/data/json.h"
#include "game/net/Updater.h"

namespace orvek::test {

class LocalWorld {
 public:
  LocalWorld() {
    const std::string keys = std::string(ORVEK_BINARY_DIR) + "/local-world";
    server_ = std::make_unique<ChildServer>(std::vector<std::string>{
        "/usr/bin/python3", std::string(ORVEK_SOURCE_DIR) + "/tests/server/local_world.py", "serve",
        dir.path(), "--port", "0", "--lifetime", "120", "--keys", keys});
    const std::string& line = server_->firstLine;
    if (std::sscanf(line.c_str(), "PORTS %d %d", &port, &gamePort) != 2) {
      throw std::runtime_error("the local world did not start: " + line);
    }
    HttpURLConnection::trustCertificatesForTesting(keys + "/ca.pem");
    std::string key = readText(keys + "/update-key.txt");
    while (!key.empty() && (key.back() == '\n' || key.back() == '\r')) key.pop_back();
    Updater::setUpdateKeyForTesting(key);
  }
  LocalWorld(const LocalWorld&) = delete;
  LocalWorld& operator=(const LocalWorld&) = delete;

  std::string base() const { return "https://127.0.0.1:" + std::to_string(port); }

  // The entries of world.log so far.
  std::vector<droid::JSONObject> log() const {
    std::vector<droid::JSONObject> out;
    std::ifstream in(dir.file("world.log"));
    for (std::string line; std::getline(in, line);) out.emplace_back(line);
    return out;
  }

  TempDir dir;
  int port = 0;
  int gamePort = 0;

 private:
  std::unique_ptr<ChildServer> server_;
};

}  // namespace orvek::test
