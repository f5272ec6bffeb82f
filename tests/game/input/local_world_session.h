#pragma once
// The local world (tests/server/local_world.py) on free ports and a game
// connection of a demo character ("c1" unless told) into it, for handing to the game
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
#include <utility>
#include <vector>

#include "game/common/Json.h"
#include "game/net/Api.h"
#include "game/net/GameSocket.h"
#include "game/net/Http.h"
#include "game/net/NetTestSupport.h"
#include "game/net/local_world.h"

namespace orvek::test {

class WorldSession final : public GameSocket::Listener {
 public:
  // `options` are handed to the world (such as "--party"); `characterId`
  // is the demo character that enters.
  explicit WorldSession(const std::vector<std::string>& options = {},
                        const std::string& characterId = "c1")
      : world(LocalWorld::UpdateKey::LEAVE, options), api(world.enter(characterId)) {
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
  // The newest message whose own text passes `wanted`, with its snapshot;
  // waits for one up to 10 s.
  std::pair<droid::JSONObject, droid::JSONObject> untilMessage(
      const std::function<bool(const droid::JSONObject& snapshot,
                               const droid::JSONObject& message)>& wanted) {
    std::unique_lock<std::mutex> hold(mutex_);
    std::pair<droid::JSONObject, droid::JSONObject> found{nullptr, nullptr};
    changed_.wait_for(hold, std::chrono::seconds(10), [&] {
      for (size_t i = messages_.size(); i-- > 0;) {
        if (wanted(snapshots_[i], messages_[i])) {
          found = {snapshots_[i], messages_[i]};
          return true;
        }
      }
      return false;
    });
    if (!found.first) throw std::runtime_error("the awaited message never came");
    return found;
  }
  // The world.log entry of action `id`.
  droid::JSONObject action(int id) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const auto& entry : world.log()) {
        if (entry.optString("kind") == "action" && entry.optInt("id", 0) == id) return entry;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("action " + std::to_string(id) + " never reached the world");
  }

  // The world, started first and stopped last.
  LocalWorld world;
  std::shared_ptr<Api> api;
  std::shared_ptr<GameSocket> socket;
  droid::JSONObject first{nullptr};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<droid::JSONObject> snapshots_;
  std::vector<droid::JSONObject> messages_;
};

// Another player in the same world: a game connection of a second demo
// character ("c2", the god "Divina") beside the activity's, which sends
// actions and keeps the newest state it was handed.
class SecondPlayer final : public GameSocket::Listener {
 public:
  explicit SecondPlayer(const LocalWorld& world, const std::string& characterId = "c2")
      : socket(std::make_shared<GameSocket>(world.enter(characterId), this)) {
    socket->start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!socket->isReady() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!socket->isReady()) throw std::runtime_error("the second player never entered");
  }
  ~SecondPlayer() override { socket->close(); }
  SecondPlayer(const SecondPlayer&) = delete;
  SecondPlayer& operator=(const SecondPlayer&) = delete;

  void message(droid::JSONObject snapshot, droid::JSONObject) override {
    std::lock_guard<std::mutex> hold(mutex_);
    newest_ = snapshot;
    changed_.notify_all();
  }
  void status(bool) override {}
  void error(std::exception_ptr) override {}

  // The newest state once it satisfies `wanted`; waits up to 10 s.
  droid::JSONObject until(const std::function<bool(const droid::JSONObject&)>& wanted) {
    std::unique_lock<std::mutex> hold(mutex_);
    if (!changed_.wait_for(hold, std::chrono::seconds(10),
                           [&] { return newest_ && wanted(newest_); })) {
      throw std::runtime_error("the second player's awaited state never came");
    }
    return newest_;
  }

  std::shared_ptr<GameSocket> socket;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  droid::JSONObject newest_{nullptr};
};

}  // namespace orvek::test
