#pragma once
// Owns every scene object and behaviour list, the scenes, and deferred destruction.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/task.h"

namespace engine {

class Object;
class SceneObject;
class Behaviour;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world of the running engine. Exactly one exists while an Engine lives.
  static World& Current();
  static bool HasCurrent();

  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return persistent_; }
  // Replaces the active scene: its roots are destroyed, persistent objects stay.
  Scene& LoadScene(std::string name);
  void DontDestroyOnLoad(SceneObject* object);
  std::vector<Scene*> LoadedScenes();

  SceneObject* CreateSceneObject(std::string name);
  void RequestDestroy(Object* object);
  void DestroyNow(Object* object);

  TaskScheduler& tasks() { return tasks_; }

  // Frame steps, called by the frame loop in order.
  void RunStarts();
  void RunUpdates();
  void RunLateUpdates();
  void FlushDestroyed();
  void BroadcastApplicationQuit();
  void BroadcastApplicationPause(bool paused);

  size_t sceneObjectCount() const { return objects_.size(); }

 private:
  friend class SceneObject;
  friend class Behaviour;
  void RegisterBehaviour(Behaviour* b);
  void UnregisterBehaviour(Behaviour* b);
  void QueueStart(Behaviour* b);
  void DestroySceneObjectNow(SceneObject* o);

  Scene persistent_{"DontDestroyOnLoad"};
  std::unique_ptr<Scene> active_;
  std::unordered_map<int, std::unique_ptr<SceneObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // creation order; null where destroyed until compacted
  size_t deadBehaviours_ = 0;
  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> startBatch_;  // the starts being run; null where one went meanwhile
  std::vector<Ref<Object>> pendingDestroy_;
  TaskScheduler tasks_;
  World* previous_ = nullptr;
};

}  // namespace engine
