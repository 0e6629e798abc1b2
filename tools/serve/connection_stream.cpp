#include "serve/connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace hearth::serve {

namespace {

void Address(const sockaddr_storage& a, std::string& ip, int& port) {
  char text[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
    inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
    port = ntohs(v4.sin_port);
  } else if (a.ss_family == AF_INET6) {
    const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
    inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    port = ntohs(v6.sin6_port);
  }
  ip = text;
}

bool Wait(int fd, short events, int milliseconds) {
  pollfd p{fd, events, 0};
  int r;
  do r = ::poll(&p, 1, std::max(0, milliseconds));
  while (r < 0 && errno == EINTR);
  return r > 0;
}

}  // namespace

ConnectionStream::ConnectionStream(Connection& connection, uint64_t mostBodyBytes,
                                   std::chrono::steady_clock::time_point bodyDeadline,
                                   std::chrono::milliseconds writeTimeout)
    : c_(connection), mostBytes_(connection.scan.headBytes + mostBodyBytes), deadline_(bodyDeadline),
      writeTimeout_(writeTimeout) {}

ConnectionStream::~ConnectionStream() { c_.buffered.erase(0, taken_); }

int ConnectionStream::MillisecondsLeft() const {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - std::chrono::steady_clock::now());
  return static_cast<int>(std::clamp<long long>(left.count(), 0, 3600 * 1000));
}

bool ConnectionStream::is_readable() const {
  return taken_ < c_.buffered.size() || Wait(c_.fd, POLLIN, MillisecondsLeft());
}

bool ConnectionStream::is_writable() const {
  return Wait(c_.fd, POLLOUT, static_cast<int>(writeTimeout_.count()));
}

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  if (failure_ != Failure::None) return -1;
  if (taken_ == c_.buffered.size()) {
    c_.buffered.clear();
    taken_ = 0;
    if (!Wait(c_.fd, POLLIN, MillisecondsLeft())) {
      failure_ = Failure::TimedOut;
      return -1;
    }
    char piece[16 * 1024];
    ssize_t n = ::recv(c_.fd, piece, sizeof piece, MSG_DONTWAIT);
    if (n <= 0) return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) ? read(ptr, size) : n;
    c_.buffered.assign(piece, static_cast<size_t>(n));
  }
  size_t n = std::min(size, c_.buffered.size() - taken_);
  // A body that keeps coming past the limit, as a chunked one can, is cut off here: its memory is what
  // the limit bounds.
  if (consumed_ + n > mostBytes_) {
    failure_ = Failure::TooLarge;
    return -1;
  }
  std::memcpy(ptr, c_.buffered.data() + taken_, n);
  taken_ += n;
  consumed_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  return ::send(c_.fd, ptr, size, MSG_NOSIGNAL);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (::getpeername(c_.fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) Address(a, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  sockaddr_storage a{};
  socklen_t n = sizeof a;
  if (::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&a), &n) == 0) Address(a, ip, port);
}

}  // namespace hearth::serve
