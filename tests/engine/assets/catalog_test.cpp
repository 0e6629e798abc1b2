// The catalog system over a package on disk: initialisation, shared operations and their reference
// counts, completion, id resolution and the transform hook, templates and scenes, and the faults that
// must end in a failed handle with a clear error.
#include <gtest/gtest.h>

#include "engine/assets/bundle.h"
#include "engine/assets/catalog.h"
#include "engine/assets/catalog_fixture.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"

namespace {

using namespace engine;
using hearth::test::CatalogFixturePackage;

// Runs the process-wide Catalog against a small package that the fixture writes to disk, with a
// new package and engine for each test. Folders are set first, then a test initialises the catalog
// or registers a catalog or provider by hand, starts loads by key or location, and moves them on
// with a frame, an update or a blocking wait. Handles are counted by hand, so each load is paired
// with a release, and several tests compare the live operation count with a baseline to prove
// nothing is left over.
class CatalogTest : public ::testing::Test {
 protected:
  // Initialisation reads the package's settings, so the folders must be set before it. It is not
  // started here, because some tests watch it run, make it fail or do without it.
  void SetUp() override {
    Application::SetPackageFolder(pkg.packageFolder());
    Application::SetDataFolder(pkg.dir.str() + "/data");
  }
  // Catalog state is static and would carry over into the next test. GoogleTest calls this before
  // the fixture's members are destroyed, so the engine and package still exist during the
  // shutdown.
  void TearDown() override { Catalog::Shutdown(); }
  // Blocks until initialisation ends, then drops its own reference. An ASSERT that fails here
  // leaves only this helper; the calling test goes on with its next line.
  void Init() {
    AsyncOp init = Catalog::Initialize();
    ASSERT_TRUE(init.WaitForCompletion()) << init.Error();
    ASSERT_EQ(init.Status(), AsyncOpStatus::Succeeded) << init.Error();
    init.Release();
  }
  // Members are built in this order and destroyed in reverse, so the engine goes before the
  // package.
  CatalogFixturePackage pkg;
  Engine engine;
};

TEST_F(CatalogTest, InitialiseReadsTheSettingsRegistersTheLocalCatalogAndKeepsTheRemoteOneForLater) {
  AsyncOp init = Catalog::Initialize();
  EXPECT_FALSE(init.IsDone());  // asynchronous: it moves in the frame
  // One frame is enough to finish the whole initialisation, with no blocking wait.
  engine.Step();
  ASSERT_TRUE(init.IsDone()) << init.Error();
  // The result is a pointer to a stored shared_ptr, so the next check tests both the outer pointer
  // and the one it holds.
  auto* settings = init.ResultValue<std::shared_ptr<RuntimeSettings>>();
  ASSERT_TRUE(settings && *settings);
  ASSERT_EQ((*settings)->catalogLocations.size(), 2u);
  // The location keeps its id as written, placeholder included; expansion is the work of
  // ResolveId. Two locations are listed, yet only one locator is registered below.
  EXPECT_EQ((*settings)->catalogLocations[0]->internalId(), "{Game.GameDefine.ASSETS_CDN_URL}/catalog_1.hash");
  EXPECT_EQ(Catalog::GetRuntimeProperty("Custom.Folder"), "sub");
  ASSERT_EQ(Catalog::locators().size(), 1u);
  EXPECT_NE(Catalog::Locate("Assets/Res/icon.png"), nullptr);
  EXPECT_TRUE(Catalog::initialized());
  // A second initialisation is the same operation.
  AsyncOp again = Catalog::Initialize();
  // Both handles name one operation but each holds its own reference, hence the two releases.
  EXPECT_TRUE(again == init);
  again.Release();
  init.Release();
}

TEST_F(CatalogTest, LoadsOfOneKeyShareAnOperationAndTheLastReleaseUnloadsTheBundle) {
  Init();
  // Taken after initialisation, so whatever that keeps alive is not counted as a leftover of the
  // loads.
  size_t baseline = Catalog::liveOperations();
  AsyncOp a = Catalog::LoadAsset("Assets/Res/icon.png");
  // Asking with no type and asking for the type the asset has lead to the same location, so the
  // second call only raises the count from 1 to 2.
  AsyncOp b = Catalog::LoadAsset("Assets/Res/icon.png", ResultType::Texture);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.ReferenceCount(), 2);
  EXPECT_FALSE(a.IsDone());
  // Moves the loads on without running a whole engine frame.
  Catalog::Update();
  ASSERT_TRUE(a.IsDone()) << a.Error();
  Texture* tex = a.ResultAs<Texture>();
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width(), 2);
  // With four bytes a pixel, index 4 is the first byte of the second pixel.
  EXPECT_EQ(tex->pixels()[4], 0);    // green pixel: r
  EXPECT_EQ(tex->pixels()[5], 255);  // g
  // A Ref watches without owning: it tests false once the object is destroyed, which is how the
  // rest of this test sees the unload.
  Ref<Texture> ref(tex);
  ASSERT_EQ(Bundle::AllLoaded().size(), 1u);
  // A second asset of the same bundle shares the bundle's operation.
  AsyncOp text = Catalog::LoadAsset("Assets/Res/hello.txt");
  ASSERT_TRUE(text.WaitForCompletion());
  EXPECT_EQ(text.ResultAs<TextAsset>()->text(), "hello");
  EXPECT_EQ(Bundle::AllLoaded().size(), 1u);
  // The count goes from 2 to 1 here, so b still holds the operation. Releasing b takes it to 0 and
  // makes both handles invalid.
  a.Release();
  EXPECT_TRUE(b.IsValid());
  EXPECT_TRUE(ref);
  b.Release();
  EXPECT_FALSE(a.IsValid());
  // An invalid handle may still be asked; it answers false.
  EXPECT_FALSE(b.IsDone());
  // The texture's life is tied to its bundle and not to its own operation, so it goes only when
  // the last asset of that bundle is released.
  EXPECT_TRUE(ref);  // the bundle stays while the text holds it
  text.Release();
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Bundle::AllLoaded().empty());
  EXPECT_EQ(Catalog::liveOperations(), baseline);
  // Releasing an invalid handle does nothing.
  a.Release();
  EXPECT_EQ(Catalog::liveOperations(), baseline);
}

