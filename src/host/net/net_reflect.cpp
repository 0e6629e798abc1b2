// Script registration of the HTTP facade, the download queue and its items.
#include "engine/lua/bind.h"
#include "host/net/downloader.h"
#include "host/net/http_manager.h"

namespace engine::lua {

// Ordered pairs from a script: a sequence of {key, value} pairs keeps its order; any other table is
// taken in key order. Values of any kind are used as their text.
template <>
struct Value<Common::Utils::Pairs> {
  // A missing argument or nil is accepted and read as an empty list, so scripts may leave out
  // headers or a form.
  static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || lua_type(L, i) == LUA_TTABLE; }
  static Common::Utils::Pairs Get(lua_State* L, int i, ArgError& e) {
    Common::Utils::Pairs out;
    if (lua_isnoneornil(L, i)) return out;
    if (lua_type(L, i) != LUA_TTABLE) {
      e.Fail("table");
      return out;
    }
    // A negative index counts from the top of the stack and would point elsewhere after the pushes
    // below, so it is made absolute first.
    i = lua_absindex(L, i);
    // A conversion failure is recorded in e instead of being raised, so the loops must check
    // e.failed after they have restored the stack.
    auto text = [L, &e](int at) {
      std::string v;
      if (!TextOf(L, at, v)) e.Fail("pairs whose values' __tostring works");
      return v;
    };
    // Any array part selects the sequence form, and named keys beside it are ignored. {{"b", 1},
    // {"a", 2}} gives b=1, a=2 in that order, while {b=1, a=2} gives a=2, b=1.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, i));
    if (n > 0) {
      for (lua_Integer k = 1; k <= n; ++k) {
        lua_rawgeti(L, i, k);
        if (lua_type(L, -1) != LUA_TTABLE) {
          lua_pop(L, 1);
          e.Fail("sequence of {key, value} pairs");
          return out;
        }
        lua_rawgeti(L, -1, 1);
        // The key just pushed has moved the pair from -1 to -2. Afterwards the key is at -2 and
        // the value at -1, with the pair below them, hence the three pops.
        lua_rawgeti(L, -2, 2);
        out.emplace_back(text(-2), text(-1));
        lua_pop(L, 3);
        if (e.failed) return out;
      }
      return out;
    }
    lua_pushnil(L);
    while (lua_next(L, i)) {
      out.emplace_back(text(-2), text(-1));
      // Removes the value but leaves the key, which lua_next needs to find the following entry.
      lua_pop(L, 1);
      if (e.failed) {
        // When the loop is left early, no further lua_next call consumes the key, so it has to be
        // popped here to keep the stack level.
        lua_pop(L, 1);
        return out;
      }
    }
    // Lua visits table keys in no defined order; sorting by key text makes the same table give the
    // same request each time.
    std::sort(out.begin(), out.end());
    return out;
  }
  // The script gets a plain table by key, so the order is lost and the last of several equal keys
  // wins. Values are pushed with their length and may hold zero bytes, while a key ends at its
  // first one.
  static void Push(lua_State* L, const Common::Utils::Pairs& pairs) {
    lua_createtable(L, 0, static_cast<int>(pairs.size()));
    for (const auto& [k, v] : pairs) {
      lua_pushlstring(L, v.data(), v.size());
      lua_setfield(L, -2, k.c_str());
    }
  }
};

// Multipart sections: {name=, data=, fileName=, contentType=}.
template <>
struct Value<engine::net::MultipartSection> {
  static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TTABLE; }
  static engine::net::MultipartSection Get(lua_State* L, int i, ArgError& e) {
    engine::net::MultipartSection s;
    if (lua_type(L, i) != LUA_TTABLE) {
      e.Fail("table {name=, data=, fileName=, contentType=}");
      return s;
    }
    // Only real strings are taken; a number or a missing field leaves the member at its default.
    // Checking the type first also keeps lua_tolstring from converting a number inside the
    // script's own table. Copying by length preserves binary data with zero bytes.
    auto field = [&](const char* key, std::string& out) {
      if (RawField(L, i, key) == LUA_TSTRING) {
        size_t n = 0;
        const char* p = lua_tolstring(L, -1, &n);
        out.assign(p, n);
      }
      // Runs for each type of value, since the looked-up field is on the stack even when it is not
      // a string.
      lua_pop(L, 1);
    };
    field("name", s.name);
    field("data", s.data);
    field("fileName", s.fileName);
    field("contentType", s.contentType);
    return s;
  }
};

}  // namespace engine::lua

