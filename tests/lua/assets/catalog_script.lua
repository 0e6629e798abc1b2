-- The catalog system as scripts use it, over the sample content packed by `hearth pack` (the package is
-- --package; the CDN tree is beside it, named by the first script argument).
local check = require("check")
local Catalog = Engine.Catalog
local Status = Engine.AsyncOp.Status
local cdn = arg and arg[1] or error("give the CDN folder")

local init = Catalog.Initialize()
check.eq(init.isDone, false, "initialisation is asynchronous")
check.eq(init:WaitForCompletion(), true, "initialised")
check.eq(init.status, Status.Succeeded, "initialisation succeeded")
check.eq(init.result.catalogLocations[1].internalId, "{Game.GameDefine.ASSETS_CDN_URL}/catalog_1.hash", "remote hash first")
check.eq(Catalog.initialized, true, "initialized")
local baseline = Catalog.liveOperations  -- the initialisation keeps its settings and catalog loads

-- A texture, an atlas, a material, a clip, a text and a template from the packaged bundle.
local icon = Catalog.LoadAsset("Assets/Res/UI/Icons/icon_cat.png")
local calls = 0
icon:Completed(function(op) calls = calls + 1; check.eq(op.result.width, 16, "callback gets the handle") end)
icon:WaitForCompletion()
check.eq(calls, 1, "callback ran once")
check.eq(icon.result.height, 16, "texture height")
check.eq(#icon.result.pixels, 16 * 16 * 4, "RGBA pixels")
check.eq(icon.result:EncodePng():sub(2, 4), "PNG", "encodes back to PNG")
local again = Catalog.LoadAsset("Assets/Res/UI/Icons/icon_cat.png", "Texture")
check.eq(icon.referenceCount, 2, "two loads share one operation")

local atlas = Catalog.LoadAsset("Assets/Res/SpriteAltas/UI_Common.spriteatlas")
atlas:WaitForCompletion()
check.eq(atlas.result.spriteCount, 2, "atlas sprites")
check.eq(atlas.result:GetSprite("button_blue").rect.x, 16, "sprite by name")
check.eq(atlas.result:GetSprite("nope"), nil, "unknown sprite")

local mat = Catalog.LoadAsset("Assets/Res/Fonts/Default.mat")
mat:WaitForCompletion()
check.eq(mat.result.shader, "UI/Text", "material shader")
check.near(mat.result:GetFloat("_OutlineWidth"), 0.1, 1e-6, "material float")
check.eq(mat.result:IsKeywordEnabled("OUTLINE_ON"), true, "material keyword")

local clip = Catalog.LoadAsset("Assets/Res/Audio/tap.wav")
clip:WaitForCompletion()
check.eq(clip.result.channels, 1, "clip channels")
check.eq(clip.result.frequency, 22050, "clip frequency")
check.near(clip.result.length, 0.1, 1e-6, "clip length")

local text = Catalog.LoadAsset("Assets/Res/Text/Default/en.txt")
text:WaitForCompletion()
check.eq(text.result.text:match("^TXT_TIPS_UPDATE_SIZE"), "TXT_TIPS_UPDATE_SIZE", "text asset")

local card = Catalog.Instantiate("Assets/Res/Prefabs/PetCard.prefab")
card:WaitForCompletion()
check.eq(card.result.name, "PetCard", "instantiated template")
check.eq(card.result.transform.childCount, 2, "with its children")
check.eq(Catalog.ReleaseInstance(card.result), true, "tracked instance released")

-- Faults give failed handles.
local missing = Catalog.LoadAsset("Assets/Res/None.png")
check.eq(missing.status, Status.Failed, "unknown key fails")
check.eq(missing.error:find("Invalid key", 1, true) ~= nil, true, "with its reason")
check.eq(missing.result, nil, "and no result")
missing:Release()
check.raises(function() Catalog.LoadAsset("Assets/Res/UI/Icons/icon_cat.png", "Banana") end, "unknown asset type", "bad type name")

-- The remote catalog from the CDN tree (as files): bundles that are not packaged, and a scene.
Catalog.SetRuntimeProperty("Game.GameDefine.ASSETS_CDN_URL", cdn)
check.eq(Catalog.ResolveId("{Game.GameDefine.ASSETS_CDN_URL}/x"), cdn .. "/x", "placeholder resolved")
local remote = Catalog.LoadCatalog(cdn .. "/catalog_1.json")
remote:WaitForCompletion()
check.eq(remote.status, Status.Succeeded, "remote catalog loaded")
local size = Catalog.GetDownloadSize({ "Assets/Res/Pets/pet_cat.png" })
size:WaitForCompletion()
check.eq(size.result, 0, "file bundles need no download")
local pet = Catalog.LoadAsset("Assets/Res/Pets/pet_cat.png")
pet:WaitForCompletion()
check.eq(pet.result and pet.result.width, 24, "texture from a bundle that is not packaged")
local data = Catalog.LoadAsset("Assets/Res/Data/pets.json")
data:WaitForCompletion()
check.eq(data.result.data.pets[1].name, "Cat", "data asset")
local scene = Catalog.LoadScene("Assets/Res/Scenes/Room.scene", Catalog.LoadSceneMode.Additive)
scene:WaitForCompletion()
check.eq(scene.status, Status.Succeeded, "scene loaded")
check.eq(#scene.result.roots, 2, "scene roots")
check.eq(scene.result.roots[1].name, "RoomSpring", "first root from its template")
local unload = Catalog.UnloadScene(scene)
unload:WaitForCompletion()
check.eq(unload.status, Status.Succeeded, "scene unloaded")

for _, op in ipairs({ icon, again, atlas, mat, clip, text, pet, data, size, unload, remote }) do op:Release() end
check.eq(icon.isValid, false, "released handles are invalid")
check.eq(Catalog.liveOperations, baseline, "every load is gone; the initialisation is left")
init:Release()
check.done()