TEST_F(CatalogTest, EqualLocationsShareOneOperationAndAFreedOneIsNeverHandedOutAgain) {
  Init();
  const size_t baseline = Catalog::liveOperations();
  LocationPtr located = Catalog::Locate("Assets/Res/hello.txt");
  ASSERT_NE(located, nullptr);
  // A different object with the same content (as a catalog loaded again makes) shares the load; a
  // different type or a list of sub-assets does not.
  auto twin = std::make_shared<Location>(located->primaryKey(), located->internalId(), located->providerId(),
                                         located->resultType(), located->dependencies());
  AsyncOp a = Catalog::LoadAsset(located);
  AsyncOp b = Catalog::LoadAsset(twin);
  // Only its identity matters; no outcome is checked for this load.
  AsyncOp other = Catalog::LoadAsset(twin, ResultType::Data);
  AsyncOp list = Catalog::LoadAssets(twin, ResultType::Text);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(a.ReferenceCount(), 2);
  EXPECT_FALSE(other == a);
  EXPECT_FALSE(list == a);
  // Another id, another provider or other dependencies: another load.
  auto elsewhere = std::make_shared<Location>(located->primaryKey(), located->internalId() + "x", located->providerId(),
                                              located->resultType(), located->dependencies());
  auto otherProvider = std::make_shared<Location>(located->primaryKey(), located->internalId(), "Test.Nobody",
                                                  located->resultType(), located->dependencies());
  auto alone = std::make_shared<Location>(located->primaryKey(), located->internalId(), located->providerId(),
                                          located->resultType());
  for (const auto& apart : {elsewhere, otherProvider, alone}) {
    AsyncOp separate = Catalog::LoadAsset(apart);
    EXPECT_FALSE(separate == a) << apart->internalId() << " " << apart->providerId();
    // Released without being waited for; the baseline check further down also proves that these
    // loads leave nothing behind.
    separate.Release();
  }
  ASSERT_TRUE(a.WaitForCompletion());
  ASSERT_TRUE(list.WaitForCompletion());
  auto* text = a.ResultAs<TextAsset>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "hello");
  // The object result read untyped is the same object.
  const auto* boxed = a.ResultValue<Ref<Object>>();
  ASSERT_NE(boxed, nullptr);
  EXPECT_EQ(boxed->get(), text);
  EXPECT_EQ(a.ResultObject(), text);
  // Goes through pointers because a braced list of handles would hold copies, and these four
  // variables are the ones to release.
  for (AsyncOp* op : {&a, &b, &other, &list}) op->Release();
  EXPECT_FALSE(a.IsValid());
  EXPECT_TRUE(Bundle::AllLoaded().empty());
  EXPECT_EQ(Catalog::liveOperations(), baseline);
  // Asked again, the same location object gets a new load, which reads the bundle again.
  for (int round = 0; round < 3; ++round) {
    AsyncOp again = Catalog::LoadAsset(located);
    EXPECT_EQ(again.ReferenceCount(), 1) << "round " << round;
    EXPECT_FALSE(again.IsDone()) << "a new load, not the freed one";
    ASSERT_TRUE(again.WaitForCompletion());
    ASSERT_NE(again.ResultAs<TextAsset>(), nullptr);
    EXPECT_EQ(again.ResultAs<TextAsset>()->text(), "hello");
    EXPECT_EQ(Bundle::AllLoaded().size(), 1u);
    again.Release();
  }
  EXPECT_EQ(Catalog::liveOperations(), baseline);
}

