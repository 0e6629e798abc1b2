/*
 * Answers native calls by name from local files and settings, so the game's message handling runs
 * without a device. CallStatic walks a chain of method names; the cases with something to report
 * build a JSON object with a cmd and a code and hand it to Answer, which queues it on NativeLayer
 * for the proxy that Init stored. Only isRewardAdReady gives its result as the return value. Init
 * has to come first, since an answer posted without a proxy is dropped at delivery.
 */
#include "engine/native/desktop_backend.h"

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/application.h"
#include "engine/core/atomic_file_writer.h"
#include "engine/core/log.h"

namespace engine::native {
namespace {

namespace fs = std::filesystem;

// The result refers into args, or to a shared empty string when the argument is absent or null, so
// it must not outlive args. Error messages count from 1: index 0 is reported as argument 1.
const std::string& Str(const Args& args, size_t i, const char* method) {
  static const std::string empty;
  if (i >= args.size() || args[i].is_null()) return empty;
  if (!args[i].is_string())
    throw NativeError(std::string("native method ") + method + ": argument " + std::to_string(i + 1) + " must be a string");
  return args[i].get_ref<const std::string&>();
}

// Unlike in Str, an absent or null argument throws. So does 1.0, because the test looks at the
// stored kind of number and not at its value.
long long Int(const Args& args, size_t i, const char* method) {
  if (i >= args.size() || !args[i].is_number_integer())
    throw NativeError(std::string("native method ") + method + ": argument " + std::to_string(i + 1) + " must be an integer");
  return args[i].get<long long>();
}

// An id that passes is a single path component: separators are not in the accepted set, and the
// two names that mean a directory are refused.
bool SafeId(const std::string& id) {
  if (id.empty() || id.size() > 128 || id == "." || id == "..") return false;
  // The unsigned type matters: std::isalnum is undefined for the negative values a plain char can
  // hold.
  for (unsigned char c : id)
    if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

std::string NativeFolder() { return (fs::path(Application::DataFolder()) / "native").string(); }

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  // The error_code overload keeps a file system failure from throwing here, outside the try.
  fs::create_directories(fs::path(path).parent_path(), ec);
  try {
    AtomicFileWriter w(path);
    w.Write(bytes.data(), bytes.size());
    w.Commit();
    return true;
  } catch (const std::exception& e) {
    Log::Error(std::string("desktop native layer: ") + e.what());
    return false;
  }
}

}  // namespace

// An id "guest_ab" maps to native/cloud/guest_ab.txt under the data folder. Callers take the empty
// result as an invalid id.
std::string DesktopBackend::CloudFile(const std::string& userId) {
  if (!SafeId(userId)) return {};
  return (fs::path(NativeFolder()) / "cloud" / (userId + ".txt")).string();
}

// Made once per data folder, as an installation's id is: two players' folders never share a guest.
std::string DesktopBackend::DeviceId() const {
  const std::string path = (fs::path(NativeFolder()) / "device-id").string();
  std::ifstream in(path);
  std::string id;
  // A missing or empty file, or one whose first line SafeId refuses, falls through to making a new
  // id.
  if (in && std::getline(in, id) && SafeId(id)) return id;
  std::random_device rd;
  static const char* hex = "0123456789abcdef";
  id.clear();
  for (int i = 0; i < 32; ++i) id += hex[rd() % 16];
  // getline drops the newline again when the id is read back, so SafeId sees the bare id.
  WriteWhole(path, id + "\n");
  return id;
}

// The member is a weak_ptr, so the backend does not keep the proxy alive. A later Init affects new
// answers only; queued ones keep the proxy they were posted with.
void DesktopBackend::Init(const std::string&, std::shared_ptr<MessageProxy> proxy) { proxy_ = proxy; }

void DesktopBackend::Answer(nlohmann::json message, double delay) {
  NativeLayer::Post(proxy_, "OnAndroidMessage", message.dump(), delay);
}

void DesktopBackend::OnLowMemory() { Answer({{"cmd", "onLowMemory"}}, settings_.answerDelay); }

// The class name plays no part. Bad arguments and unknown names throw NativeError straight to the
// caller, while a failed operation comes back as an answer with a non-zero code.
Value DesktopBackend::CallStatic(const std::string&, const std::string& method, const Args& args) {
  const double later = settings_.answerDelay;
  const char* m = method.c_str();
  if (method == "login") {
    // Read before loginFails is tested, so a bad argument throws whichever outcome is configured.
    const long long type = Int(args, 0, m);
    if (settings_.loginFails)
      Answer({{"cmd", "login"}, {"code", 1}, {"loginType", type}, {"error", "log-in failed"}}, later);
    else
      Answer({{"cmd", "login"}, {"code", 0}, {"loginType", type}, {"userId", "guest_" + DeviceId()}, {"guest", true}}, later);
    return nullptr;
  }
  if (method == "uploadGameData") {
    const std::string& data = Str(args, 0, m);
    const std::string& user = Str(args, 1, m);
    const std::string file = CloudFile(user);
    if (file.empty()) {
      Answer({{"cmd", "uploadGameData"}, {"code", 1}, {"userId", user}, {"error", "invalid user id"}}, later);
    } else if (!WriteWhole(file, data)) {
      Answer({{"cmd", "uploadGameData"}, {"code", 1}, {"userId", user}, {"error", "cannot save"}}, later);
    } else {
      Answer({{"cmd", "uploadGameData"}, {"code", 0}, {"userId", user}}, later);
    }
    return nullptr;
  }
  if (method == "requestGameData" || method == "deleteGameData") {
    const std::string& user = Str(args, 0, m);
    const std::string file = CloudFile(user);
    nlohmann::json answer{{"cmd", method}, {"userId", user}};
    std::error_code ec;
    if (file.empty()) {
      answer["code"] = 1;
      answer["error"] = "invalid user id";
    } else if (method == "deleteGameData") {
      // Removing a file that does not exist leaves ec clear, so deleting twice answers code 0 both
      // times.
      fs::remove(file, ec);
      answer["code"] = ec ? 1 : 0;
    } else {
      std::ifstream in(file, std::ios::binary);
      if (!in) {
        answer["code"] = 1;
        answer["error"] = "no game data";
      } else {
        answer["code"] = 0;
        answer["data"] = std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      }
    }
    Answer(std::move(answer), later);
    return nullptr;
  }
  if (method == "getCommonConfigs") {
    Answer({{"cmd", "getCommonConfigs"}, {"code", 0}, {"platform", Str(args, 0, m)}, {"configs", settings_.commonConfigs}},
           later);
    return nullptr;
  }
  if (method == "loadRewardAd") {
    // "fail" counts as ready too: such an ad loads and then fails when played.
    const bool ready = settings_.adOutcome != "unavailable";
    Answer({{"cmd", "loadRewardAd"}, {"code", ready ? 0 : 1}}, later);
    return nullptr;
  }
  if (method == "isRewardAdReady") return settings_.adOutcome != "unavailable";
  // An ad that plays is answered after adDelay, 2 seconds by default; "unavailable" has nothing to
  // play and is answered after the ordinary delay.
  if (method == "playRewardAds") {
    if (settings_.adOutcome == "complete")
      Answer({{"cmd", "playRewardAds"}, {"code", 0}, {"rewarded", true}}, settings_.adDelay);
    else if (settings_.adOutcome == "fail")
      Answer({{"cmd", "playRewardAds"}, {"code", 1}, {"rewarded", false}, {"error", "the ad failed"}}, settings_.adDelay);
    else
      Answer({{"cmd", "playRewardAds"}, {"code", 2}, {"rewarded", false}, {"error", "no ad ready"}}, later);
    return nullptr;
  }
  // Str is called here just for its exception: strings and nulls pass, and an argument of another
  // kind throws.
  if (method == "appsFlyerLoginEvent" || method == "appsFlyerCustomEvent" || method == "firebaseCustomEvent" ||
      method == "showDebuggerView") {
    // Attribution events and the debugger view have no answer; the call itself was logged.
    for (size_t i = 0; i < args.size(); ++i)
      if (!args[i].is_null() && !args[i].is_string()) Str(args, i, m);
    return nullptr;
  }
  throw NativeError("the native layer has no method '" + method + "'");
}

}  // namespace engine::native
