// Script registration of the dialogue framework: trees, their variables, actors, statements, requests,
// the controller, and the process-wide notifications (Add keeps the handlers there, Set replaces them,
// Clear removes them).
#include <optional>

#include "engine/assets/asset.h"
#include "engine/core/transform.h"
#include "engine/dialogue/dialogue_tree_controller.h"
#include "engine/dialogue/tree_json.h"
#include "engine/lua/bind.h"

namespace engine::dialogue {
namespace {

// N is the address of a notification, fixed at compile time, so each instantiation is a plain
// function tied to one notification. That is what lets the registration below pass it as a
// template argument without a capturing lambda.
template <typename T, Notification<T>* N>
void AddHandler(std::function<void(T)> fn) {
  N->Add(std::move(fn));
}
// Takes the same handler type as AddHandler but drops the handlers already there, including those
// added by other code, since the notifications are shared by the whole process.
template <typename T, Notification<T>* N>
void SetHandler(std::function<void(T)> fn) {
  N->Set(std::move(fn));
}
// T does not appear in the parameters, so it cannot be deduced and has to be spelled out at
// registration, as for HandlerCount.
template <typename T, Notification<T>* N>
void ClearHandlers() {
  N->Clear();
}
template <typename T, Notification<T>* N>
int HandlerCount() {
  return static_cast<int>(N->count());
}

// Parse(text) -> tree, or nil and the reason.
TreePtr Parse(const std::string& text, std::string& error) {
  // Emptied first, so the text left after a successful parse cannot come from earlier contents of
  // the string.
  error.clear();
  return ParseDialogueTree(text, error);
}
std::vector<std::string> Validate(DialogueTree& t) { return ValidateDialogueTree(t); }
std::string TreeName(DialogueTree& t) { return t.name; }
void SetTreeName(DialogueTree& t, std::string n) { t.name = std::move(n); }
bool TreeRunning(DialogueTree& t) { return t.isRunning(); }
bool TreePaused(DialogueTree& t) { return t.isPaused(); }
// An empty optional means there is no current node, which a script can tell apart from a node
// whose id is an empty string.
std::optional<std::string> CurrentNodeId(DialogueTree& t) {
  if (Node* n = t.currentNode()) return n->id;
  return std::nullopt;
}
std::optional<std::string> CurrentNodeType(DialogueTree& t) {
  // The type name is copied into a string, so the result does not depend on the node staying
  // alive.
  if (Node* n = t.currentNode()) return std::string(n->typeName());
  return std::nullopt;
}
std::string LastError(DialogueTree& t) { return t.lastError(); }
int NodeCount(DialogueTree& t) { return static_cast<int>(t.nodes().size()); }
// Gives the Variable the blackboard itself holds, not a copy, so setting its value changes what
// the tree's conditions and statements read. The result is null when the name is unknown.
std::shared_ptr<Variable> GetVariable(DialogueTree& t, const std::string& name) { return t.blackboard.GetVariable(name); }
// Creates the variable when it is missing, otherwise updates it in place, and returns the shared
// Variable in both cases.
std::shared_ptr<Variable> SetVariable(DialogueTree& t, const std::string& name, nlohmann::json value) {
  return t.blackboard.SetVariable(name, std::move(value));
}
// Uses the current values and returns a new string; the tree is not changed, and brackets around
// unknown names stay as they are.
std::string Replace(DialogueTree& t, const std::string& text) { return t.blackboard.ReplaceVariables(text); }
// Both arguments arrive by value and are moved on, so no further copy of the actor pointer or the
// callback is made here.
void StartTree(DialogueTree& t, std::shared_ptr<DialogueActor> actor, std::function<void(bool)> finished) {
  t.Start(std::move(actor), std::move(finished));
}
// Leaving the argument out counts as success; only an explicit false stops the tree as failed.
void StopTree(DialogueTree& t, std::optional<bool> success) { t.Stop(success.value_or(true)); }
void SetActor(DialogueTree& t, const std::string& name, std::shared_ptr<DialogueActor> actor) {
  t.SetActorReference(name, std::move(actor));
}

// Registered without a setter: the blackboard's map is keyed by the same name, so renaming a
// variable alone would leave it filed under the old key.
std::string VariableName(Variable& v) { return v.name(); }
nlohmann::json VariableValue(Variable& v) { return v.value(); }
// Replaces the whole value, type included: a variable that held a number may hold a text
// afterwards, and CheckInt would then fail on it.
void SetVariableValue(Variable& v, nlohmann::json value) { v.SetValue(std::move(value)); }

// Serves as the script constructor. The actor is shared from the start, in the pointer type that
// StartTree and SetActor accept.
std::shared_ptr<DialogueActor> NewActor(std::string name, SceneObject* object) {
  return std::make_shared<DialogueActor>(std::move(name), object);
}
std::string ActorName(DialogueActor& a) { return a.name; }
// Asks the actor's reference for the object on every read instead of keeping a pointer here.
SceneObject* ActorObject(DialogueActor& a) { return a.sceneObject.get(); }
Transform* ActorTransform(DialogueActor& a) { return a.transform(); }

// A statement made without a text starts with an empty one; audio and meta are not constructor
// arguments and are set through their properties.
std::shared_ptr<Statement> NewStatement(std::optional<std::string> text) { return std::make_shared<Statement>(text.value_or("")); }
std::string StatementText(Statement& s) { return s.text; }
void SetStatementText(Statement& s, std::string v) { s.text = std::move(v); }
std::string StatementAudio(Statement& s) { return s.audio; }
void SetStatementAudio(Statement& s, std::string v) { s.audio = std::move(v); }
std::string StatementMeta(Statement& s) { return s.meta; }
void SetStatementMeta(Statement& s, std::string v) { s.meta = std::move(v); }

ActorPtr SubActor(SubtitlesRequestInfo& r) { return r.actor; }
StatementPtr SubStatement(SubtitlesRequestInfo& r) { return r.statement; }
// Asks the request each time instead of storing the answer, so a script sees the state at the
// moment it reads the property.
bool SubCanContinue(SubtitlesRequestInfo& r) { return r.canContinue(); }
ActorPtr ChoiceActor(MultipleChoiceRequestInfo& r) { return r.actor; }
// Returns a copy of the list, so a script that adds or removes entries does not alter the request.
// The same holds for the indices.
std::vector<StatementPtr> ChoiceOptions(MultipleChoiceRequestInfo& r) { return r.options; }
std::vector<int> ChoiceIndices(MultipleChoiceRequestInfo& r) { return r.indices; }
float ChoiceTime(MultipleChoiceRequestInfo& r) { return r.availableTime; }
bool ChoiceShowLast(MultipleChoiceRequestInfo& r) { return r.showLastStatement; }

TreePtr ControllerGraph(DialogueTreeController& c) { return c.graph(); }
// Assigning the graph property goes through SetGraph, so the controller handles the change itself
// instead of having a field overwritten.
void SetControllerGraph(DialogueTreeController& c, TreePtr t) { c.SetGraph(t); }
// The cast turns an asset of any other type into null, as it does a null asset, and
// SetGraphFromAsset decides what to answer for it.
bool FromAsset(DialogueTreeController& c, Asset* asset) { return c.SetGraphFromAsset(dynamic_cast<DataAsset*>(asset)); }
// This and the next function wrap the two forms of StartDialogue under separate names, because the
// address of an overloaded method is ambiguous as a template argument. The registration joins them
// again under one script name.
void StartController(DialogueTreeController& c, std::function<void(bool)> finished) { c.StartDialogue(std::move(finished)); }
void StartControllerWith(DialogueTreeController& c, std::shared_ptr<DialogueActor> actor, std::function<void(bool)> finished) {
  c.StartDialogue(std::move(actor), std::move(finished));
}
bool ControllerRunning(DialogueTreeController& c) { return c.isRunning(); }
bool ControllerPaused(DialogueTreeController& c) { return c.isPaused(); }

}  // namespace

// Scripts see the names given as strings, so a wrapper above can be renamed freely while changing
// a string breaks scripts. A property with one function has only a getter; a second one adds the
// setter. Methods whose signature needs no adapting are bound straight from their class. Each of
// the five notifications needs its Add, Set, Clear and Count entries, with the first template
// argument matching its payload: TreePtr for started, paused and finished, SP for subtitles and MP
// for choices. A mismatch does not compile.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<Variable>("Engine.Dialogue.Variable")
      .property<&VariableName>("name")
      .property<&VariableValue, &SetVariableValue>("value");