namespace Common::Utils {
namespace {

std::shared_ptr<HTTPManager> Instance() { return HTTPManager::Instance(); }
// A template cannot be registered as such, so this fixes the result type to a general JSON value.
// The empty result stands for a failed request, a reply that does not decrypt and invalid JSON
// alike; the log tells them apart.
std::optional<nlohmann::json> DecodeJson(engine::net::WebRequest& r) { return HTTPManager::DecodeResult<nlohmann::json>(r); }
// These wrappers make the timeout optional for scripts, which plain C++ default arguments could
// not do through a function pointer. A timeout left out is passed to the request as 0.
void SendHttpRequest(HTTPManager& m, std::string url, std::string method, Pairs form, HTTPResult cb, std::optional<int> timeout) {
  m.SendHttpRequest(url, method, form, std::move(cb), timeout.value_or(0));
}
// A timeout left out becomes 0, for which HTTPManager::DownloadFile sets none on the request.
void DownloadFile(HTTPManager& m, std::string url, std::string fullName, HTTPResult cb, HTTPProgress progress,
                  std::optional<int> timeout) {
  m.DownloadFile(url, fullName, std::move(cb), std::move(progress), timeout.value_or(0));
}
// Blocks the thread that runs the script until the request has finished.
Request SendHttpRequestSync(HTTPManager& m, std::string url, std::string method, Pairs form, std::optional<int> timeout) {
  return m.SendHttpRequestSync(url, method, form, timeout.value_or(0));
}

// The item is created under shared ownership from the start, so the script and a running download
// can hold it together.
std::shared_ptr<DownloadItem> NewItem(std::string url, std::string path, std::string hash, uint32_t crc, uint64_t size) {
  return std::make_shared<DownloadItem>(url, std::move(path), std::move(hash), crc, size);
}
std::shared_ptr<DownloadItem> NewEmptyItem() { return std::make_shared<DownloadItem>(); }
// Copies the entries into a map sorted by key. It is a snapshot: what a script changes in it does
// not reach the item.
std::map<std::string, uint32_t> CachedHash(DownloadItem& i) {
  return std::map<std::string, uint32_t>(i.m_CachedHash.begin(), i.m_CachedHash.end());
}
// The callback receives the item as a shared pointer, so a script can keep it beyond the call.
void StartDownload(std::shared_ptr<DownloadItem> i, std::function<void(std::shared_ptr<DownloadItem>)> cb) {
  i->StartDownload(std::move(cb));
}
// Returns a map of its own whose entries are the shared items themselves: adding or removing
// entries stays with the caller, but changing an item affects the one in the list.
std::map<std::string, std::shared_ptr<DownloadItem>> CachedList() { return Downloader::CachedList(); }
// The static properties below are registered as functions, so plain static values get a small
// getter. It runs at each access and gives the value of that moment.
int CacheCount() { return DownloadItem::CacheCount; }
int MaxRetryCount() { return DownloadItem::MaxRetryCount; }
uint64_t ExpectedSpeed() { return DownloadItem::ExpectedSpeed; }
int DownloadCount() { return Downloader::DownloadCount; }


}  // namespace

// The quoted names are what scripts use, so they must stay as spelled, "Rrecord" and
// "UpdateCacedVersion" included, even if a C++ member is renamed. A property with two functions
// has a getter and a setter, as with TotalSize of DownloadItem; the one of Downloader has a getter
// only. DownloadFileResumable, DecryptResult and scriptEvents are not registered and remain for
// C++ callers. Where a wrapper of the same name exists above, the unqualified name binds the
// wrapper, not the method.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<HTTPManager>("Common.Utils.HTTPManager")
      .staticProperty<&Instance>("Instance")
      .staticProperty<&HTTPManager::HEADERS>("HEADERS")
      .staticMethod<&HTTPManager::EncodeParams>("EncodeParams")
      .staticMethod<&DecodeJson>("DecodeResult")
      .staticMethod<&HTTPManager::SendGet>("SendGet")
      .staticMethod<&HTTPManager::SendPost>("SendPost")
      .method<&SendHttpRequest>("SendHttpRequest")
      .method<&HTTPManager::Get>("Get")
      .method<&HTTPManager::Post>("Post")
      .method<&HTTPManager::TouchFile>("TouchFile")
      .method<&HTTPManager::GetAssetBundle>("GetAssetBundle")
      .staticMethod<&HTTPManager::CreateAssetBundleCache>("CreateAssetBundleCache")
      .method<&DownloadFile>("DownloadFile")
      .method<&HTTPManager::UploadFile>("UploadFile")
      .method<&HTTPManager::UploadLocalRrecord>("UploadLocalRrecord")
      .method<&HTTPManager::DonloadLocalRrecord>("DonloadLocalRrecord")
      .method<&SendHttpRequestSync>("SendHttpRequestSync")
      .staticMethod<&HTTPManager::LoadStreamingTextAsset>("LoadStreamingTextAsset");

