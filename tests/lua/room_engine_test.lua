-- What the room asks of the engine, from scripts: scalar and vector easing, the seeded random stream,
-- camera space conversions, and tilemaps with their cells, bounds and layout.
local check = require("check")
local V3, V3I = Engine.Vector3, Engine.Vector3Int

-- SmoothDamp: never past the target, a zero smoothing time sets it at once.
local v, vel, over = 0, 0, false
for _ = 1, 200 do
  v, vel = Engine.Mathf.SmoothDamp(v, 10, vel, 0.3, nil, 1 / 60)
  if v > 10 then over = true end
end
check.eq(over, false, "SmoothDamp never passes the target")
check.near(v, 10, 1e-4, "and reaches it")
-- A step that would pass the target (a long frame with velocity toward it) ends exactly on it.
local e, ev = Engine.Mathf.SmoothDamp(9.9, 10, 50, 0.3, nil, 0.5)
check.eq(e, 10, "overshooting step ends on the target")
check.eq(ev, 0, "with no velocity left")
local x, xv = Engine.Mathf.SmoothDamp(3, 7, 5, 0, nil, 1 / 60)
check.eq(x, 7, "zero smoothing time: the target")
check.eq(xv, 0, "zero smoothing time: velocity 0")
x, xv = Engine.Mathf.SmoothDamp(3, 7, 0, -1, Engine.Mathf.Infinity, 1 / 60)
check.eq(x, 7, "negative smoothing time: the target, not infinity")
local p3, v3 = V3(0, 0, 0), V3(0, 0, 0)
local passed = false
for _ = 1, 100 do
  p3, v3 = Engine.Vector3.SmoothDamp(p3, V3(1, 2, 0), v3, 0.1, nil, 0.5)
  if p3.y > 2 then passed = true end
end
check.eq(passed, false, "vector SmoothDamp with long steps never passes the target")
check.near(p3.y, 2, 1e-5, "and reaches it")

-- Slerp of directions: half way from right to up is the diagonal; lengths interpolate.
local s = Engine.Vector3.Slerp(V3(1, 0, 0), V3(0, 2, 0), 0.5)
check.near(s.x, 1.5 * math.cos(math.pi / 4), 1e-5, "Slerp x")
check.near(s.y, 1.5 * math.sin(math.pi / 4), 1e-5, "Slerp y")
check.near(s.magnitude, 1.5, 1e-5, "Slerp length")
local back = Engine.Vector3.Slerp(V3(1, 0, 0), V3(-1, 0, 0), 0.5)
check.near(back.magnitude, 1, 1e-5, "Slerp of opposite vectors keeps the length")
check.near(back.x, 0, 1e-5, "and turns a right angle")

-- Random: repeatable from a seed, ranges as documented.
Engine.Random.InitState(42)
local a = { Engine.Random.Range(-2, 4), Engine.Random.value, Engine.Random.Range(0.5, 1.5) }
Engine.Random.InitState(42)
check.eq(Engine.Random.Range(-2, 4), a[1], "same seed, same integer")
check.eq(Engine.Random.value, a[2], "same seed, same value")
local seen, inRange = {}, true
for _ = 1, 600 do
  local k = Engine.Random.Range(-2, 4)
  seen[k] = true
  if k < -2 or k > 3 or math.type(k) ~= "integer" then inRange = false end
  local f = Engine.Random.Range(0.5, 1.5)
  if f < 0.5 or f > 1.5 then inRange = false end
end
check.eq(inRange, true, "ranges hold")
check.eq(seen[-2] and seen[3] and not seen[4], true, "integer range: min included, max excluded")
check.eq(Engine.Random.Range(5, 5), 5, "empty integer range gives min")

