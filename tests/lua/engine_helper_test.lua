-- The scene-and-space facade from scripts: the worked geometry cases, child search order, layers,
-- polygon simplification, tile listing, touches and bad arguments.
local check = require("check")
local H = Common.Utils.EngineHelper
local V2, V3, V3I = Engine.Vector2, Engine.Vector3, Engine.Vector3Int

-- Geometry, from the worked cases.
check.near(H.GetAngle(V2(1, 0), V2(0, 1)), 90, 1e-3, "GetAngle +90")
check.near(H.GetAngle(V2(0, 1), V2(1, 0)), -90, 1e-3, "GetAngle -90")
check.eq(H.GetAngle(V2(0, 0), V2(1, 0)), 0, "GetAngle with a zero vector")
check.near(H.GetAngle(V2(1, 0), V2(-1, 0)), 180, 1e-3, "GetAngle straight back")
check.eq(H.Cross(V3(1, 0, 0), V3(0, 0, 0)), V3(0, -1, 0), "Cross((1,0,0),(0,0,0))")
check.eq(H.CrossInt(V3I(3, 5, 0), V3I(1, 1, 0)), V3(4, -2, 0), "CrossInt")
check.eq(H.Vector3IntRoundToInt(V3(2.5, 3.5, -2.5)), V3I(2, 4, -2), "round halves to even")
check.eq(H.MoveTowards(V3(0, 0, 0), V3(10, 0, 0), -2), V3(-2, 0, 0), "negative distance moves away")
check.eq(H.MoveTowards(V3(0, 0, 0), V3(3, 4, 0), 5), V3(3, 4, 0), "close enough: the destination")
check.eq(H.MoveTowards(V3(0, 0, 0), V3(3, 4, 0), 1), V3(0.6, 0.8, 0), "one unit along")
check.near(H.GetLength(V3(0, 0, 0), V3(3, 4, 0)), 5, 1e-6, "GetLength")
check.near(H.Vector3IntDistance(V3I(0, 0, 0), V3I(3, 4, 0)), 5, 1e-6, "Vector3IntDistance")
local r = H.PointRotate(V3(2, 1, 0), V3(1, 1, 0), 90)
check.near(r.x, 1, 1e-5, "PointRotate x")
check.near(math.abs(r.y - 1), 1, 1e-5, "PointRotate keeps the radius")
check.eq(H.ColorLerp(H.ColorBlack(), H.ColorWhite(), 2), H.ColorWhite(), "ColorLerp clamps t")
check.eq(H.GetColor("#FF0000"), H.ColorRed(), "#RRGGBB")
check.eq(H.GetColor("#f00"), H.ColorRed(), "#RGB")
check.near(H.GetColor("#00000080").a, 128 / 255, 1e-6, "#RRGGBBAA")
check.eq(H.GetColor("black"), H.ColorBlack(), "a colour name")
check.eq(H.GetColor("#12345"), H.ColorWhite(), "rejected text: white")
check.near(H.MathfPow(2, 10), 1024, 1e-3, "MathfPow")

-- Child search: the direct lookup first at every level, depth first.
local root = Engine.SceneObject("root")
local function child(name, parent)
  local o = Engine.SceneObject(name)
  o.transform:SetParent(parent.transform, false)
  return o
end
local a, b = child("a", root), child("b", root)
local deepA = child("x", child("inner", a))
local xb = child("x", b)
check.eq(H.FindTheChild(root, "x", false), nil, "not recursive: only the direct lookup")
check.eq(H.FindTheChild(root, "x", true), deepA.transform, "the first child's subtree wins")
check.eq(H.FindTheChild(root, "b/x", false), xb.transform, "a path")
check.eq(H.FindTheChild(nil, "x", true), nil, "no parent")
check.eq(H.GetFirstChild(root), a.transform, "first child")
check.raises(function() H.GetFirstChild(nil) end, "obj is nil", "nil object")

-- Layers: the root keeps its layer; ChangeLayer spares "block" and ignores unknown names.
Engine.Layers.SetName(13, "block")
Engine.Layers.SetName(14, "Room")
root.layer = 3
H.SetObjectLayerRecursively(root, 7)
check.eq(root.layer, 3, "the root keeps its layer")
check.eq(deepA.layer, 7, "descendants change")
xb.layer = 13
H.ChangeLayer(root, "NoSuchLayer")
check.eq(root.layer, 3, "unknown layer: nothing")
H.ChangeLayer(root, "Room")
check.eq(root.layer, 14, "ChangeLayer")
check.eq(xb.layer, 13, "objects on block keep it")

