-- Direct bundles as scripts use them, over the sample content packed by `hearth pack` (--package): the
-- naming rule, the root's manifest, synchronous and frame-stepped asset loads with their progress.
local check = require("check")
local M = Common.Utils.AssetsBundleManager
local manager = M.Instance

check.eq(M._GenerateAssetBundleName("Assets/Res/UI/Login/LoginView.png"), "res_ui_login.pkg", "a folder names its bundle")
check.eq(M._GenerateAssetBundleName("Assets\\Res\\UI\\Login\\LoginView.png"), "res_ui_login.pkg", "backslashes")
check.eq(M._GenerateAssetBundleName("Assets/Res/Scenes/Room.unity"), "res_scenes.u3d", "a scene")
check.eq(M._GetAssetNameFromPath("Assets/Res/UI/Login/LoginView.png"), "LoginView.png", "asset name")
check.eq(manager:GetAssetBundleInfo("AssetBundles").Name, "AssetBundles", "the root keeps its capitals")
check.eq(manager:GetAssetBundleInfo("RES_DIRECT_COMMON.PKG").Name, "res_direct_common.pkg", "others are lower-cased")
check.eq(manager:GetAssetBundleInfo("../escape.pkg"), nil, "a name leaving the folder is refused")
local deps = manager:GetAllDependencies("res_direct_petcorner.pkg")
check.eq(#deps, 1, "one dependency")
check.eq(deps[1], "res_direct_common.pkg", "from the content source")

local template = manager:LoadAssetSync("Assets/Res/Direct/PetCorner/PetCorner.prefab")
check.eq(template ~= nil, true, "the corner's template")
local corner = template:Instantiate(nil)
check.eq(corner.name, "PetCorner", "instantiated")
check.eq(manager:GetAssetBundleInfo("res_direct_common.pkg").IsDone, true, "its dependency loaded first")
check.eq(manager:LoadAssetSync("Assets/Res/Direct/PetCorner/missing.prefab"), nil, "no such asset")

-- Frame-stepped, from a cold start: progress below 1/2 while the bundles load (one dependency), then up
-- to 1 while the asset loads.
manager:UnloadAll(true)
local seen, asset, done = {}, nil, false
local record = manager:LoadAssetAsync("Assets/Res/Direct/PetCorner/PetCorner.prefab",
  function(a) asset, done = a, true end, function(p) seen[#seen + 1] = p end)
check.eq(record.TotalCount, 1, "the record counts the dependency")

local frames = 0
function Update()
  frames = frames + 1
  if not done and frames < 100 then return end
  check.eq(done, true, "loaded within 100 frames")
  check.eq(asset ~= nil, true, "the asset")
  local sorted, below, above = true, false, false
  for i, p in ipairs(seen) do
    if i > 1 and p < seen[i - 1] then sorted = false end
    if p < 0.5 then below = true end
    if p > 0.5 and p < 1 then above = true end
  end
  check.eq(sorted, true, "progress never goes back")
  check.eq(below and above, true, "both halves reported")
  check.eq(seen[#seen], 1, "ends at 1")
  check.eq(record.IsDone, true, "record done")
  check.done()
end
