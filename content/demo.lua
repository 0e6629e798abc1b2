-- The sample boot, as far as this build goes: the entry component fits the UI canvas to the screen and
-- applies the version file's debug switch; then the update check asks which gateway to use, the
-- server's version file is fetched, the bundles the remote catalog lists are downloaded into the cache,
-- and content is loaded through the catalog system from a packaged bundle and a server bundle.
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

local pending, catalogLoad, remoteCatalog
-- The bundles to fetch come from the remote catalog: every bundle location with its hash, CRC and size.
local function downloadBundles(versionFile)
  local server = LuaDataTable.ParseFromFileEx(versionFile)
  if not server then return fail("the server's version file did not arrive") end
  print("server content version: " .. tostring(server:GetField("res_ver")))
  local url = Engine.Catalog.ResolveId("{Game.GameDefine.ASSETS_CDN_URL}/catalog_" ..
    tostring(server:GetField("res_ver")) .. ".json")
  catalogLoad = Engine.Catalog.LoadCatalog(url, false)
  catalogLoad:Completed(function(op)
    if op.status ~= Engine.AsyncOp.Status.Succeeded then return fail("remote catalog: " .. op.error) end
    remoteCatalog = op.result
    local items = {}
    for _, key in ipairs(remoteCatalog.keys) do
      local data = remoteCatalog:Find(key)[1].data
      if data then
        items[#items + 1] = Common.Utils.DownloadItem(Game.GameDefine.ASSETS_CDN_URL .. "/" .. data.bundleName, "",
          data.hash, data.crc, data.bundleSize)
      end
    end
    print(string.format("remote catalog %s: %d keys, %d bundles", remoteCatalog.locatorId, #remoteCatalog.keys, #items))
    pending = Common.Utils.Downloader.CreateDownload(items)
  end)
end

-- Content through the catalog system: a texture and a template from a packaged bundle, then (with the
-- remote catalog registered) a texture from a server bundle, fetched into the engine's bundle cache.
local function showContent(andThen)
  local icon = Engine.Catalog.LoadAsset("Assets/Res/UI/Icons/icon_cat.png")
  local card = Engine.Catalog.Instantiate("Assets/Res/Prefabs/PetCard.prefab")
  icon:WaitForCompletion()
  card:WaitForCompletion()
  if not icon.result or not card.result then return fail("packaged content: " .. icon.error .. card.error) end
  print(string.format("packaged texture %s: %dx%d; template made %s with %d children", icon.result.path,
    icon.result.width, icon.result.height, card.result.name, card.result.transform.childCount))
  Engine.Catalog.LoadCatalog(catalogLoad.result.locatorId, true):Completed(function()
    Engine.Catalog.LoadAsset("Assets/Res/Pets/pet_cat.png"):Completed(function(op)
      if not op.result then return fail("server content: " .. op.error) end
      print(string.format("server texture %s: %dx%d", op.result.path, op.result.width, op.result.height))
      icon:Release()
      op:Release()
      andThen()
    end)
  end)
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
    Engine.Catalog.SetRuntimeProperty("Game.GameDefine.ASSETS_CDN_URL", Game.GameDefine.ASSETS_CDN_URL)
    Engine.Catalog.Initialize():Completed(function(op)
      if op.status ~= Engine.AsyncOp.Status.Succeeded then return fail("catalog system: " .. op.error) end
      fetchVersionFile()
    end)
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
      local ok = pending.IsSuccess
      pending = nil
      print(ok and "all bundles are in the cache: " .. Common.Utils.Downloader.CachedFile or "some downloads failed")
      if not ok then return Engine.Application.Quit(1) end
      showContent(function() Engine.Application.Quit(0) end)
    end
  end
end
