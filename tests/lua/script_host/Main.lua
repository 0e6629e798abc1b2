-- The script host's own suite: this folder is the script bundle (`hearth exec --scripts`), and Main walks
-- through restarts, module reloads, errors in Main and events before and after a dispatcher is set.
-- The Lua state survives restarts, so the suite keeps its progress in one global table.
local check = require("check")  -- not in the bundle: found by the runtime's own searchers
local host = Common.Utils.LuaManager.Instance

suite = suite or { loads = 0, awakes = 0, inits = 0, frame = 0, events = {}, pauses = {} }
suite.loads = suite.loads + 1
if suite.failMain then error("Main refuses to start") end

local function record(...)
  local parts = {}
  for i = 1, select("#", ...) do parts[i] = tostring((select(i, ...))) end
  suite.events[#suite.events + 1] = table.concat(parts, " ")
end

function Awake()
  suite.awakes = suite.awakes + 1
  if suite.awakes == 1 then
    host:DispathcLuaEvent("EARLY", 1)  -- no dispatcher yet: dropped
    host:SetDispathcLuaEventFunc(record)
    host:DispathcLuaEvent("LATE", 1, 2.5, true)
  end
end

function Init() suite.inits = suite.inits + 1 end

function Pause(paused) suite.pauses[#suite.pauses + 1] = paused end

local steps = {}

-- Lifecycle so far, and the modules of the bundle.
steps[2] = function()
  check.eq(suite.awakes, 1, "Awake once")
  check.eq(suite.inits, 1, "Init once")
  check.eq(host.bInitCompleted, true, "bInitCompleted")
  check.eq(host.m_total, 3, "files in the bundle")
  check.eq(require("Game.Counter").loads, 1, "module required")
  check.eq(require("Game.Counter").loads, 1, "module cached by require")
  host:UnloadModule("Game.Counter")
  check.eq(require("Game.Counter").loads, 2, "module run afresh after UnloadModule")
  host:ReloadModule("Assets/Scripts/Game/Counter.txt")
  check.eq(counterLoads, 3, "ReloadModule runs the cached text")
  check.raises(function() host:ReloadModule("Assets/Scripts/Game/Nothing.txt") end, "was not present", "ReloadModule of a missing key")
  check.raises(function() require("Game.Nothing") end, "no script cached for module 'Game.Nothing'", "missing module")
  host:SafeDoString("error('swallowed')")  -- logged, not raised
  check.eq(suite.events[1], "LATE 1 2.5 true", "dispatcher got the values in order")
  check.eq(#suite.events, 1, "the event before the dispatcher was dropped")
end

-- An error in Main passes on to the caller and leaves the running scripts as they were.
steps[3] = function()
  suite.failMain = true
  check.raises(function() host:ReStartGame() end, "Main refuses to start", "ReStartGame with a failing Main")
  check.eq(host.bInitCompleted, true, "still initialised")
  suite.failMain = false
  host:ReStartGame()
  check.eq(suite.awakes, 2, "ReStartGame runs Awake again")
end

-- Calls into a destroyed object raise a script error; the host goes on.
steps[4] = function()
  suite.doomed = Engine.SceneObject("doomed")
  Engine.Object.Destroy(suite.doomed)
end
steps[5] = function()
  check.eq(Engine.IsNull(suite.doomed), true, "destroyed object tests null")
  check.raises(function() suite.doomed:SetActive(true) end, "destroyed", "call into a destroyed object")
  Common.Utils.LuaManager.InjectPause(true)
  Common.Utils.LuaManager.InjectPause(false)
  check.eq(table.concat({ tostring(suite.pauses[1]), tostring(suite.pauses[2]) }, ","), "true,false", "Pause and resume")
  -- A full restart: the bundle again, the same Lua state.
  suite.marker = "kept"
  host:RestartLua()
end

steps[10] = function()
  check.eq(suite.awakes, 3, "the restart ran Awake")
  check.eq(suite.inits, 1, "Init only once per manager")
  check.eq(suite.marker, "kept", "globals survive a restart")
  check.eq(require("Game.Counter").loads, 4, "the restart unloaded the bundle's modules")
  host:DispathcLuaEvent("AFTER_RESTART")
  check.eq(suite.events[#suite.events], "AFTER_RESTART", "the dispatcher stays across restarts")
  check.done()
end

function Update(dt)
  suite.frame = suite.frame + 1
  local step = steps[suite.frame]
  if step then step() end
end
