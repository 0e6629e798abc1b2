#include "serve/limited_http_server.h"

#include <sys/socket.h>

#include <cmath>

#include "engine/core/format.h"
#include "serve/connection_stream.h"

namespace hearth::serve {

using engine::Format;

namespace {

constexpr std::chrono::seconds kWriteTimeout{5};

std::chrono::milliseconds Milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000)));
}

// Accepted sockets go straight to the hub, which is quick: no queue needed on the accepting thread.
class Inline : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

thread_local const ConnectionStream* current = nullptr;  // the stream of the request this thread reads

}  // namespace

LimitedHttpServer::LimitedHttpServer(const ServeOptions& o)
    : maxBody_(o.maxBodyBytes),
      keepAliveMax_(o.keepAliveMax),
      readTimeout_(Milliseconds(o.readTimeoutSeconds)),
      hub_(HubLimits{HeadLimits{o.maxHeadBytes, o.maxHeaders, o.maxBodyBytes}, Milliseconds(o.headerTimeoutSeconds),
                     Milliseconds(o.keepAliveTimeoutSeconds), Milliseconds(o.readTimeoutSeconds), o.workers, o.maxConnections},
           [this](Connection& c) { return Answer(c); }) {
  new_task_queue = [] { return new Inline; };
  set_payload_max_length(o.maxBodyBytes);
  // What the answers' Keep-Alive header announces; the hub keeps to it.
  set_keep_alive_max_count(o.keepAliveMax);
  set_keep_alive_timeout(static_cast<time_t>(std::ceil(o.keepAliveTimeoutSeconds)));
  set_write_timeout(kWriteTimeout);
  set_error_handler(HandlerWithResponse([this](const httplib::Request&, httplib::Response& res) { return ExplainRefusal(res); }));
}

LimitedHttpServer::~LimitedHttpServer() { hub_.Stop(); }

void LimitedHttpServer::CloseConnections() { hub_.Stop(); }

void LimitedHttpServer::WidenListenQueue() {
  // Listening again on a listening socket only changes its queue length.
  if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, SOMAXCONN);
}

bool LimitedHttpServer::process_and_close_socket(socket_t sock) {
  hub_.Add(sock);
  return true;
}

ConnectionHub::After LimitedHttpServer::Answer(Connection& c) {
  const bool last = c.served + 1 >= keepAliveMax_;
  bool closed = false;
  bool ok = false;
  bool headTaken = false;
  ConnectionStream::Failure failure;
  {
    // A chunked body's framing counts against the limit too, so some room is left for it; the library
    // holds the body itself to the limit.
    ConnectionStream strm(c, maxBody_ + maxBody_ / 4 + 64 * 1024, std::chrono::steady_clock::now() + readTimeout_,
                          kWriteTimeout);
    current = &strm;
    ok = process_request(strm, last, closed, [](httplib::Request&) {});
    current = nullptr;
    failure = strm.failure();
    headTaken = strm.headTaken();
  }
  ++c.served;
  // A failed body, or a head the library stopped reading part way, leaves the connection out of step.
  if (failure != ConnectionStream::Failure::None || !headTaken) return ConnectionHub::After::Refused;
  return ok && !closed && !last ? ConnectionHub::After::KeepOpen : ConnectionHub::After::Close;
}

httplib::Server::HandlerResponse LimitedHttpServer::ExplainRefusal(httplib::Response& res) const {
  const auto failure = current ? current->failure() : ConnectionStream::Failure::None;
  if (failure == ConnectionStream::Failure::TimedOut) {
    res.status = 408;
    res.set_content("the request's body did not arrive in time\n", "text/plain");
  } else if (failure == ConnectionStream::Failure::TooLarge || (res.status == 413 && res.body.empty())) {
    res.status = 413;
    res.set_content(Format("request body larger than {0} bytes\n", maxBody_), "text/plain");
  } else {
    return HandlerResponse::Unhandled;
  }
  res.set_header("Connection", "close");
  return HandlerResponse::Handled;
}

}  // namespace hearth::serve
