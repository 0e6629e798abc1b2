-- The engine as scripts see it: objects, components, transforms, values, input, time, preferences.
local check = require("check")

local root = Engine.SceneObject("root")
local child = Engine.SceneObject("child")
child.transform:SetParent(root.transform, false)
check.eq(root.transform.childCount, 1, "childCount")
check.eq(root.transform:GetChild(0), child.transform, "GetChild(0)")
check.eq(root.transform:Find("child").sceneObject, child, "Find")
check.eq(Engine.SceneObject.Find("root/child"), child, "Find by path")
check.eq(child.transform.parent, root.transform, "parent")

root.transform.localPosition = Engine.Vector3(1, 2, 3)
root.transform.euler = Engine.Vector3(0, 90, 0)
child.transform.localPosition = Engine.Vector3(0, 0, 2)
local p = child.transform.position
check.near(p.x, 3, 1e-4, "child world x")
check.near(p.z, 3, 1e-4, "child world z")
check.near(root.transform.euler.y, 90, 1e-3, "euler y")

root.tag = "Player"
root.layer = 5
check.eq(root.tag, "Player", "tag")
check.eq(root.layer, 5, "layer")
check.eq(root.layerName, "UI", "layer by name")
root.layerName = "Default"
check.eq(root.layer, 0, "layer set by name")
check.raises(function() root.layerName = "Nowhere" end, "no layer is named", "unknown layer name")
Engine.Layers.SetName(8, "Furniture")
check.eq(Engine.Layers.NameToLayer("Furniture"), 8, "named layer")
check.eq(math.type(root.id), "integer", "id is an integer")
root:SetActive(false)
check.eq(root.active, false, "active")
check.eq(child.activeInTree, false, "activeInTree follows the parent")
root:SetActive(true)

local b = child:AddComponent(Engine.Behaviour)
check.eq(child:GetComponent("Behaviour"), b, "GetComponent by name")
check.eq(child:GetComponent(Engine.Behaviour), b, "GetComponent by class")
check.eq(b.sceneObject, child, "component's sceneObject")
check.eq(b.enabled, true, "enabled")
b.enabled = false
check.eq(b.enabled, false, "enabled written")

local v = Engine.Vector3(1, 2, 3)
local w = v * 2 - Engine.Vector3(1, 1, 1)
check.eq(w, Engine.Vector3(1, 3, 5), "vector arithmetic")
check.near(Engine.Vector3(3, 4, 0).magnitude, 5, 1e-6, "magnitude")
check.eq(Engine.Vector2(1, 2).y, 2.0, "Vector2")
local c = Engine.Color(1, 0.5, 0)
check.eq(c.a, 1.0, "Color alpha defaults to 1")
local copy = v
copy.x = 10
check.eq(v.x, 10.0, "a value box is one object in Lua; arithmetic makes new ones")

check.eq(Engine.Screen.width, 1080, "screen width")
check.eq(Engine.Screen.height, 1920, "screen height")
check.eq(Engine.Screen.safeArea.height, 1920.0, "safe area")

Engine.Prefs.SetString("k", "v")
Engine.Prefs.SetInt("n", 42)
check.eq(Engine.Prefs.GetString("k"), "v", "prefs text")
check.eq(Engine.Prefs.GetInt("n"), 42, "prefs integer")
check.eq(Engine.Prefs.HasKey("n"), true, "prefs has")
Engine.Prefs.DeleteKey("n")
check.eq(Engine.Prefs.HasKey("n"), false, "prefs delete")
check.eq(Engine.Prefs.GetInt("n", 7), 7, "prefs fallback")

check.raises(function() return root.nothing.x end, nil, "indexing nil member")
check.raises(function() root:SetActive("yes") end, "bad argument", "wrong argument kind")

local clone = Engine.Object.Instantiate(root, nil)
check.eq(clone.name, "root", "clone name")
check.eq(clone.transform.childCount, 1, "clone children")
check.eq(clone.transform:GetChild(0):GetComponent(Engine.Behaviour).enabled, false, "clone copies fields")

