-- The tween facade as scripts use it, frame by frame under --fast (1/60 s frames): TweenScale's
-- "_UPDATE" events then one `cmd`, an empty `cmd` sending nothing, the slider run's id, TweenMoveY's
-- end, the fly-to-target icon, the tip note, authored tweens, and nil objects raising.
local check = require("check")
local TU = Common.Utils.TweenUtil
local host = Common.Utils.LuaManager.Instance

local events = {}
host:SetDispathcLuaEventFunc(function(name, ...)
  events[#events + 1] = { name = name, n = select("#", ...), args = { ... } }
end)
local function count(name)
  local n = 0
  for _, e in ipairs(events) do if e.name == name then n = n + 1 end end
  return n
end
local function index(name)
  for i, e in ipairs(events) do if e.name == name then return i end end
end

local function ui(name)
  local o = Engine.SceneObject(name)
  o:AddComponent(Engine.UI.UiRect)
  return o
end

-- TweenScale: 0.5 s is 30 frames, each with "grow_UPDATE", then "grow" once.
local box = Engine.SceneObject("box")
TU.TweenScale(box.transform, Engine.Vector3(2, 2, 2), 0.5, "grow")
-- TweenMoveUI with an empty cmd: nothing at its end.
local panel = ui("panel")
TU.TweenMoveUI(panel, Engine.Vector3(10, 0, 0), 0.1, "")
-- TweenMoveY: relative to its start, so from y = 5 it ends at 2 * 5 + 60.
local riser = Engine.SceneObject("riser")
riser.transform.position = Engine.Vector3(0, 5, 0)
TU.TweenMoveY(riser, "risen")
-- The slider run: the slider's id, the same on every call, in the event-name place.
local slider = ui("slider"):AddComponent(Engine.UI.Slider)
slider.maxValue = 10
local id = TU.DoUISliderValueChange(slider, 10, 0.1)
check.eq(TU.DoUISliderValueChange(slider, 10, 0.1), id, "same id for the same slider")
check.eq(math.type(id), "integer", "the id is an integer")
-- The fly-to-target icon ends at the goal and hides itself, then sends its cmd.
local coin = Engine.SceneObject("coin")
local counter = Engine.SceneObject("counter")
counter.transform.position = Engine.Vector3(5, 5, 0)
TU.DoFlyIconsMove(coin, Engine.Vector3(0, 0, 0), counter, "coin_in")
-- An icon destroyed on its way: its flight ends without the event.
local lost = Engine.SceneObject("lost")
TU.DoFlyIconsMove(lost, Engine.Vector3(0, 0, 0), counter, "lost_in")
-- The tip: up to local y 100 in 0.5 while its text fades out in 1; cmd at the sequence's end.
local tip = ui("tip")
local text = tip:AddComponent(Engine.UI.Text)
TU.DoTipsNote(tip, text, "tip_done")

check.raises(function() TU.TweenMove(nil, Engine.Vector3(1, 1, 1), 1, "x", false) end, "go is nil", "nil go")
check.raises(function() TU.PlayTween(box, "x") end, "no configured tween", "no authored tween")
TU.TweenImageFillAmountUI(nil, 1, 1, "never")  -- a missing image is ignored

local frame = 0
function Update()
  frame = frame + 1
  if frame == 3 then
    Engine.Object.Destroy(lost)
  elseif frame == 31 then
    check.eq(count("grow_UPDATE"), 30, "an update event on each of the 30 frames")
    check.eq(count("grow"), 1, "the end once")
    check.eq(index("grow"), #events > 0 and (function()
      local last
      for i, e in ipairs(events) do if e.name == "grow_UPDATE" then last = i end end
      return last + 1
    end)(), "the end right after the last update")
    check.near(box.transform.localScale.x, 2, 1e-5, "scaled")
    check.eq(count(""), 0, "an empty cmd sends nothing")
    check.near(panel.transform.position.x, 10, 1e-4, "the UI move arrived")
    check.eq(count("coin_in"), 0, "the icon is still flying (0.55 s)")
    local updates, ends, lastValue = 0, 0
    for _, e in ipairs(events) do
      if e.name == id and e.n == 1 then updates = updates + 1; lastValue = e.args[1] end
      if e.name == id and e.n == 0 then ends = ends + 1 end
    end
    check.eq(updates, 12, "the slider's value every frame of both runs")
    check.eq(ends, 2, "and its id alone at each end")
    check.near(lastValue, 10, 1e-4, "the last value sent")
    check.eq(count("tip_done"), 0, "the tip is still fading")
  elseif frame == 61 then
    check.near(tip.transform.localPosition.y, 100, 1e-4, "the tip rose to 100")
    check.near(text.color.a, 0, 1e-4, "and faded out")
    check.eq(count("tip_done"), 1, "the tip's cmd")
    check.eq(count("coin_in"), 1, "the icon's cmd")
    check.eq(count("lost_in"), 0, "no event for the destroyed icon")
    check.eq(coin.active, false, "the icon hid itself")
    check.near(coin.transform.position.x, 5, 1e-4, "the icon reached the goal")
    check.eq(count("risen"), 1, "the rise's cmd")
    check.near(riser.transform.position.y, 70, 1e-3, "TweenMoveY ends at twice the start plus 60")
    check.done()
  end
end