// A provider that completes with an object and frees it itself, through the untyped release.
class OwningObjectProvider : public Provider {
 public:
  std::string id() const override { return "Test.OwningObjectProvider"; }
  // Completes inside the call itself and keeps the raw pointer, since this provider and not the
  // catalog must delete the object.
  void Provide(const ProvideRequest& request) override {
    made = new TextAsset(std::string("made"));
    request.CompleteWithObject(made);
  }
  void Release(const Location&, const std::any& result) override {
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a wrongly
    // boxed result ends as a null `released` and fails the test's comparison.
    const auto* held = std::any_cast<Ref<Object>>(&result);
    // Must be read before the delete, because a Ref is empty once its object is destroyed.
    released = held ? held->get() : nullptr;
    delete made;
  }
  TextAsset* made = nullptr;
  // Kept only as an address to compare; the object is already gone when the test looks at it.
  Object* released = nullptr;
};

// Needs no initialisation: the provider is registered directly and the location is built by hand,
// so no catalog on disk takes part.
TEST_F(CatalogTest, AProviderThatFreesItsObjectsIsHandedTheObjectOnRelease) {
  auto provider = std::make_shared<OwningObjectProvider>();
  Catalog::AddProvider(provider);
  auto location = std::make_shared<Location>("made", "made", provider->id(), ResultType::Text);
  AsyncOp op = Catalog::LoadAsset(location);
  ASSERT_TRUE(op.WaitForCompletion());
  ASSERT_EQ(op.Status(), AsyncOpStatus::Succeeded) << op.Error();
  Object* made = provider->made;
  EXPECT_EQ(op.ResultAs<TextAsset>(), made);
  op.Release();
  EXPECT_EQ(provider->released, made);
  // A provider registered later under the same id takes over, although the first was just looked up.
  auto replacement = std::make_shared<OwningObjectProvider>();
  Catalog::AddProvider(replacement);
  // The key is new but the provider id is the same, so only the later registration can decide
  // which provider is asked.
  AsyncOp again = Catalog::LoadAsset(std::make_shared<Location>("made2", "made2", provider->id(), ResultType::Text));
  ASSERT_TRUE(again.WaitForCompletion());
  EXPECT_NE(replacement->made, nullptr);
  EXPECT_EQ(again.ResultAs<TextAsset>(), replacement->made);
  again.Release();
}

