-- The sample splash under `hearth exec`, driven as a player would: the logo plays and raises "logo_end",
-- the panel loads, the progress setters move the bar and its handle, two popups share one confirm queue,
-- taps press the start button and reach EventTriggerListener's script events, and the language switches.
-- Run with the sample package (`hearth pack content OUT`, then --package OUT/package), 1080 x 1920.
-- Prints one line per stage; ends with the checker's count and exit code 0 when all passed.
local check = require("check")

Engine.SceneObject("EventSystem"):AddComponent(Engine.UI.EventSystem)
local events = {}
Common.Utils.LuaManager.Instance:SetDispathcLuaEventFunc(function(id) events[#events + 1] = tostring(id) end)
local _ = Game.GameScheduler.Instance  -- pumps the resource manager's load queue every frame, as in the game
local init = Engine.Catalog.Initialize()
check.eq(init:WaitForCompletion(), true, "catalog ready (language files come through it)")

local started = 0
Game.UpdateView.SetStartLoadGame(function() started = started + 1 end)
local view = Game.UpdateView.CreateView()
local Localization = Game.LocalizationManager.Instance

local function frames(n) for _ = 1, n do coroutine.yield() end end
local function waitFor(pred, limit, what)
  for i = 1, limit do
    if pred() then return i end
    coroutine.yield()
  end
  check.eq(pred(), true, what)
  return limit
end
local function tap(x, y)
  Engine.Input.SetTouches({ { fingerId = 0, x = x, y = y, phase = 0 } })
  coroutine.yield()
  Engine.Input.SetTouches({ { fingerId = 0, x = x, y = y, phase = 3 } })
  coroutine.yield()
  Engine.Input.SetTouches({})
  coroutine.yield()
end

local script = coroutine.create(function()
  -- The panel loads while the logo plays; its buttons wait for the update flow.
  waitFor(function() return view.loaded end, 120, "the panel loads")
  check.eq(view.animGo ~= nil, true, "the logo still plays")
  check.eq(view.StartBtn.active, false, "start button hidden")
  check.eq(view:GetGo("Frame/top/Logo_tc").active, true, "traditional-Chinese logo shown")
  check.eq(view:GetGo("Frame/top/Logo_cn").active, false, "simplified-Chinese logo hidden")
  print("splash: panel loaded, logo playing")

  -- The 2 s logo clip raises "logo_end" at its end; then the logo goes and the real-name step runs.
  local waited = waitFor(function() return view.animationComplete end, 300, "logo_end arrives")
  check.eq(view.animGo, nil, "the logo is destroyed on logo_end")
  print(string.format("logo: logo_end after %d more frames, logo destroyed", waited))

  -- 50 percent: fill 0.5, the handle half-way along the 860-wide fill, which is the screen's centre.
  view:StartHotUpdate()
  view:SetProgress(50)
  coroutine.yield()
  check.near(view.fillAmount, 0.5, 1e-6, "fill amount")
  check.near(view.HandleMoveX, 860, 1e-3, "handle travel")
  check.near(view.HandleStartX, -430, 1e-3, "handle start")
  check.near(view.Handle.transform.localPosition.x, 0, 1e-3, "handle local x")
  check.near(view.Handle.transform.position.x, 540, 1e-2, "handle screen x")
  print(string.format("progress 50: fill %.2f, handle x %.1f (from %.1f over %.1f), screen x %.1f", view.fillAmount,
    view.Handle.transform.localPosition.x, view.HandleStartX, view.HandleMoveX, view.Handle.transform.position.x))

  -- Two popups, one queue: the front popup's confirm (900 x 640 panel centred, YesBtn 200 right of the
  -- centre, 110 above the panel's bottom) runs both actions in order and closes only that popup.
  local ran = {}
  Game.HintView.Show("first", function() ran[#ran + 1] = "first" end, nil)
  Game.HintView.Show("second", function() ran[#ran + 1] = "second" end, nil)
  check.eq(Game.HintView.openCount, 2, "two popups open")
  check.eq(Game.HintView.queued, 2, "two actions queued")
  coroutine.yield()
  tap(740, 750)
  check.eq(table.concat(ran, ","), "first,second", "one confirm runs the queue first in, first out")
  check.eq(Game.HintView.openCount, 1, "the other popup stays")
  Game.HintView.Confirm()
  check.eq(Game.HintView.openCount, 0, "closed")
  check.eq(#ran, 2, "nothing ran twice")
  print("popups: one confirm ran " .. table.concat(ran, ",") .. "; the second popup closed on its own")

  -- The start button (500 x 160, centred 360 above the bottom) with a listener for script events.
  view:ShowLoadGameView()
  local button = view.StartBtn
  local listener = Common.Utils.EventTriggerListener.Get(button)
  local Kind = Engine.UI.EventTrigger.EventTriggerType
  local downId = listener:SetEventHandle(Kind.PointerDown)
  local clickId = listener:SetEventHandle(Kind.PointerClick)
  local submitId = listener:SetEventHandle(Kind.Submit)
  check.eq(clickId, tostring(button.id) .. "PointerClick", "event id: instance id and kind")
  check.eq(submitId, tostring(button.id) .. "Submit", "Submit gives an id too")
  coroutine.yield()
  tap(540, 1000)
  check.eq(started, 0, "a tap beside the button")
  check.eq(#events, 0, "no event beside the button")
  tap(540, 360)
  check.eq(started, 1, "the start button starts the game")
  check.eq(table.concat(events, ","), downId .. "," .. clickId, "script events in order")
  check.eq(view.StartBtn.active, false, "start button hidden after the press")
  check.eq(view.LoadingRect.active, true, "the bar shows")
  tap(540, 360)
  check.eq(started, 1, "a hidden button takes no second press")
  print("start: pressed once; script events " .. table.concat(events, ","))

  -- Languages: the built-in file for the splash, then a switch through the catalog.
  local before = Localization:GetValue("TXT_START_GAME")
  local first = Game.LocalizationManager.GetCurLanguage()
  local other = first == "ChineseTraditional" and "ChineseSimplified" or "ChineseTraditional"
  local notified, switched = 0, {}
  Game.LocalizationManager.Localizers = function() notified = notified + 1 end
  Localization:SwitchLanguage(other, function() switched[#switched + 1] = Localization:GetValue("TXT_START_GAME") end)
  check.eq(#switched, 0, "a switch through the catalog calls back when the file has arrived, not before")
  waitFor(function() return #switched > 0 end, 120, "the switch calls back")
  check.eq(#switched, 1, "the switch calls back once")
  check.eq(notified, 1, "the scripts' Localizers hear of the load once")
  check.eq(switched[1] ~= before and switched[1] == Localization:GetValue("TXT_START_GAME"), true,
    "the callback sees the new language's texts")
  check.eq(Game.LocalizationManager.GetCurLanguage(), other, "current language")
  Localization:SwitchLanguage(other, function() switched[#switched + 1] = "again" end)
  check.eq(switched[2], "again", "switching to the loaded language calls back at once")
  check.eq(notified, 1, "without loading again")
  local reloaded = 0
  Localization:LoadLocalizedText(function() reloaded = reloaded + 1 end)
  waitFor(function() return reloaded > 0 end, 120, "LoadLocalizedText(cb) calls back")
  check.eq(notified, 2, "and the catalog load is told to the Localizers")
  Game.LocalizationManager.Localizers = nil
  local labelObj = Engine.SceneObject("label")
  labelObj:AddComponent(Engine.UI.UiRect)
  local label = labelObj:AddComponent(Engine.UI.Text)
  Game.LocalizationManager.InitValue(label)
  check.eq(math.floor(label.color.r * 255 + 0.5), 50, "InitValue: the text colour")
  check.eq(label.color.a, 1, "opaque")
  check.eq(label.rectTransform.sizeDelta.x == 160 and label.rectTransform.sizeDelta.y == 30, true, "160 x 30")
  check.eq(label.sceneObject.layer, Engine.Layers.NameToLayer("UI"), "on the UI layer")
  check.eq(Localization:GetValue(nil), "[Text ID IS NULL]", "absent key")
  check.eq(Localization:GetValue("TXT_NOT_IN_FILE"), "TXT_NOT_IN_FILE", "debug build: a missing key shows itself")
  check.eq(Localization:TextHasExist("TXT_NOT_IN_FILE"), false, "and does not exist")
  print(string.format("language: %s %q -> %s %q; missing key shows %q", first, before, other,
    Localization:GetValue("TXT_START_GAME"), Localization:GetValue("TXT_NOT_IN_FILE")))

  view:Hide()
  view:SetProgress(80)  -- harmless once hidden
  view:SetStatusText("gone")
  check.eq(view.splashLoadingGo, nil, "the panel is gone after Hide")
  print("hidden: setters are no-ops")
end)

function Update()
  local ok, err = coroutine.resume(script)
  if not ok then error(err) end
  if coroutine.status(script) == "dead" then check.done() end
end
