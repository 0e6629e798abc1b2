// Script registration of web requests: what a script reads of a request handed to it.
#include "engine/lua/bind.h"
#include "engine/net/web_request.h"

namespace engine::net {
namespace {

// The readers below are thin forwards, so a script gets the request's state at the moment it asks.
std::string Url(WebRequest& r) { return r.url(); }
std::string Method(WebRequest& r) { return r.method(); }
bool Done(WebRequest& r) { return r.IsDone(); }
long Status(WebRequest& r) { return r.responseCode(); }
// Passes the enum on as a plain integer, which scripts compare with the numbers of the Result
// table below, so 2 reads as ConnectionError.
int Result(WebRequest& r) { return static_cast<int>(r.result()); }
std::string Error(WebRequest& r) { return r.error(); }
std::string Text(WebRequest& r) { return r.text(); }
float Progress(WebRequest& r) { return r.downloadProgress(); }
uint64_t Received(WebRequest& r) { return r.downloadedBytes(); }
float Sent(WebRequest& r) { return r.uploadProgress(); }
// The result stays optional, so a missing value is not turned into an empty string here.
std::optional<std::string> Header(WebRequest& r, std::string name) { return r.GetResponseHeader(name); }
std::map<std::string, std::string> Headers(WebRequest& r) { return r.GetResponseHeaders(); }

}  // namespace

// The properties have a getter and no setter, so scripts cannot assign them. Renumbering
// WebRequestResult means changing the Result table with it.
HEARTH_REGISTER {
  lua::ClassBuilder<WebRequest>("Engine.WebRequest")
      .property<&Url>("url")
      .property<&Method>("method")
      .property<&Done>("isDone")
      .property<&Status>("status")
      .property<&Result>("result")
      .property<&Error>("error")
      .property<&Text>("text")
      .property<&Text>("bytes")
      .property<&Progress>("progress")
      .property<&Received>("received")
      .property<&Sent>("sent")
      .method<&Header>("Header")
      .method<&Headers>("Headers")
      .method<&WebRequest::Abort>("Abort")
      .enumeration("Result", {{"InProgress", 0}, {"Success", 1}, {"ConnectionError", 2}, {"ProtocolError", 3}});
}

}  // namespace engine::net