TEST_F(CatalogTest, CompletedCallbacksRunOnceAndAtOnceWhenAlreadyDone) {
  Init();
  AsyncOp op = Catalog::LoadAsset("Assets/Res/hello.txt");
  int calls = 0, removedCalls = 0;
  op.Completed([&](AsyncOp done) {
    ++calls;
    EXPECT_TRUE(done.IsDone());
    EXPECT_NE(done.ResultAs<TextAsset>(), nullptr);
  });
  // The returned id is what RemoveCompleted takes. Removal comes before the first frame, so this
  // callback never gets its turn.
  int id = op.Completed([&](AsyncOp) { ++removedCalls; });
  op.RemoveCompleted(id);
  engine.Step();
  // A second frame shows that a finished operation does not call back again.
  engine.Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(removedCalls, 0);
  bool late = false;
  // No frame follows, so `late` can only be true if the callback ran inside this call.
  op.Completed([&](AsyncOp) { late = true; });
  EXPECT_TRUE(late);
  EXPECT_FLOAT_EQ(op.PercentComplete(), 1.f);
  op.Release();
}

TEST_F(CatalogTest, FaultsEndInAFailedHandleWithAClearError) {
  using Pkg = CatalogFixturePackage;
  // `arrange` damages the package before initialisation reads it, `key` and `type` make the
  // request, and `says` must occur in the error. The wrong CRC is the real one with its lowest bit
  // flipped, so it can never match.
  struct Case {
    const char* name;
    std::function<void(Pkg&)> arrange;
    std::string key;
    ResultType type;
    const char* says;
  } cases[] = {
      {"unknown key", [](Pkg&) {}, "Assets/Res/none.png", ResultType::Any, "Invalid key"},
      {"wrong type", [](Pkg&) {}, "Assets/Res/hello.txt", ResultType::Texture, "Invalid key"},
      {"wrong CRC", [](Pkg& p) { p.WriteCatalog(p.CatalogJson("{Engine.Catalog.RuntimePath}/main.bundle", p.crc ^ 1)); },
       "Assets/Res/icon.png", ResultType::Any, "CRC"},
      {"id leaves its folder",
       [](Pkg& p) { p.WriteCatalog(p.CatalogJson("{Engine.Catalog.RuntimePath}/../aa/main.bundle", p.crc)); },
       "Assets/Res/icon.png", ResultType::Any, "leaves its folder"},
      {"truncated table of contents",
       [](Pkg& p) {
         // Keeps the first 60 bytes of the bundle. With a CRC of 0 in the catalog, the load gets
         // as far as the table of contents and reports that, not a CRC mismatch.
         hearth::test::WriteFile(p.aa() + "/main.bundle", p.bundleBytes.substr(0, 60));
         p.WriteCatalog(p.CatalogJson("{Engine.Catalog.RuntimePath}/main.bundle", 0));
       },
       "Assets/Res/icon.png", ResultType::Any, "truncated"},
      {"missing bundle", [](Pkg& p) { std::filesystem::remove(p.aa() + "/main.bundle"); }, "Assets/Res/icon.png",
       ResultType::Any, "cannot open bundle"},
      {"asset of another type than its location says",
       [](Pkg& p) {
         auto c = p.CatalogJson("{Engine.Catalog.RuntimePath}/main.bundle", p.crc);
         // The request asks for Texture as well, so the lookup succeeds and the mismatch appears
         // only when the bundle is read. In the "wrong type" case above, the lookup itself
         // refuses.
         c["locations"][2]["type"] = "Texture";  // hello.txt claimed to be a texture
         p.WriteCatalog(c);
       },
       "Assets/Res/hello.txt", ResultType::Texture, "is a Text, not a Texture"},
  };
  for (auto& c : cases) {
    // Drops the catalog read for the previous case; otherwise Init would not read this case's
    // package.
    Catalog::Shutdown();
    // Each case has its own package, so damage done by one cannot reach the next.
    Pkg p;
    Application::SetPackageFolder(p.packageFolder());
    c.arrange(p);
    Init();
    AsyncOp op = Catalog::LoadAsset(c.key, c.type);
    // The return value is ignored on purpose: failure is expected and is judged by the status and
    // error below.
    op.WaitForCompletion();
    EXPECT_TRUE(op.IsDone()) << c.name;
    EXPECT_EQ(op.Status(), AsyncOpStatus::Failed) << c.name;
    EXPECT_EQ(op.ResultObject(), nullptr) << c.name;
    EXPECT_NE(op.Error().find(c.says), std::string::npos) << c.name << ": " << op.Error();
    // A failed handle holds a reference like any other and has to be released too.
    op.Release();
    EXPECT_TRUE(Bundle::AllLoaded().empty()) << c.name;
  }
}

