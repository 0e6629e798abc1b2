#pragma once
// The HTTP library's server with the connection handling of `hearth serve`: heads are read by the
// connection hub within the limits, and a worker answers a request only once its head is in, reading
// its body within a time and size limit. Refusals that come up while the library reads a body (too
// large, too slow) are answered 413 and 408 and close the connection.
#include <httplib.h>

#include <chrono>

#include "serve/connection_hub.h"
#include "serve/serve_options.h"

namespace hearth::serve {

class LimitedHttpServer : public httplib::Server {
 public:
  explicit LimitedHttpServer(const ServeOptions& options);
  ~LimitedHttpServer() override;
  // After binding: the library's listen queue holds 5 connections, so a burst of clients connecting has
  // the later ones' handshakes dropped and retried a second or more later; the system's most is taken.
  void WidenListenQueue();
  // Closes the connections once listening has ended.
  void CloseConnections();

 private:
  bool process_and_close_socket(socket_t sock) override;
  ConnectionHub::After Answer(Connection& c);
  HandlerResponse ExplainRefusal(httplib::Response& res) const;

  const uint64_t maxBody_;
  const uint64_t keepAliveMax_;
  const std::chrono::milliseconds readTimeout_;
  ConnectionHub hub_;
};

}  // namespace hearth::serve
