-- The room tilemap from scripts: drawing orders, cell numbers, cell listings with wall ends, grouping by
-- layer, run-time tilemaps, the placement marker and the furniture hit test.
local check = require("check")
local V3, V3I = Engine.Vector3, Engine.Vector3Int

-- Drawing orders: the worked table for a room 10 cells high.
local orders = { { 0, 0, 0 }, { -1, -2, 12 }, { -2, -1, 12 }, { -2, -2, 13 }, { 0, -3, 18 }, { 1, 1, -5 }, { 2, 0, -2 } }
for _, c in ipairs(orders) do
  check.eq(TilemapManager.GetOrder(c[1], c[2], 10), c[3], string.format("GetOrder(%d, %d, 10)", c[1], c[2]))
  check.eq(TilemapManager.GetOrder(c[1], c[2], 10), c[3], "the same on every call")
end
-- A room of another height gets its own orders even after the first room's were cached.
check.eq(TilemapManager.GetOrder(-1, -2, 20), (10 + 1) + (10 + 2) - 1, "height 20: its own shell sums")
check.eq(TilemapManager.GetOrder(-1, -2, 10), 12, "height 10 unchanged")
check.eq(TilemapManager.GetTileMapCeilIndex(3, 4, 10), 34, "cell index y + x * size")

Engine.Layers.SetName(20, "Floor")
Engine.Layers.SetName(21, "WallR")
Engine.Layers.SetName(22, "WallL")
Engine.Layers.SetName(23, "Block")
Engine.Layers.SetName(24, "Dotted")

local room = Engine.SceneObject("room")
room:AddComponent(Engine.Grid)
local function tilemap(name, layer, parent)
  local o = Engine.SceneObject(name)
  o.layer = layer
  o.transform:SetParent((parent or room).transform, false)
  return o:AddComponent(Engine.Tilemap)
end
local floor = tilemap("floor", 20)
local wallL = tilemap("wallL", 22)
local wallR = tilemap("wallR", 21)
local hiddenHolder = Engine.SceneObject("hidden")
hiddenHolder.transform:SetParent(room.transform, false)
local blocks = tilemap("blocks", 23, hiddenHolder)
local other = tilemap("other", 0)
local plain = Engine.Tile()
for x = 0, 2 do for y = 0, 1 do floor:SetTile(V3I(x, y, 0), plain) end end
floor:SetTile(V3I(1, 1, 0), Engine.TileBase())  -- another tile kind: an empty cell
-- A left wall along x at y = 3 from x = 0 (the cell (0, 0, 0) is "not set" for the ends) ...
for x = 0, 3 do wallL:SetTile(V3I(x, 3, 0), plain) end
-- ... and a right wall along y at x = 4.
for y = 1, 3 do wallR:SetTile(V3I(4, y, 0), plain) end
blocks:SetTile(V3I(0, 0, 0), plain)

