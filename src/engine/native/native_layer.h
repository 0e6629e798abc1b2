#pragma once
// The bridge to the phone's native layer. There is no phone here: a backend stands in for it. An object
// is created by class name and handed a message proxy; static methods are called by name with values;
// every answer comes back later, on the main thread, as a (command, message) pair through the proxy.
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::native {

using Value = nlohmann::json;
using Args = std::vector<Value>;

// The native layer's failure (a method it lacks, arguments of the wrong kind): an error of the call.
class NativeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the native layer calls to answer.
class MessageProxy {
 public:
  virtual ~MessageProxy() = default;
  virtual void OnMessage(const std::string& command, const std::string& message) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual const char* name() const = 0;
  // An object of `className` has been created and handed `proxy` (its instance method "init").
  virtual void Init(const std::string& className, std::shared_ptr<MessageProxy> proxy) = 0;
  // A static method; null for one without a result. Throws NativeError.
  virtual Value CallStatic(const std::string& className, const std::string& method, const Args& args) = 0;
  // The engine's low-memory notification was raised (tests and scripts inject it).
  virtual void OnLowMemory() {}
};

class NativeLayer {
 public:
  // The backend in use; the desktop one until another is set.
  static Backend& backend();
  static void SetBackend(std::unique_ptr<Backend> backend);

  // Creates an object of `className` and calls its "init" with `proxy`. Logged by class name.
  static void CreateObject(const std::string& className, std::shared_ptr<MessageProxy> proxy);
  // Calls a static method; logged by method name only (arguments may be secrets). Throws NativeError.
  static Value CallStatic(const std::string& className, const std::string& method, const Args& args);

  // Queues an answer for `proxy`: delivered on the main thread in the first frame whose start is at least
  // `delaySeconds` after now, and never inside the frame step that posted it.
  static void Post(std::weak_ptr<MessageProxy> proxy, std::string command, std::string message, double delaySeconds = 0);
  // Delivers what is due (once per frame, before the behaviours update).
  static void Pump();
  static size_t pendingCount();
  // Drops undelivered answers (a new engine starts).
  static void ClearPending();

  // The engine's low-memory notification.
  static int AddLowMemoryListener(std::function<void()> listener);
  static void RemoveLowMemoryListener(int id);
  static void RaiseLowMemory();

  // The system clipboard and the system's link opener.
  static const std::string& clipboard();
  static void SetClipboard(std::string text);
  static void OpenUrl(const std::string& url);
};

}  // namespace engine::native
