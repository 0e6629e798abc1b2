#include "serve/connection_hub.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <algorithm>

#include "engine/core/format.h"
#include "serve/serve_log.h"

namespace hearth::serve {

using engine::Format;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kLinger = std::chrono::seconds(2);
// What the buffers of waiting connections may hold together, and the largest body read here (a larger
// one, allowed by a raised body limit, is read by the worker).
constexpr size_t kMostBuffered = size_t{256} << 20;
constexpr uint64_t kMostBodyRead = uint64_t{8} << 20;

const char* ReasonOf(int status) {
  switch (status) {
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 431: return "Request Header Fields Too Large";
    default: return "Service Unavailable";
  }
}

}  // namespace

ConnectionHub::ConnectionHub(HubLimits limits, Answer answer)
    : limits_(limits), answer_(std::move(answer)), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  waiter_ = std::thread([this] { Wait(); });
}

ConnectionHub::~ConnectionHub() {
  Stop();
  ::close(wake_);
}

void ConnectionHub::Wake() {
  uint64_t one = 1;
  (void)!::write(wake_, &one, sizeof one);
}

void ConnectionHub::Add(int socket) {
  // Headers and body go out in separate writes; without this the body of a second request on a kept
  // connection waits for the client's delayed acknowledgement (some 40 ms on loopback).
  int on = 1;
  ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  // A write to a client that stops reading gives up after this.
  timeval writeLimit{5, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &writeLimit, sizeof writeLimit);
  auto c = std::make_unique<Connection>(socket);
  c->since = Clock::now();
  Back(std::move(c));
}

void ConnectionHub::Back(Owned c) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    arriving_.push_back(std::move(c));
  }
  Wake();
}

void ConnectionHub::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  Wake();
  work_.notify_all();
  if (waiter_.joinable()) waiter_.join();
  for (auto& w : workers_) w.join();
  std::lock_guard lock(mutex_);
  ready_.clear();
  arriving_.clear();
}

void ConnectionHub::Refuse(Connection& c, int status, const char* why) {
  ServeLog(Format("refused a request: {0} ({1})", status, why));
  std::string body = std::string(why) + "\n";
  std::string answer = Format("HTTP/1.1 {0} {1}\r\nConnection: close\r\nContent-Type: text/plain\r\nContent-Length: {2}\r\n\r\n{3}",
                              status, ReasonOf(status), body.size(), body);
  (void)!::send(c.fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(c.fd, SHUT_WR);
  std::string().swap(c.buffered);
  c.lingering = true;
  c.lingerUntil = Clock::now() + kLinger;
}

void ConnectionHub::ToWorker(Owned c) {
  std::unique_lock lock(mutex_);
  // Requests waiting for a worker count against the same limits as those still arriving.
  if (ready_.size() >= limits_.maxConnections || readyBytes_ + c->buffered.size() > kMostBuffered) {
    lock.unlock();
    Refuse(*c, 503, "the server is busy");
    Back(std::move(c));
    return;
  }
  readyBytes_ += c->buffered.size();
  ready_.push_back(std::move(c));
  if (idle_ == 0 && workers_.size() < limits_.workers) workers_.emplace_back([this] { Work(); });
  work_.notify_one();
}

void ConnectionHub::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    work_.wait(lock, [&] { return !ready_.empty() || stopping_; });
    --idle_;
    if (stopping_) return;
    Owned c = std::move(ready_.front());
    ready_.pop_front();
    readyBytes_ -= c->buffered.size();
    lock.unlock();
    const After after = answer_(*c);
    if (after != After::Close) {
      if (after == After::Refused) {
        ::shutdown(c->fd, SHUT_WR);
        c->lingering = true;
        c->lingerUntil = Clock::now() + kLinger;
      }
      c->scan = HeadScan{};
      c->since = Clock::now();
      Back(std::move(c));
    }
    c.reset();
    lock.lock();
  }
}

