#pragma once
// Who speaks, and what the tree asks the program to show: a subtitle (an actor's statement, answered by a
// continuation) or a multiple choice (options, answered by the index of the chosen option).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/dialogue/statement.h"

namespace engine::dialogue {

class DialogueTree;

// An actor: a name, and the scene object that stands for it (none for a voice without a body).
class DialogueActor {
 public:
  explicit DialogueActor(std::string name, SceneObject* object = nullptr) : name(std::move(name)), sceneObject(object) {}
  std::string name;
  Ref<SceneObject> sceneObject;
  Transform* transform() const { return sceneObject ? sceneObject->transform() : nullptr; }
};

using ActorPtr = std::shared_ptr<DialogueActor>;

class SubtitlesRequestInfo {
 public:
  SubtitlesRequestInfo(ActorPtr actor, StatementPtr statement, std::function<void()> continuation)
      : actor(std::move(actor)), statement(std::move(statement)), continuation_(std::move(continuation)) {}
  ActorPtr actor;
  StatementPtr statement;
  // Lets the tree go on; only the first call counts, and none after the tree stopped or moved on.
  void Continue() {
    if (!continuation_) return;
    auto go = std::move(continuation_);
    continuation_ = nullptr;
    go();
  }
  bool canContinue() const { return static_cast<bool>(continuation_); }

 private:
  std::function<void()> continuation_;
};

class MultipleChoiceRequestInfo {
 public:
  MultipleChoiceRequestInfo(ActorPtr actor, std::vector<StatementPtr> options, std::vector<int> indices, float availableTime,
                            bool showLastStatement, std::function<void(int)> select)
      : actor(std::move(actor)),
        options(std::move(options)),
        indices(std::move(indices)),
        availableTime(availableTime),
        showLastStatement(showLastStatement),
        select_(std::move(select)) {}
  ActorPtr actor;
  // The options offered, in choice order, and beside each the index of its choice (what SelectOption takes).
  std::vector<StatementPtr> options;
  std::vector<int> indices;
  float availableTime = 0;
  bool showLastStatement = false;
  // Only the first selection counts.
  void SelectOption(int index) {
    if (!select_) return;
    auto go = std::move(select_);
    select_ = nullptr;
    go(index);
  }

 private:
  std::function<void(int)> select_;
};

using SubtitlesRequestPtr = std::shared_ptr<SubtitlesRequestInfo>;
using MultipleChoiceRequestPtr = std::shared_ptr<MultipleChoiceRequestInfo>;

}  // namespace engine::dialogue
