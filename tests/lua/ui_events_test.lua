-- Touches injected with Engine.Input.SetTouches reach UI listeners through the event system; clip
-- animation from scripts, with a key-frame event that calls a registered method by name.
local check = require("check")

local es = Engine.SceneObject("EventSystem"):AddComponent(Engine.UI.EventSystem)
check.eq(Engine.UI.EventSystem.current, es, "current event system")

local canvas = Engine.SceneObject("Canvas")
canvas:AddComponent(Engine.UI.UiRect)
canvas:AddComponent(Engine.UI.Canvas)
canvas:AddComponent(Engine.UI.CanvasScaler)
canvas:AddComponent(Engine.UI.GraphicRaycaster)

local button = Engine.SceneObject("Start")
local rect = button:AddComponent(Engine.UI.UiRect)
button.transform:SetParent(canvas.transform, false)
rect.sizeDelta = Engine.Vector2(400, 160)
rect.anchoredPosition = Engine.Vector2(0, -400)  -- x 340..740, y 480..640 on 1080 x 1920
button:AddComponent(Engine.UI.Image)
local trigger = button:AddComponent(Engine.UI.EventTrigger)
local Kind = Engine.UI.EventTrigger.EventTriggerType
local seen, clickData = {}, nil
for _, name in ipairs({ "PointerEnter", "PointerDown", "PointerUp", "PointerClick", "PointerExit" }) do
  trigger:AddListener(Kind[name], function(data)
    seen[#seen + 1] = name
    if name == "PointerClick" then clickData = data end
  end)
end

local logo = Engine.SceneObject("Logo")
local anim = logo:AddComponent(Engine.Animation)
anim:AddClip(Engine.AnimationClip.FromJson([==[{"name": "intro", "length": 0.25,
  "curves": [{"property": "localScale.x", "keys": [[0, 0.5], [0.25, 1]]}],
  "events": [{"time": 0.25, "functionName": "Play", "stringParameter": "idle"}]}]==]), "intro")
local idle = Engine.AnimationClip("idle")
idle.wrapMode = Engine.AnimationClip.WrapMode.Loop
idle:SetCurve("", "localPosition.y", Engine.AnimationCurve.Linear(0, 0, 1, 10))
anim:AddClip(idle)
check.eq(anim:GetClipCount(), 2, "two clips")
check.eq(anim:Play("intro"), true, "play intro")

local steps = {
  function() Engine.Input.SetTouches({ { fingerId = 7, x = 540, y = 560, phase = 0 } }) end,
  function() Engine.Input.SetTouches({ { fingerId = 7, x = 541, y = 561, phase = 3 } }) end,
  function() end,
  function()
    check.eq(table.concat(seen, ","), "PointerEnter,PointerDown,PointerUp,PointerClick,PointerExit", "event order")
    check.eq(clickData.pointerId, 7, "pointer id")
    check.near(clickData.position.x, 541, 1e-4, "position")
    check.near(clickData.pressPosition.y, 560, 1e-4, "press position")
    check.eq(clickData.clickCount, 1, "click count")
    check.eq(clickData.pointerPress, nil, "the press ends with the release")
    local data = Engine.UI.PointerEventData(es)
    data.position = Engine.Vector2(600, 500)
    local hits = es:RaycastAll(data)
    check.eq(#hits, 1, "one hit")
    check.eq(hits[1].sceneObject, button, "the button is under the point")
    data.position = Engine.Vector2(10, 10)
    check.eq(#es:RaycastAll(data), 0, "nothing elsewhere")
  end,
}

local frame = 0
function Update()
  frame = frame + 1
  if steps[frame] then steps[frame]() end
  if frame == 40 then
    check.near(logo.transform.localScale.x, 1, 1e-4, "intro ended at full scale")
    check.eq(anim:IsPlaying("intro"), false, "intro done")
    check.eq(anim:IsPlaying("idle"), true, "the key-frame event played the next clip")
    check.eq(anim:GetState("idle").time > 0, true, "idle advances")
    check.done()
  end
end
