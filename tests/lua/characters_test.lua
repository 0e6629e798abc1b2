-- Characters from a script: a skeleton from JSON, the worked arm pose, a skin description composed with
-- tints, the back view, MERGE_SKIN_COMPLETED, the lighting table and the season switch.
local check = require("check")

local model = [[{
  "bones": [{"name": "root"}, {"name": "upper", "parent": "root", "rotation": 30},
            {"name": "fore", "parent": "upper", "x": 10, "rotation": 45}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "hair", "bone": "fore", "attachment": "hair"}],
  "skins": [{"name": "default", "attachments": {"body": {"body": {"width": 4, "height": 4}}}},
    {"name": "front/jacket/j1", "attachments": {"body": {"body": {"path": "jacket"}}}},
    {"name": "back/jacket/j1", "attachments": {"body": {"body": {"path": "jacket_b"}}}},
    {"name": "front/hair/h1", "attachments": {"hair": {"hair": {"type": "mesh", "path": "bang_b",
       "uvs": [0, 0, 1, 0, 0, 1], "vertices": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2]}}}}],
  "animations": {"walk": {}, "B_walk": {}}
}]]

local cat = Engine.SceneObject("cat")
local sk = cat:AddComponent(Engine.Skeleton.SkeletonAnimation)
sk:InitializeFromJson(model, "cat.skeleton")
local fore = sk:GetBoneWorld("fore")
check.near(fore[1], 10 * math.cos(math.rad(30)), 1e-4, "the forearm starts at the upper arm's tip (x)")
check.near(fore[2], 5, 1e-4, "the forearm starts at the upper arm's tip (y)")
check.near(fore[3], 75, 1e-3, "the forearm points along 30 + 45 degrees")
check.raises(function() sk:InitializeFromJson('{"bones": [{"name": "root"}, {"name": "a", "parent": "b"}]}', "bad.skeleton") end,
  "bad.skeleton: bone a: parent b is not a bone listed before it", "a bad file names the file and the item")
sk:InitializeFromJson(model, "cat.skeleton")

local events = {}
Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(name, obj) events[#events + 1] = name .. " " .. obj.name end)

local desc = Common.Utils.SkinData("cat", "{}")
check.eq(desc:SetIndexVlaue("jacket", "j1", nil), true, "a new variant")
check.eq(desc:SetIndexVlaue("hair", "h1", nil), true, "another")
desc:SetPartColor("jacket", 255, 0, 0, 255)
desc:SetAttColor("hair", "bang", 0, 0, 255, 255)
check.eq(desc:GetLauJsonVlaue(), '{"jacket":{"c":"/wAA/w==","p":"j1"},"hair":{"att":{"bang":"AAD//w=="},"p":"h1"}}', "the JSON form")

sk:SetAnimation(0, "walk", true)
Common.Utils.SkeletonSkinUtil.RefreshSkin(sk, desc, false, true, true, cat, true)
check.eq(sk:GetAttachmentName("body"), "body", "the jacket's attachment is shown")
local hair = Common.Utils.SkeletonSkinUtil.GetPaletteColor(sk, "hair")
check.eq(hair[3], 1, "the hair takes the attachment tint stored under its path without the back mark")
check.eq(hair[1], 0, "and not the part tint")
check.eq(#events, 1, "one MERGE_SKIN_COMPLETED")
check.eq(events[1], "MERGE_SKIN_COMPLETED cat", "with the completed object")

Common.Utils.SkeletonSkinUtil.RefreshSkin(sk, desc, true, true, true, nil, false)
check.eq(sk:GetCurrentAnimationName(0), "B_walk", "the back view plays the back animation")
check.eq(Common.Utils.SkeletonSkinUtil.GetCacheCount(), 2, "front and back are two cache entries")
sk:ClearTracks()
check.raises(function() Common.Utils.SkeletonSkinUtil.RefreshSkin(sk, desc, false, true, true, nil, false) end,
  "no animation plays on track 0", "turning with nothing playing is an error")

-- Separated parts: a category missing from the order is a script error, not a silent zero.
local srs = cat:AddComponent(Engine.Skeleton.SkeletonRenderSeparator)
srs:AddPartsRenderer()
Common.Utils.SkeletonSkinUtil.RefreshSeparatorSlot(sk, { {"body"} })
Common.Utils.SkeletonSkinUtil.RefreshSeparatorSlotOrder(sk, srs, sk, {other = 3, body = 9})
check.eq(srs:GetPartsRenderers()[2].sortingOrder, 9, "the body's part takes its order")
check.raises(function() Common.Utils.SkeletonSkinUtil.RefreshSeparatorSlotOrder(sk, srs, sk, {body = 9}) end,
  "no entry \"other\"", "a missing name")

-- Lights: one active season, then lerp 1 shows the new colours at once.
local lights = Engine.SceneObject("lights")
local glm = lights:AddComponent(Game.GlobalLightManager)
local indoor = Engine.SceneObject("indoor"):AddComponent(Game.GlobalLight2D)
local outdoor = Engine.SceneObject("outdoor"):AddComponent(Game.GlobalLight2D)
glm:SetIndoorLight(indoor)
glm:SetOutdoorLight(outdoor)
glm:AddSeason("夏天", true, 0.25, { {time = 8, indoor = Engine.Color(1, 0.5, 0, 1), outdoor = Engine.Color(0, 0, 1, 1), lamps = true} })
glm:AddSeason("冬天", false, 1, {})
local tab = {}
glm:InitLuaData(tab)
check.eq(tab[4], nil, "an inactive season is not handed over")
check.eq(tab[2].lerp, 0.25, "the season's transition speed")
check.eq(tab[2].lights[8].point_light, 1, "street lamps on at eight")
check.near(tab[2].lights[8].indoor.g, 0.5, 1e-6, "the indoor colour")
glm:SetLight(Engine.Color(0, 0, 0, 1), Engine.Color(0, 1, 0, 1), 0, 1)
check.near(indoor.color.r, 0, 1e-6, "lerp 1 shows the new colour at once")
check.eq(glm.lerp > 0, true, "and eases on until the next frame snaps")

-- Seasons: a tree in autumn's skin turns to summer's.
local tree = Engine.SceneObject("tree")
local room = Engine.SceneObject("room")
tree.transform:SetParent(room.transform, false)
local seasonal = tree:AddComponent(Game.SeasonalSkeletonAnimation)
seasonal.initialSkinName = "tree3"
seasonal:InitializeFromJson([[{"bones": [{"name": "root"}],
  "skins": [{"name": "tree1"}, {"name": "tree2"}, {"name": "tree3"}, {"name": "tree4"}],
  "animations": {"1": {}, "2": {}, "3": {}, "4": {}}}]], "tree.skeleton")
Game.SeasonalSkeletonAnimation.Init(2, room)
check.eq(seasonal.skinName, "tree2", "the season's skin")
check.eq(seasonal:GetCurrentAnimationName(0), "2", "the season's loop")
check.raises(function() Game.SeasonalSkeletonAnimation.Init(7, room) end, "season 7 is not 1 to 4", "a season out of range")

check.done()
