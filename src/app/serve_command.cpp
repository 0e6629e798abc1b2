// `hearth serve`: the development content and update-check server.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/command_registry.h"
#include "host/common/build_settings.h"
#include "serve/content_server.h"
#include "serve/serve_options.h"

namespace hearth::serve {

namespace {

int RunServe(int argc, char** argv) {
  ServeOptions options;
  std::string error;
  if (!ParseServeOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "hearth serve: %s\n'hearth serve --help' lists the options\n", error.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(ServeHelp(), stdout);
    return 0;
  }
  if (!options.packageDir.empty() && !Game::BuildSettings::LoadFromPackage(options.packageDir, error)) {
    std::fprintf(stderr, "hearth serve: %s\n", error.c_str());
    return 1;
  }
  FaultPlan faults;
  if (!options.faultsFile.empty() && !faults.Load(options.faultsFile, error)) {
    std::fprintf(stderr, "hearth serve: %s\n", error.c_str());
    return 1;
  }

  // Each waiting client is a socket: take all the descriptors the system allows, not the soft default.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }

  // Every thread started from here on leaves SIGTERM and SIGINT to the sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  ContentServer server(options, std::move(faults));
  if (!server.Bind(error)) {
    std::fprintf(stderr, "hearth %s\n", error.c_str());
    return 1;
  }
  std::printf("serving %s on http://%s:%d\n", server.root().c_str(), options.address.c_str(), server.port());
  std::fflush(stdout);

  std::atomic<bool> ended{false};
  std::thread worker([&] {
    server.Run();
    ended = true;
    ::kill(::getpid(), SIGTERM);  // ended on its own: wake the waiting thread
  });
  int received = 0;
  sigwait(&stopSignals, &received);
  // A stop that lands before the accept loop has started is lost, so repeat it until the loop is over.
  // Workers idle on keep-alive connections finish within their time-out; don't wait that long.
  for (int i = 0; i < 50 && !ended; ++i) {
    server.Stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::fflush(stdout);
  std::fflush(stderr);
  if (!ended) std::_Exit(0);
  worker.join();
  return 0;
}

const hearth::app::Registration kServe("serve", "run the development content and update-check server", RunServe);

}  // namespace

}  // namespace hearth::serve
