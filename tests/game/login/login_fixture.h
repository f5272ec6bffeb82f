#pragma once
// The real game activity on the real UI host against the scripted test
// server: its web API base and trust are the server's, so every request the
// sign-in interface makes is in the server's request log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/view/edit_text.h"
#include "game/core/activity_fixture.h"
#include "game/core/main_activity_probe.h"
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

// Whether the end-to-end run's point (tests/e2e/points.json, a 1280 x 720
// window) lies on the view.
inline ::testing::AssertionResult onControl(const std::string& point, droid::View* view) {
  if (view == nullptr) return ::testing::AssertionFailure() << point << ": no control";
  const droid::JSONObject p =
      droid::JSONObject(droid::Files::readString(
                            droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/e2e/points.json")))
          .getJSONObject("points")
          .getJSONObject(point);
  int at[2];
  view->getLocationInWindow(at);
  const int x = p.getInt("x"), y = p.getInt("y");
  if (x >= at[0] && x < at[0] + view->getWidth() && y >= at[1] && y < at[1] + view->getHeight())
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << point << " (" << x << "," << y << ") is not on its control: x " << at[0] << ".."
         << at[0] + view->getWidth() << ", y " << at[1] << ".." << at[1] + view->getHeight();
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
    ui = MainActivityProbe::accountUI(*activity);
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
