#include "serve/content_server.h"

#include <httplib.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/format.h"
#include "engine/net/byte_range.h"
#include "serve/envelope_cipher.h"
#include "serve/query_parameter.h"
#include "serve/limited_http_server.h"
#include "serve/response_body.h"
#include "serve/serve_log.h"
#include "serve/served_file.h"

namespace hearth::serve {

namespace fs = std::filesystem;
using engine::Format;
using engine::net::ParseRangeHeader;
using engine::net::RangeRequest;

namespace {

bool IsUpdateCheck(std::string_view path) { return path == "/check_update" || path == "/releases"; }

}  // namespace

ContentServer::ContentServer(ServeOptions options, FaultPlan faults)
    : options_(std::move(options)), faults_(std::move(faults)), server_(std::make_unique<LimitedHttpServer>(options_)) {}

ContentServer::~ContentServer() { Stop(); }

bool ContentServer::Bind(std::string& error) {
  std::error_code ec;
  root_ = fs::canonical(options_.root, ec);
  if (ec || !fs::is_directory(root_)) {
    error = "serve: " + options_.root + " is not a folder";
    return false;
  }
  if (!options_.analyticsFile.empty()) {
    analytics_ = std::make_unique<AnalyticsReceiver>();
    std::string why;
    if (!analytics_->Open(options_.analyticsFile, why)) {
      error = "serve: " + why;
      return false;
    }
  }
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
  // The hub refuses a Content-Length over the limit and the stream cuts off a chunked body not far past
  // it; what is left over the limit is refused here.
  using Poster = void (ContentServer::*)(const httplib::Request&, httplib::Response&);
  auto bounded = [this](Poster serve) {
    return [this, serve](const httplib::Request& req, httplib::Response& res) {
      if (req.body.size() > options_.maxBodyBytes) {
        res.status = 413;
        res.set_content(Format("request body larger than {0} bytes\n", options_.maxBodyBytes), "text/plain");
        return;
      }
      (this->*serve)(req, res);
    };
  };
  server_->Post("/analytics", bounded(&ContentServer::ServeAnalytics));
  server_->Post("/realname", bounded(&ContentServer::ServeRealName));
  server_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
    ServeLog(Format("{0} {1} -> {2}", req.method, req.path, res.status));
  });
  if (options_.port == 0) {
    port_ = server_->bind_to_any_port(options_.address);
    if (port_ <= 0) {
      error = "serve: cannot listen on " + options_.address;
      return false;
    }
  } else {
    if (!server_->bind_to_port(options_.address, options_.port)) {
      error = Format("serve: cannot listen on {0}:{1}", options_.address, options_.port);
      return false;
    }
    port_ = options_.port;
  }
  server_->WidenListenQueue();
  return true;
}

void ContentServer::Run() {
  server_->listen_after_bind();
  server_->CloseConnections();
}

void ContentServer::Stop() {
  // Set before stopping the library so that handlers waiting in Stall give up, within about 10 ms,
  // and do not hold up the shutdown for the whole stall.
  stopping_ = true;
  if (server_) server_->stop();
}

// Sleeps in 10 ms steps to notice stopping_. False means the wait was cut short by shutdown.
bool ContentServer::Stall(double seconds) const {
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (stopping_) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// True means the response is complete and the caller must return. On false, `fault` may still hold
// a value, which the caller passes on to the body function. A fault with both a stall and a status
// waits first, then answers with the status.
bool ContentServer::PlayFault(const httplib::Request& req, httplib::Response& res, std::optional<Fault>& fault) {
  fault = faults_.Take(req.path);
  const Fault* f = fault ? &*fault : nullptr;
  if (f && f->stallSeconds > 0 && !Stall(f->stallSeconds)) {
    res.status = 503;
    return true;
  }
  if (f && f->status) {
    res.status = *f->status;
    SetTextBody(res, Format("fault: status {0}\n", *f->status), "text/plain", f);
    return true;
  }
  return false;
}

void ContentServer::ServeAnalytics(const httplib::Request& req, httplib::Response& res) {
  std::optional<Fault> fault;
  // Faults come before the check for a receiver, so they can be played even without an analytics
  // file.
  if (PlayFault(req, res, fault)) return;
  if (!analytics_) {
    res.status = 404;
    res.set_content("no analytics receiver: start hearth serve with --analytics FILE\n", "text/plain");
    return;
  }
  auto answer = analytics_->Receive(req.body);
  ServeLog(Format("analytics batch of {0} bytes -> {1}", req.body.size(), answer.body));
  res.status = answer.status;
  SetTextBody(res, answer.body, "application/json", fault ? &*fault : nullptr);
}

void ContentServer::ServeRealName(const httplib::Request& req, httplib::Response& res) {
  std::optional<Fault> fault;
  if (PlayFault(req, res, fault)) return;
  // The name and number are the player's: only whether they came is logged.
  auto asked = nlohmann::json::parse(req.body, nullptr, false);
  // Only presence and type are tested; empty texts count as complete. The answer is the configured
  // one, whatever the values are.
  const bool complete = asked.is_object() && asked.contains("name") && asked["name"].is_string() &&
                        asked.contains("idNumber") && asked["idNumber"].is_string();
  if (!complete) {
    ServeLog("realname check: not a {\"name\", \"idNumber\"} object");
    res.status = 400;
    SetTextBody(res, R"({"code":1,"message":"expected {\"name\": ..., \"idNumber\": ...}"})", "application/json",
                fault ? &*fault : nullptr);
    return;
  }
  ServeLog("realname check answered " + options_.realNameAnswer);
  res.status = 200;
  SetTextBody(res, options_.realNameAnswer, "application/json", fault ? &*fault : nullptr);
}