// A catalog of `count` text locations, each depending on the next; the last on the first when `loop`.
std::string ChainCatalog(int count, bool loop, const std::string& folder = "/nowhere") {
  nlohmann::json locs = nlohmann::json::array();
  for (int k = 0; k < count; ++k) {
    // For k = 0 and the default folder this gives key "c0" and id "/nowhere/c0.txt".
    nlohmann::json l = {{"keys", {"c" + std::to_string(k)}}, {"id", folder + "/c" + std::to_string(k) + ".txt"},
                        {"provider", "Engine.TextProvider"}, {"type", "Text"}};
    // A count of 3 gives c0 -> c1 -> c2, and c2 points back to c0 only when looping. The braces
    // around one string make a one-element JSON array.
    if (k + 1 < count) l["dependencies"] = {"c" + std::to_string(k + 1)};
    else if (loop) l["dependencies"] = {"c0"};
    locs.push_back(std::move(l));
  }
  return nlohmann::json{{"locations", locs}}.dump();
}

// The deepest chain a catalog may hold is the deepest the loader follows: its top loads.
TEST_F(CatalogTest, ADependencyChainAtTheDepthLimitLoads) {
  // With a limit of 32 this is 33 locations, c0 to c32. The bad-catalog test writes one more and
  // is refused.
  const int count = kDependencyDepthLimit + 1;  // the top and 32 levels below it
  // Every location gets a real file, so depth is the only thing left that could stop the load.
  for (int k = 0; k < count; ++k) hearth::test::WriteFile(pkg.dir.path() / ("c" + std::to_string(k) + ".txt"), "t");
  // The ids must name the files just written, so the folder is passed here; the default folder
  // serves catalogs that are rejected before any asset is loaded.
  hearth::test::WriteFile(pkg.dir.path() / "chain.json", ChainCatalog(count, false, pkg.dir.str()));
  AsyncOp cat = Catalog::LoadCatalog(pkg.dir.str() + "/chain.json");
  ASSERT_TRUE(cat.WaitForCompletion());
  ASSERT_EQ(cat.Status(), AsyncOpStatus::Succeeded) << cat.Error();
  AsyncOp top = Catalog::LoadAsset("c0", ResultType::Text);
  ASSERT_TRUE(top.WaitForCompletion());
  EXPECT_EQ(top.Status(), AsyncOpStatus::Succeeded) << top.Error();
  top.Release();
  cat.Release();
}

