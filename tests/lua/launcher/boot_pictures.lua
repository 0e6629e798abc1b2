-- Pictures of the sample boot states, built from the splash templates as the boot shows them: the logo
-- playing over the splash panel, the bar at 50 percent, the update-size popup, the start button.
-- usage: hearth exec --fast --screen 540x960 --lang ChineseSimplified --package PACKED/package \
--          boot_pictures.lua OUTDIR
-- Writes OUTDIR/splash_logo.png, splash_progress_50.png, size_popup.png, start_button.png and prints
-- "boot pictures: 4 written".
local out = arg[1] or "."

Engine.SceneObject("EventSystem"):AddComponent(Engine.UI.EventSystem)
local _ = Game.GameScheduler.Instance  -- pumps the resource manager's load queue every frame, as the game does
assert(Engine.Catalog.Initialize():WaitForCompletion(), "the catalog did not start")

-- The pictures show the splash itself: no real-name check after the logo, no game to start.
Game.UpdateView.SetStartLoadGame(function() end)
local view = Game.UpdateView.CreateView()
local L = Game.LocalizationManager.Instance

local written = 0
local function shoot(name)
  assert(Engine.ScreenCapture.CaptureScreenshot(out .. "/" .. name .. ".png"), "no capture for " .. name)
  written = written + 1
  coroutine.yield()  -- the frame is drawn in this frame's render step
end
local function waitFor(pred, limit, what)
  for _ = 1, limit do
    if pred() then return end
    coroutine.yield()
  end
  error("timed out waiting for " .. what)
end
local function frames(n) for _ = 1, n do coroutine.yield() end end

local script = coroutine.create(function()
  waitFor(function() return view.loaded end, 120, "the splash panel")
  -- Half a second into the logo's two.
  frames(30)
  assert(view.animGo ~= nil, "the logo ended before its picture")
  shoot("splash_logo")

  waitFor(function() return view.animationComplete end, 300, "logo_end")
  frames(2)
  view:StartHotUpdate()
  view:SetProgress(50)
  view:SetStatusText((L:GetValue("TXT_TIPS_UPDATE_DOWNLOADING"):gsub("{0}", "6.3MB"):gsub("{1}", "12.5MB")
    :gsub("{2}", "50")))
  view:SetProgressText("50%")
  frames(1)
  shoot("splash_progress_50")

  local size = L:GetValue("TXT_TIPS_UPDATE_SIZE"):gsub("{0}", "v.1.0.0(2)"):gsub("{1}", "12.5MB")
  Game.HintView.Show(size, function() end, nil)
  frames(1)
  shoot("size_popup")
  Game.HintView.Confirm()

  view:SetStatusText("")
  view:ShowLoadGameView()
  frames(1)
  shoot("start_button")
  print("boot pictures: " .. written .. " written")
end)

function Update()
  local ok, err = coroutine.resume(script)
  if not ok then error(err) end
  if coroutine.status(script) == "dead" then Engine.Application.Quit(0) end
end
