-- The UI toolkit as scripts use it: a screen built in Lua, a tapped button, text metrics, controls' values
-- and events, layout, and errors for bad values.
local check = require("check")

local canvasObj = Engine.SceneObject("UICanvas")
canvasObj:AddComponent(Engine.UI.UiRect)
local canvas = canvasObj:AddComponent(Engine.UI.Canvas)
local scaler = canvasObj:AddComponent(Engine.UI.CanvasScaler)
scaler.referenceResolution = Engine.Vector2(1080, 1920)
canvasObj:AddComponent("Engine.UI.GraphicRaycaster")
Engine.SceneObject("EventSystem"):AddComponent("Engine.UI.EventSystem")

local function child(name, parent)
  local o = Engine.SceneObject(name)
  local r = o:AddComponent(Engine.UI.UiRect)
  r:SetParent(parent.transform, false)
  return o, r
end

-- A 400 x 160 button at the bottom centre, 100 up: screen x 340..740, y 100..260.
local btnObj, btnRect = child("Start", canvasObj)
btnRect.anchorMin = Engine.Vector2(0.5, 0)
btnRect.anchorMax = Engine.Vector2(0.5, 0)
btnRect.pivot = Engine.Vector2(0.5, 0)
btnRect.sizeDelta = Engine.Vector2(400, 160)
btnRect.anchoredPosition = Engine.Vector2(0, 100)
local corners = btnRect:GetWorldCorners()
check.near(corners[1].x, 340, 1e-3, "bottom-left x")
check.near(corners[1].y, 100, 1e-3, "bottom-left y")
check.near(corners[3].x, 740, 1e-3, "top-right x")
check.near(btnRect.rect.width, 400, 1e-3, "rect width")
local image = btnObj:AddComponent(Engine.UI.Image)
image.type = Engine.UI.Image.Type.Filled
image.fillMethod = Engine.UI.Image.FillMethod.Horizontal
image.fillAmount = 0.5
check.eq(image.quadCount, 1, "filled image quad")
local button = btnObj:AddComponent(Engine.UI.Button)
local clicks = 0
local id = button.onClick:AddListener(function() clicks = clicks + 1 end)
check.eq(button.onClick.listenerCount, 1, "one listener")

-- Text on the system's CJK font.
local labelObj, labelRect = child("Label", btnObj)
labelRect.sizeDelta = Engine.Vector2(90, 100)
local label = labelObj:AddComponent(Engine.UI.Text)
label.fontSize = 20
label.text = "开始游戏吧朋友"
label.raycastTarget = false
check.eq(label.lineCount, 2, "seven ideographs in 90 make two lines")
check.near(label.preferredWidth, 140, 1e-3, "preferred width")
local first, height, top = label:GetLine(1)
check.eq(first, 4, "second line starts at the fifth character")
local x, y, w = label:GetCharacter(5)
check.near(w, 20, 1e-3, "ideograph width")
check.raises(function() label.alignment = 12 end, "alignment must be 0..8", "bad alignment")
check.raises(function() label:GetLine(9) end, "no line 9", "missing line")
label.alignment = Engine.UI.Text.TextAnchor.MiddleCenter
check.eq(label.alignment, 4, "alignment enum")

-- A slider and its event.
local sliderObj, sliderRect = child("Volume", canvasObj)
local slider = sliderObj:AddComponent(Engine.UI.Slider)
slider.maxValue = 10
local seen
slider.onValueChanged:AddListener(function(v) seen = v end)
slider.value = 4
check.eq(seen, 4.0, "slider event")
slider.value = 40
check.eq(slider.value, 10.0, "clamped")
check.near(slider.normalizedValue, 1, 1e-6, "normalized")

-- A vertical list laid out by a group.
local listObj, listRect = child("List", canvasObj)
listRect.sizeDelta = Engine.Vector2(200, 300)
local column = listObj:AddComponent(Engine.UI.VerticalLayoutGroup)
column.spacing = 10
column.childForceExpandHeight = false
for i = 1, 3 do
  local item = child("Item" .. i, listObj)
  item:AddComponent(Engine.UI.LayoutElement).preferredHeight = 50
end
canvas:ForceUpdateCanvas()
check.near(listObj.transform:GetChild(2).rect.height, 50, 1e-3, "item height")
check.near(listObj.transform:GetChild(2).anchoredPosition.y, -(50 + 10) * 2 - 25, 1e-3, "third item's place")

-- Taps over frames reach the button; a tap elsewhere does not.
local frame = 0
function Update()
  frame = frame + 1
  if frame == 1 then
    Engine.Input.SetTouches({ { fingerId = 0, x = 540, y = 180, phase = 0 } })
  elseif frame == 2 then
    Engine.Input.SetTouches({ { fingerId = 0, x = 540, y = 180, phase = 3 } })
  elseif frame == 4 then
    -- The release injected in frame 2 reaches the event system in frame 3, after this Update ran.
    check.eq(clicks, 1, "tap clicks the button")
    Engine.Input.SetTouches({ { fingerId = 0, x = 100, y = 1800, phase = 0 } })
  elseif frame == 5 then
    Engine.Input.SetTouches({ { fingerId = 0, x = 100, y = 1800, phase = 3 } })
  elseif frame == 7 then
    check.eq(clicks, 1, "a tap elsewhere does not")
    check.eq(button.onClick:RemoveListener(id), true, "listener removed")
    Engine.Object.Destroy(btnObj)
  elseif frame == 8 then
    check.raises(function() button.onClick:Invoke() end, "destroyed", "event of a destroyed button")
    check.done()
  end
end
