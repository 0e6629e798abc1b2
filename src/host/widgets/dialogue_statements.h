/*
 * Defines the data passed between dialogue content, nodes and scripts. The JSON readers fill a
 * record, the sending node or task stamps its statementType, and the scripts read it and, for
 * checks, write result back. BaseStatement holds the common fields, while ChatStatement stands
 * apart with only a text key. Records are held by shared pointer, and Clone gives a copied node or
 * task its own.
 */
#pragma once
// The game's statement records. Each node or task that sends one stamps it with its statement type; the
// scripts read the fields the content author set and carry the step out.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/dialogue/statement.h"

namespace Common::UI {

// These numbers are repeated in the script registration, so they must change together.
enum class StatementType : int { Dialog = 1, UIAnimation = 2, UIHint = 3, CheckPoint = 4, NormalTask = 5, ConditionTask = 6 };
enum class UIStyle : int { Default = 1, Bubble = 2, Aside = 3 };
enum class HeadType : int { Human = 1, Dog = 2, Cat = 3 };
// The spelling is part of the script interface, which registers the same names.
enum class Postion : int { Top = 1, Center = 2, Botton = 3, TopDown = 4, BottonUp = 5 };
// HintType and DynamicTargetType count from 0, so a zero is a real value here, while the other
// enumerations begin at 1.
enum class HintType : int { UI = 0, Scene = 1, FloatUI = 2 };
enum class DynamicTargetType : int { ScrollRect = 0, Actor = 1, DynamicUI = 2 };
enum class CheckType : int { PutFurniture = 1, BuyFurniture = 2 };
enum class ConditionTaskType : int {
  CheckStepComplete = 1,
  CheckStageComplete = 2,
  CheckManagerStage = 3,
  CheckRoomLevel = 4,
  CheckEmployee = 5,
};
// The numbers are stored in the dialogue JSON, so an existing one must not be reused or shifted.
// New kinds go at the end.
enum class NormalTaskType : int {
  CreateStudioName = 1, GiveGifts = 2, SceneActorMove = 3, GameClock = 4, SceneActorControl = 5,
  CheckCustomerOrder = 6, GuideCheckPonit = 7, GuideIgnoreRecord = 8, UIStatusListener = 9, CloseAllBubbles = 10,
  WaitWndContinue = 11, OpenRoomDecoration = 12, SetOrderTopAndNoTime = 13, ShowImageText = 14,
  PauseOrResumePerson = 15, SetCameraSizeOffset = 16, EndGuide = 17, SwitchFacade = 18, CheckFurPutDown = 19,
  NormalCustomer = 20, SkipAD = 21, CreateGuideRole = 22, ChangeActorState = 23, ClickExitSubtitles = 24,
};

// Where the editor keeps dialog templates and trees; a template file is the folder + name + ".asset".
struct DialogNodeFormatDefine {
  static constexpr const char* kTemplatePrefix = "format_dialog_";
  static constexpr const char* kTemplateFolder = "Assets/Res/UI/DialogueTreeFormat/";
  static constexpr const char* kTreeFolder = "Assets/Res/UI/DialogueTree/";
  // The name must already carry the prefix, which is not added here: "format_dialog_a" gives
  // "Assets/Res/UI/DialogueTreeFormat/format_dialog_a.asset".
  static std::string TemplateFile(const std::string& name) { return std::string(kTemplateFolder) + name + ".asset"; }
};

// Text keys to localised texts. The boot wiring connects it to the localised texts; unconnected, a
// localisation leaves the texts as they are.
struct DialogueLocalization {
  std::function<std::string(const std::string& textID)> localize;
  // The one shared instance, created on first use. Assigning its localize member connects every
  // later lookup.
  static DialogueLocalization& links();
  // Gives an empty optional only when no lookup is connected. A connected lookup that returns an
  // empty string still counts as a result and replaces the text.
  static std::optional<std::string> Localize(const std::string& textID);
};

class BaseStatement : public engine::dialogue::Statement {
 public:
  int64_t id = 0;
  // The default is only a placeholder until sending, when the node or task overwrites it with its
  // own type.
  StatementType statementType = StatementType::Dialog;
  bool startDisapbleTouchScreen = false;
  bool endDisapbleTouchScreen = false;
  bool completeImmediately = false;
  bool autoComplete = false;
  int64_t delyTime = 0;
  bool canSkip = false;
  bool canReplay = false;
  bool dontRecord = false;
  bool isRecord = false;  // set by the scripts at run time, not stored
  bool cameraMoveSmoothly = false;
  // Each derived record must override this with its own type; inheriting it would copy only the
  // BaseStatement part, and the static casts in the node copy constructors would then be wrong.
  std::shared_ptr<engine::dialogue::Statement> Clone() const override { return std::make_shared<BaseStatement>(*this); }
};

class DialogStatement : public BaseStatement {
 public:
  std::string name;
  std::string nameID;
  std::string textID;
  std::string skin;  // the character's skin data as its JSON text
  std::string skinAnimation;
  bool autoFinish = false;
  bool manualInputText = false;
  bool clipEnabled = false;
  int clipSpeed = 0;
  UIStyle uiStyle = UIStyle::Default;
  bool headOnLeft = false;
  HeadType headType = HeadType::Human;
  Postion position = Postion::Botton;
  std::shared_ptr<engine::dialogue::Statement> Clone() const override { return std::make_shared<DialogStatement>(*this); }
  // Overwrites name and text where nameID and textID are set. Call it before variables are filled
  // in.
  void Localize();
};

class UIHintActionStatement : public BaseStatement {
 public:
  int uid = 0;
  HintType hintType = HintType::UI;
  // Not read from the JSON, which gives only names and paths; it is open to the scripts as a
  // field.
  engine::Ref<engine::SceneObject> targetObject;
  std::string targetObjectName;
  std::string targetObjectPath;
  std::string targetSubObjectPath;
  bool isDynamicObject = false;
  bool isForceAction = false;
  bool autoFinish = false;
  DynamicTargetType dynamicTargetType = DynamicTargetType::ScrollRect;
  std::string dynamicTargetParms;
  std::vector<std::string> parms;
  bool flagHideObjects = false;
  bool flagListenerObject = false;
  bool flagHideorActive = false;
  bool ignoreDisabledGo = false;
  float delyAction = 0;
  bool camerafollow = false;
  std::shared_ptr<engine::dialogue::Statement> Clone() const override { return std::make_shared<UIHintActionStatement>(*this); }
};

class UIAnimationTaskStatement : public BaseStatement {
 public:
  // Like targetObject, this has no JSON field; the content names its target in selectTarget.
  engine::Ref<engine::SceneObject> go;
  std::string selectTarget;
  std::string clip;  // the animation clip's name
  std::shared_ptr<engine::dialogue::Statement> Clone() const override { return std::make_shared<UIAnimationTaskStatement>(*this); }
};

class CheckPointStatement : public BaseStatement {
 public:
  CheckType checkType = CheckType::PutFurniture;
  int furnitureId = 0;
  // True ends the whole action list when the tree is at an action node; false ends only this task.
  bool result = false;  // written by the scripts
  std::shared_ptr<engine::dialogue::Statement> Clone() const override { return std::make_shared<CheckPointStatement>(*this); }
};

class ConditionTaskStatement : public BaseStatement {
 public:
  ConditionTaskType taskType = ConditionTaskType::CheckStepComplete;
  // Returned by KX_ConditionTask::OnCheck as the condition's outcome. It is not reset between
  // checks.
  bool result = false;  // written by the scripts
  std::vector<std::string> parms;
  std::shared_ptr<engine::dialogue::Statement> Clone() const override { return std::make_shared<ConditionTaskStatement>(*this); }
};

class NormalTaskStatement : public BaseStatement {
 public:
  NormalTaskType taskType = NormalTaskType::CreateStudioName;
  bool camerafollow = false;
  std::vector<std::string> parms;
  std::shared_ptr<engine::dialogue::Statement> Clone() const override { return std::make_shared<NormalTaskStatement>(*this); }
};

// The statement of one multiple-choice option. KX_MultipleChoiceNode::Prepare recognises it by its
// type and localises it.
class ChatStatement : public engine::dialogue::Statement {
 public:
  std::string textID;
  std::shared_ptr<engine::dialogue::Statement> Clone() const override { return std::make_shared<ChatStatement>(*this); }
  void Localize();
};

}  // namespace Common::UI
