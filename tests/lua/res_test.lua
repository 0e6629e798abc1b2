-- The resource manager's script face without content: owners by identity, the load kinds, callbacks
-- that raise, the queue, and the renderer property operations.
local check = require("check")
local R = Common.Utils.ResManager.Instance
local MU = Common.Utils.MaterialUtil

check.eq(Common.Utils.CatalogAssetLoadType.LoadAsset, 0, "LoadAsset")
check.eq(Common.Utils.CatalogAssetLoadType.LoadAssetInstantiate, 1, "LoadAssetInstantiate")
check.eq(R.Sync, true, "Sync starts true")
R.Sync = false
check.eq(R.Sync, false, "Sync is the scripts' to write")

-- Owners are compared by identity: tables, functions and engine objects.
local a, b = {}, {}
local obj = Engine.SceneObject("Owner")
R:LuaAPI_Load("Assets/None/a.txt", a, nil)
R:LuaAPI_Load("Assets/None/a.txt", a, nil)
R:LuaAPI_Load("Assets/None/a.txt", b, nil)
R:LuaAPI_Load("Assets/None/a.txt", obj, nil)
check.eq(R:GetOwnerCount(a), 2, "the same table twice")
check.eq(R:GetOwnerCount({}), 0, "another table is another owner")
check.eq(R:GetOwnerCount(obj), 1, "an engine object as owner")
check.eq(R:GetAssetInfo("Assets/None/a.txt").RefCount, 4, "four holdings")
check.eq(R.WaitCount, 4, "queued once per request")
check.raises(function() R:LuaAPI_Load("Assets/None/b.txt", "text owner", nil) end, "owner", "a string is no owner")
R:AUnload(a)
check.eq(R:GetAssetInfo("Assets/None/a.txt").RefCount, 2, "freeing one owner takes its two")
R:AUnload(b)
R:AUnload(obj)
check.eq(R:GetAssetInfo("Assets/None/a.txt"), nil, "the key goes with the last owner")
R:Reset()
check.eq(R.WaitCount, 0, "reset drops the queue")

-- A failed synchronous load hands nothing, within the call; a raising callback reaches the caller and
-- ends the dispatch.
local got = "unset"
R:LuaAPI_Load("Assets/None/c.txt", a, function(o) got = o end, true)
check.eq(got, nil, "a failed load hands nothing")
local ran = {}
local info = R:GetAssetInfo("Assets/None/c.txt")
check.eq(info.IsDone, true, "the failed load is done")
R:AUnload(a)
R:LuaAPI_Load("Assets/None/d.txt", nil, function() ran[#ran + 1] = 1 end)
R:LuaAPI_Load("Assets/None/d.txt", nil, function() ran[#ran + 1] = 2; error("callback broke") end)
R:LuaAPI_Load("Assets/None/d.txt", nil, function() ran[#ran + 1] = 3 end)
R:OnUpdate()

-- Renderer properties: one property replaces the block.
local r = Engine.SceneObject("Sprite"):AddComponent(Engine.Renderer)
MU.SetRendererPropertyColor(r, "_Color", Engine.Color(1, 0, 0, 1))
local block = MU.GetRendererPropertyBlock(r)
check.eq(block:GetColor("_Color").r, 1, "colour set")
MU.SetRendererPropertyTexture(r, "_MainTex", nil)
block = MU.GetRendererPropertyBlock(r)
check.eq(block:HasProperty("_Color"), false, "setting a texture drops the colour")
check.eq(block:HasProperty("_MainTex"), true, "the texture property is set")
check.eq(MU.GetRendererPropertyBlock(nil).isEmpty, true, "no renderer: an empty block")

local frames = 0
function Update()
  frames = frames + 1
  if #ran >= 2 or frames > 120 then
    check.eq(table.concat(ran, ","), "1,2", "the callback after the raising one is lost")
    check.done()
  end
end
