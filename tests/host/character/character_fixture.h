/*
 * Parses a tiny skeleton from JSON text and puts characters that use it on scene objects. Each
 * Model parses the text for itself, and characters made from one Model share its data. A skin or
 * animation key merged for one of them is therefore seen by the others, while a second Model
 * starts from the plain text again.
 */
#pragma once
// A small dressable model for the character tests: front and back skins of a few categories.
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/skeleton/skeleton_component.h"
#include "engine/skeleton/skeleton_json.h"

namespace Common::Utils::testing {

// Slot order matters, as tests address body as 0 and hat as 2. Jacket and coat both fill the body
// slot, so composing them together shows which one wins, and only the jacket has a back skin. The
// idle animation ends at 1 second, so a merged key at 2 seconds visibly lengthens it.
inline const char* kModel = R"({
  "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 20}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"},
            {"name": "hair", "bone": "head", "attachment": "hair"},
            {"name": "hat", "bone": "head", "attachment": "hat"}],
  "skins": [
    {"name": "default", "attachments": {"body": {"body": {"width": 10, "height": 20}}}},
    {"name": "front/jacket/j1", "attachments": {"body": {"body": {"path": "jacket", "width": 10, "height": 20}}}},
    {"name": "back/jacket/j1", "attachments": {"body": {"body": {"path": "jacket_b", "width": 10, "height": 20}}}},
    {"name": "front/coat/c1", "attachments": {"body": {"body": {"path": "coat", "width": 12, "height": 20}}}},
    {"name": "front/hair/h1", "attachments": {"hair": {"hair": {"type": "mesh", "path": "hair_bang_b",
        "uvs": [0, 0, 1, 0, 0, 1], "vertices": [0, 0, 4, 0, 0, 4], "triangles": [0, 1, 2]}}}},
    {"name": "front/hat/base", "attachments": {"hat": {"hat": {"type": "mesh", "uvs": [0, 0, 1, 0, 0, 1],
        "vertices": [0, 0, 4, 0, 0, 4], "triangles": [0, 1, 2]}}}}
  ],
  "animations": {"walk": {}, "B_walk": {}, "CLIMB_UP": {}, "B_CLIMB_UP": {},
                 "idle": {"bones": {"head": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}}}}
})";

struct Model {
  // Members are initialised in the order they are declared, and data is read through reader, so
  // reader must stay first.
  std::shared_ptr<engine::skeleton::SkeletonJson> reader = std::make_shared<engine::skeleton::SkeletonJson>("model.skeleton");
  std::shared_ptr<engine::skeleton::SkeletonData> data = reader->Read(std::string_view(kModel));
};

// A character on its own scene object, playing `animation` on track 0.
inline engine::skeleton::SkeletonAnimation* MakeCharacter(const Model& model, const std::string& name,
                                                          const std::string& animation = "walk") {
  auto* go = engine::SceneObject::Create(name);
  auto* sk = go->AddComponent<engine::skeleton::SkeletonAnimation>();
  // The name is set before Initialize, so the component knows what to play when it is set up.
  sk->animationName = animation;
  sk->Initialize(model.data, model.reader);
  return sk;
}

}  // namespace Common::Utils::testing
