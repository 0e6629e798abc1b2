-- The sample game's entry script: the script host requires it after the preload, calls Awake, then
-- Init once and Update every frame.
local Pets = require("Game.Pets")

function Awake()
  print("sample game: Awake, pets " .. table.concat(Pets.list, ","))
end

function Init()
  print("sample game: Init")
end

local frames = 0
function Update(dt)
  frames = frames + 1
  if frames == 3 then print("sample game: Update x3") end
end