-- Value equality from scripts: every value type with a documented == has the metamethod.
local equalities = {
  { "Vector2", Engine.Vector2(1, 2), Engine.Vector2(1, 2), Engine.Vector2(1, 2.5) },
  { "Vector3", Engine.Vector3(1, 2, 3), Engine.Vector3(1, 2, 3), Engine.Vector3(1, 2, 4) },
  { "Vector4", Engine.Vector4(1, 2, 3, 4), Engine.Vector4(1, 2, 3, 4), Engine.Vector4(1, 2, 3, 5) },
  { "Vector2Int", Engine.Vector2Int(1, 2), Engine.Vector2Int(1, 2), Engine.Vector2Int(2, 1) },
  { "Vector3Int", Engine.Vector3Int(1, 2, 3), Engine.Vector3Int(1, 2, 3), Engine.Vector3Int(1, 2, 0) },
  { "Color", Engine.Color(1, 0.5, 0), Engine.Color(1, 0.5, 0), Engine.Color(1, 0.5, 0, 0.5) },
  { "Rect", Engine.Rect(1, 2, 3, 4), Engine.Rect(1, 2, 3, 4), Engine.Rect(1, 2, 3, 5) },
  { "Quaternion", Engine.Quaternion.Euler(0, 90, 0), Engine.Quaternion.Euler(0, 90, 0), Engine.Quaternion.Euler(0, 91, 0) },
}
for _, case in ipairs(equalities) do
  local name, a, same, other = case[1], case[2], case[3], case[4]
  check.eq(a == same, true, name .. " equal to an equal value")
  check.eq(a == other, false, name .. " not equal to another value")
end
local q = Engine.Quaternion.Euler(0, 90, 0)
check.eq(q == Engine.Quaternion(-q.x, -q.y, -q.z, -q.w), true, "q and -q are one rotation")
check.eq(Engine.Quaternion.Euler(0, 90, 0) == Engine.Quaternion.AngleAxis(90, Engine.Vector3.up), true,
         "the same rotation built two ways")

-- Ray casts: (true, hit) on a hit, (false, nil) on a miss, with and without the optional arguments.
local target = Engine.SceneObject("ray target")
target.transform.position = Engine.Vector3(0, 0, 10)
target:AddComponent(Engine.BoxCollider)
local casts = {
  { "hit, all arguments", { Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, 1), 100, Engine.Physics.DefaultRaycastLayers }, 9.5 },
  { "hit, distance given", { Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, 1), 100 }, 9.5 },
  { "hit, no options", { Engine.Vector3(0, 0, 2), Engine.Vector3(0, 0, 1) }, 7.5 },
  { "miss, pointing away", { Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, -1), 55 }, nil },
  { "miss, too short", { Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, 1), 5 }, nil },
  { "miss, masked out", { Engine.Vector3(0, 0, 0), Engine.Vector3(0, 0, 1), 100, 1 << 9 }, nil },
}
for _, case in ipairs(casts) do
  local name, args, distance = case[1], case[2], case[3]
  local results = table.pack(Engine.Physics.Raycast(table.unpack(args)))
  check.eq(results.n, 2, name .. ": two results")
  check.eq(results[1], distance ~= nil, name .. ": hit flag")
  if distance then
    local hit = results[2]
    check.near(hit.distance, distance, 1e-4, name .. ": distance")
    check.eq(hit.collider.sceneObject, target, name .. ": collider")
    check.eq(hit.transform, target.transform, name .. ": transform")
    check.near(hit.point.z, 9.5, 1e-4, name .. ": point")
    check.eq(hit.normal, Engine.Vector3(0, 0, -1), name .. ": normal")
  else
    check.eq(results[2], nil, name .. ": no hit info")
  end
end
Engine.Object.DestroyImmediate(target)

-- Frames: destruction at the end of the frame, injected input for the next frame.
local frame = 0
local startFrame = Engine.Time.frame
Engine.Object.Destroy(clone)
check.eq(Engine.IsNull(clone), false, "destroy waits for the end of the frame")
Engine.Input.SetTouches({ { fingerId = 3, x = 10, y = 20, phase = 0 } })
Engine.Input.SetKey("space", true)
function Update(dt)
  frame = frame + 1
  if frame == 1 then
    check.eq(Engine.IsNull(clone), false, "still there during the frame it was destroyed in")
    check.eq(Engine.Input.touchCount, 1, "touch this frame")
    check.eq(Engine.Input.GetTouch(0).fingerId, 3, "touch finger")
    check.eq(Engine.Input.GetKeyDown("space"), true, "key down")
    check.near(dt, 1 / 60, 1e-6, "frame time")
  elseif frame == 2 then
    check.eq(Engine.IsNull(clone), true, "gone after that frame")
    check.eq(Engine.Input.touchCount, 0, "touches hold one frame")
    check.eq(Engine.Input.GetKey("space"), true, "key held")
    check.eq(Engine.Input.GetKeyDown("space"), false, "key down only once")
    check.eq(Engine.Time.frame, startFrame + 2, "frame counter")
    check.done()
  end
end
