#pragma once
// Serialisable records of a resource server and a device's resource request, offered to scripts.
#include <string>

namespace Game {

struct ResourceServer {
  std::string addrId;
  std::string address;
  std::string port;
  std::string path;
  std::string GetUrl() const { return port.empty() ? address + "/" + path : address + ":" + port + "/" + path; }
};

struct DeviceResource {
  std::string devId;
  std::string platform;
  std::string appVersion;
  std::string resourceVersion;
  ResourceServer server;
  std::string GetUrl() const { return server.GetUrl() + "/" + resourceVersion; }
};

}  // namespace Game
