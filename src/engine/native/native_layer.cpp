/*
 * Holds the shared state of the native bridge: the active backend, the queue of answers, the
 * low-memory listeners and a clipboard string. Calls go straight to the backend, while answers
 * enter the queue through Post and leave it through Pump, a frame later at the earliest. Nothing
 * here locks, so these functions have to be called from one thread. Replacing the backend leaves
 * queued answers in place; dropping them takes ClearPending.
 */
#include "engine/native/native_layer.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/native/desktop_backend.h"

namespace engine::native {
namespace {

struct Pending {
  // Weak, so a queued answer does not prolong its receiver's life; Pump skips it once the receiver
  // is gone.
  std::weak_ptr<MessageProxy> proxy;
  std::string command;
  std::string message;
  // Seconds on the unscaled clock, compared with Time::unscaledTime() in Pump.
  double due;
  long long postedFrame;
  long long order;
};

struct State {
  std::unique_ptr<Backend> backend;
  std::vector<Pending> pending;
  long long nextOrder = 0;
  std::vector<std::pair<int, std::function<void()>>> lowMemory;
  int nextListener = 1;
  std::string clipboard;
};

// Built on first use, so code that runs during static initialisation can already call in.
State& S() {
  static State s;
  return s;
}

}  // namespace

// Also makes a new desktop backend after SetBackend(nullptr). SetBackend destroys the previous
// backend, so a reference obtained here must not be kept across it.
Backend& NativeLayer::backend() {
  if (!S().backend) S().backend = std::make_unique<DesktopBackend>();
  return *S().backend;
}

void NativeLayer::SetBackend(std::unique_ptr<Backend> backend) { S().backend = std::move(backend); }

void NativeLayer::CreateObject(const std::string& className, std::shared_ptr<MessageProxy> proxy) {
  Log::Info("native object " + className + " (" + backend().name() + ")");
  backend().Init(className, std::move(proxy));
}

Value NativeLayer::CallStatic(const std::string& className, const std::string& method, const Args& args) {
  Log::Info("native call " + method);
  return backend().CallStatic(className, method, args);
}

void NativeLayer::Post(std::weak_ptr<MessageProxy> proxy, std::string command, std::string message, double delaySeconds) {
  if (!(delaySeconds >= 0)) delaySeconds = 0;  // NaN and negatives: the next frame
  S().pending.push_back({std::move(proxy), std::move(command), std::move(message),
                         Time::unscaledTime() + delaySeconds, Time::frame(), S().nextOrder++});
}

void NativeLayer::Pump() {
  auto& pending = S().pending;
  if (pending.empty()) return;
  const double now = Time::unscaledTime();
  const long long frame = Time::frame();
  // Due answers, earliest first (posting order among equals); those posted while delivering wait.
  std::vector<Pending> due;
  // Due entries are moved out before the first delivery because OnMessage may call Post or
  // ClearPending, which would invalidate the iterator.
  for (auto it = pending.begin(); it != pending.end();) {
    // An answer posted in frame 7 with no delay is already due then, but the frame test holds it
    // until frame 8. The 1e-9 absorbs rounding in the added delay.
    if (it->postedFrame < frame && it->due <= now + 1e-9) {
      due.push_back(std::move(*it));
      it = pending.erase(it);
    } else {
      ++it;
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& p : due) {
    if (auto proxy = p.proxy.lock()) {
      // Caught per message: the remaining ones have already left the queue and would be lost.
      try {
        proxy->OnMessage(p.command, p.message);
      } catch (const std::exception& e) {
        Log::Error("native message " + p.command + " failed: " + e.what());
      }
    }
  }
}

size_t NativeLayer::pendingCount() { return S().pending.size(); }
void NativeLayer::ClearPending() { S().pending.clear(); }

int NativeLayer::AddLowMemoryListener(std::function<void()> listener) {
  int id = S().nextListener++;
  S().lowMemory.emplace_back(id, std::move(listener));
  return id;
}

void NativeLayer::RemoveLowMemoryListener(int id) {
  std::erase_if(S().lowMemory, [id](const auto& l) { return l.first == id; });
}

// Listeners run in order of registration and the backend comes last. One that is removed by an
// earlier listener still runs in this round, as the loop walks a copy.
void NativeLayer::RaiseLowMemory() {
  Log::Info("low memory");
  auto listeners = S().lowMemory;  // a listener may unsubscribe itself
  for (auto& [id, fn] : listeners) {
    try {
      fn();
    } catch (const std::exception& e) {
      Log::Error(std::string("low-memory listener failed: ") + e.what());
    }
  }
  backend().OnLowMemory();
}

const std::string& NativeLayer::clipboard() { return S().clipboard; }
void NativeLayer::SetClipboard(std::string text) { S().clipboard = std::move(text); }
void NativeLayer::OpenUrl(const std::string& url) { Log::Info("OpenURL " + url); }

}  // namespace engine::native
