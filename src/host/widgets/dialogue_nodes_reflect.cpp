// Script registration of the game's statement records, DialogueTreeUtil, and the numbers of the
// statement enumerations (Common.UI.DialogueTypes.StatementType.Dialog, ...).
#include "engine/lua/bind.h"
#include "host/widgets/dialogue_nodes.h"
#include "host/widgets/dialogue_tree_util.h"

namespace Common::UI {
namespace {

// An empty type that holds no data and is never instantiated here. ClassBuilder needs a C++ type
// to register, and this one gives the enumeration tables a home under Common.UI.DialogueTypes. Its
// C++ name does not reach the scripts, which see only the string passed to the builder.
struct DialogueTypesFacade {};
// Wraps the static Instance call in a free function that can be given to staticProperty as a
// template argument. The property is thus bound to a function and not to an object fetched at
// registration, so registering does not itself need the instance. It returns a shared pointer, so
// a holder shares ownership of the object.
std::shared_ptr<Utils::DialogueTreeUtil> UtilInstance() { return Utils::DialogueTreeUtil::Instance(); }
// Gives the scripts the statement type as a plain number they can compare with the StatementType
// table. A statement sent by DialogNodeBase::Execute is stamped Dialog and reads as 1; one sent by
// KX_ConditionTask reads as 6. It is registered as a property with this getter alone, while the
// other members are registered as fields, because the stamp is set by the sending node or task.
// ChatStatement does not derive from BaseStatement and has no such property.
int StatementTypeOf(BaseStatement& s) { return static_cast<int>(s.statementType); }

}  // namespace

// The tables repeat by hand the numbers of the enum classes in dialogue_statements.h, and the
// compiler does not compare the two. A new NormalTaskType 25 would need its enumerator, an entry
// here and a higher limit in ReadNormal. Names are the strings scripts look up, so spellings such
// as "Postion" and "delyTime" must stay as they are. A new record member is visible to scripts
// only once it is listed here. BaseStatement is registered ahead of the records that name it as
// their base.
HEARTH_REGISTER {
  using engine::lua::ClassBuilder;
  ClassBuilder<DialogueTypesFacade>("Common.UI.DialogueTypes")
      .enumeration("StatementType", {{"Dialog", 1}, {"UIAnimation", 2}, {"UIHint", 3}, {"CheckPoint", 4}, {"NormalTask", 5},
                                     {"ConditionTask", 6}})
      .enumeration("UIStyle", {{"Default", 1}, {"Bubble", 2}, {"Aside", 3}})
      .enumeration("HeadType", {{"Human", 1}, {"Dog", 2}, {"Cat", 3}})
      .enumeration("Postion", {{"Top", 1}, {"Center", 2}, {"Botton", 3}, {"TopDown", 4}, {"BottonUp", 5}})
      .enumeration("HintType", {{"UI", 0}, {"Scene", 1}, {"FloatUI", 2}})
      .enumeration("DynamicTargetType", {{"ScrollRect", 0}, {"Actor", 1}, {"DynamicUI", 2}})
      .enumeration("CheckType", {{"PutFurniture", 1}, {"BuyFurniture", 2}})
      .enumeration("ConditionTaskType", {{"CheckStepComplete", 1}, {"CheckStageComplete", 2}, {"CheckManagerStage", 3},
                                         {"CheckRoomLevel", 4}, {"CheckEmployee", 5}})
      .enumeration("NormalTaskType",
                   {{"CreateStudioName", 1}, {"GiveGifts", 2}, {"SceneActorMove", 3}, {"GameClock", 4},
                    {"SceneActorControl", 5}, {"CheckCustomerOrder", 6}, {"GuideCheckPonit", 7}, {"GuideIgnoreRecord", 8},
                    {"UIStatusListener", 9}, {"CloseAllBubbles", 10}, {"WaitWndContinue", 11}, {"OpenRoomDecoration", 12},
                    {"SetOrderTopAndNoTime", 13}, {"ShowImageText", 14}, {"PauseOrResumePerson", 15},
                    {"SetCameraSizeOffset", 16}, {"EndGuide", 17}, {"SwitchFacade", 18}, {"CheckFurPutDown", 19},
                    {"NormalCustomer", 20}, {"SkipAD", 21}, {"CreateGuideRole", 22}, {"ChangeActorState", 23},
                    {"ClickExitSubtitles", 24}});

  ClassBuilder<BaseStatement>("Common.UI.BaseStatement")
      .base<engine::dialogue::Statement>()
      .field<&BaseStatement::id>("id")
      .property<&StatementTypeOf>("statementType")
      .field<&BaseStatement::startDisapbleTouchScreen>("startDisapbleTouchScreen")
      .field<&BaseStatement::endDisapbleTouchScreen>("endDisapbleTouchScreen")
      .field<&BaseStatement::completeImmediately>("completeImmediately")
      .field<&BaseStatement::autoComplete>("autoComplete")
      .field<&BaseStatement::delyTime>("delyTime")
      .field<&BaseStatement::canSkip>("canSkip")
      .field<&BaseStatement::canReplay>("canReplay")
      .field<&BaseStatement::dontRecord>("dontRecord")
      .field<&BaseStatement::isRecord>("isRecord")
      .field<&BaseStatement::cameraMoveSmoothly>("cameraMoveSmoothly");

  ClassBuilder<DialogStatement>("Common.UI.DialogStatement")
      .base<BaseStatement>()
      .field<&DialogStatement::name>("name")
      .field<&DialogStatement::nameID>("nameID")
      .field<&DialogStatement::textID>("textID")
      .field<&DialogStatement::skin>("skin")
      .field<&DialogStatement::skinAnimation>("skinAnimation")
      .field<&DialogStatement::autoFinish>("autoFinish")
      .field<&DialogStatement::manualInputText>("manualInputText")
      .field<&DialogStatement::clipEnabled>("clipEnabled")
      .field<&DialogStatement::clipSpeed>("clipSpeed")
      .field<&DialogStatement::uiStyle>("uiStyle")
      .field<&DialogStatement::headOnLeft>("headOnLeft")
      .field<&DialogStatement::headType>("headType")
      .field<&DialogStatement::position>("position")
      .method<&DialogStatement::Localize>("Localize");

  ClassBuilder<UIHintActionStatement>("Common.UI.UIHintActionStatement")
      .base<BaseStatement>()
      .field<&UIHintActionStatement::uid>("uid")
      .field<&UIHintActionStatement::hintType>("hintType")
      .field<&UIHintActionStatement::targetObject>("targetObject")
      .field<&UIHintActionStatement::targetObjectName>("targetObjectName")
      .field<&UIHintActionStatement::targetObjectPath>("targetObjectPath")
      .field<&UIHintActionStatement::targetSubObjectPath>("targetSubObjectPath")
      .field<&UIHintActionStatement::isDynamicObject>("isDynamicObject")
      .field<&UIHintActionStatement::isForceAction>("isForceAction")
      .field<&UIHintActionStatement::autoFinish>("autoFinish")
      .field<&UIHintActionStatement::dynamicTargetType>("dynamicTargetType")
      .field<&UIHintActionStatement::dynamicTargetParms>("dynamicTargetParms")
      .field<&UIHintActionStatement::parms>("parms")
      .field<&UIHintActionStatement::flagHideObjects>("flagHideObjects")
      .field<&UIHintActionStatement::flagListenerObject>("flagListenerObject")
      .field<&UIHintActionStatement::flagHideorActive>("flagHideorActive")
      .field<&UIHintActionStatement::ignoreDisabledGo>("ignoreDisabledGo")
      .field<&UIHintActionStatement::delyAction>("delyAction")
      .field<&UIHintActionStatement::camerafollow>("camerafollow");

  ClassBuilder<UIAnimationTaskStatement>("Common.UI.UIAnimationTaskStatement")
      .base<BaseStatement>()
      .field<&UIAnimationTaskStatement::go>("go")
      .field<&UIAnimationTaskStatement::selectTarget>("selectTarget")
      .field<&UIAnimationTaskStatement::clip>("clip");

  ClassBuilder<CheckPointStatement>("Common.UI.CheckPointStatement")
      .base<BaseStatement>()
      .field<&CheckPointStatement::checkType>("checkType")
      .field<&CheckPointStatement::furnitureId>("furnitureId")
      .field<&CheckPointStatement::result>("result");

  ClassBuilder<ConditionTaskStatement>("Common.UI.ConditionTaskStatement")
      .base<BaseStatement>()
      .field<&ConditionTaskStatement::taskType>("taskType")
      .field<&ConditionTaskStatement::result>("result")
      .field<&ConditionTaskStatement::parms>("parms");

  ClassBuilder<NormalTaskStatement>("Common.UI.NormalTaskStatement")
      .base<BaseStatement>()
      .field<&NormalTaskStatement::taskType>("taskType")
      .field<&NormalTaskStatement::camerafollow>("camerafollow")
      .field<&NormalTaskStatement::parms>("parms");

  ClassBuilder<ChatStatement>("Common.UI.ChatStatement")
      .base<engine::dialogue::Statement>()
      .field<&ChatStatement::textID>("textID")
      .method<&ChatStatement::Localize>("Localize");

  ClassBuilder<Utils::DialogueTreeUtil>("Common.Utils.DialogueTreeUtil")
      .staticProperty<&UtilInstance>("Instance")
      .method<&Utils::DialogueTreeUtil::InitDialogueTree>("InitDialogueTree");
}

}  // namespace Common::UI