TEST_F(CatalogTest, ABadCatalogFailsItsLoadAndRegistersNothing) {
  struct Case {
    const char* name;
    // The whole catalog file. In the "too large" case it is valid JSON followed by spaces, so
    // nothing but its size can fail it.
    std::string text;
    const char* says;
  } cases[] = {
      {"not JSON", "{\"locations\": [", "not JSON"},
      {"no locations", "{}", "no \"locations\""},
      {"unknown provider", pkg.CatalogJson("x", 0, "Nobody.Provider").dump(), "unknown provider Nobody.Provider"},
      {"dangling dependency",
       R"({"locations":[{"keys":["a"],"id":"a","provider":"Engine.BundledAssetProvider","dependencies":["zzz"]}]})",
       "lacks"},
      {"unknown type", R"({"locations":[{"keys":["a"],"id":"a","provider":"Engine.TextProvider","type":"Banana"}]})",
       "unknown type"},
      {"dependency cycle",
       R"({"locations":[{"keys":["a"],"id":"a","provider":"Engine.TextProvider","dependencies":["b"]},
                        {"keys":["b"],"id":"b","provider":"Engine.TextProvider","dependencies":["a"]}]})",
       "depends on itself"},
      // One level past what the loader follows; and the hostile 100,000-long chain, with and without a loop.
      {"chain too deep", ChainCatalog(kDependencyDepthLimit + 2, false), "nest deeper than 32 levels"},
      {"huge chain", ChainCatalog(100000, false), "nest deeper than 32 levels"},
      {"huge cycle", ChainCatalog(100000, true), "depends on itself"},
      {"too large", R"({"locations":[]})" + std::string(kCatalogSizeLimit, ' '), "more than the limit of 33554432"},
  };
  for (auto& c : cases) {
    hearth::test::WriteFile(pkg.dir.path() / "bad.json", c.text);
    AsyncOp op = Catalog::LoadCatalog(pkg.dir.str() + "/bad.json");
    op.WaitForCompletion();
    EXPECT_EQ(op.Status(), AsyncOpStatus::Failed) << c.name;
    EXPECT_NE(op.Error().find(c.says), std::string::npos) << c.name << ": " << op.Error();
    // Exact because this test has not initialised the catalog: a single locator here could only
    // come from the bad file.
    EXPECT_TRUE(Catalog::locators().empty()) << c.name;
    op.Release();
  }
  // Runtime settings that are not JSON fail initialisation.
  hearth::test::WriteFile(pkg.aa() + "/settings.json", "nope");
  AsyncOp init = Catalog::Initialize();
  init.WaitForCompletion();
  EXPECT_EQ(init.Status(), AsyncOpStatus::Failed);
  EXPECT_NE(init.Error().find("not JSON"), std::string::npos) << init.Error();
  EXPECT_FALSE(Catalog::initialized());
  init.Release();
}

TEST_F(CatalogTest, IdsResolvePlaceholdersAndPassThroughTheTransformHook) {
  // Properties and ResolveId work before initialisation, as these four checks show.
  Catalog::SetRuntimeProperty("Game.GameDefine.ASSETS_CDN_URL", "http://cdn.test/Android");
  EXPECT_EQ(Catalog::ResolveId("{Game.GameDefine.ASSETS_CDN_URL}/catalog_1.hash"), "http://cdn.test/Android/catalog_1.hash");
  // An unknown name is left as it stands and does not stop a later placeholder from being
  // replaced.
  EXPECT_EQ(Catalog::ResolveId("{Unknown.Name}/x/{Game.GameDefine.ASSETS_CDN_URL}"), "{Unknown.Name}/x/http://cdn.test/Android");
  EXPECT_EQ(Catalog::ResolveId("{unclosed"), "{unclosed");
  // Not set by this test: the name is built in and leads to the package's own folder.
  EXPECT_EQ(Catalog::ResolveId("{Engine.Catalog.RuntimePath}/a"), pkg.aa() + "/a");
  Init();
  // The hook sends the bundle to a copy elsewhere; the asset loads from it.
  hearth::test::WriteFile(pkg.dir.path() / "elsewhere/copy.bundle", pkg.bundleBytes);
  // With the original gone, only the path given by the hook can make the load succeed.
  std::filesystem::remove(pkg.aa() + "/main.bundle");
  std::vector<std::string> seen;
  // Called with the location before its placeholders are expanded, as the recorded ids show. Here
  // data() singles out the bundle's location; other ids are returned unchanged.
  Catalog::SetIdTransform([&](const Location& l) {
    seen.push_back(l.internalId());
    return l.data() ? pkg.dir.str() + "/elsewhere/copy.bundle" : l.internalId();
  });
  AsyncOp op = Catalog::LoadAsset("Assets/Res/hello.txt");
  ASSERT_TRUE(op.WaitForCompletion());
  ASSERT_EQ(op.Status(), AsyncOpStatus::Succeeded) << op.Error();
  EXPECT_EQ(op.ResultAs<TextAsset>()->text(), "hello");
  EXPECT_NE(std::find(seen.begin(), seen.end(), "{Engine.Catalog.RuntimePath}/main.bundle"), seen.end());
  op.Release();
}

