#pragma once
// The real game activity on the real UI host against the scripted test
// server: its web API base and trust are the server's, so every request the
// sign-in interface makes is in the server's request log.

#include <string>
#include <vector>

#include "droid/view/edit_text.h"
#include "game/core/activity_fixture.h"
#include "game/login/LoginUI.h"
#include "game/net/NetTestSupport.h"

namespace orvek::test {

// A reply of the test server's script.
inline droid::JSONObject reply(
    int status, const std::string& body,
    const std::vector<std::pair<std::string, std::string>>& headers = {}) {
  droid::JSONObject r;
  r.put("status", status);
  r.put("body", body);
  droid::JSONArray list;
  for (const auto& [name, value] : headers) {
    droid::JSONArray h;
    h.put(name);
    h.put(value);
    list.put(h);
  }
  r.put("headers", list);
  return r;
}

class LoginTest : public ActivityTest {
 protected:
  // The routes of the test server: path -> replies in turn.
  virtual droid::JSONObject routes() {
    droid::JSONObject r;
    droid::JSONArray login;
    login.put(reply(200, R"({"csrf":"tok-1","user":{"id":"a7","username":"Ana","hasEmail":true}})",
                    {{"Set-Cookie", "orvek_session=secret-cookie; Path=/; Secure; HttpOnly"}}));
    r.put("/api/login", login);
    droid::JSONArray catalog;
    catalog.put(reply(200, R"({"classes":[]})"));
    r.put("/api/game/catalog", catalog);
    droid::JSONArray characters;
    characters.put(reply(200, R"({"characters":[{"id":"c1","name":"Lia"}],"vipUntil":0})"));
    r.put("/api/game/characters", characters);
    droid::JSONArray logout;
    logout.put(reply(200, "{}", {{"Set-Cookie", "orvek_session=; Path=/; Max-Age=0"}}));
    r.put("/api/logout", logout);
    return r;
  }
  void configure(MainActivity::Setup& setup) override {
    droid::JSONObject script;
    script.put("routes", routes());
    server = std::make_unique<TestServer>(script);
    setup.apiBase = server->base();
    setup.trustFile = server->dir.file("ca.pem");
  }
  void SetUp() override {
    ActivityTest::SetUp();
    ASSERT_TRUE(waitFor([this] { return checkAnswered(); }));
    ui = activity->accountUI();
    ui->showLogin();
  }
  // Requests to the path so far.
  std::vector<droid::JSONObject> sent(const std::string& path) const {
    std::vector<droid::JSONObject> out;
    for (const droid::JSONObject& r : server->requests()) {
      if (r.optString("path") == path) out.push_back(r);
    }
    return out;
  }
  // Types into the sign-in form and presses its primary button.
  void signIn(const std::string& name, const std::string& secret) {
    ui->accountField->setText(name);
    ui->passwordField->setText(secret);
    ui->primaryButton->performClick();
  }
  bool idle() {
    return waitFor([this] { return !ui->busy; });
  }

  std::unique_ptr<TestServer> server;
  std::shared_ptr<LoginUI> ui;
};

}  // namespace orvek::test
