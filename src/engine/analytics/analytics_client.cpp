/*
 * Turns tracking calls into one-line JSON events, queues them on disk and posts them in batches.
 * Track and the user property calls end in Add, which builds the line and pushes it to the queue.
 * Pump writes the queue's buffer out and lets Send start a request when none is running. The
 * request's callback either acknowledges the batch or sets the time of the next try. Default gives
 * null until Start has made a client, and a second Start replaces that client as a whole.
 */
#include "engine/analytics/analytics_client.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/application.h"
#include "engine/core/atomic_file_writer.h"
#include "engine/core/json_quote.h"
#include "engine/core/log.h"
#include "engine/net/web_request.h"

namespace engine::analytics {
namespace {

namespace fs = std::filesystem;
std::unique_ptr<AnalyticsClient> g_default;

std::string Folder(const std::string& appId) {
  std::string safe;
  // Characters that could split or leave the path become '_', so "my.app/1" gives the folder
  // "my_app_1".
  for (unsigned char c : appId) safe += std::isalnum(c) || c == '_' || c == '-' ? static_cast<char>(c) : '_';
  if (safe.empty()) safe = "default";
  return (fs::path(Application::DataFolder()) / "analytics" / safe).string();
}

std::string RandomHex(std::mt19937_64& rng, int digits) {
  static const char* hex = "0123456789abcdef";
  std::string s;
  s.reserve(static_cast<size_t>(digits));
  // One 64-bit draw gives 16 digits, lowest four bits first, so a 32-digit id takes two draws.
  while (static_cast<int>(s.size()) < digits) {
    uint64_t v = rng();
    for (int i = 0; i < 16 && static_cast<int>(s.size()) < digits; ++i, v >>= 4) s += hex[v & 15];
  }
  return s;
}

std::mt19937_64& Rng() {
  static std::mt19937_64 rng{std::random_device{}()};
  return rng;
}

// UTC time with milliseconds; the date and clock part is made again only when the second changes.
void AppendNow(std::string& out) {
  using namespace std::chrono;
  static thread_local std::time_t cachedSecond = -1;
  static thread_local char cached[32];
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // The cached text has no fraction, so it stays right for the whole second; the milliseconds are
  // appended on each call.
  if (t != cachedSecond) {
    std::tm utc{};
    gmtime_r(&t, &utc);
    std::snprintf(cached, sizeof cached, "%04d-%02d-%02dT%02d:%02d:%02d", (utc.tm_year + 1900) % 10000,
                  (utc.tm_mon + 1) % 100, utc.tm_mday % 100, utc.tm_hour % 100, utc.tm_min % 100, utc.tm_sec % 100);
    cachedSecond = t;
  }
  out += cached;
  // Three digits by hand: 47 ms gives ".047Z". The array has no need of a terminator because
  // append is told the length, 5.
  char tail[8] = {'.', static_cast<char>('0' + ms / 100), static_cast<char>('0' + ms / 10 % 10),
                  static_cast<char>('0' + ms % 10), 'Z'};
  out.append(tail, 5);
}

int LocalZoneMinutes() {
  const std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff counts seconds east of UTC: 19800 becomes 330, and zones west of UTC come out
  // negative.
  return static_cast<int>(local.tm_gmtoff / 60);
}

void WriteSmallFile(const std::string& path, const std::string& text) {
  try {
    AtomicFileWriter w(path);
    w.Write(text.data(), text.size());
    w.Commit();
  } catch (const std::exception& e) {
    // A failed write is logged and goes no further, so tracking does not throw into the caller for
    // it.
    Log::Error(std::string("analytics: ") + e.what());
  }
}

}  // namespace

AnalyticsClient* AnalyticsClient::Default() { return g_default.get(); }

// The returned reference is good until the next Start or Shutdown, which destroy the client.
AnalyticsClient& AnalyticsClient::Start(const StartSettings& settings) {
  g_default.reset();  // one queue file per folder: the old client lets go first
  g_default = std::make_unique<AnalyticsClient>(settings);
  return *g_default;
}

void AnalyticsClient::Shutdown() { g_default.reset(); }

AnalyticsClient::AnalyticsClient(StartSettings settings)
    : settings_(std::move(settings)), queue_(Folder(settings_.appId), settings_.maxQueuedEvents) {
  // DeviceId reads the queue's folder, so it can run only after queue_ is built. queue_ in turn
  // reads settings_, which therefore has to stay declared before it.
  distinctId_ = DeviceId();
  zone_ = std::to_string(LocalZoneMinutes());
  if (settings_.logEnabled)
    Log::Info("analytics: started, " + std::to_string(queue_.size()) + " events waiting" +
              (settings_.receiverUrl.empty() ? ", no receiver set" : ""));
}

AnalyticsClient::~AnalyticsClient() {
  *alive_ = false;
  // Waiting events go to the file, not to the receiver; the next client with the same folder loads
  // them.
  queue_.Flush();
}

std::string AnalyticsClient::DeviceId() {
  const std::string path = (fs::path(queue_.folder()) / "device-id").string();
  std::ifstream in(path);
  std::string id;
  // Only the length is checked. A missing file or a first line of another length leads to a new
  // id, which replaces the file.
  if (in && std::getline(in, id) && id.size() == 32) return id;
  id = RandomHex(Rng(), 32);
  WriteSmallFile(path, id + "\n");
  return id;
}

// The event's line is built by hand: it is on the caller's frame, and nothing here needs a JSON tree.
void AnalyticsClient::Add(const char* type, std::string_view event, const nlohmann::json& properties) {
  // Clearing keeps the buffer's capacity, so later events seldom allocate for the line.
  std::string& e = line_;
  e.clear();
  e += "{\"id\":\"";
  e += RandomHex(Rng(), 32);
  e += "\",\"type\":\"";
  // Written without escaping, which holds because the callers pass fixed literals such as "track".
  e += type;
  e += "\",\"time\":\"";
  AppendNow(e);
  e += "\",\"zone\":";
  e += zone_;
  e += ",\"distinctId\":";
  AppendJsonQuoted(e, distinctId_);
  // The user property calls pass an empty name, so their lines carry no "event" key.
  if (!event.empty()) {
    e += ",\"event\":";
    AppendJsonQuoted(e, event);
  }
  if (!accountId_.empty()) {
    e += ",\"accountId\":";
    AppendJsonQuoted(e, accountId_);
  }
  e += ",\"properties\":";
  // Dumped without indentation because the queue ends an event at a line break. Invalid UTF-8 is
  // replaced instead of making dump throw.
  if (properties.is_object()) e += properties.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  else e += "{}";
  e += '}';
  queue_.Push(e);
}

void AnalyticsClient::Track(std::string_view event, const nlohmann::json& properties) {
  if (event.empty()) return;
  // With nothing to merge, the event's own properties go straight to Add and no JSON object is
  // copied.
  if (super_.empty() && !dynamic_) {
    Add("track", event, properties);
    return;
  }
  // Later sources win: super properties, then dynamic ones, then the event's own.
  nlohmann::json merged = super_;
  // The provider runs anew for each tracked event; a result that is not an object is ignored.
  if (dynamic_) {
    nlohmann::json d = dynamic_();
    if (d.is_object()) merged.update(d);
  }
  // update replaces whole top-level keys: super {a:1, b:1}, dynamic {b:2} and own {b:3} give {a:1,
  // b:3}.
  if (properties.is_object()) merged.update(properties);
  Add("track", event, merged);
}

void AnalyticsClient::SetSuperProperties(const nlohmann::json& properties) {
  if (properties.is_object()) super_.update(properties);
}
void AnalyticsClient::ClearSuperProperties() { super_ = nlohmann::json::object(); }
void AnalyticsClient::SetDynamicSuperProperties(std::function<nlohmann::json()> provider) { dynamic_ = std::move(provider); }
void AnalyticsClient::UserSet(const nlohmann::json& properties) { Add("user_set", {}, properties); }
void AnalyticsClient::UserSetOnce(const nlohmann::json& properties) { Add("user_set_once", {}, properties); }
void AnalyticsClient::Login(std::string accountId) { accountId_ = std::move(accountId); }

void AnalyticsClient::EnableAutoTrack(int flags, const nlohmann::json& properties) {
  autoFlags_ = flags;
  // Kept for OnQuit, which sends the same properties with the end event.
  autoProperties_ = properties;
  if (flags & AppInstall) {
    const std::string marker = (fs::path(queue_.folder()) / "installed").string();
    // While the marker file exists in the queue's folder, later runs skip the install event.
    if (!fs::exists(marker)) {
      Track("app_install", properties);
      WriteSmallFile(marker, "1\n");
    }
  }
  if (flags & AppStart) Track("app_start", properties);
}

void AnalyticsClient::OnQuit() {
  // Tracked before the flush so that the end event is in the file too.
  if (autoFlags_ & AppEnd) Track("app_end", autoProperties_);
  queue_.Flush();
}

void AnalyticsClient::Pump() {
  queue_.Flush();
  Send();
}

void AnalyticsClient::Send() {
  // One request at a time: a second would peek the same unacknowledged events and send them twice.
  if (settings_.receiverUrl.empty() || inFlight_ || std::chrono::steady_clock::now() < nextTry_) return;
  std::string events;
  const uint64_t last = queue_.Peek(settings_.batchSize, events);
  if (last == 0) return;
  // The app id is dumped for its quotes and escapes; events is already the text of a JSON array.
  std::string body = "{\"appId\":" + nlohmann::json(settings_.appId).dump() + ",\"events\":" + events + "}";
  auto request = net::WebRequest::Post(settings_.receiverUrl, std::move(body), "application/json");
  request->SetTimeout(settings_.timeoutSeconds);
  inFlight_ = true;
  // The weak pointer expires with the client, so a late answer returns before it touches the
  // destroyed object.
  std::weak_ptr<bool> alive = alive_;
  request->SetCompleted([this, alive, last](net::WebRequest& r) {
    if (alive.expired()) return;
    inFlight_ = false;
    if (r.result() == net::WebRequestResult::Success && r.responseCode() >= 200 && r.responseCode() < 300) {
      // Events tracked while the request ran have higher numbers than last, so they stay queued.
      queue_.Acknowledge(last);
      failures_ = 0;
      nextTry_ = {};
      return;
    }
    ++failures_;
    // Doubles from 1 s: 1, 2, 4, 8, 16, 32, then 60, since 64 is capped. The inner min keeps the
    // shift small however many tries fail.
    const int delay = std::min(60, 1 << std::min(failures_ - 1, 6));
    nextTry_ = std::chrono::steady_clock::now() + std::chrono::seconds(delay);
    Log::Warning("analytics: sending failed (" +
                 (r.result() == net::WebRequestResult::ProtocolError ? "status " + std::to_string(r.responseCode())
                                                                     : r.error()) +
                 "); retry in " + std::to_string(delay) + " s");
  });
  request->Send();
}

}  // namespace engine::analytics
