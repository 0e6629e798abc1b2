-- The sample game's entry script: the script host requires it after the preload, calls Awake, then
-- Init once and Update every frame. It builds the room screen from its template, says where the bed
-- is, and reacts to a tap on it.
local Pets = require("Game.Pets")
local PetTalk = require("Game.PetTalk")
local R = Common.Utils.ResManager.Instance
local Host = Common.Utils.LuaManager.Instance

local room = {}  -- owner of the room's loads
local taps = 0

-- Every event the host or the game raises comes through here.
local function dispatch(event, ...)
  if event == "ROOM_READY" then
    print("sample game: the room is ready")
  elseif event == "ROOM_TAPPED" then
    print("sample game: the bed was tapped " .. tostring((...)) .. " time(s)")
  end
end

local function screenCentre(go)
  local rect = go.transform
  local p = rect.position
  return math.floor(p.x + 0.5), math.floor(p.y + 0.5)
end

local function buildRoom(screen)
  if not screen then
    print("sample game: the room template did not load")
    return
  end
  screen.transform:SetParent(Game.GameDefine.UICanvas.transform, false)
  local status = screen.transform:Find("Status"):GetComponent(Engine.UI.Text)
  local bed = screen.transform:Find("Bed")
  local furniture = {}
  for i = 0, screen.transform.childCount - 1 do
    local name = screen.transform:GetChild(i).sceneObject.name
    if name ~= "Title" and name ~= "Status" then furniture[#furniture + 1] = name end
  end
  print("sample game: room screen built with " .. table.concat(furniture, ", "))
  local x, y = screenCentre(bed.sceneObject)
  print(string.format("sample game: tap the bed at (%d, %d)", x, y))
  bed.sceneObject:GetComponent(Engine.UI.Button).onClick:AddListener(function()
    taps = taps + 1
    status.text = "The bed is made (" .. taps .. ")"
    print("sample game: making the bed")
    Host:DispathcLuaEvent("ROOM_TAPPED", taps)
  end)
  Host:DispathcLuaEvent("ROOM_READY")
  -- Then a word with the pet: the first option offered (the treat when the pet is not yet in the mood).
  PetTalk.Start(screen.transform, function(indices, texts) return indices[1] end)
end

function Awake()
  print("sample game: Awake, pets " .. table.concat(Pets.list, ","))
  Host:SetDispathcLuaEventFunc(dispatch)
end

function Init()
  print("sample game: Init")
  if not Game.GameLauncher.IsNull then Game.GameLauncher.Instance:Hide() end
  R:LuaAPI_LoadInstantiateObject("Assets/Res/Prefabs/RoomScreen.prefab", room, buildRoom)
end

local frames = 0
function Update(dt)
  frames = frames + 1
  if frames == 3 then print("sample game: Update x3") end
end
