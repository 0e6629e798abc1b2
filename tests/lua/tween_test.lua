-- Tweens from scripts: settings chain, frame-exact values and callbacks, sequences, kill by id, and a
-- nil target raising instead of crashing.
local check = require("check")
local T = Engine.Tweens
local Ease = Engine.Tween.Ease

local o = Engine.SceneObject("mover")
local updates, completes = 0, 0
local move = T.DoMove(o.transform, Engine.Vector3(6, 0, 0), 0.1):SetEase(Ease.Linear)
  :OnUpdate(function() updates = updates + 1 end)
  :OnComplete(function() completes = completes + 1 end)
check.near(move.duration, 0.1, 1e-6, "duration")

local order = {}
local s = T.Sequence()
s:AppendCallback(function() order[#order + 1] = "first" end)
  :Append(T.DoScale(o.transform, 2, 0.05):OnComplete(function() order[#order + 1] = "scaled" end))
  :AppendInterval(0.05)
  :AppendCallback(function() order[#order + 1] = "last" end)

local value = 0
T.To(function() return value end, function(v) value = v end, 10, 1):SetId("count"):SetEase(Ease.Linear)

check.raises(function() T.DoMove(nil, Engine.Vector3(1, 1, 1), 1) end, "the target is nil", "nil target")
check.raises(function() T.DoFade(nil, 1, 1) end, nil, "nil graphic")


-- Tweens step after Update: read their values in the next frame's Update.
local frame = 0
local seen = {}
function Update()
  frame = frame + 1
  seen[frame] = o.transform.position.x
  if frame == 4 then
    -- three steps at 1/60 s of a 0.1 s linear move: x = 6 * 3/6 = 3 after the third
    check.near(seen[4], 3, 1e-3, "x after three steps")
    check.eq(T.Kill("count"), 1, "kill by id")
  elseif frame == 8 then
    check.near(o.transform.position.x, 6, 1e-4, "ends at the end value")
    check.eq(updates, 6, "one update a frame for six frames")
    check.eq(completes, 1, "one completion")
    check.eq(table.concat(order, ","), "first,scaled,last", "sequence order")
    check.near(value, 0.5, 1e-4, "the killed tween stopped after its third step")
    check.eq(T.activeCount, 0, "nothing left running")
    check.done()
  end
end
