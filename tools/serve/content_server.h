#pragma once
// The development content server behind `hearth serve`: files of one folder, the update-check answer,
// and the faults of a fault plan. Answers on the workers of the connection hub; Stop may come from any thread.
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "serve/analytics_receiver.h"
#include "serve/fault_plan.h"
#include "serve/serve_options.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace hearth::serve {

class LimitedHttpServer;

class ContentServer {
 public:
  ContentServer(ServeOptions options, FaultPlan faults);
  ~ContentServer();
  ContentServer(const ContentServer&) = delete;
  ContentServer& operator=(const ContentServer&) = delete;

  // Checks the folder and binds the address; the port is known afterwards.
  bool Bind(std::string& error);
  int port() const { return port_; }
  const std::filesystem::path& root() const { return root_; }
  // Serves until Stop.
  void Run();
  void Stop();

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);
  void ServeFile(const httplib::Request& req, httplib::Response& res, const Fault* fault);
  void ServeUpdateCheck(const httplib::Request& req, httplib::Response& res, const Fault* fault);
  void ServeAnalytics(const httplib::Request& req, httplib::Response& res);
  void ServeRealName(const httplib::Request& req, httplib::Response& res);
  // Plays the path's fault before an answer; true when it answered the request itself.
  bool PlayFault(const httplib::Request& req, httplib::Response& res, std::optional<Fault>& fault);
  bool Stall(double seconds) const;  // false when the server stops meanwhile

  ServeOptions options_;
  FaultPlan faults_;
  std::unique_ptr<AnalyticsReceiver> analytics_;  // with --analytics
  std::filesystem::path root_;
  std::unique_ptr<LimitedHttpServer> server_;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
};

}  // namespace hearth::serve