  ClassBuilder<DownloadItem>("Common.Utils.DownloadItem")
      .constructor<&NewItem, &NewEmptyItem>()
      .staticProperty<&CacheCount>("CacheCount")
      .staticProperty<&MaxRetryCount>("MaxRetryCount")
      .staticProperty<&ExpectedSpeed>("ExpectedSpeed")
      .field<&DownloadItem::m_Key>("m_Key")
      .field<&DownloadItem::m_Path>("m_Path")
      .field<&DownloadItem::m_Hash>("m_Hash")
      .field<&DownloadItem::m_Crc>("m_Crc")
      .field<&DownloadItem::m_IsDone>("m_IsDone")
      .property<&CachedHash>("m_CachedHash")
      .property<&DownloadItem::TotalSize, &DownloadItem::SetTotalSize>("TotalSize")
      .property<&DownloadItem::CurrentSize, &DownloadItem::SetCurrentSize>("CurrentSize")
      .property<&DownloadItem::Percent, &DownloadItem::SetPercent>("Percent")
      .property<&DownloadItem::RetryCount>("RetryCount")
      .method<&DownloadItem::UpdateItem>("UpdateItem")
      .staticMethod<&DownloadItem::GetUrlCachedKey>("GetUrlCachedKey")
      .staticMethod<&DownloadItem::GetDownloadUrl>("GetDownloadUrl")
      .method<&DownloadItem::GetCachedFolderName>("GetCachedFolderName")
      .method<&DownloadItem::GetCachePath>("GetCachePath")
      .method<&DownloadItem::IsVersionCached>("IsVersionCached")
      .method<&DownloadItem::UpdateCacedVersion>("UpdateCacedVersion")
      .method<&DownloadItem::RemoveCachedHashList>("RemoveCachedHashList")
      .method<&StartDownload>("StartDownload");

  ClassBuilder<Downloader>("Common.Utils.Downloader")
      .staticProperty<&Downloader::CachedDir>("CachedDir")
      .staticProperty<&Downloader::CachedFile>("CachedFile")
      .staticProperty<&Downloader::DownloadingCount>("DownloadingCount")
      .staticProperty<&DownloadCount>("DownloadCount")
      .staticProperty<&CachedList>("CachedList")
      .staticMethod<&Downloader::IsUrlCached>("IsUrlCached")
      .staticMethod<&Downloader::GetUrlCachedPath>("GetUrlCachedPath")
      .staticMethod<&Downloader::CreateDownload>("CreateDownload")
      .staticMethod<&Downloader::SerializationCachedFile>("SerializationCachedFile")
      .property<&Downloader::TotalCount>("TotalCount")
      .property<&Downloader::SucceesCount>("SucceesCount")
      .property<&Downloader::FailedCount>("FailedCount")
      .property<&Downloader::DoneCount>("DoneCount")
      .property<&Downloader::TotalSize>("TotalSize")
      .property<&Downloader::CurrentSize>("CurrentSize")
      .property<&Downloader::IsDone>("IsDone");

  ClassBuilder<DownloadResult>("Common.Utils.DownloadResult")
      .property<&DownloadResult::IsDone>("IsDone")
      .property<&DownloadResult::IsSuccess>("IsSuccess")
      .property<&DownloadResult::TotalSize>("TotalSize")
      .property<&DownloadResult::CurrentSize>("CurrentSize")
      .property<&DownloadResult::Percent>("Percent");

}

}  // namespace Common::Utils
