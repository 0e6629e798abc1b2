// The game's node, task and statement kinds in dialogue-tree JSON (docs/dialogue-tree-format.md):
// statement fields carry the names of the records, enumerations their numbers.
#include <limits>

#include "engine/dialogue/tree_json.h"
#include "host/widgets/dialogue_nodes.h"

namespace Common::UI {
namespace {

using engine::dialogue::ParseContext;
using engine::dialogue::ReadBool;
using engine::dialogue::ReadEnum;
using engine::dialogue::ReadNumber;
using engine::dialogue::ReadText;
using engine::dialogue::ReadTexts;
using engine::dialogue::ReadWhole;
using nlohmann::json;

// The int limits are held as long long so that ReadWhole can compare the wide value before ReadInt
// narrows it.
constexpr long long kIntMax = std::numeric_limits<int>::max();
constexpr long long kIntMin = std::numeric_limits<int>::min();

// Reads through a wider local and narrows only after the range check, so the cast cannot lose
// digits: 3000000000 is refused rather than wrapped. The local starts from the field's present
// value, so whatever ReadWhole leaves untouched keeps the record's default.
bool ReadInt(const json& j, const char* key, int& out, ParseContext& ctx) {
  long long v = out;
  if (!ReadWhole(j, key, v, ctx, kIntMin, kIntMax)) return false;
  out = static_cast<int>(v);
  return true;
}

// Goes through a long long because int64_t may be a different type of the same width (long on
// 64-bit Linux), and a reference to one does not bind to the other.
bool ReadInt64(const json& j, const char* key, int64_t& out, ParseContext& ctx) {
  long long v = out;
  if (!ReadWhole(j, key, v, ctx, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max())) return false;
  out = v;
  return true;
}

// Reads the fields shared by the records derived from BaseStatement. The chain stops at the first
// field that fails, with earlier fields already written, so a caller must drop the record on
// false. isRecord is not read here, as it belongs to run time.
bool ReadBase(const json& j, BaseStatement& s, ParseContext& ctx) {
  return engine::dialogue::ReadStatementFields(j, s, ctx) && ReadInt64(j, "id", s.id, ctx) &&
         ReadBool(j, "startDisapbleTouchScreen", s.startDisapbleTouchScreen, ctx) &&
         ReadBool(j, "endDisapbleTouchScreen", s.endDisapbleTouchScreen, ctx) &&
         ReadBool(j, "completeImmediately", s.completeImmediately, ctx) && ReadBool(j, "autoComplete", s.autoComplete, ctx) &&
         ReadInt64(j, "delyTime", s.delyTime, ctx) && ReadBool(j, "canSkip", s.canSkip, ctx) &&
         ReadBool(j, "canReplay", s.canReplay, ctx) && ReadBool(j, "dontRecord", s.dontRecord, ctx) &&
         ReadBool(j, "cameraMoveSmoothly", s.cameraMoveSmoothly, ctx);
}

// The shared fields come first, then the skin, then the rest. On false the record may be half
// filled; the node and task readers then return null and discard it.
bool ReadDialog(const json& j, DialogStatement& s, ParseContext& ctx) {
  if (!ReadBase(j, s, ctx)) return false;
  // The contains test must come before the lookup, since operator[] on a const json object
  // requires the key to exist. A missing or null skin leaves the text as it was.
  if (j.contains("skin") && !j["skin"].is_null()) {
    // A skin is its data's JSON: an object here, kept as text.
    if (!j["skin"].is_object() && !j["skin"].is_string()) return ctx.Fail("\"skin\" is the skin data (an object)");
    // A string is taken as it stands, without parsing it. An object is written back as compact
    // JSON, so { "a": 1 } is stored as {"a":1}.
    s.skin = j["skin"].is_string() ? j["skin"].get<std::string>() : j["skin"].dump();
  }
  // The number pairs are the lowest and highest values of each enumeration: UIStyle and HeadType
  // run from 1 to 3, Postion from 1 to 5. Extending an enumeration means raising its limit here as
  // well.
  return ReadText(j, "name", s.name, ctx) && ReadText(j, "nameID", s.nameID, ctx) && ReadText(j, "textID", s.textID, ctx) &&
         ReadText(j, "skinAnimation", s.skinAnimation, ctx) && ReadBool(j, "autoFinish", s.autoFinish, ctx) &&
         ReadBool(j, "manualInputText", s.manualInputText, ctx) && ReadBool(j, "clipEnabled", s.clipEnabled, ctx) &&
         ReadInt(j, "clipSpeed", s.clipSpeed, ctx) && ReadEnum(j, "uiStyle", s.uiStyle, ctx, 1, 3) &&
         ReadBool(j, "headOnLeft", s.headOnLeft, ctx) && ReadEnum(j, "headType", s.headType, ctx, 1, 3) &&
         ReadEnum(j, "position", s.position, ctx, 1, 5);
}

// delyAction is a float in the record but is read through a double, limited to 0 to 1000000.
// HintType and DynamicTargetType start at 0, unlike the other enumerations, hence the 0 to 2
// ranges.
bool ReadHint(const json& j, UIHintActionStatement& s, ParseContext& ctx) {
  double delay = s.delyAction;
  bool ok = ReadBase(j, s, ctx) && ReadInt(j, "uid", s.uid, ctx) && ReadEnum(j, "hintType", s.hintType, ctx, 0, 2) &&
            ReadText(j, "targetObjectName", s.targetObjectName, ctx) && ReadText(j, "targetObjectPath", s.targetObjectPath, ctx) &&
            ReadText(j, "targetSubObjectPath", s.targetSubObjectPath, ctx) && ReadBool(j, "isDynamicObject", s.isDynamicObject, ctx) &&
            ReadBool(j, "isForceAction", s.isForceAction, ctx) && ReadBool(j, "autoFinish", s.autoFinish, ctx) &&
            ReadEnum(j, "dynamicTargetType", s.dynamicTargetType, ctx, 0, 2) &&
            ReadText(j, "dynamicTargetParms", s.dynamicTargetParms, ctx) && ReadTexts(j, "parms", s.parms, ctx) &&
            ReadBool(j, "flagHideObjects", s.flagHideObjects, ctx) && ReadBool(j, "flagListenerObject", s.flagListenerObject, ctx) &&
            ReadBool(j, "flagHideorActive", s.flagHideorActive, ctx) && ReadBool(j, "ignoreDisabledGo", s.ignoreDisabledGo, ctx) &&
            ReadNumber(j, "delyAction", delay, ctx, 0, 1e6) && ReadBool(j, "camerafollow", s.camerafollow, ctx);
  // This runs after a failed read too, which does no harm because the caller throws the record
  // away when ok is false.
  s.delyAction = static_cast<float>(delay);
  return ok;
}

bool ReadAnimation(const json& j, UIAnimationTaskStatement& s, ParseContext& ctx) {
  return ReadBase(j, s, ctx) && ReadText(j, "selectTarget", s.selectTarget, ctx) && ReadText(j, "clip", s.clip, ctx);
}

// The result read here is only the starting value. The scripts may overwrite it before
// KX_CheckPointTask::Continued looks at it.
bool ReadCheckPoint(const json& j, CheckPointStatement& s, ParseContext& ctx) {
  return ReadBase(j, s, ctx) && ReadEnum(j, "checkType", s.checkType, ctx, 1, 2) && ReadInt(j, "furnitureId", s.furnitureId, ctx) &&
         ReadBool(j, "result", s.result, ctx);
}

bool ReadConditionStatement(const json& j, ConditionTaskStatement& s, ParseContext& ctx) {
  return ReadBase(j, s, ctx) && ReadEnum(j, "taskType", s.taskType, ctx, 1, 5) && ReadBool(j, "result", s.result, ctx) &&
         ReadTexts(j, "parms", s.parms, ctx);
}

// The upper limit 24 is ClickExitSubtitles, the last NormalTaskType. A new kind is refused here
// until the limit is raised.
bool ReadNormal(const json& j, NormalTaskStatement& s, ParseContext& ctx) {
  return ReadBase(j, s, ctx) && ReadEnum(j, "taskType", s.taskType, ctx, 1, 24) && ReadBool(j, "camerafollow", s.camerafollow, ctx) &&
         ReadTexts(j, "parms", s.parms, ctx);
}

// ChatStatement derives directly from the framework's Statement, so it has none of the fields
// ReadBase fills and reads the framework's own fields instead.
bool ReadChat(const json& j, ChatStatement& s, ParseContext& ctx) {
  return engine::dialogue::ReadStatementFields(j, s, ctx) && ReadText(j, "textID", s.textID, ctx);
}

// The statement object under `key`, read by `read`.
template <typename Record, typename Read>
bool StatementUnder(const json& j, const char* key, Record& out, ParseContext& ctx, Read read) {
  // A key that is present but null passes this test and fails the next one, so the two messages
  // tell a missing statement from one of the wrong kind.
  if (!j.contains(key)) return ctx.Fail(std::string("\"") + key + "\" is missing");
  if (!j[key].is_object()) return ctx.Fail(std::string("\"") + key + "\" is a statement object");
  return read(j[key], out, ctx);
}

// Builds the reader for one dialogue node type. The lambda keeps the bare key pointer and runs
// later, so the key must outlive the registration; the string literals passed below do.
template <typename NodeType>
engine::dialogue::NodeReader DialogNodeReader(const char* key) {
  return [key](const json& j, ParseContext& ctx) -> std::unique_ptr<engine::dialogue::Node> {
    auto n = std::make_unique<NodeType>();
    if (!StatementUnder(j, key, *n->statement, ctx, ReadDialog)) return nullptr;
    // Must follow the read. Execute overwrites statement->text on each run and starts again from
    // this copy.
    n->authoredText = n->statement->text;
    return n;
  };
}

// Builds the reader for a task that needs nothing beyond its statement. The record type comes from
// Task and must fit the read function: KX_NormalTask holds a NormalTaskStatement, which ReadNormal
// takes.
template <typename Task, typename Read>
engine::dialogue::ActionReader SendingTaskReader(Read read) {
  return [read](const json& j, ParseContext& ctx) -> std::unique_ptr<engine::dialogue::ActionTask> {
    auto t = std::make_unique<Task>();
    if (!StatementUnder(j, "statement", *t->statement, ctx, read)) return nullptr;
    return t;
  };
}

// The lambda runs during static initialisation, so the kinds are registered without anyone calling
// a function here. The bool exists only to give that call something to initialise.
const bool kRegistered = [] {
  using namespace engine::dialogue;
  // The three node types share one reader and differ only in the field that holds the statement.
  RegisterNodeType("DialogNode", DialogNodeReader<DialogNode>("statement"));
  RegisterNodeType("DialogNodeFormatUse", DialogNodeReader<DialogNodeFormatUse>("statementUse"));
  RegisterNodeType("DialogNodeFormatCreate", DialogNodeReader<DialogNodeFormatCreate>("statementCreate"));
  RegisterNodeType("KX_MultipleChoiceNode", [](const json& j, ParseContext& ctx) -> std::unique_ptr<Node> {
    auto n = std::make_unique<KX_MultipleChoiceNode>();
    double t = 0;
    // The time is limited to 0 to 10 and read through a double, because the node stores a float.
    if (!ReadNumber(j, "availableTime", t, ctx, 0, 10) || !ReadBool(j, "saySelection", n->saySelection, ctx)) return nullptr;
    n->availableTime = static_cast<float>(t);
    // An empty list is refused along with a missing or overlong one. In the returns below, the
    // comma operator reports the error, drops the result of Fail and yields the null pointer.
    if (!j.contains("availableChoices") || !j["availableChoices"].is_array() || j["availableChoices"].empty() ||
        j["availableChoices"].size() > kMaxListItems)
      return ctx.Fail("\"availableChoices\" is a list of 1 to " + std::to_string(kMaxListItems) + " choices"), nullptr;
    for (auto& cj : j["availableChoices"]) {
      if (!cj.is_object()) return ctx.Fail("a choice is an object"), nullptr;
      Choice c;
      auto chat = std::make_shared<ChatStatement>();
      if (!ReadBool(cj, "isUnfolded", c.isUnfolded, ctx) || !StatementUnder(cj, "statement", *chat, ctx, ReadChat)) return nullptr;
      c.statement = chat;
      // A missing or null condition leaves the choice without one. A condition that is present but
      // cannot be read fails the whole node, rather than offering the choice unconditionally.
      if (cj.contains("condition") && !cj["condition"].is_null() && !(c.condition = ReadCondition(cj["condition"], ctx)))
        return nullptr;
      n->availableChoices.push_back(std::move(c));
    }
    return n;
  });
  RegisterActionType("KX_DialogTask", [](const json& j, ParseContext& ctx) -> std::unique_ptr<ActionTask> {
    auto t = std::make_unique<KX_DialogTask>();
    if (!StatementUnder(j, "statement", *t->statement, ctx, ReadDialog)) return nullptr;
    // OnExecute fills in variables from this copy, so it must be taken once the statement has been
    // read.
    t->authoredText = t->statement->text;
    return t;
  });
  RegisterActionType("KX_UIAnimationTask", SendingTaskReader<KX_UIAnimationTask>(ReadAnimation));
  RegisterActionType("KX_UIHintActionTask", SendingTaskReader<KX_UIHintActionTask>(ReadHint));
  RegisterActionType("KX_NormalTask", SendingTaskReader<KX_NormalTask>(ReadNormal));
  RegisterActionType("KX_CheckPointTask", SendingTaskReader<KX_CheckPointTask>(ReadCheckPoint));
  RegisterConditionType("KX_ConditionTask", [](const json& j, ParseContext& ctx) -> std::unique_ptr<ConditionTask> {
    auto t = std::make_unique<KX_ConditionTask>();
    if (!StatementUnder(j, "statement", *t->statement, ctx, ReadConditionStatement)) return nullptr;
    return t;
  });
  RegisterConditionType("KX_CheckInt", [](const json& j, ParseContext& ctx) -> std::unique_ptr<ConditionTask> {
    auto t = std::make_unique<KX_CheckInt>();
    // Starts as equality, so the comparison stays "==" unless ReadText puts another operator in
    // its place.
    std::string op = "==";
    if (!ReadText(j, "variable", t->variable, ctx, true) || !ReadText(j, "compare", op, ctx) ||
        !ReadWhole(j, "value", t->value, ctx, std::numeric_limits<long long>::min(), std::numeric_limits<long long>::max()) ||
        !ReadText(j, "valueVariable", t->valueVariable, ctx))
      return nullptr;
    if (!CompareFromText(op, t->compare)) return ctx.Fail("\"compare\" is one of ==, !=, <, <=, >, >="), nullptr;
    // Both names are reported to the context only after the whole task has been read.
    // valueVariable is optional, and an empty name is not reported.
    ctx.UsesVariable(t->variable);
    if (!t->valueVariable.empty()) ctx.UsesVariable(t->valueVariable);
    return t;
  });
  return true;
}();

}  // namespace
}  // namespace Common::UI
