// Object templates: building trees with registered components and fields, refusing bad templates
// without leaving anything behind, and cloning.
#include <gtest/gtest.h>

#include "engine/core/object_clone.h"
#include "engine/assets/package.h"
#include "engine/assets/template.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/lua/bind.h"

namespace templatetest {

// A component whose Object base does not sit at the start of the object.
struct Padding {
  // The virtual destructor gives Padding a vtable pointer of its own, so as first base it takes
  // the start of Offset and pushes the Behaviour part to a later address.
  virtual ~Padding() = default;
  // Four different known values: a field written through a pointer that was not adjusted to the
  // right base would land here and change one of them.
  long pad[4] = {1, 2, 3, 4};
};
class Offset : public Padding, public engine::Behaviour {
 public:
  int value = 0;
};

// Only "value" is registered on Offset itself; "enabled", which the test below also sets from
// JSON, is reached through the declared Behaviour base.
HEARTH_REGISTER {
  engine::lua::ClassBuilder<Offset>("Test.Offset").base<engine::Behaviour>().field<&Offset::value>("value");
}

}  // namespace templatetest

namespace {

using namespace engine;

TEST(Template, BuildsTheCanvasFixture) {
  Application::SetPackageFolder(HEARTH_FIXTURES "/package");
  Engine e;
  std::string error;
  auto tpl = Resources::LoadTemplate("Prefabs/UICanvas", error);
  ASSERT_TRUE(tpl) << error;
  SceneObject* canvas = Template::Instantiate(*tpl, nullptr, error);
  ASSERT_NE(canvas, nullptr) << error;
  EXPECT_EQ(canvas->layer(), 5);
  auto* scaler = canvas->GetComponent<CanvasScaler>();
  ASSERT_NE(scaler, nullptr);
  EXPECT_EQ(scaler->uiScaleMode, CanvasScaler::ScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referenceResolution, Vector2(1080, 1920));
  // Find walks the slash-separated path one child name at a time. The cast gives null both for a
  // missing child and for a transform that is not a UiRect, so one assertion covers both.
  auto* content = dynamic_cast<UiRect*>(canvas->transform()->Find("NotchFit/UIContent"));
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->anchorMax(), Vector2(1, 1));
  EXPECT_TRUE(content->sceneObject()->activeInHierarchy());
}

TEST(Template, RefusesBadTemplatesAndLeavesNothing) {
  Engine e;
  struct Case {
    const char* json;
    const char* error;
  };
  // Each case holds one fault and a piece of the message it must give, matched as a substring. The
  // nested cases put the fault below a valid parent, so the object count also shows that the
  // parent does not outlive the refusal.
  const Case cases[] = {
      {R"({"name":"a","components":[{"type":"NoSuch"}]})", "unknown component type \"NoSuch\""},
      {R"({"name":"a","children":[{"name":"b","components":[{"type":"Canvas","fields":{"nope":1}}]}]})",
       "template.children[0].components[0]: Engine.UI.Canvas has no field \"nope\""},
      {R"({"name":"a","components":[{"type":"CanvasScaler","fields":{"matchWidthOrHeight":"high"}}]})", "matchWidthOrHeight"},
      {R"({"name":"a","transform":{"kind":"Sphere"}})", "unknown transform kind"},
      {R"({"name":"a","children":[{},{"transform":{"nope":1}}]})", "template.children[1].transform: "},
      {R"({"name":"a","children":{}})", "\"children\" must be an array"},
      {R"([1,2])", "must be an object"},
      // Numbers out of the field's range are refused, not converted.
      {R"({"name":"a","components":[{"type":"Canvas","fields":{"sortingOrder":1e30}}]})", "sortingOrder"},
      {R"({"name":"a","components":[{"type":"Canvas","fields":{"sortingOrder":2.5}}]})", "sortingOrder"},
      {R"({"name":"a","components":[{"type":"CanvasScaler","fields":{"uiScaleMode":-1e12}}]})", "uiScaleMode"},
      {R"({"name":"a","components":[{"type":"CanvasScaler","fields":{"referenceResolution":[1e39, 1]}}]})",
       "referenceResolution"},
      {R"({"name":"a","layer":1e30})", "whole number"},
      {R"({"name":"a","layer":40})", "\"layer\" must be from 0 to 31"},
  };
  for (const auto& c : cases) {
    std::string error;
    SceneObject* o = Template::Instantiate(nlohmann::json::parse(c.json), nullptr, error);
    EXPECT_EQ(o, nullptr) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " gave " << error;
    EXPECT_EQ(World::Current().sceneObjectCount(), 0u) << c.json;
  }
}

// A chain of `levels` nested children; the innermost may carry a broken component.
std::string NestedTemplate(int levels, bool brokenAtTheBottom) {
  // The result is levels + 1 objects deep, because the innermost object sits inside the last
  // wrapper: levels = 2 gives n, n, bottom. The broken innermost object has no name, only the
  // unknown component.
  std::string text;
  for (int k = 0; k < levels; ++k) text += R"({"name":"n","children":[)";
  text += brokenAtTheBottom ? R"({"components":[{"type":"NoSuch"}]})" : R"({"name":"bottom"})";
  for (int k = 0; k < levels; ++k) text += "]}";
  return text;
}

