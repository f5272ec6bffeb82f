#pragma once
// The local world (tests/server/local_world.py) on free ports and a game
// connection of the demo character "c1" into it, for handing to the game
// activity as its socket. Replies are recorded here; world.log tells what
// the world received. Every wait is bounded.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "game/common/Json.h"
#include "game/net/Api.h"
#include "game/net/GameSocket.h"
#include "game/net/Http.h"
#include "game/net/NetTestSupport.h"

namespace orvek::test {

class WorldSession final : public GameSocket::Listener {
 public:
  WorldSession() {
    const std::string keys = std::string(ORVEK_BINARY_DIR) + "/local-world";
    server_ = std::make_unique<ChildServer>(std::vector<std::string>{
        "/usr/bin/python3", std::string(ORVEK_SOURCE_DIR) + "/tests/server/local_world.py", "serve",
        dir.path(), "--port", "0", "--lifetime", "120", "--keys", keys});
    int port = 0, gamePort = 0;
    if (std::sscanf(server_->firstLine.c_str(), "PORTS %d %d", &port, &gamePort) != 2) {
      throw std::runtime_error("the local world did not start: " + server_->firstLine);
    }
    HttpURLConnection::trustCertificatesForTesting(keys + "/ca.pem");
    api = std::make_shared<Api>("https://127.0.0.1:" + std::to_string(port));
    const droid::JSONObject login =
        api->call("/api/login", Json::obj("username", "orvek", "password", "orvek123"));
    {
      std::lock_guard<std::mutex> lock(api->csrfMutex);
      api->csrfToken = login.getString("csrf");
    }
    api->call("/api/game/start", Json::obj("characterId", "c1"));
    socket = std::make_shared<GameSocket>(api, this);
    socket->start();
    std::unique_lock<std::mutex> hold(mutex_);
    if (!changed_.wait_for(hold, std::chrono::seconds(20),
                           [this] { return !snapshots_.empty(); })) {
      throw std::runtime_error("no first state from the local world");
    }
    first = snapshots_.front();
  }
  ~WorldSession() override {
    if (socket) socket->close();
  }
  WorldSession(const WorldSession&) = delete;
  WorldSession& operator=(const WorldSession&) = delete;

  void message(droid::JSONObject snapshot, droid::JSONObject message) override {
    std::lock_guard<std::mutex> hold(mutex_);
    snapshots_.push_back(snapshot);
    messages_.push_back(message);
    changed_.notify_all();
  }
  void status(bool) override {}
  void error(std::exception_ptr) override {}

  // The message that answers action `id`.
  droid::JSONObject reply(int id) {
    std::unique_lock<std::mutex> hold(mutex_);
    droid::JSONObject found(nullptr);
    changed_.wait_for(hold, std::chrono::seconds(10), [&] {
      for (const auto& m : messages_) {
        if (m.optInt("reply", 0) == id) found = m;
      }
      return static_cast<bool>(found);
    });
    if (!found) throw std::runtime_error("no reply to action " + std::to_string(id));
    return found;
  }
  // The first state, from the newest back, that satisfies `wanted`; waits
  // for one up to 10 s.
  droid::JSONObject until(const std::function<bool(const droid::JSONObject&)>& wanted) {
    std::unique_lock<std::mutex> hold(mutex_);
    droid::JSONObject found(nullptr);
    changed_.wait_for(hold, std::chrono::seconds(10), [&] {
      for (auto it = snapshots_.rbegin(); it != snapshots_.rend(); ++it) {
        if (wanted(*it)) {
          found = *it;
          return true;
        }
      }
      return false;
    });
    if (!found) throw std::runtime_error("the awaited state never came");
    return found;
  }
  // The world.log entry of action `id`.
  droid::JSONObject action(int id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream in(dir.file("world.log"));
      for (std::string line; std::getline(in, line);) {
        droid::JSONObject entry(line);
        if (entry.optString("kind") == "action" && entry.optInt("id", 0) == id) return entry;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("action " + std::to_string(id) + " never reached the world");
  }

  TempDir dir;
  std::shared_ptr<Api> api;
  std::shared_ptr<GameSocket> socket;
  droid::JSONObject first{nullptr};

 private:
  std::unique_ptr<ChildServer> server_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<droid::JSONObject> snapshots_;
  std::vector<droid::JSONObject> messages_;
};

}  // namespace orvek::test
