#pragma once
// The game-port test server (tests/server/game_server.py) as a child process:
// it serves one connection by the named scenario, records the action
// envelopes and pings it receives, and ends by itself; and the web API's
// ticket that points the game connection at it.

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "game/common/Json.h"
#include "game/net/GameSocket.h"
#include "game/net/NetTestSupport.h"

namespace orvek::test {

class GamePortServer {
 public:
  explicit GamePortServer(const std::string& scenario)
      : child_(std::make_unique<ChildServer>(std::vector<std::string>{
            "/usr/bin/python3", std::string(ORVEK_SOURCE_DIR) + "/tests/server/game_server.py",
            scenario, dir.file("actions.jsonl")})) {
    // The first line: the game port and the port of its ticket endpoint.
    std::sscanf(child_->firstLine.c_str(), "%d %d", &port, &httpPort);
  }
  // Waits for the server to end, so that its record is complete.
  void finish() { child_.reset(); }
  // The entries of the record but the pings: action envelopes, or what a
  // connection with a wrong ticket presented.
  std::vector<droid::JSONObject> actions() const { return entries(false); }
  // The pings it read, in order.
  std::vector<droid::JSONObject> pings() const { return entries(true); }

  TempDir dir;
  int port = 0;
  int httpPort = 0;  // the ticket endpoint of the web API

 private:
  std::vector<droid::JSONObject> entries(bool ping) const {
    std::vector<droid::JSONObject> out;
    std::ifstream in(dir.file("actions.jsonl"));
    for (std::string line; std::getline(in, line);) {
      droid::JSONObject entry(line);
      if (entry.has("ping") != ping) continue;
      out.push_back(ping ? entry.getJSONObject("ping") : entry);
    }
    return out;
  }

  std::unique_ptr<ChildServer> child_;
};

// The web API as the game connection sees it: every ticket names the port.
class TicketEndpoint final : public GameSocket::Endpoint {
 public:
  explicit TicketEndpoint(int port) : port(port) {}
  droid::JSONObject call(const std::string&, const droid::JSONObject&) override {
    return Json::obj("port", port, "ticket", "t-secret");
  }
  std::string baseUrl() const override { return "https://127.0.0.1:443"; }
  int port;
};

}  // namespace orvek::test