TEST_F(CatalogTest, InstantiateMakesTheTemplateAndReleaseInstanceDestroysIt) {
  Init();
  SceneObject* parent = SceneObject::Create("Parent");
  AsyncOp op = Catalog::Instantiate("Assets/Res/Card.prefab", parent->transform());
  ASSERT_TRUE(op.WaitForCompletion());
  auto* card = op.ResultAs<SceneObject>();
  ASSERT_NE(card, nullptr) << op.Error();
  EXPECT_EQ(card->name(), "Card");
  EXPECT_EQ(card->transform()->parent(), parent->transform());
  EXPECT_EQ(card->transform()->childCount(), 2);
  Ref<SceneObject> ref(card);
  // Takes the object, not the handle: the catalog finds the operation that made it and drops its
  // reference, so `op` is not released separately.
  EXPECT_TRUE(Catalog::ReleaseInstance(card));
  // Runs a frame before the checks so that a destruction put off to the frame has happened as
  // well.
  engine.Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(op.IsValid());
  EXPECT_TRUE(Bundle::AllLoaded().empty());
  EXPECT_FALSE(Catalog::ReleaseInstance(parent));  // not made by the catalog

  // In world space the template's position is kept in the world; otherwise it is under the parent.
  hearth::test::WriteFile(pkg.dir.path() / "placed.json", R"({"locations":[
    {"keys":["b"],"id":"{Engine.Catalog.RuntimePath}/placed.bundle","provider":"Engine.BundleProvider","type":"Bundle"},
    {"keys":["Assets/Placed.prefab"],"id":"Assets/Placed.prefab","provider":"Engine.BundledAssetProvider","type":"Template","dependencies":["b"]}]})");
  BundleWriter w;
  // The name in the bundle is the same text as the location's id in the JSON above.
  w.Add("Assets/Placed.prefab", AssetType::Template, R"({"name":"Placed","transform":{"localPosition":[1,2,0]}})");
  w.Write(pkg.aa() + "/placed.bundle");
  AsyncOp cat = Catalog::LoadCatalog(pkg.dir.str() + "/placed.json");
  ASSERT_TRUE(cat.WaitForCompletion());
  ASSERT_EQ(cat.Status(), AsyncOpStatus::Succeeded) << cat.Error();
  // The template sits at (1, 2, 0). Kept in world space it stays there; under this parent it lands
  // at (10 + 1, 2, 0) = (11, 2, 0).
  parent->transform()->SetPosition(Vector3(10, 0, 0));
  AsyncOp world = Catalog::Instantiate("Assets/Placed.prefab", parent->transform(), true);
  AsyncOp local = Catalog::Instantiate("Assets/Placed.prefab", parent->transform(), false);
  ASSERT_TRUE(world.WaitForCompletion() && local.WaitForCompletion()) << world.Error() << local.Error();
  EXPECT_EQ(world.ResultAs<SceneObject>()->transform()->position(), Vector3(1, 2, 0));
  EXPECT_EQ(local.ResultAs<SceneObject>()->transform()->position(), Vector3(11, 2, 0));
  // Keeping the world position does not detach it: it is still a child of the parent.
  EXPECT_EQ(world.ResultAs<SceneObject>()->transform()->parent(), parent->transform());
  world.Release();
  local.Release();
  cat.Release();
}

