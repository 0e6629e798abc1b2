-- The game's dialogue nodes and tasks driven from scripts: statements handed over with their type and
-- waiting for the continuation, choices filtered by conditions, check points, condition tasks, and
-- DialogueTreeUtil adding its handlers beside those already there.
local check = require("check")
local DT = Engine.Dialogue.DialogueTree
local Types = Common.UI.DialogueTypes
local util = Common.Utils.DialogueTreeUtil.Instance

local function clear()
  DT.ClearOnDialogueStarted(); DT.ClearOnDialoguePaused(); DT.ClearOnDialogueFinished()
  DT.ClearOnSubtitlesRequest(); DT.ClearOnMultipleChoiceRequest()
end

local function parse(text)
  local tree, err = DT.Parse(text)
  if not tree then error(err) end
  return tree
end

-- What the handlers saw.
local log, choices, pending
local answer = { conditionResult = false, checkPointResult = false, pick = nil, continueAtOnce = true }
local function started(tree) log[#log + 1] = "started " .. tree.name end
local function paused(tree) log[#log + 1] = "paused " .. tree.name end
local function finished(tree) log[#log + 1] = "finished " .. tree.name end
local function subtitles(req)
  local s = req.statement
  log[#log + 1] = string.format("%d %s: %s", s.statementType or 0, req.actor and req.actor.name or "-", s.text)
  if s.statementType == Types.StatementType.ConditionTask then s.result = answer.conditionResult end
  if s.statementType == Types.StatementType.CheckPoint then s.result = answer.checkPointResult end
  pending = req
  if answer.continueAtOnce then req:Continue() end
end
local function multipleChoice(req)
  choices[#choices + 1] = req
  if answer.pick then req:SelectOption(answer.pick) end
end
local function reset() log, choices, pending = {}, {}, nil end

clear()
reset()
util:InitDialogueTree(started, paused, finished, subtitles, multipleChoice)

-- A dialog node: type Dialog, variables filled in, the final actor, the node's own statement.
local talk = parse([[{"name": "talk", "actors": ["Pet"], "variables": {"petName": "Mochi"}, "nodes": [
  {"id": "hi", "type": "DialogNode", "actor": "Pet", "statement": {"text": "I am [petName]", "uiStyle": 2, "headType": 2}}]}]])
answer.continueAtOnce = false
talk:Start(nil, nil)
check.eq(log[2], "1 Pet: I am Mochi", "a dialog statement with the variable put in")
check.eq(pending.statement.uiStyle, Types.UIStyle.Bubble, "the statement's own fields")
check.eq(pending.statement.headType, Types.HeadType.Dog, "head type")
check.eq(talk.isRunning, true, "the node waits for the continuation")
pending.statement.isRecord = true
pending:Continue()
check.eq(talk.isRunning, false, "the continuation ends the tree (no further node)")
check.eq(log[#log], "finished talk", "finished notification")
reset()
talk:Start(nil, nil)
check.eq(pending.statement.isRecord, true, "a field the scripts wrote stays on the tree's statement")
check.eq(pending.statement.text, "I am Mochi", "the next run fills the variable in again")
pending:Continue()
answer.continueAtOnce = true

-- Multiple choice: options filtered by conditions, localised chat statements, the chosen connection.
local choiceTree = [[{"name": "choice", "actors": ["Pet"], "variables": {"mood": %d}, "nodes": [
  {"id": "ask", "type": "DialogNode", "actor": "Pet", "statement": {"text": "What now?"}, "next": ["pick"]},
  {"id": "pick", "type": "KX_MultipleChoiceNode", "actor": "Pet", "saySelection": %s, "availableChoices": [
    {"statement": {"text": "Play"}, "condition": {"type": "KX_CheckInt", "variable": "mood", "compare": ">=", "value": 3}},
    {"statement": {"text": "Nap"}, "condition": {"type": "KX_ConditionTask", "statement": {"taskType": 4, "parms": ["2"]}}},
    {"statement": {"text": "Feed"}, "condition": {"type": "KX_CheckInt", "variable": "mood", "compare": "<=", "value": 1}}
  ], "next": ["play", "nap", "feed"]},
  {"id": "play", "type": "DialogNode", "statement": {"text": "Playing"}},
  {"id": "nap", "type": "DialogNode", "statement": {"text": "Napping"}},
  {"id": "feed", "type": "DialogNode", "statement": {"text": "Eating"}}]}]]

-- Every condition failing stops the tree, unsuccessfully.
reset()
local none = parse(string.format(choiceTree, 2, "false"))
local outcome
none:Start(nil, function(ok) outcome = ok end)
check.eq(#choices, 0, "no option: no request")
check.eq(outcome, false, "no option stops the tree unsuccessfully")
check.eq(none.isRunning, false, "stopped")
check.eq(log[3], "6 -: ", "the condition task asked the scripts, without actor")

-- With selection shown off, option 2 leaves through the third connection at once.
reset()
answer.conditionResult = true
local offMood = parse(string.format(choiceTree, 0, "false"))
offMood:Start(nil, nil)
check.eq(#choices, 1, "one request")
local req = choices[1]
check.eq(#req.options, 2, "nap (condition task true) and feed (mood 0)")
check.eq(req.options[1].text, "Nap", "first option")
check.eq(req.indices[2], 2, "feed is choice 2")
check.eq(req.showLastStatement, true, "the choice follows a dialog node")
check.eq(req.actor.name, "Pet", "the node's actor")
req:SelectOption(2)
check.eq(log[#log - 1], "1 INSTIGATOR: Eating", "option 2 took the third connection at once")

-- With selection shown on, the choice is said first, then its connection is taken.
reset()
local sayOn = parse(string.format(choiceTree, 5, "true"))
sayOn:Start(nil, nil)
choices[1]:SelectOption(0)
check.eq(log[#log - 2], "0 Pet: Play", "the chosen statement said by the actor (a chat statement has no type)")
check.eq(log[#log - 1], "1 INSTIGATOR: Playing", "then its connection")

-- A condition task whose handler leaves result false fails the condition.
reset()
answer.conditionResult = false
local cond = parse([[{"name": "cond", "nodes": [
  {"id": "c", "type": "Condition", "condition": {"type": "KX_ConditionTask", "statement": {"taskType": 1, "parms": ["7"]}},
   "next": ["yes", "no"]},
  {"id": "yes", "type": "DialogNode", "statement": {"text": "yes"}},
  {"id": "no", "type": "DialogNode", "statement": {"text": "no"}}]}]])
cond:Start(nil, nil)
check.eq(log[#log - 1], "1 INSTIGATOR: no", "false result: the second way")
answer.conditionResult = true
reset()
cond:Start(nil, nil)
check.eq(log[#log - 1], "1 INSTIGATOR: yes", "true result: the first way")

-- Tasks: each sends its statement without actor; a passed check point ends the rest of the action list.
local tasks = [[{"name": "tasks", "nodes": [
  {"id": "a", "type": "Action", "actions": [
    {"type": "KX_NormalTask", "statement": {"taskType": 4, "parms": ["1"]}},
    {"type": "KX_CheckPointTask", "statement": {"checkType": 1, "furnitureId": 12}},
    {"type": "KX_UIHintActionTask", "statement": {"uid": 3, "hintType": 1, "parms": ["4", "5"]}},
    {"type": "KX_UIAnimationTask", "statement": {"selectTarget": "btn", "clip": "pop"}},
    {"type": "KX_DialogTask", "statement": {"text": "done [n]"}}], "next": ["end"]},
  {"id": "end", "type": "DialogNode", "statement": {"text": "end"}}], "variables": {"n": 4}}]]
reset()
answer.checkPointResult = false
parse(tasks):Start(nil, nil)
check.eq(table.concat(log, "|"), "started tasks|5 -: |4 -: |3 -: |2 -: |1 -: done 4|1 INSTIGATOR: end|finished tasks",
  "every task in turn, each with its statement type")
reset()
answer.checkPointResult = true
parse(tasks):Start(nil, nil)
check.eq(table.concat(log, "|"), "started tasks|5 -: |4 -: |1 INSTIGATOR: end|finished tasks",
  "a passed check point ends the action node's list")

-- A second InitDialogueTree with the same handlers: each runs twice per notification.
reset()
util:InitDialogueTree(started, paused, finished, subtitles, multipleChoice)
check.eq(DT.CountOnSubtitlesRequest(), 2, "two subtitle handlers")
answer.continueAtOnce = false
local twice = parse([[{"name": "twice", "nodes": [{"id": "a", "type": "DialogNode", "statement": {"text": "x"}}]}]])
twice:Start(nil, nil)
check.eq(table.concat(log, "|"), "started twice|started twice|1 INSTIGATOR: x|1 INSTIGATOR: x", "each handler twice")
twice:Pause()
check.eq(log[#log], "paused twice", "paused, twice")
check.eq(log[#log - 1], "paused twice", "paused, twice")
twice:Stop(true)

-- The controller runs its own copy with the scene object as the starting actor.
reset()
clear()
util:InitDialogueTree(started, paused, finished, subtitles, multipleChoice)
local host = Engine.SceneObject("Mochi")
local controller = host:AddComponent(Engine.Dialogue.DialogueTreeController)
controller.graph = twice
controller:StartDialogue(function(ok) outcome = ok end)
check.eq(log[2], "1 Mochi: x", "the controller's object starts the dialogue")
check.eq(twice.isRunning, false, "the original tree does not run")
pending:Continue()
check.eq(outcome, true, "finished with success")

clear()
check.done()