  ClassBuilder<DialogueActor>("Engine.Dialogue.DialogueActor")
      .constructor<&NewActor>()
      .property<&ActorName>("name")
      .property<&ActorObject>("sceneObject")
      .property<&ActorTransform>("transform");

  ClassBuilder<Statement>("Engine.Dialogue.Statement")
      .constructor<&NewStatement>()
      .property<&StatementText, &SetStatementText>("text")
      .property<&StatementAudio, &SetStatementAudio>("audio")
      .property<&StatementMeta, &SetStatementMeta>("meta");

  ClassBuilder<SubtitlesRequestInfo>("Engine.Dialogue.SubtitlesRequestInfo")
      .property<&SubActor>("actor")
      .property<&SubStatement>("statement")
      .property<&SubCanContinue>("canContinue")
      .method<&SubtitlesRequestInfo::Continue>("Continue");

  ClassBuilder<MultipleChoiceRequestInfo>("Engine.Dialogue.MultipleChoiceRequestInfo")
      .property<&ChoiceActor>("actor")
      .property<&ChoiceOptions>("options")
      .property<&ChoiceIndices>("indices")
      .property<&ChoiceTime>("availableTime")
      .property<&ChoiceShowLast>("showLastStatement")
      .method<&MultipleChoiceRequestInfo::SelectOption>("SelectOption");