// Deep templates: built up to the depth bound, refused past it (even a megabyte of nesting) with a
// short error, and the path of an error deep down is still exact.
TEST(Template, DeepTemplatesBuildUpToTheBoundAndAreRefusedPastIt) {
  Engine e;
  std::string error;
  // kDepthLimit - 1 wrappers plus the innermost object make exactly kDepthLimit levels, the
  // deepest tree that is still accepted.
  SceneObject* o = Template::Instantiate(nlohmann::json::parse(NestedTemplate(Template::kDepthLimit - 1, false)), nullptr, error);
  ASSERT_NE(o, nullptr) << error;
  // Counting starts at 1 for the root, then adds one for each first child down the chain; every
  // object in it has at most one child.
  int levels = 1;
  for (Transform* t = o->transform(); t->childCount() > 0; t = t->GetChild(0)) ++levels;
  EXPECT_EQ(levels, Template::kDepthLimit);
  // The tree has to be gone at once: the checks below expect a count of zero in this same engine.
  Object::DestroyImmediate(o);

  // kDepthLimit wrappers make one level too many, 129 against 128. With 100000 wrappers the text
  // is about 2.6 million characters, and the whole message is compared, so it cannot carry a path
  // that grows with the nesting.
  for (int nesting : {Template::kDepthLimit, 100000}) {
    error.clear();
    EXPECT_EQ(Template::Instantiate(nlohmann::json::parse(NestedTemplate(nesting, false)), nullptr, error), nullptr);
    EXPECT_EQ(error, "template: children nest deeper than 128 levels") << nesting;
    EXPECT_EQ(World::Current().sceneObjectCount(), 0u) << nesting;
  }

  // Three wrappers put the broken component three children down, hence three "children[0]" steps
  // in the path before "components[0]".
  error.clear();
  EXPECT_EQ(Template::Instantiate(nlohmann::json::parse(NestedTemplate(3, true)), nullptr, error), nullptr);
  EXPECT_EQ(error, "template.children[0].children[0].children[0].components[0]: unknown component type \"NoSuch\"");
  EXPECT_EQ(World::Current().sceneObjectCount(), 0u);
}

TEST(Template, FieldsReachComponentsWhoseObjectBaseIsNotFirst) {
  Engine e;
  // Runs the registration block above before the template asks for "Test.Offset" by name.
  reflect::AutoRegister::RunAll();
  std::string error;
  SceneObject* o = Template::Instantiate(
      nlohmann::json::parse(R"({"name":"a","components":[{"type":"Test.Offset","fields":{"value":5,"enabled":false}}]})"),
      nullptr, error);
  ASSERT_NE(o, nullptr) << error;
  auto* c = o->GetComponent<templatetest::Offset>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->value, 5);
  EXPECT_FALSE(c->enabled());
  // The first and last padding values still hold, so setting "value" and "enabled" wrote nothing
  // over either end of the other base.
  EXPECT_EQ(c->pad[0], 1);
  EXPECT_EQ(c->pad[3], 4);
  // Cloning has to reach the same fields on a second Offset, so the values and the padding are
  // checked again on the copy.
  SceneObject* copy = CloneSceneObject(o, nullptr);
  auto* cc = copy->GetComponent<templatetest::Offset>();
  ASSERT_NE(cc, nullptr);
  EXPECT_EQ(cc->value, 5);
  EXPECT_FALSE(cc->enabled());
  EXPECT_EQ(cc->pad[1], 2);
}

TEST(Template, CloneCopiesFlagsPlacementComponentsAndChildren) {
  Engine e;
  SceneObject* root = SceneObject::Create("root");
  root->SetTag("Keep");
  root->transform()->SetLocalPosition({1, 2, 3});
  auto* scaler = root->AddComponent<CanvasScaler>();
  // 0.25 is exact in binary floating point, so the copy can be compared for equality without a
  // tolerance.
  scaler->matchWidthOrHeight = 0.25f;
  scaler->SetEnabled(false);
  SceneObject* child = SceneObject::Create("child");
  child->transform()->SetParent(root->transform());
  child->SetActive(false);
  SceneObject* copy = CloneSceneObject(root, nullptr);
  ASSERT_NE(copy, root);
  EXPECT_EQ(copy->name(), "root");
  EXPECT_EQ(copy->tag(), "Keep");
  EXPECT_EQ(copy->transform()->localPosition(), Vector3(1, 2, 3));
  auto* copiedScaler = copy->GetComponent<CanvasScaler>();
  ASSERT_NE(copiedScaler, nullptr);
  EXPECT_EQ(copiedScaler->matchWidthOrHeight, 0.25f);
  EXPECT_FALSE(copiedScaler->enabled());
  ASSERT_EQ(copy->transform()->childCount(), 1);
  // The child's own flag is read, not its state in the hierarchy, which would also depend on its
  // parents.
  EXPECT_FALSE(copy->transform()->GetChild(0)->sceneObject()->activeSelf());
}

TEST(Package, PathsStayInsideThePackage) {
  // "a/.." and "a/b/../.." never climb above the package, yet are refused too. Dots count only as
  // a whole path part, which is why "a/..b/c" and "..." are accepted below.
  for (const char* bad : {"../secret", "/etc/passwd", "a/../../b", "a\\b", "", "..", "a/..", "a/b/../..", "a/b\\"})
    EXPECT_FALSE(IsContainedRelativePath(bad)) << bad;
  // The length is given explicitly because a plain literal would end at the zero byte and be
  // tested as "a/b".
  EXPECT_FALSE(IsContainedRelativePath(std::string_view("a/b\0c", 5)));
  for (const char* good : {"aa/version.txt", "Resources/Prefabs/UICanvas.json", "a/..b/c", "a/b..", "...", "a/.../b", "."})
    EXPECT_TRUE(IsContainedRelativePath(good)) << good;
  Application::SetPackageFolder(HEARTH_FIXTURES "/package");
  EXPECT_TRUE(Package::Has("aa/version.txt"));
  // This path leads back to the file just found, so the refusal comes from the way it is written
  // and not from a missing file.
  EXPECT_FALSE(Package::ReadAll("../package/aa/version.txt").has_value());
}

}  // namespace