void ContentServer::Handle(const httplib::Request& req, httplib::Response& res) {
  // Ranges are answered here, from the raw header; the library must not cut the body a second time.
  const_cast<httplib::Request&>(req).ranges.clear();

  std::optional<Fault> fault;
  if (PlayFault(req, res, fault)) return;
  const Fault* f = fault ? &*fault : nullptr;
  if (IsUpdateCheck(req.path)) {
    ServeUpdateCheck(req, res, f);
  } else {
    ServeFile(req, res, f);
  }
}

void ContentServer::ServeUpdateCheck(const httplib::Request& req, httplib::Response& res, const Fault* fault) {
  // The decrypted data is only logged. The reply depends on options_.updateAnswer alone, so a
  // request with missing or unreadable data gets the same answer.
  if (auto parameter = DataParameter(req.target)) {
    const std::string& data = *parameter;
    auto plain = DecryptEnvelope(data);
    if (plain) {
      ServeLog(Format("update check {0} data: {1}", req.path, *plain));
    } else {
      ServeLog(Format("update check {0}: data does not decrypt ({1} characters)", req.path, data.size()));
    }
  } else {
    ServeLog(Format("update check {0}: no data parameter", req.path));
  }
  std::string json = Format(R"({"code":0,"message":"","data":{0}})", options_.updateAnswer ? "true" : "false");
  res.status = 200;
  // The envelope is encrypted text, not JSON, hence the plain text type.
  SetTextBody(res, EncryptEnvelope(json), "text/plain", fault);
}

void ContentServer::ServeFile(const httplib::Request& req, httplib::Response& res, const Fault* fault) {
  ServedFile file;
  switch (FindServedFile(root_, req.path, file)) {
    case Lookup::Refused:
      ServeLog(Format("refused {0}: outside the served folder", req.path));
      res.status = 403;
      res.set_content("forbidden\n", "text/plain");
      return;
    case Lookup::Missing:
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      return;
    case Lookup::Found:
      break;
  }
  // Set before the conditional checks so that 304, 206 and 416 answers carry them too.
  res.set_header("ETag", file.etag);
  res.set_header("Last-Modified", file.lastModified);
  res.set_header("Accept-Ranges", "bytes");
  std::string type = ContentTypeFor(file.path);

  if (req.has_header("If-None-Match")) {
    std::string tags = req.get_header_value("If-None-Match");
    // A substring search, because the header may list several tags; one match is enough. This is
    // decided before Range, so an unchanged file gives 304 even to a range request.
    if (tags == "*" || tags.find(file.etag) != std::string::npos) {
      res.status = 304;
      return;
    }
  }
  RangeRequest range;
  if (req.has_header("Range")) {
    bool current = true;
    if (req.has_header("If-Range")) {
      std::string v = req.get_header_value("If-Range");
      // If-Range must equal the current tag or date exactly. Otherwise the Range header is
      // ignored, so a client holding part of an older file does not join it to bytes of the new
      // one.
      current = v == file.etag || v == file.lastModified;
    }
    if (current) range = ParseRangeHeader(req.get_header_value("Range"), file.size);
  }
  switch (range.kind) {
    case RangeRequest::Kind::Unsatisfiable:
      res.status = 416;
      res.set_header("Content-Range", Format("bytes */{0}", file.size));
      res.set_content("", type);
      return;
    case RangeRequest::Kind::Partial:
      res.status = 206;
      // Both ends are inclusive: the first 100 bytes of a 1000-byte file are "bytes 0-99/1000",
      // with a length of 100.
      res.set_header("Content-Range",
                     Format("bytes {0}-{1}/{2}", range.range.first, range.range.last, file.size));
      SetFileBody(res, file.path, range.range.first, range.range.length(), type, fault);
      return;
    case RangeRequest::Kind::Whole:
      res.status = 200;
      SetFileBody(res, file.path, 0, file.size, type, fault);
      return;
  }
}

}  // namespace hearth::serve
