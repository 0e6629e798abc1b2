-- The splash while the update server is asked: the logo has ended, the panel's buttons and bar wait for
-- the flow (hidden), and the progress text shows "TXT_TIPS_UPDATE_CHECK" as the flow sets it.
-- usage: hearth exec --fast --screen 540x960 --lang ChineseSimplified --package PACKED/package \
--          launcher/check_text.lua OUTDIR
-- Checks that the text and every parent of it are shown, writes OUTDIR/check_blank.png (the text empty)
-- and OUTDIR/check_text.png (the check text), prints "check text: shown" and exits 0 when all passed.
local check = require("check")
local out = arg[1] or "."

Engine.SceneObject("EventSystem"):AddComponent(Engine.UI.EventSystem)
local _ = Game.GameScheduler.Instance
check.eq(Engine.Catalog.Initialize():WaitForCompletion(), true, "catalog ready")
Game.UpdateView.SetStartLoadGame(function() end)
local view = Game.UpdateView.CreateView()
local L = Game.LocalizationManager.Instance

local function waitFor(pred, limit, what)
  for _ = 1, limit do
    if pred() then return end
    coroutine.yield()
  end
  check.eq(pred(), true, what)
end
local function frames(n) for _ = 1, n do coroutine.yield() end end
local function shoot(name)
  check.eq(Engine.ScreenCapture.CaptureScreenshot(out .. "/" .. name .. ".png"), true, "capture " .. name)
  coroutine.yield()  -- drawn in this frame's render step
end

local script = coroutine.create(function()
  waitFor(function() return view.loaded end, 120, "the splash panel")
  waitFor(function() return view.animationComplete and view.animGo == nil end, 300, "the logo's end")
  frames(2)
  check.eq(view.LoadingRect.active, false, "the bar waits hidden for the flow")
  check.eq(view.StartBtn.active, false, "so does the start button")

  view:SetProgressText("")
  frames(1)
  shoot("check_blank")
  local text = L:GetValue("TXT_TIPS_UPDATE_CHECK")
  check.eq(text ~= "" and text ~= "TXT_TIPS_UPDATE_CHECK", true, "the language file has the check text")
  view:SetProgressText(text)
  frames(1)
  local progress = view:GetGo("TxtProgress")
  check.eq(progress:GetComponent(Engine.UI.Text).text, text, "the progress text holds the check text")
  local chain = {}
  local t = progress.transform
  while t ~= nil do
    if not t.sceneObject.active then chain[#chain + 1] = t.sceneObject.name end
    t = t.parent
  end
  check.eq(table.concat(chain, ","), "", "hidden objects above the progress text")
  check.eq(progress.activeInTree, true, "the progress text is shown")
  shoot("check_text")
  print("check text: shown")
end)

function Update()
  local ok, err = coroutine.resume(script)
  if not ok then error(err) end
  if coroutine.status(script) == "dead" then check.done() end
end
