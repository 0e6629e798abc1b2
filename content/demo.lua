-- The sample boot, as far as this build goes: the entry component fits the UI canvas to the screen,
-- reads the packaged version file and applies its debug switch.
local entry = Engine.SceneObject("Entry")
entry:AddComponent(GameEntry)
local VI = Game.GameDefine.VersionInfo
print(string.format("hearth demo: app %s (%d), platform %s, hot update %s, debug %s",
  VI.LocalAppVer, VI.LocalAppVerInt(), tostring(VI.Platform), tostring(VI.EnableUpdate), tostring(VI.IsCheat)))
print("language: " .. Game.GameDefine.SimpleLanguage .. " / " .. Game.GameDefine.FullLanguage)
print("update check: " .. Game.GameDefine.CDN[1])

local frames = 0
function Update(dt)
  frames = frames + 1
  if frames == 3 then
    local canvas = Engine.SceneObject.Find("UICanvas")
    local notch = GameEntry.notchFitRect
    print(string.format("canvas %s, safe area fitted: anchors (%.3f, %.3f) - (%.3f, %.3f)", canvas.name,
      notch.anchorMin.x, notch.anchorMin.y, notch.anchorMax.x, notch.anchorMax.y))
    print(string.format("screen %dx%d, canvas matches %s", Engine.Screen.width, Engine.Screen.height,
      canvas:GetComponent("CanvasScaler").matchWidthOrHeight == 1 and "height" or "width"))
    Engine.Application.Quit(0)
  end
end
