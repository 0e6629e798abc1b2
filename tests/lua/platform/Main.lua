-- The device layer and the SDK manager as scripts use them, against the desktop native layer: answers
-- come back as "FS_ON_ANDROID_MSG" events on later frames, never inside the call.
local check = require("check")
local host = Common.Utils.LuaManager.Instance
local DeviceUtil = Game.Plat.DeviceUtil
local MsgBridge = Game.Plat.MsgBridge

local events = {}
local function record(name, ...)
  events[#events + 1] = { name = name, ... }
end
local function lastMessage()
  for i = #events, 1, -1 do
    if events[i].name == "FS_ON_ANDROID_MSG" then return MsgBridge.Dic(events[i][1]) end
  end
end

function Awake()
  host:SetDispathcLuaEventFunc(record)
end

local lowMemoryCalls = 0
local order = {}
local auth = {}
local steps = {}

steps[2] = function()
  DeviceUtil.Login(1)
  check.eq(#events, 0, "no answer inside the call")
  -- The base device's ad events are sent at once.
  DeviceUtil.Device:PlayRewardAd()
  check.eq(events[1].name, "EVENT_AD_END", "reward ad event")
  check.eq(events[1][1], 1, "reward ad kind")
  check.eq(events[1][2], 40000, "reward ad value")
  local device = DeviceUtil.Device
  device:RegisterLowMemHandler(function() lowMemoryCalls = lowMemoryCalls + 1 end)
  device:RegisterLowMemHandler(function() lowMemoryCalls = lowMemoryCalls + 100 end)  -- the first stays
  Engine.NativeLayer.RaiseLowMemory()
  check.eq(lowMemoryCalls, 1, "low-memory callback")
  device:RegisterLowMemHandler(nil)
  Engine.NativeLayer.RaiseLowMemory()
  check.eq(lowMemoryCalls, 1, "removed")
  check.eq(MsgBridge.Builder():Add("a", 1):Add("b", nil):Json(), '{"a":1}', "null values are skipped")
  check.eq(MsgBridge.Builder():Json(), "{}", "empty bridge")
  check.raises(function() MsgBridge.Builder():Add("a", 1):Add("a", 2) end, "already been added", "duplicate key")
  check.eq(MsgBridge.Dic('{"x":2}').x, 2, "Dic")
  check.eq(MsgBridge.Dic(nil), nil, "Dic of nothing")
  check.raises(function() MsgBridge.Dic("[1]") end, "not a JSON object", "Dic of an array")
  check.eq(device:GetSoftKeyboardHeight(), 0, "no soft keyboard")
  check.eq(DeviceUtil.GetAppBundleIdentifier(), Engine.Application.identifier, "bundle id")
end

steps[3] = function()
  local login = lastMessage()
  check.eq(login and login.cmd, "onLowMemory", "the low-memory message came last")
  local seen = {}
  for _, e in ipairs(events) do
    if e.name == "FS_ON_ANDROID_MSG" then seen[MsgBridge.Dic(e[1]).cmd] = MsgBridge.Dic(e[1]) end
  end
  check.eq(seen.login and seen.login.code, 0, "log-in answered")
  check.eq(seen.login.userId:sub(1, 6), "guest_", "guest log-in")
  DeviceUtil.UploadGameData("hello", "player1")
end

steps[4] = function()
  check.eq(lastMessage().cmd, "uploadGameData", "upload answered")
  DeviceUtil.RequestGameData("player1")
end

steps[5] = function()
  local m = lastMessage()
  check.eq(m.cmd, "requestGameData", "request answered")
  check.eq(m.data, "aGVsbG8=", "cloud data kept as Base64 text")
  -- SDK manager: the callback runs before the "entry" event; errors reach the scripts once named.
  Game.SDK.SDKManager.Instance:InitVanu(function() order[#order + 1] = "callback" end)
  check.eq(order[1], "callback", "InitVanu called back")
  local ex = Game.SDK.ExceptionManager.Instance
  ex:SetExceptionCallback("LUA_ERROR")
  local before = #events
  Engine.Debug.LogWarning("only a warning")
  check.eq(#events, before, "warnings are not forwarded")
  Engine.Debug.LogError("boom")
  check.eq(events[#events].name, "LUA_ERROR", "errors are forwarded")
  check.eq(events[#events][1], "boom", "with their text")
  ex:SetExceptionCallback(nil)
  Game.SDK.Vanu.GameAuth("name", "110101199003070011", function(ok, text) auth[#auth + 1] = { ok, text } end)
end

steps[6] = function()
  check.eq(#auth, 1, "the real-name check called back once")
  check.eq(auth[1][1], false, "without a service it fails")
  check.eq(auth[1][2], "real-name service not configured", "and says why")
  check.done()
end

local frame = 0
function Update()
  frame = frame + 1
  if steps[frame] then steps[frame]() end
end
