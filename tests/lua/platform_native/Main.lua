-- A log-in, cloud save and load, a rewarded ad and a low-memory warning, each answered as an
-- "FS_ON_ANDROID_MSG" event by whichever native layer the run was given (desktop or --native script).
local check = require("check")
local host = Common.Utils.LuaManager.Instance
local DeviceUtil = Game.Plat.DeviceUtil
local MsgBridge = Game.Plat.MsgBridge

local backend = Engine.NativeLayer.backend
local answers = {}  -- decoded messages in arrival order
local others = 0

function Awake()
  host:SetDispathcLuaEventFunc(function(name, text)
    if name == "FS_ON_ANDROID_MSG" then answers[#answers + 1] = MsgBridge.Dic(text) else others = others + 1 end
  end)
end

-- Each step makes one call and names the answer it waits for; the next step starts once it came.
-- The game's text goes to the native layer as Base64.
local cloudText, cloudBase64 = "hello", "aGVsbG8="
local steps = {
  { function() DeviceUtil.Login(1) end, "login", function(m)
      check.eq(m.code, 0, "log-in succeeded")
      if backend == "script" then check.eq(m.userId, "script_player", "the script answered the log-in")
      else check.eq(m.userId:sub(1, 6), "guest_", "the desktop guest log-in") end
    end },
  { function() DeviceUtil.UploadGameData(cloudText, "player1") end, "uploadGameData", function(m)
      check.eq(m.code, 0, "saved")
      check.eq(m.userId, "player1", "saved for the player")
    end },
  { function() DeviceUtil.RequestGameData("player1") end, "requestGameData", function(m)
      check.eq(m.code, 0, "loaded")
      check.eq(m.data, cloudBase64, "the saved text came back")
    end },
  { function() DeviceUtil.PlayRewardAds() end, "playRewardAds", function(m)
      check.eq(m.code, 0, "the ad completed")
      check.eq(m.rewarded, true, "and rewarded")
    end },
  { function() Engine.NativeLayer.RaiseLowMemory() end, "onLowMemory", function(m)
      check.eq(m.cmd, "onLowMemory", "low-memory warning")
    end },
}

local step, seen, frames = 0, 0, 0
local function start()
  step = step + 1
  if not steps[step] then
    check.eq(#answers, #steps, "one answer per call, no more")
    check.done()
    return
  end
  local before = #answers
  steps[step][1]()
  check.eq(#answers, before, "no answer inside the call")
  frames = 0
end

function Init()
  check.eq(backend, os.getenv("HEARTH_NATIVE_BACKEND") or "desktop", "the backend the run was given")
  start()
end

function Update()
  if step == 0 or not steps[step] then return end
  frames = frames + 1
  -- The desktop ad plays for two seconds of frames; nothing else needs more than a few.
  if frames > 600 then
    check.eq(nil, steps[step][2], "an answer within 600 frames")
    check.done()
    return
  end
  local m = answers[seen + 1]
  if not m then return end
  seen = seen + 1
  check.eq(m.cmd, steps[step][2], "the answer to the call just made")
  steps[step][3](m)
  start()
end