Clock::time_point ConnectionHub::Due(const Connection& c) const {
  if (c.lingering) return c.lingerUntil;
  if (c.scan.state == HeadScan::State::Complete) return c.headAt + limits_.readTimeout;
  // Nothing of a request yet: a kept connection may idle for the keep-alive time.
  if (c.buffered.empty() && c.served) return c.since + std::min(limits_.keepAliveTimeout, limits_.headerTimeout);
  return c.since + limits_.headerTimeout;
}

bool ConnectionHub::Examine(Owned& c, Clock::time_point now) {
  if (c->lingering) return now < c->lingerUntil;
  const HeadScan::State before = c->scan.state;
  switch (ScanHead(c->buffered, limits_.head, c->scan)) {
    case HeadScan::State::Complete:
      if (before != HeadScan::State::Complete) c->headAt = now;
      if (!c->scan.lengthKnown || c->scan.bodyBytes > kMostBodyRead ||
          c->buffered.size() >= c->scan.headBytes + c->scan.bodyBytes) {
        ToWorker(std::move(c));
        return false;
      }
      if (now < Due(*c)) return true;
      Refuse(*c, 408, "the request's body did not arrive in time");
      return true;
    case HeadScan::State::HeadTooLarge:
      Refuse(*c, 431, Format("request line and headers larger than {0} bytes", limits_.head.maxHeadBytes).c_str());
      return true;
    case HeadScan::State::TooManyHeaders:
      Refuse(*c, 431, Format("more than {0} header lines", limits_.head.maxHeaders).c_str());
      return true;
    case HeadScan::State::BodyTooLarge:
      Refuse(*c, 413, Format("request body larger than {0} bytes", limits_.head.maxBodyBytes).c_str());
      return true;
    case HeadScan::State::Incomplete:
      break;
  }
  if (now < Due(*c)) return true;
  if (c->buffered.empty()) return false;  // an idle connection just closes
  Refuse(*c, 408, "the request's headers did not arrive in time");
  return true;
}

void ConnectionHub::Evict() {
  size_t buffered = 0;
  for (const auto& c : waiting_) buffered += c->buffered.size();
  if (waiting_.size() <= limits_.maxConnections && buffered <= kMostBuffered) return;
  std::sort(waiting_.begin(), waiting_.end(), [](const Owned& a, const Owned& b) { return a->since > b->since; });
  while (!waiting_.empty() && (waiting_.size() > limits_.maxConnections || buffered > kMostBuffered)) {
    buffered -= waiting_.back()->buffered.size();
    waiting_.pop_back();
  }
}

void ConnectionHub::Wait() {
  std::vector<pollfd> polled;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
      for (auto& c : arriving_) waiting_.push_back(std::move(c));
      arriving_.clear();
    }
    auto now = Clock::now();
    // Returned connections may hold the next request already.
    for (auto& c : waiting_)
      if (c && !c->buffered.empty() && c->scan.scanned < c->buffered.size() && !Examine(c, now)) c.reset();
    std::erase(waiting_, nullptr);
    Evict();

    polled.assign(1, pollfd{wake_, POLLIN, 0});
    Clock::time_point next = now + std::chrono::seconds(1);
    for (auto& c : waiting_) {
      polled.push_back(pollfd{c->fd, POLLIN, 0});
      next = std::min(next, Due(*c));
    }
    auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count() + 1;
    int n = ::poll(polled.data(), polled.size(), static_cast<int>(std::max<long long>(wait, 0)));
    if (n < 0 && errno != EINTR) break;
    if (polled[0].revents) {
      uint64_t count;
      (void)!::read(wake_, &count, sizeof count);
    }
    now = Clock::now();
    char piece[16 * 1024];
    for (size_t i = 0; i < waiting_.size(); ++i) {
      Owned& c = waiting_[i];
      if (polled[i + 1].revents) {
        ssize_t got = ::recv(c->fd, piece, sizeof piece, MSG_DONTWAIT);
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
          c.reset();  // the client went away
          continue;
        }
        if (got > 0 && !c->lingering) c->buffered.append(piece, static_cast<size_t>(got));
      }
      if (!Examine(c, now)) c.reset();
    }
    std::erase(waiting_, nullptr);
  }
  waiting_.clear();
}

}  // namespace hearth::serve