TEST_F(CatalogTest, ScenesLoadTheirRootsAndUnloadDestroysThem) {
  Init();
  SceneObject* before = SceneObject::Create("Before");
  // Watches the object without keeping it alive, to show that the scene load removes it.
  Ref<SceneObject> beforeRef(before);
  AsyncOp scene = Catalog::LoadScene("Assets/Res/Room.scene", LoadSceneMode::Single);
  ASSERT_TRUE(scene.WaitForCompletion());
  ASSERT_EQ(scene.Status(), AsyncOpStatus::Succeeded) << scene.Error();
  // Copies the shared_ptr, so the instance can still be used after the scene is unloaded; it does
  // not keep the root objects alive.
  auto inst = *scene.ResultValue<std::shared_ptr<SceneInstance>>();
  EXPECT_EQ(inst->name, "Room");
  ASSERT_EQ(inst->roots.size(), 2u);
  EXPECT_EQ(inst->roots[0]->name(), "Card");
  EXPECT_EQ(inst->roots[1]->name(), "Light");
  engine.Step();
  EXPECT_FALSE(beforeRef);  // a single-mode load replaces the open scene
  Ref<SceneObject> root(inst->roots[0].get());
  // Takes over the caller's reference to the scene, so `scene` gets no release of its own; only
  // the unload handle does.
  AsyncOp unload = Catalog::UnloadScene(scene);
  ASSERT_TRUE(unload.WaitForCompletion());
  engine.Step();
  EXPECT_FALSE(root);
  unload.Release();
  EXPECT_FALSE(scene.IsValid());  // the caller's reference went with the unload
  EXPECT_TRUE(Bundle::AllLoaded().empty());
}

}  // namespace

namespace {

TEST_F(CatalogTest, ACallbackMayWaitForAnotherLoad) {
  Init();
  AsyncOp outer = Catalog::LoadAsset("Assets/Res/hello.txt");
  // Starts as an empty handle and is filled in by the callback, which captures it by reference.
  AsyncOp inner;
  bool innerDone = false;
  outer.Completed([&](AsyncOp) {
    inner = Catalog::LoadAsset("Assets/Res/icon.png");
    innerDone = inner.WaitForCompletion();  // a blocking load from inside a completion
  });
  // This one frame finishes the outer load, and the wait nested in its callback drives the inner
  // load to its end before the frame returns.
  engine.Step();
  ASSERT_TRUE(outer.IsDone());
  EXPECT_TRUE(innerDone);
  EXPECT_NE(inner.ResultAs<Texture>(), nullptr) << inner.Error();
  inner.Release();
  outer.Release();
}

TEST_F(CatalogTest, AThrowingCallbackIsLoggedInTheFrameAndTheOperationStaysUsable) {
  Init();
  AsyncOp op = Catalog::LoadAsset("Assets/Res/hello.txt");
  op.Completed([](AsyncOp) { throw std::runtime_error("callback broke"); });
  // An exception leaving Step would end the test here as a failure, so reaching the next line is
  // itself part of the check.
  engine.Step();  // the error must not leave the frame
  EXPECT_TRUE(op.IsDone());
  // The load had succeeded before the callback threw, and the throw does not turn it into a
  // failure.
  EXPECT_EQ(op.Status(), AsyncOpStatus::Succeeded);
  op.Release();
}

}  // namespace