  using SP = SubtitlesRequestPtr;
  using MP = MultipleChoiceRequestPtr;
  ClassBuilder<DialogueTree>("Engine.Dialogue.DialogueTree")
      .staticMethod<&Parse>("Parse")
      .method<&Validate>("Validate")
      .property<&TreeName, &SetTreeName>("name")
      .property<&TreeRunning>("isRunning")
      .property<&TreePaused>("isPaused")
      .property<&CurrentNodeId>("currentNodeId")
      .property<&CurrentNodeType>("currentNodeType")
      .property<&LastError>("lastError")
      .property<&NodeCount>("nodeCount")
      .method<&GetVariable>("GetVariable")
      .method<&SetVariable>("SetVariable")
      .method<&Replace>("ReplaceVariables")
      .method<&SetActor>("SetActorReference")
      .method<&StartTree>("Start")
      .method<&StopTree>("Stop")
      .method<&DialogueTree::Pause>("Pause")
      .method<&DialogueTree::Resume>("Resume")
      .method<&DialogueTree::Continue>("Continue")
      .method<&DialogueTree::Clone>("Clone")
      .staticMethod<&AddHandler<TreePtr, &DialogueTree::OnDialogueStarted>>("AddOnDialogueStarted")
      .staticMethod<&SetHandler<TreePtr, &DialogueTree::OnDialogueStarted>>("SetOnDialogueStarted")
      .staticMethod<&ClearHandlers<TreePtr, &DialogueTree::OnDialogueStarted>>("ClearOnDialogueStarted")
      .staticMethod<&HandlerCount<TreePtr, &DialogueTree::OnDialogueStarted>>("CountOnDialogueStarted")
      .staticMethod<&AddHandler<TreePtr, &DialogueTree::OnDialoguePaused>>("AddOnDialoguePaused")
      .staticMethod<&SetHandler<TreePtr, &DialogueTree::OnDialoguePaused>>("SetOnDialoguePaused")
      .staticMethod<&ClearHandlers<TreePtr, &DialogueTree::OnDialoguePaused>>("ClearOnDialoguePaused")
      .staticMethod<&HandlerCount<TreePtr, &DialogueTree::OnDialoguePaused>>("CountOnDialoguePaused")
      .staticMethod<&AddHandler<TreePtr, &DialogueTree::OnDialogueFinished>>("AddOnDialogueFinished")
      .staticMethod<&SetHandler<TreePtr, &DialogueTree::OnDialogueFinished>>("SetOnDialogueFinished")
      .staticMethod<&ClearHandlers<TreePtr, &DialogueTree::OnDialogueFinished>>("ClearOnDialogueFinished")
      .staticMethod<&HandlerCount<TreePtr, &DialogueTree::OnDialogueFinished>>("CountOnDialogueFinished")
      .staticMethod<&AddHandler<SP, &DialogueTree::OnSubtitlesRequest>>("AddOnSubtitlesRequest")
      .staticMethod<&SetHandler<SP, &DialogueTree::OnSubtitlesRequest>>("SetOnSubtitlesRequest")
      .staticMethod<&ClearHandlers<SP, &DialogueTree::OnSubtitlesRequest>>("ClearOnSubtitlesRequest")
      .staticMethod<&HandlerCount<SP, &DialogueTree::OnSubtitlesRequest>>("CountOnSubtitlesRequest")
      .staticMethod<&AddHandler<MP, &DialogueTree::OnMultipleChoiceRequest>>("AddOnMultipleChoiceRequest")
      .staticMethod<&SetHandler<MP, &DialogueTree::OnMultipleChoiceRequest>>("SetOnMultipleChoiceRequest")
      .staticMethod<&ClearHandlers<MP, &DialogueTree::OnMultipleChoiceRequest>>("ClearOnMultipleChoiceRequest")
      .staticMethod<&HandlerCount<MP, &DialogueTree::OnMultipleChoiceRequest>>("CountOnMultipleChoiceRequest");

  ClassBuilder<DialogueTreeController>("Engine.Dialogue.DialogueTreeController")
      .base<Component>()
      .property<&ControllerGraph, &SetControllerGraph>("graph")
      .method<&FromAsset>("SetGraphFromAsset")
      .method<&DialogueTreeController::SetGraphFromText>("SetGraphFromText")
      .overloads<&StartController, &StartControllerWith>("StartDialogue")
      .method<&DialogueTreeController::StopDialogue>("StopDialogue")
      .method<&DialogueTreeController::PauseDialogue>("PauseDialogue")
      .method<&DialogueTreeController::ResumeDialogue>("ResumeDialogue")
      .method<&DialogueTreeController::SetActorReference>("SetActorReference")
      .property<&ControllerRunning>("isRunning")
      .property<&ControllerPaused>("isPaused");
}

}  // namespace engine::dialogue
