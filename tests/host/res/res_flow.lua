-- The resource manager from a script, as the update flow and the game use it: the catalog system is
-- initialised through ResManager, content loads from a packaged bundle, the remote catalog replaces the
-- packaged one, the changed bundle is downloaded by the download queue, and content loads from it.
-- arg[1] is the content server's address for this platform.
local cdn = arg[1]
local R = Common.Utils.ResManager.Instance
local Ex = Common.Extend.AssetCatalogEx
local Status = Engine.AsyncOp.Status
local done = {}
local waiting  -- { what, predicate, next, deadline }
-- Frames run back to back (--fast), so a wait is bounded by the clock, not by a number of frames: a
-- download on a loaded machine can take many thousands of frames.
local kWaitSeconds = 60

local function fail(what)
  print("FAILED " .. what)
  Engine.Application.Quit(1)
  error(what)
end
local function check(cond, what)
  if not cond then fail(what) end
  done[#done + 1] = what
end
local function waitFor(what, predicate, next)
  waiting = { what = what, predicate = predicate, next = next, deadline = os.time() + kWaitSeconds }
end

function Update()
  if waiting and waiting.predicate() then
    local w = waiting
    waiting = nil
    w.next()
  elseif waiting and os.time() > waiting.deadline then
    fail("timed out waiting for " .. waiting.what)
  end
end

local launcher, viewA, viewB = {}, {}, {}

local function finish()
  R:AUnload(launcher)
  R:AUnloadAll()
  print("RES FLOW OK " .. #done .. " checks: " .. table.concat(done, ", "))
  Engine.Application.Quit(0)
end

-- Content of the server bundle, read from the download queue's copy.
local function loadRemote()
  local tex, note, room
  R:LuaAPI_Load("Assets/Res/Room/floor.png", viewA, function(t) tex = t end)
  R:LuaAPI_Load("Assets/Res/Room/note.txt", viewA, function(t) note = t end)
  R:LuaAPI_LoadInstantiateObject("Assets/Res/Room/Room.prefab", viewA, function(o) room = o end)
  waitFor("server content", function() return tex and note and room end, function()
    check(tex.width == 3 and tex.height == 2, "server texture 3x2")
    check(note.text == "room note", "server text")
    check(room.name == "Room" and room.transform.childCount == 1, "server template instance")
    R:AUnload(viewA)
    check(R:GetAssetInfo("Assets/Res/Room/note.txt") == nil, "server loads freed")
    finish()
  end)
end

local function download(keys, valid)
  local items = {}
  for _, location in ipairs(valid) do
    local data = location.data
    items[#items + 1] = Common.Utils.DownloadItem(Ex.TransformFunc(location), "", data.hash, data.crc, data.bundleSize)
  end
  local pending = Common.Utils.Downloader.CreateDownload(items)
  waitFor("bundle download", function() return pending.IsDone end, function()
    check(pending.IsSuccess, "changed bundle downloaded")
    local _, left = R:CullAndConvertValidKeyList(catalogMap)
    check(#left == 0, "nothing left to download")
    loadRemote()
  end)
end

local function updateCatalog()
  R:ALoadRuntimeData(launcher, function(op)
    check(op.status == Status.Succeeded, "runtime data")
    local url = R:AGetRemoteCatalogUrl(op.result)
    check(url == cdn .. "/catalog_2.json", "remote catalog address")
    local cachePath = R:AGetCachedCatalogUrl(url)
    R:CheckCatalog(url, launcher, function(h)
      check(h.status == Status.Succeeded and #h.result == 32, "remote catalog hash")
      Common.Utils.HTTPManager.Instance:DownloadFile(url, cachePath, function(r)
        check(r.status == 200, "remote catalog fetched")
        R:UpdateCatalogs(cachePath, launcher, function(u)
          check(u.status == Status.Succeeded, "catalog replaced")
          catalogMap = u.result
          local keys, valid = R:CullAndConvertValidKeyList(catalogMap)
          check(#valid == 1 and valid[1].data.bundleName == "room.bundle", "only the server bundle to download")
          check(#keys == 1 and keys[1].primaryKey == "Update Res", "one download key")
          R:GetDownloadSizeAsync(keys, launcher, function(s)
            check(s.status == Status.Succeeded and s.result == valid[1].data.bundleSize, "download size")
            download(keys, valid)
          end)
        end)
      end, nil, 10)
    end)
  end)
end

local function loadPackaged()
  local icon, hello, card = {}, {}, {}
  local inCall = false
  R:LuaAPI_Load("Assets/Res/UI/icon.png", viewA, function(t) icon[#icon + 1] = t end)
  R:LuaAPI_Load("Assets/Res/UI/icon.png", viewB, function(t) icon[#icon + 1] = t end)
  R:LuaAPI_Load("Assets/Res/UI/hello.txt", nil, function(t) hello[#hello + 1] = t end)
  R:LuaAPI_LoadInstantiateObject("Assets/Res/UI/Card.prefab", viewA, function(o) card[#card + 1] = o end)
  R:LuaAPI_LoadInstantiateObject("Assets/Res/UI/Card.prefab", viewB, function(o) card[#card + 1] = o end)
  check(R.WaitCount == 5, "one queued entry per request")
  waitFor("packaged content", function() return #icon == 2 and #hello == 1 and #card == 2 end, function()
    check(icon[1].width == 4 and icon[1] == icon[2], "packaged texture shared")
    check(hello[1].text == "hello", "packaged text")
    check(card[1].name == "Card" and card[1] ~= card[2], "each requester its own template instance")
    check(R:GetAssetInfo("Assets/Res/UI/icon.png").RefCount == 2, "two owners counted")
    check(R:GetAssetInfo("Assets/Res/UI/hello.txt").RefCount == 0, "no owner, no count")
    R:LuaAPI_Load("Assets/Res/UI/icon.png", viewA, function(t) inCall = (t == icon[1]) end)
    check(inCall, "a done key answers inside the call")
    check(R:GetOwnerCount(viewA) == 3, "an owner asking twice holds twice")
    R:AUnload(viewA)
    check(R:GetAssetInfo("Assets/Res/UI/icon.png").IsDone, "the other owner keeps it")
    R:AUnload(viewB)
    check(R:GetAssetInfo("Assets/Res/UI/icon.png") == nil, "freed with the last owner")
    -- Freeing while a load runs does not cancel it.
    local late
    R:LuaAPI_Load("Assets/Res/UI/icon.png", viewA, function(t) late = t end, false, false)
    R:AUnload(viewA)
    waitFor("orphaned load", function() return late end, function()
      check(late.width == 4, "orphaned load still calls back")
      updateCatalog()
    end)
  end)
end

R:GetAssetBundleMap(Common.Utils.FileHelper.SafeReadAllText(Engine.Catalog.runtimePath .. "/catalog.json"))
local scheduler = Game.GameScheduler.Instance
R:AutoUpdateInitializeAsync(launcher, function(op)
  check(op.status == Status.Succeeded, "catalog system initialised")
  Ex.Init()
  Ex.ResetTransformFunc()
  Game.GameDefine.ASSETS_CDN_URL = cdn
  Engine.Catalog.SetRuntimeProperty("Game.GameDefine.ASSETS_CDN_URL", cdn)
  scheduler:Reset()
  loadPackaged()
end)
