/*
 * Writes an nginx configuration into a temporary folder, launches nginx with it and waits until
 * the port accepts connections. The constructor repeats StartOnce up to three times, and error_
 * keeps the reason of the latest failure. The destructor stops the process.
 */
#include "support/nginx_server.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "support/loopback_port.h"

namespace hearth::test {

namespace fs = std::filesystem;

NginxServer::NginxServer(Options options) : options_(std::move(options)) {
  if (!fs::exists(kBinary)) {
    error_ = std::string(kBinary) + " is not installed";
    return;
  }
  // A port picked free can be taken before nginx binds it: try a few.
  for (int attempt = 0; attempt < 3 && !ok_; ++attempt) ok_ = StartOnce();
}

NginxServer::~NginxServer() { process_.Stop(); }

std::string NginxServer::baseUrl() const { return "http://" + options_.address + ":" + std::to_string(port_); }

std::string NginxServer::errorLog() const { return ReadFile(prefix_.path() / "error.log"); }

bool NginxServer::StartOnce() {
  const fs::path& p = prefix_.path();
  // nginx creates the temporary folders named below itself, but only their last level, so tmp must
  // exist first.
  fs::create_directories(p / "tmp");
  // A fixed port is tried again on each attempt, while 0 asks for a new one.
  port_ = options_.port ? options_.port : FreePort(options_.address);
  if (port_ == 0) {
    error_ = "no free port on " + options_.address;
    return false;
  }
  std::string prefix = p.string();
  std::string conf;
  // Run as root, nginx would switch its worker to an unprivileged user that cannot read test folders.
  if (::geteuid() == 0) conf += "user root;\n";
  // With no master, the process that serves is the very one process_ signals and waits for.
  conf += "master_process off;\n";
  conf += "pid " + prefix + "/nginx.pid;\n";
  conf += "error_log " + prefix + "/error.log warn;\n";
  conf += "events { worker_connections 512; }\n";
  conf += "http {\n";
  conf += "  access_log off;\n";
  conf += "  client_body_temp_path " + prefix + "/tmp/body;\n";
  conf += "  proxy_temp_path " + prefix + "/tmp/proxy;\n";
  conf += "  fastcgi_temp_path " + prefix + "/tmp/fastcgi;\n";
  conf += "  uwsgi_temp_path " + prefix + "/tmp/uwsgi;\n";
  conf += "  scgi_temp_path " + prefix + "/tmp/scgi;\n";
  conf += "  types { text/plain txt hash; application/json json; }\n";
  conf += "  default_type application/octet-stream;\n";
  conf += "  sendfile on;\n  tcp_nopush on;\n  keepalive_requests 100000;\n";
  conf += "  server {\n";
  conf += "    listen " + options_.address + ":" + std::to_string(port_) + ";\n";
  conf += "    server_name localhost;\n";
  conf += "    root " + options_.root + ";\n";
  conf += "    location / { }\n";
  // Must hold complete directives. The newline after it keeps a trailing comment from swallowing
  // the closing brace.
  conf += options_.extraServerConfig;
  conf += "\n  }\n}\n";
  WriteFile(p / "nginx.conf", conf);

  // -e sends even errors met before the configuration is read to the file errorLog reads. "daemon
  // off;" keeps nginx in the foreground; otherwise the started pid would exit at once and Running
  // would report it gone.
  std::vector<std::string> argv = {kBinary,  "-p", prefix + "/", "-c", prefix + "/nginx.conf",
                                   "-e",     prefix + "/error.log", "-g", "daemon off;"};
  if (!process_.Start(argv, prefix + "/stdout.log")) {
    error_ = "cannot start nginx";
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Accepts(options_.address, port_)) return true;
    // If nginx has exited, say over a bad directive, waiting out the ten seconds is pointless.
    if (!process_.Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Also frees process_ for the next attempt, since Start refuses while a child is held.
  process_.Stop();
  error_ = "nginx did not come up: " + errorLog();
  return false;
}

}  // namespace hearth::test
