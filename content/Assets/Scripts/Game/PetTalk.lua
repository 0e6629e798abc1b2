-- The pet's short dialogue, shown in the pet corner: a screen loaded straight from its direct bundle
-- (with its dependency) rather than through the catalog. The dialogue tree comes through the resource
-- manager; the scripts show each line and choose an option, and the pet's mood decides the options.
local PetTalk = {}

local R = Common.Utils.ResManager.Instance
local owner = {}

local function say(corner, speaker, text)
  if corner then
    corner.transform:Find("Speaker"):GetComponent(Engine.UI.Text).text = speaker
    corner.transform:Find("Line"):GetComponent(Engine.UI.Text).text = text
  end
  print("sample game: " .. speaker .. ": " .. text)
end

-- The corner screen from its direct bundle; nil (and a line saying why) when the package has none.
local function loadCorner(parent)
  local ok, manager = pcall(function() return Common.Utils.AssetsBundleManager.Instance end)
  if not ok then
    print("sample game: no direct bundles in this package")
    return nil
  end
  local texts = manager:LoadAssetSync("Assets/Res/Direct/Common/corner_texts.json")
  local template = manager:LoadAssetSync("Assets/Res/Direct/PetCorner/PetCorner.prefab")
  if not template then
    print("sample game: the pet corner did not load")
    return nil
  end
  local corner = template:Instantiate(parent)
  print("sample game: the pet corner came from its direct bundle (" .. (texts and "with" or "without") .. " its texts)")
  return corner
end

-- Plays the dialogue once; `choice` picks among the options offered (their indices), `done(ok)` at the end.
function PetTalk.Start(parent, choose, done)
  local corner = loadCorner(parent)
  local DT = Engine.Dialogue.DialogueTree
  local function finished(tree)
    DT.ClearOnDialogueFinished(); DT.ClearOnSubtitlesRequest(); DT.ClearOnMultipleChoiceRequest()
    DT.ClearOnDialogueStarted(); DT.ClearOnDialoguePaused()
    print("sample game: the talk with the pet ended, mood " .. tostring(tree:GetVariable("mood").value))
    if done then done(tree) end
  end
  local function subtitles(request)
    local speaker = request.actor and request.actor.name or ""
    say(corner, speaker, request.statement.text)
    request:Continue()
  end
  local function choices(request)
    local texts = {}
    for i, option in ipairs(request.options) do texts[i] = option.text end
    print("sample game: options: " .. table.concat(texts, " / "))
    request:SelectOption(choose(request.indices, texts))
  end
  Common.Utils.DialogueTreeUtil.Instance:InitDialogueTree(nil, nil, finished, subtitles, choices)

  R:LuaAPI_Load("Assets/Res/UI/Dialogue/pet_talk.dtree", owner, function(asset)
    if not asset then
      print("sample game: the pet's dialogue did not load")
      return
    end
    local host = Engine.SceneObject("Pet")
    local controller = host:AddComponent(Engine.Dialogue.DialogueTreeController)
    if not controller:SetGraphFromAsset(asset) then return end
    controller:StartDialogue(nil)
  end)
end

return PetTalk