local manager = room:AddComponent(TilemapManager)
manager.maxCeil = Engine.Vector2Int(6, 5)
check.eq(manager.floorLayer, 20, "layer numbers looked up")
hiddenHolder:SetActive(false)
manager:ReCheck()
check.eq(#manager:GetFloors(), 1, "one floor")
check.eq(#manager:GetWalls(), 2, "both walls")
check.eq(#manager:GetBlocks(), 0, "an inactive tilemap is left out")
hiddenHolder:SetActive(true)
manager:ReCheckBlock()
check.eq(#manager:GetBlocks(), 1, "ReCheckBlock finds it")
check.eq(manager:GetTileMapCeilIndexL(2, 3), 13, "index with maxCeil.y 5")
check.eq(manager:GetTileOrderL(-1, -2), TilemapManager.GetOrder(-1, -2, 5), "order with maxCeil.y")

local cells, ends = {}, { untouched = true }
manager:GetGetTilesBlock(floor, cells, ends)
check.eq(#cells, 5, "five plain floor cells")
check.eq(cells[1].x .. "," .. cells[1].y, "0,0", "scan order: x, then y")
check.eq(cells[2].x .. "," .. cells[2].y, "0,1", "second cell")
check.eq(cells[4].x .. "," .. cells[4].y, "2,0", "(1, 1) is skipped")
check.eq(cells[3].idx, 5, "idx = y + x * maxCeil.y")
check.eq(cells[1].tile, plain, "the tile")
check.eq(ends.untouched and ends.min == nil, true, "a floor leaves the ends table untouched")

local lc, le = {}, {}
manager:GetGetTilesBlock(wallL, lc, le)
check.eq(#lc, 4, "left wall cells")
check.eq(le.max, V3I(0, 3, 0), "left wall: max is the first cell")
check.eq(le.min, V3I(3, 3, 0), "left wall: min is the far end of its row")
local rc, re = {}, {}
manager:GetGetTilesBlock(wallR, rc, re)
check.eq(re.max, V3I(4, 1, 0), "right wall: max")
check.eq(re.min, V3I(4, 3, 0), "right wall: min is the far end of its column")

-- A wall through (0, 0): max (0, 0, 0) counts as not set, so the next cell replaces it.
local zwall = tilemap("zwall", 22)
for x = 0, 2 do zwall:SetTile(V3I(x, 0, 0), plain) end
local zc, ze = {}, {}
manager:GetGetTilesBlock(zwall, zc, ze)
check.eq(ze.max, V3I(1, 0, 0), "(0, 0) is replaced")

-- A tilemap standing off height 0 lists its own cells.
local raised = tilemap("raised", 20)
raised.transform.position = V3(0, 7, 3)
raised:SetTile(V3I(1, 1, 0), plain)
local raisedCells = {}
manager:GetGetTilesBlock(raised, raisedCells, {})
check.eq(#raisedCells, 1, "a raised tilemap still lists its cells")

local map, mn, mx = manager:GetGetTiles(wallL, V3I(0, 0, 0), V3I(0, 0, 0))
local count = 0
for k, v in pairs(map) do count = count + 1 end
check.eq(count, 4, "GetGetTiles: four cells")
check.eq(mx, V3I(0, 3, 0), "GetGetTiles: max")
check.eq(mn, V3I(3, 3, 0), "GetGetTiles: min, the far end of the row")
local big = tilemap("big", 20)
big:SetTile(V3I(0, 0, 0), plain)
big:SetTile(V3I(9, 0, 0), plain)
check.raises(function() manager:GetGetTiles(big, V3I(0, 0, 0), V3I(0, 0, 0)) end, "not implemented", "larger than the room")
check.raises(function() manager:GetGetTilesBlock(nil, {}, {}) end, "tilemap is nil", "nil tilemap")
check.eq(manager:GetGetTileBlockByPos(floor, 1, 1), nil, "another tile kind is no tile")
check.eq(manager:GetGetTileBlockByPos(floor, 2, 1), plain, "a plain tile")

-- Run-time tilemaps and sorting layers.
local runtime = Engine.SceneObject("runtime")
manager:AddTileMapComp(runtime, "")
local rr = runtime:GetComponent(Engine.TilemapRenderer)
check.eq(rr.sortingLayerName, "F_DEFAULT_B", "empty name: F_DEFAULT_B")
check.eq(rr.sortOrder, Engine.TilemapRenderer.SortOrder.TopRight, "drawn from the top-right cell")
check.eq(runtime:GetComponent(Engine.Tilemap).tileAnchor, V3(0, 0, 0), "anchor 0")
manager:SetSortingLayer(rr, nil)
check.eq(rr.sortingLayerName, "Default", "no name: Default")
manager:SetSortingLayer(rr, "F_WALL")
check.eq(rr.sortingLayerName, "F_WALL", "named layer")
manager:AddTileMapComp(nil, "x")  -- nothing

-- The placement marker.
local marker = Engine.SceneObject("marker")
for _, n in ipairs({ "up", "center" }) do
  local c = Engine.SceneObject(n)
  c.transform:SetParent(marker.transform, false)
  c:AddComponent(Engine.SpriteRenderer)
end
local holder = marker:AddComponent(PlaceholderTile)
local white, red, blue = Engine.Color(1, 1, 1, 1), Engine.Color(1, 0, 0, 1), Engine.Color(0, 0, 1, 1)
holder:SetData(V3(2, 3, 0), 40, nil, nil, nil, red, blue, white, false)
check.eq(marker.transform.position, V3(2, 3, 0), "moved to the cell")
check.eq(holder.CenterLayer.color, red, "fill colour")
check.eq(holder.CenterLayer.sortingOrder, 40, "centre order")
check.eq(holder.UpLayer.sortingOrder, 140, "stripes above")
local colours = {}
holder:GetColor(colours)
check.eq(colours.center, white, "edge colour without a material: white")
check.eq(colours.up, blue, "up colour")
holder:SetSort(7)
check.eq(holder.UpLayer.sortingOrder, 107, "SetSort")
holder:RotateTileScale()
check.eq(marker.transform.localScale, V3(-1, 1, 1), "mirrored")
holder:RecoverTileScale()
check.eq(marker.transform.localScale, V3(1, 1, 1), "restored")

-- The hit test: empty space gives false and no array.
local objs = {}
local ok, ids = FurnitureData.GetFurnitureIdsByScreenPosition(nil, V3(100, 100, 0), 10, 0, objs)
check.eq(ok, false, "empty space")
check.eq(ids, nil, "no ids")
local sofa = Engine.SceneObject("sofa")
sofa:AddComponent(FurnitureData).m_id = 9000000000
local art = Engine.SceneObject("art")
art.transform:SetParent(sofa.transform, false)
local hitObj = Engine.SceneObject("hit")
hitObj.transform:SetParent(art.transform, false)
hitObj:AddComponent(Engine.BoxCollider2D)
local orphan = Engine.SceneObject("orphan")  -- no parent, no grandparent: skipped, not a crash
orphan:AddComponent(Engine.BoxCollider2D)
ok, ids = FurnitureData.GetFurnitureIdsByScreenPosition(nil, V3(0.2, 0.1, 0), 10, 0, objs)
check.eq(ok, true, "a hit")
check.eq(#ids, 2, "one slot per hit")
local found, zeros = 0, 0
for _, id in ipairs(ids) do
  if id == 9000000000 then found = found + 1 elseif id == 0 then zeros = zeros + 1 end
end
check.eq(found, 1, "the sofa's 64-bit id")
check.eq(zeros, 1, "the orphan's slot stays 0")
check.eq(objs[9000000000], hitObj, "platformObjs[id] is the hit object")
hitObj.layer = 12
objs = {}
ok, ids = FurnitureData.GetFurnitureIdsByScreenPosition(nil, V3(0.2, 0.1, 0), 10, 1 << 12, objs)
check.eq(#ids, 1, "the flag is the layer mask")
check.eq(ids[1], 9000000000, "only the sofa on layer 12")

check.done()