-- Components by name.
local cam = H.AddComponent("engine.camera", root)
check.eq(cam, root:GetComponent(Engine.Camera), "resolved ignoring case")
check.eq(H.AddComponent("Camera", root), cam, "an existing one is returned")
check.raises(function() H.AddComponent("NoSuchThing", root) end, "no component class", "unknown type")
check.eq(H.GetObjComponent(root, "Camera"), cam, "GetObjComponent")
check.eq(H.GetObjComponent(root, "PolygonCollider3D"), nil, "a kind that does not exist: nothing")
check.eq(H.GetTheChildComponent(root, "a", "NoSuchCollider"), nil, "nor under a child")
check.raises(function() H.CalculateDistanceY(root, nil) end, "go2 is nil", "nil names the argument")

-- Polygon simplification: a square of 12 points keeps its 4 corners; 3 points stay.
local poly = child("poly", root):AddComponent(Engine.PolygonCollider2D)
poly:SetPath(0, { V2(0, 0), V2(1, 0), V2(2, 0), V2(3, 0), V2(3, 1), V2(3, 2), V2(3, 3), V2(2, 3), V2(1, 3), V2(0, 3), V2(0, 2), V2(0, 1) })
local kept = H.OptimizePolygon2DCollider(poly)
check.eq(#kept, 4, "four corners")
check.eq(#poly:GetPath(0), 4, "the path is replaced")
local tri = child("tri", root):AddComponent(Engine.PolygonCollider2D)
tri:SetPath(0, { V2(0, 0), V2(1, 0), V2(0, 1) })
check.eq(#H.OptimizePolygon2DCollider(tri), 0, "a 3-point path is left and nothing returned")
check.eq(#tri:GetPath(0), 3, "unchanged")
check.eq(#H.KeepLargestPath(tri), 0, "one path: empty, kept")
tri:SetPath(1, { V2(0, 0), V2(5, 0), V2(5, 5) })
local largest = H.KeepLargestPath(tri)
check.eq(#largest, 3, "the largest path")
check.eq(tri.pathCount, 1, "one path left")
check.eq(tri:GetPath(0)[2], V2(5, 0), "it is now path 0")

-- Tile listing: x + y * width, then the bounds; an empty tilemap stores only the bounds.
local mapObj = child("map", root)
mapObj.transform.position = V3(0, 4.7, 0)  -- standing above height 0 still lists its cells
local map = mapObj:AddComponent(Engine.Tilemap)
local t = {}
H.GetGetTilesBlock(map, t)
check.eq(#t, 1, "empty: only the bounds")
check.eq(t[1].size.x, 0, "the bounds at key 1")
local tile = Engine.Tile()
map:SetTile(V3I(-2, 1, 0), tile)
map:SetTile(V3I(0, 2, 0), tile)
t = {}
H.GetGetTilesBlock(map, t)
check.eq(#t, 3, "two tiles and the bounds")
check.eq(t[1].idx, -2 + 1 * 3, "idx = x + y * width, not offset")
check.eq(t[2].x .. "," .. t[2].y, "0,2", "second tile")
check.eq(t[3].xMin, -2, "bounds last")

-- Touch helpers.
local pos = { x = -1 }
H.GetMouseScreenPosition(pos)
check.eq(pos.x, -1, "no touch: left unchanged")
check.eq(H.GetFingerMoveScreen(), false, "no touch: not moving")
check.raises(function() H.AddTrigger(child("bare", root)) end, "no polygon collider", "AddTrigger needs a polygon collider")
H.AddTrigger(nil)
local trig = child("trigger", root)
trig:AddComponent(Engine.PolygonCollider2D)
H.AddTrigger(trig)
check.eq(trig:GetComponent(Engine.PolygonCollider2D).isTrigger, true, "a trigger")
check.eq(trig:GetComponent(Engine.Rigidbody2D).isKinematic, true, "kinematic body")
H.CloseTrigger(trig)
check.eq(trig:GetComponent(Engine.Rigidbody2D), nil, "body destroyed at once")
local seeker, agent = H.AddAStartComp(child("pet", root))
check.eq(seeker ~= nil, true, "a seeker")
check.eq(agent.rotationSpeed, 810, "agent settings")
check.eq(agent.endReachedDistance > 0.049 and agent.endReachedDistance < 0.051, true, "end-reached distance")
check.eq(agent.canSearch, false, "no automatic search")

check.done()
