-- The animation helpers as scripts use them, frame by frame under --fast: GotoAndStop holding its key
-- frame, Play without cmd on an unauthored clip, the end event arranged once per clip however often
-- Play runs, Event2Lua with a comma key, key-frame events, the animator's clip lengths, a timeline
-- signal calling its method once, and the particle controller's length, spawn notice and end.
local check = require("check")
local AU = Common.Utils.AnimationUtil
local host = Common.Utils.LuaManager.Instance

local events = {}
host:SetDispathcLuaEventFunc(function(name, ...)
  events[#events + 1] = { name = name, args = { ... } }
end)
local function count(name)
  local n = 0
  for _, e in ipairs(events) do if e.name == name then n = n + 1 end end
  return n
end

local clipJson = [==[{ "name": "wave", "length": 0.5,
  "curves": [ { "property": "localPosition.x", "keys": [[0, 0], [0.5, 10]] } ],
  "events": [ { "time": 0.25, "functionName": "AddKeyFrameName", "stringParameter": "middle" } ] }]==]

-- AddAniComp: a new animation with a key-frame event receiver; none when there is one already.
local dancer = Engine.SceneObject("dancer")
local anim = AU.AddAniComp(dancer, false)
check.eq(anim ~= nil, true, "a new animation")
check.eq(dancer:GetComponent("Common.Utils.AnimaitonKeyFrameEvents") ~= nil, true, "with the receiver")
check.eq(AU.AddAniComp(dancer, false), nil, "none the second time")
local clip = Engine.AnimationClip.FromJson(clipJson)
AU.AddAniToAnimations(anim, clip, "wave")
AU.AddAniToAnimations(anim, Engine.AnimationClip.FromJson('{"name": "other"}'), "wave")
check.eq(anim:GetClip("wave"), clip, "a clip of that name is kept")
local found, first = AU.GetFirstClipName(anim)
check.eq(found, true, "GetFirstClipName")
check.eq(first, "wave", "the first clip's name")

-- GotoAndStop: held at the key frame with speed 0; the start key's event name.
local id = tostring(dancer.id)
check.eq(AU.GotoAndStop(anim, "wave", "middle", true), id .. "_anim_start_callback", "GotoAndStop's event")
check.eq(AU.GetAnimationState(anim, "wave").speed, 0, "speed 0")
-- Play without cmd on an unauthored clip: nil, and no clip event added.
local other = Engine.SceneObject("other")
local anim2 = AU.AddAniComp(other, false)
local clip2 = Engine.AnimationClip.FromJson(clipJson)
AU.AddAniToAnimations(anim2, clip2, "wave")
check.eq(AU.Play(anim2, "wave", false, 1, nil), nil, "no cmd: nil")
check.eq(#clip2:GetEvents(), 1, "no event added")
-- Played three times with cmd: one end event on the shared clip, one script event at the end.
local endName
for _ = 1, 3 do endName = AU.GotoAndPlay(anim2, "wave", nil, true) end
check.eq(endName, tostring(other.id) .. "_anim_end_callback", "the end event's name")
check.eq(#clip2:GetEvents(), 2, "the end event added once")
check.eq(AU.Play(anim2, "missing", true, 1, nil), nil, "a missing clip")

-- Key-frame events and Event2Lua.
check.eq(AU.AddKeyFrameEvent(nil, "x"), nil, "nil object")
local receiver = dancer:GetComponent("Common.Utils.AnimaitonKeyFrameEvents")
check.eq(AU.AddKeyFrameEvent(dancer, "_hit"), id .. "_hit", "key-frame event name")
receiver:Event2Lua("_hit")
check.eq(count(id .. "_hit"), 1, "a registered key sends its event name")
check.eq(events[#events].args[1], receiver, "with the component")
receiver:Event2Lua("JUMP,3")
check.eq(events[#events].name, "JUMP", "an unregistered key sends its first part")
check.eq(events[#events].args[1], dancer, "with the object")
check.eq(table.concat(events[#events].args[2], "|"), "JUMP|3", "and all the parts")
check.raises(function() AU.Play(nil, "wave", true, 1, nil) end, "anim is nil", "nil animation")

-- The animator's clip lengths.
local pet = Engine.SceneObject("pet")
local animator = pet:AddComponent(Engine.Animator)
animator.controller = Engine.AnimatorController.FromJson([==[{ "parameters": {"Action": 0},
  "states": [ {"name": "idle", "clip": {"name": "idle", "length": 2}}, {"name": "run", "clip": {"name": "run", "length": 0.75}} ] }]==])
check.near(AU.GetAnimatorLength(animator, "run"), 0.75, 1e-6, "GetAnimatorLength")
check.eq(AU.GetAnimatorLength(animator, "fly"), 0, "no such clip")
check.eq(AU.GetAnimatorLength(nil, "run"), 0, "no animator")
receiver:SetAnimatorAction(3)  -- the dancer has no animator: nothing
pet:AddComponent("Common.Utils.AnimaitonKeyFrameEvents"):SetAnimatorAction(2)
check.eq(animator:GetInteger("Action"), 2, "SetAnimatorAction")

-- A timeline whose signal calls TL_End on the receiver once.
local stage = Engine.SceneObject("stage")
stage:AddComponent("Common.Utils.AnimaitonKeyFrameEvents")
local director = stage:AddComponent(Engine.TimelineDirector)
director.asset = Engine.TimelineAsset.FromJson('{"tracks": [{"type": "signal", "signals": [{"time": 0.1, "method": "TL_End"}]}]}')

-- Particle controller.
local fx = Engine.SceneObject("sparkle")
local ps = fx:AddComponent(Engine.ParticleSystem)
ps.loop = false
ps.duration = 0.2
ps.startLifetime = 0.1
ps.rateOverTime = 60
local pc = fx:AddComponent("Common.Utils.ParticleController")
check.near(pc:GetLength(), 0.2, 1e-6, "an emitting system: delay + max(duration, lifetime)")
local looper = Engine.SceneObject("looper")
looper.transform:SetParent(fx.transform, false)
looper:AddComponent(Engine.ParticleSystem).loop = true
check.eq(pc:GetLength(), -1, "a looping system makes it -1")
looper:SetActive(false)
check.near(pc:GetLength(), 0.2, 1e-6, "inactive descendants do not count")
local spawned = 0
pc:AddStartCallback(function() spawned = spawned + 1 end)
pc:PlayOnce()

local frame = 0
function Update()
  frame = frame + 1
  if frame == 10 then
    check.near(dancer.transform.localPosition.x, 5, 1e-4, "held at the key frame")
    check.near(AU.GetAnimationState(anim, "wave").time, 0.25, 1e-6, "at the key frame's time")
  elseif frame == 40 then
    check.eq(count(endName), 1, "the end event once")
    check.eq(count("CMD_END"), 1, "the signal called TL_End once")
    check.eq(spawned, 1, "the spawn callback once")
    check.eq(fx.active, false, "PlayOnce switched the effect off at its end")
    check.done()
  end
end
