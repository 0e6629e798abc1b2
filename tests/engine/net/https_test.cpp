// HTTPS checks the peer and its host name against the system store plus the extra CA file: a server
// whose certificate comes from a CA made here is refused until that CA is named, and again afterwards.
#include <gtest/gtest.h>

#include "engine/net/http_client.h"
#include "engine/net/web_request.h"
#include "support/loopback_http_server.h"
#include "support/pump_until.h"
#include "support/test_support.h"

namespace engine::net {
namespace {

using hearth::test::LoopbackHttpServer;
using hearth::test::PumpUntil;
using hearth::test::RunCommand;
using hearth::test::TempDir;
using hearth::test::WriteFile;

class HttpsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pki_ = new TempDir();
    std::string d = pki_->str();
    WriteFile(pki_->path() / "ext.cnf", "subjectAltName=IP:127.0.0.25\nbasicConstraints=CA:FALSE\n");
    // A throw-away CA and a server certificate for 127.0.0.25 signed by it.
    auto r = RunCommand(
        "cd '" + d + "' && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
        "-days 2 -subj '/CN=hearth test CA' && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr "
        "-subj '/CN=127.0.0.25' && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile ext.cnf");
    generated_ = r.exitCode == 0;
    if (!generated_) generateLog_ = r.output;
  }
  static void TearDownTestSuite() {
    HttpClient::SetExtraCaFile("");
    delete pki_;
  }
  void SetUp() override { ASSERT_TRUE(generated_) << generateLog_; }
  void TearDown() override { HttpClient::SetExtraCaFile(""); }

  static std::string Pki(const char* name) { return (pki_->path() / name).string(); }

  static std::shared_ptr<WebRequest> Fetch(const std::string& url) {
    auto r = WebRequest::Get(url);
    r->Send();
    EXPECT_TRUE(PumpUntil([&] { return r->IsDone(); }));
    return r;
  }

  static TempDir* pki_;
  static bool generated_;
  static std::string generateLog_;
};

TempDir* HttpsTest::pki_ = nullptr;
bool HttpsTest::generated_ = false;
std::string HttpsTest::generateLog_;

TEST_F(HttpsTest, ServerIsTrustedOnlyWhileItsCaIsTheExtraCaFile) {
  LoopbackHttpServer server("127.0.0.25", Pki("server.pem"), Pki("server.key"));
  server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure hello", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  std::string url = server.baseUrl() + "/hello";

  auto refused = Fetch(url);
  EXPECT_EQ(refused->result(), WebRequestResult::ConnectionError);
  EXPECT_NE(refused->error().find("certificate"), std::string::npos) << refused->error();

  HttpClient::SetExtraCaFile(Pki("ca.pem"));
  EXPECT_EQ(HttpClient::ExtraCaFile(), Pki("ca.pem"));
  auto trusted = Fetch(url);
  ASSERT_EQ(trusted->result(), WebRequestResult::Success) << trusted->error();
  EXPECT_EQ(trusted->text(), "secure hello");

  // A connection made while the CA was trusted must not carry the trust past its removal.
  HttpClient::SetExtraCaFile("");
  auto again = Fetch(url);
  EXPECT_EQ(again->result(), WebRequestResult::ConnectionError);
}

TEST_F(HttpsTest, HostNameMustMatchTheCertificate) {
  // The certificate names 127.0.0.25; served from another address it is refused even with its CA.
  LoopbackHttpServer server("127.0.0.26", Pki("server.pem"), Pki("server.key"));
  server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("wrong host", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  HttpClient::SetExtraCaFile(Pki("ca.pem"));
  auto r = Fetch(server.baseUrl() + "/hello");
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
  EXPECT_TRUE(r->text().empty());
}

TEST_F(HttpsTest, UnreadableCaFileTrustsNothingExtra) {
  LoopbackHttpServer server("127.0.0.25", Pki("server.pem"), Pki("server.key"));
  server.server().Get("/hello", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("x", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  HttpClient::SetExtraCaFile(Pki("missing.pem"));
  auto r = Fetch(server.baseUrl() + "/hello");
  EXPECT_EQ(r->result(), WebRequestResult::ConnectionError);
}

}  // namespace
}  // namespace engine::net
