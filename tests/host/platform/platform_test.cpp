// Device facts that need no phone, and the real-name check against a real-name service on loopback.
#include <gtest/gtest.h>

#include <limits>

#include "host/common/build_settings.h"
#include "host/platform/device_base.h"
#include "host/platform/vanu.h"
#include "support/loopback_http_server.h"
#include "support/pump_until.h"

namespace {

using Game::Plat::DeviceBase;

TEST(DeviceBase, SoftKeyboardHeightIn32BitArithmetic) {
  struct Case {
    float area;
    int display, render, want;
  };
  const Case cases[] = {
      {0, 1920, 1920, 0},                                   // hidden
      {600.9f, 2400, 1920, 750},                            // toward zero, then 600 × 2400 / 1920
      {-10.5f, 1920, 960, -20},                             // toward zero for negatives too
      {std::numeric_limits<float>::infinity(), 1, 1, std::numeric_limits<int>::min()},
      {100000, 100000, 1, 1410065408},                      // 10^10 wraps in 32 bits
  };
  for (const auto& c : cases)
    EXPECT_EQ(DeviceBase::SoftKeyboardHeight(c.area, c.display, c.render), c.want) << c.area << " " << c.display;
}

TEST(DeviceBase, TheGroupKeyCannotChangeWhereTheLinkGoes) {
  EXPECT_EQ(DeviceBase::QQGroupUrl("AbC-12_x"), "https://qm.qq.com/cgi-bin/qm/qr?k=AbC-12_x&jump_from=webapi");
  EXPECT_EQ(DeviceBase::QQGroupUrl("a&jump_from=evil#/x"),
            "https://qm.qq.com/cgi-bin/qm/qr?k=a%26jump_from%3Devil%23%2Fx&jump_from=webapi");
}

class RealName : public ::testing::Test {
 protected:
  void SetUp() override { saved = Game::BuildSettings::Current(); }
  void TearDown() override { Game::BuildSettings::Set(saved); }
  void UseService(const std::string& url, int timeout = 15) {
    auto s = saved;
    s.realNameUrl = url;
    s.realNameTimeout = timeout;
    Game::BuildSettings::Set(s);
  }
  std::vector<std::pair<bool, std::string>> Ask(const std::string& number) {
    std::vector<std::pair<bool, std::string>> answers;
    Game::SDK::Vanu::GameAuth("张三", number, [&](bool ok, std::string text) { answers.emplace_back(ok, text); });
    hearth::test::PumpUntil([&] { return !answers.empty(); }, std::chrono::seconds(20));
    // Nothing more arrives once answered.
    for (int i = 0; i < 20; ++i) engine::net::HttpClient::Pump();
    return answers;
  }
  Game::BuildSettings saved;
};

TEST_F(RealName, TheServiceAnswersExactlyOnceForEachOutcome) {
  hearth::test::LoopbackHttpServer server("127.0.0.32");
  std::string lastBody;
  server.server().Post("/auth", [&](const httplib::Request& req, httplib::Response& res) {
    lastBody = req.body;
    const std::string id = nlohmann::json::parse(req.body).value("idNumber", "");
    if (id == "adult") res.set_content(R"({"code":0,"message":"ok"})", "application/json");
    else if (id == "minor") res.set_content(R"({"code":1,"message":"未成年用户"})", "application/json");
    else if (id == "slow") server.SleepFor(std::chrono::seconds(5));
    else res.status = 500;
  });
  ASSERT_TRUE(server.Start());
  UseService(server.baseUrl() + "/auth");
  auto a = Ask("adult");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_TRUE(a[0].first);
  EXPECT_EQ(nlohmann::json::parse(lastBody)["name"], "张三");
  auto m = Ask("minor");
  ASSERT_EQ(m.size(), 1u);
  EXPECT_FALSE(m[0].first);
  EXPECT_EQ(m[0].second, "未成年用户");
  auto e = Ask("broken");
  ASSERT_EQ(e.size(), 1u);
  EXPECT_FALSE(e[0].first);
  EXPECT_EQ(e[0].second, "real-name service answered 500");
  UseService(server.baseUrl() + "/auth", 1);
  auto t = Ask("slow");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_FALSE(t[0].first);
  EXPECT_FALSE(t[0].second.empty());
}

TEST_F(RealName, WithoutAServiceItFailsAndSaysSo) {
  UseService("");
  auto a = Ask("110101199003070011");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_FALSE(a[0].first);
  EXPECT_EQ(a[0].second, "real-name service not configured");
}

}  // namespace