-- Camera space: an orthographic camera of size 5 at (10, 0, -10) on a 1080 x 1920 screen.
local camObj = Engine.SceneObject("cam")
camObj.transform.position = V3(10, 0, -10)
local cam = camObj:AddComponent(Engine.Camera)
cam.orthographic = true
cam.orthographicSize = 5
check.near(cam.aspect, 1080 / 1920, 1e-6, "aspect")
local w = cam:ScreenToWorldPoint(V3(1080, 1920, 10))
check.near(w.x, 10 + 5 * 1080 / 1920, 1e-4, "top-right world x")
check.near(w.y, 5, 1e-4, "top-right world y")
check.near(w.z, 0, 1e-4, "depth 10 in front")
local vp = cam:WorldToViewportPoint(V3(10, 2.5, 0))
check.near(vp.x, 0.5, 1e-5, "viewport x")
check.near(vp.y, 0.75, 1e-5, "viewport y")
check.near(vp.z, 10, 1e-4, "viewport depth")
local round = cam:ViewportToWorldPoint(vp)
check.near(round.y, 2.5, 1e-4, "viewport round trip")
local ray = cam:ScreenPointToRay(V3(540, 960, 0))
check.near(ray.direction.z, 1, 1e-5, "ray looks forward")
check.near(ray.origin.x, 10, 1e-4, "ray through the centre")
cam.orthographic = false
cam.fieldOfView = 90
local persp = cam:ScreenToWorldPoint(V3(540, 1920, 4))
check.near(persp.y, 4, 1e-4, "perspective: top edge at depth 4 is 4 up with a 90 degree view")

-- Tilemaps: cells, bounds, kinds, layout.
local gridObj = Engine.SceneObject("grid")
local grid = gridObj:AddComponent(Engine.Grid)
grid.cellSize = V3(2, 1, 0)
local mapObj = Engine.SceneObject("map")
mapObj.transform:SetParent(gridObj.transform, false)
local map = mapObj:AddComponent(Engine.Tilemap)
local renderer = mapObj:AddComponent(Engine.TilemapRenderer)
check.eq(map.cellBounds.size.x, 0, "empty tilemap: size 0")
local floor = Engine.Tile()
floor.name = "floor"
map:SetTile(V3I(-1, 2, 0), floor)
map:SetTile(V3I(3, 0, 0), floor)
map:SetTile(V3I(1, 1, 0), Engine.TileBase())
local b = map.cellBounds
check.eq(b.xMin, -1, "xMin")
check.eq(b.yMin, 0, "yMin")
check.eq(b.size.x, 5, "width")
check.eq(b.size.y, 3, "height")
check.eq(map:HasTile(V3I(3, 0, 0)), true, "HasTile")
check.eq(map:GetTile(V3I(3, 0, 0)).name, "floor", "GetTile keeps its tile")
check.eq(map:GetTile(V3I(0, 0, 0)), nil, "empty cell")
map:SetTile(V3I(3, 0, 0), nil)
check.eq(map.cellBounds.size.x, 3, "removing a tile shrinks the bounds")
check.eq(renderer.quadCount, 1, "only the plain tile draws")
check.raises(function() map:SetTile(V3I(3000, 3000, 0), floor) end, "more than the 4194304", "a tile stretching the bounds is refused")
check.raises(function() map:SetTile(nil, floor) end, "argument", "nil cell")
local cw = map:CellToWorld(V3I(2, 3, 0))
check.near(cw.x, 4, 1e-5, "rectangle cell to world x")
check.near(cw.y, 3, 1e-5, "rectangle cell to world y")
check.eq(map:WorldToCell(V3(4.5, 3.9, 0)), V3I(2, 3, 0), "world to cell")
grid.cellLayout = Engine.Grid.CellLayout.Isometric
local iso = map:CellToWorld(V3I(1, 0, 0))
check.near(iso.x, 1, 1e-5, "isometric x")
check.near(iso.y, 0.5, 1e-5, "isometric y")
check.eq(map:WorldToCell(map:GetCellCenterWorld(V3I(-3, 4, 0))), V3I(-3, 4, 0), "isometric centre round trip")
renderer.sortOrder = Engine.TilemapRenderer.SortOrder.TopRight
check.eq(renderer.sortOrder, 3, "sort order")
check.raises(function() renderer.sortOrder = 7 end, "0..3", "bad sort order")

check.done()
