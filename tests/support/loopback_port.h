#pragma once
// Free TCP ports on loopback addresses, for servers started by tests.
#include <string>

namespace hearth::test {

// A port that nothing listens on at `address` right now (the kernel's pick for a socket bound to port 0).
int FreePort(const std::string& address);

// True once something accepts TCP connections on address:port.
bool Accepts(const std::string& address, int port);

}  // namespace hearth::test
