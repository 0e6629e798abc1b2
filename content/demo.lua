-- The sample boot, as far as this build goes: the entry component fits the UI canvas to the screen and
-- applies the version file's debug switch; then the update check asks which gateway to use, the
-- server's version file is fetched and the bundles it lists are downloaded into the cache.
local HTTP = Common.Utils.HTTPManager
local VI = Game.GameDefine.VersionInfo
local LuaDataTable = Common.Utils.LuaDataTable

Engine.SceneObject("Entry"):AddComponent(GameEntry)
print(string.format("hearth demo: app %s (%d), platform %s, hot update %s, debug %s",
  VI.LocalAppVer, VI.LocalAppVerInt(), tostring(VI.Platform), tostring(VI.EnableUpdate), tostring(VI.IsCheat)))
print("language: " .. Game.GameDefine.SimpleLanguage .. " / " .. Game.GameDefine.FullLanguage)

local function fail(why)
  print("demo: " .. why)
  Engine.Application.Quit(1)
end

local pending
local function downloadBundles(versionFile)
  local server = LuaDataTable.ParseFromFileEx(versionFile)
  if not server then return fail("the server's version file did not arrive") end
  print("server content version: " .. tostring(server:GetField("res_ver")))
  local items, bundles = {}, server:GetItem("bundles")
  for _, key in ipairs(bundles:TableKeys()) do
    local b = bundles:GetItem(key)
    local url = Game.GameDefine.ASSETS_CDN_URL .. "/" .. b:GetField("name")
    items[#items + 1] = Common.Utils.DownloadItem(url, "", b:GetField("hash"), 0, math.tointeger(tonumber(b:GetField("size"))))
  end
  pending = Common.Utils.Downloader.CreateDownload(items)
end

local function fetchVersionFile()
  local target = Game.GameDefine.ASSET_CACHED_PATH .. "/online.txt"
  HTTP.Instance:DownloadFile(Game.GameDefine.ASSETS_CDN_URL .. "/online.txt", target, function(r)
    if r.status ~= 200 then return fail("online.txt: " .. tostring(r.status) .. " " .. r.error) end
    downloadBundles(target)
  end, nil, 10)
end

local function checkUpdate()
  local params = HTTP.EncodeParams({ { "clientv", VI.LocalAppVer }, { "platform", VI.Platform },
    { "version", tostring(VI.LocalAppVerInt()) }, { "country_id", Engine.Device.regionName } })
  local url = Game.GameDefine.CDN[1]
  print("update check: " .. url)
  HTTP.Instance:SendHttpRequest(url, "GET", { { "data", params } }, function(r)
    local answer = HTTP.DecodeResult(r)
    if not answer then return fail("the update server did not answer (is hearth serve running?)") end
    local gateway = (answer.data or VI.IsCheat) and Game.GameDefine.GATEWAY_URL_DEV or Game.GameDefine.GATEWAY_URL_REL
    Game.GameDefine.ASSETS_CDN_URL = gateway .. VI.Platform
    print("content gateway: " .. Game.GameDefine.ASSETS_CDN_URL)
    fetchVersionFile()
  end, 10)
end

local frames, lastPercent = 0, -1
function Update(dt)
  frames = frames + 1
  if frames == 3 then
    local notch = GameEntry.notchFitRect
    print(string.format("canvas fitted to the safe area: anchors (%.3f, %.3f) - (%.3f, %.3f), matches %s",
      notch.anchorMin.x, notch.anchorMin.y, notch.anchorMax.x, notch.anchorMax.y,
      Engine.SceneObject.Find("UICanvas"):GetComponent("CanvasScaler").matchWidthOrHeight == 1 and "height" or "width"))
    checkUpdate()
  end
  if pending then
    local percent = math.floor(pending.Percent * 100)
    if percent ~= lastPercent then
      lastPercent = percent
      print(string.format("downloading: %d%% (%d of %d bytes)", percent, pending.CurrentSize, pending.TotalSize))
    end
    if pending.IsDone then
      print(pending.IsSuccess and "all bundles are in the cache: " .. Common.Utils.Downloader.CachedFile or "some downloads failed")
      Engine.Application.Quit(pending.IsSuccess and 0 or 1)
    end
  end
end
