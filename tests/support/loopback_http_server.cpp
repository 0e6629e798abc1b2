/*
 * Runs an HTTP or HTTPS server on a background thread. Start binds before that thread begins, so
 * port_ is already set for baseUrl when serving starts. Stop raises stopping_, which ends waits in
 * SleepFor, then stops the server and joins the thread.
 */
#include "support/loopback_http_server.h"

namespace hearth::test {

LoopbackHttpServer::LoopbackHttpServer(std::string address)
    : address_(std::move(address)), server_(std::make_unique<httplib::Server>()) {
  // One request per connection: an idle keep-alive connection would hold Stop for its whole time-out.
  server_->set_keep_alive_max_count(1);
}

LoopbackHttpServer::LoopbackHttpServer(std::string address, const std::string& certFile, const std::string& keyFile)
    : address_(std::move(address)),
      scheme_("https"),
      server_(std::make_unique<httplib::SSLServer>(certFile.c_str(), keyFile.c_str())) {
  server_->set_keep_alive_max_count(1);
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

bool LoopbackHttpServer::Start() {
  // An HTTPS server is not valid if its certificate or key could not be loaded.
  if (!server_->is_valid()) return false;
  port_ = server_->bind_to_any_port(address_);
  if (port_ <= 0) return false;
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // A stop before the accept loop runs would be lost: wait for it.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The wait gives up after about two seconds; the thread then remains for Stop to join.
  return server_->is_running();
}

void LoopbackHttpServer::Stop() {
  stopping_ = true;
  server_->stop();
  // A second Stop, such as the destructor's after an explicit one, finds nothing to join.
  if (thread_.joinable()) thread_.join();
}

std::string LoopbackHttpServer::baseUrl() const {
  return scheme_ + "://" + address_ + ":" + std::to_string(port_);
}

bool LoopbackHttpServer::SleepFor(std::chrono::milliseconds d) const {
  auto until = std::chrono::steady_clock::now() + d;
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace hearth::test
