// The asset type registry: its lookups over the built-in types, its refusals, and a type added by its
// registration alone (".blob", registered below) travelling the whole road: the packer's ending lookup
// and catalog, the bundle's type checks and decoder, the catalog's type names and a load by C++ class.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_types.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_file.h"
#include "engine/assets/catalog.h"
#include "engine/assets/location_json.h"
#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "pack/manifest.h"
#include "support/test_support.h"
#include "tools/pack_tree_fixture.h"

namespace {

using namespace engine;

// The test's own type: "BLOB" and a payload; also answers a text load with its payload.
constexpr AssetType kBlob{42};

// Stands in for a type added from outside the built-in set. Its number must be the one in the
// registration below, because the bundle and the catalog find the decoder by that number and the
// asset reports it through type().
class BlobAsset : public Asset {
 public:
  explicit BlobAsset(std::string payload) : payload_(std::move(payload)) {}
  AssetType type() const override { return kBlob; }
  // The caller owns the copy. The constructor takes only the payload, so the path and name are
  // carried over by hand; without that a clone would lose its identity.
  Asset* Clone() const override {
    auto* b = new BlobAsset(payload_);
    b->SetPath(path());
    b->SetName(name());
    return b;
  }
  const std::string& payload() const { return payload_; }

 private:
  std::string payload_;
};

// Checks the four-byte mark and keeps what follows, so BLOBhello becomes hello. The payload is
// copied into a string of its own and does not depend on the source bytes staying alive. On
// failure the result is null and the error holds only the reason; the bundle puts its own name and
// the asset's path in front.
std::unique_ptr<Asset> DecodeBlob(const AssetSource& src, std::string& error) {
  if (!src.entry.bytes.starts_with("BLOB")) {
    error = "not a blob";
    return nullptr;
  }
  return std::make_unique<BlobAsset>(std::string(src.entry.bytes.substr(4)));
}

// The cast is unchecked and relies on the registration: this function is listed only under kBlob,
// whose decoder makes nothing but BlobAsset. It sets no path, yet a text loaded from a bundle has
// one, so the bundle supplies it.
std::unique_ptr<Asset> BlobAsText(Asset& stored) {
  return std::make_unique<TextAsset>(static_cast<BlobAsset&>(stored).payload());
}

// A namespace-scope object, so its constructor registers the type before the tests run. Every test
// here therefore sees Blob in the registry, including those that walk all types.
const AssetTypeRegistration kBlobType{{
    .number = kBlob,
    .name = "Blob",
    .endings = {"blob"},
    .decode = DecodeBlob,
    .cppType = typeid(BlobAsset),
    .alsoAnswers = {{ResultType::Text, BlobAsText}},
}};

// Gives the refused registrations a decoder that is not null, so each fails for the reason under
// test and not for lacking one.
std::unique_ptr<Asset> DecodeNothing(const AssetSource&, std::string& error) {
  error = "never used";
  return nullptr;
}

TEST(AssetTypes, TheBuiltInTypesAreFoundByNumberNameEndingAndClass) {
  struct Case {
    AssetType number;
    const char* name;
    std::vector<std::string> endings;
    std::type_index cpp;
    const char* provider;
  };
  // The rows must stay in ascending order of type number, because a later loop compares them by
  // index with the registry's sorted list. The order of endings within a row matters too, since
  // the lists are compared whole.
  const std::vector<Case> cases = {
      {AssetType::Text, "Text", {"txt", "bytes", "csv"}, typeid(TextAsset), providers::kBundledAsset},
      {AssetType::Texture, "Texture", {"png"}, typeid(Texture), providers::kBundledAsset},
      {AssetType::Sprite, "Sprite", {"sprite"}, typeid(Sprite), providers::kBundledAsset},
      {AssetType::SpriteAtlas, "SpriteAtlas", {"spriteatlas"}, typeid(SpriteAtlas), providers::kBundledAsset},
      {AssetType::Material, "Material", {"mat"}, typeid(Material), providers::kBundledAsset},
      {AssetType::AudioClip, "AudioClip", {"wav", "ogg", "flac", "mp3"}, typeid(AudioClip), providers::kBundledAsset},
      {AssetType::Template, "Template", {"prefab"}, typeid(TemplateAsset), providers::kBundledAsset},
      {AssetType::Data, "Data", {"json", "asset", "dtree"}, typeid(DataAsset), providers::kBundledAsset},
      {AssetType::Font, "Font", {"ttf", "otf"}, typeid(Font), providers::kBundledAsset},
      {AssetType::Scene, "Scene", {"scene"}, typeid(SceneAsset), providers::kScene},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const AssetTypeInfo* info = asset_types::ByNumber(c.number);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, c.name);
    EXPECT_EQ(info->endings, c.endings);
    EXPECT_EQ(info->provider, c.provider);
    // Pointers are compared, not contents: each lookup must lead to the same record as the lookup
    // by number.
    EXPECT_EQ(asset_types::ByName(c.name), info);
    EXPECT_EQ(asset_types::ByCppType(c.cpp), info);
    for (auto& e : c.endings) {
      EXPECT_EQ(asset_types::ByEnding(e), info) << e;
      // The packer's lookup: a path's last ending, in any folder.
      EXPECT_EQ(hearth::pack::AssetTypeOfFile("Assets/a.b/x." + e), c.number) << e;
    }
    // An asset type and the result type of the same number share one name, and the name leads back
    // to both.
    EXPECT_EQ(ResultTypeName(AsResult(c.number)), c.name);
    EXPECT_EQ(ResultTypeFromName(c.name), AsResult(c.number));
    EXPECT_EQ(AssetTypeFromName(c.name), c.number);
  }
  // All() is by number: the built-in types first, the types other folders register (the skeleton's)
  // after them, the test's own type (42) last.
  std::vector<const AssetTypeInfo*> all = asset_types::All();
  // The extra one is the Blob type; further types may be registered between the built-in ones and
  // it.
  ASSERT_GE(all.size(), cases.size() + 1);
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(all[i]->number, cases[i].number);
  EXPECT_EQ(all.back()->name, "Blob");

  // Misses, and the results that are not assets.
  EXPECT_EQ(asset_types::ByNumber(AssetType{0}), nullptr);
  // Stored numbers run from 1 to 99, so 0 and 100 are the nearest misses on each side. The huge
  // number must also simply miss and not be used as an index out of range.
  EXPECT_EQ(asset_types::ByNumber(AssetType{100}), nullptr);
  EXPECT_EQ(asset_types::ByNumber(AssetType{4000000000u}), nullptr);
  // Names and endings are matched with exact case: Texture and png are known, texture and PNG are
  // not.
  EXPECT_EQ(asset_types::ByName("texture"), nullptr);
  EXPECT_EQ(asset_types::ByEnding("PNG"), nullptr);
  EXPECT_EQ(asset_types::ByEnding(""), nullptr);
  EXPECT_EQ(asset_types::ByCppType(typeid(Asset)), nullptr);
  EXPECT_EQ(asset_types::ByCppType(typeid(void)), nullptr);
  // Four ways to have no known type: no dot at all, a dot only in a folder name, nothing after the
  // dot, and an ending nobody registered.
  for (const char* path : {"Assets/noending", "Assets/dir.png/file", "Assets/x.", "Assets/x.zip"})
    EXPECT_FALSE(hearth::pack::AssetTypeOfFile(path).has_value()) << path;
  // Only the last ending of the file name counts, so icon.tar.png is a png, and the dot in the
  // folder a.b is ignored.
  EXPECT_EQ(asset_types::EndingOf("Assets/a.b/icon.tar.png"), "png");
  EXPECT_EQ(asset_types::EndingOf("Assets/a.b/icon"), "");
  EXPECT_EQ(ResultTypeName(ResultType::Any), "Object");
  EXPECT_EQ(ResultTypeName(ResultType::Bundle), "Bundle");
  EXPECT_EQ(ResultTypeFromName("LocationMap"), ResultType::LocationMap);
  // A location map is something a load can result in, but not an asset type stored in a bundle, so
  // only the result lookup knows it.
  EXPECT_FALSE(AssetTypeFromName("LocationMap").has_value());
  EXPECT_FALSE(ResultTypeFromName("Nothing").has_value());

  // What a type also answers comes from its registration.
  EXPECT_TRUE(Answers(AssetType::Texture, ResultType::Sprite));
  // Answering runs one way: a texture can be asked for as a sprite, but a sprite cannot be asked
  // for as a texture.
  EXPECT_FALSE(Answers(AssetType::Sprite, ResultType::Texture));
  EXPECT_FALSE(Answers(AssetType::Text, ResultType::Sprite));
  EXPECT_TRUE(Answers(kBlob, ResultType::Text));
  EXPECT_FALSE(Answers(kBlob, ResultType::Texture));
  EXPECT_TRUE(Answers(AssetType::Material, ResultType::Any));
}

TEST(AssetTypes, TheResultTypeOfAClassIsItsRegistrationsNumber) {
  EXPECT_EQ(ResultTypeOf<Texture>(), ResultType::Texture);
  EXPECT_EQ(ResultTypeOf<SpriteAtlas>(), ResultType::SpriteAtlas);
  EXPECT_EQ(ResultTypeOf<TemplateAsset>(), ResultType::Template);
  EXPECT_EQ(ResultTypeOf<SceneAsset>(), ResultType::Scene);
  EXPECT_EQ(ResultTypeOf<BlobAsset>(), AsResult(kBlob));
  EXPECT_EQ(ResultTypeOf<BlobAsset>(), AsResult(kBlob));  // the cached answer is the same
  // The base classes have no registration and give Any, so a load through a base class accepts
  // whatever type is stored.
  EXPECT_EQ(ResultTypeOf<Asset>(), ResultType::Any);
  EXPECT_EQ(ResultTypeOf<Object>(), ResultType::Any);
}

TEST(AssetTypes, EveryScriptClassIsTheLuaClassOfItsCppType) {
  for (const AssetTypeInfo* info : asset_types::All()) {
    if (info->scriptClass.empty()) continue;  // a type with no script face (the test's own)
    SCOPED_TRACE(info->name);
    // The registry of asset types and the reflection registry are filled separately. Looking up
    // the C++ type here catches a script class name that differs from the name the class is
    // reflected under.
    const reflect::ClassInfo* cls = reflect::Registry::Instance().Find(info->cppType);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->fullName, info->scriptClass);
  }
}

TEST(AssetTypes, TheScriptReferenceNamesTheAssetTypeOfEachAssetClass) {
  // Runs the built program and reads its printed reference, so the check covers what a script
  // author sees and not just the tables behind it.
  hearth::test::CommandResult r = hearth::test::RunCommand(std::string(HEARTH_BINARY) + " api");
  ASSERT_EQ(r.exitCode, 0) << r.output;
  for (const AssetTypeInfo* info : asset_types::All()) {
    if (info->scriptClass.empty()) continue;
    SCOPED_TRACE(info->name);
    // The newline belongs to the search: without it a class whose name begins with this one could
    // match first.
    const size_t at = r.output.find("## " + info->scriptClass + "\n");
    ASSERT_NE(at, std::string::npos);
    const size_t kind = r.output.find("Kind:", at);  // the class's first line after its heading
    ASSERT_NE(kind, std::string::npos);
    // Cut down to the single line, so text from a later class cannot satisfy the check. For
    // Texture the line must give number 2 and its first ending, png.
    const std::string line = r.output.substr(kind, r.output.find('\n', kind) - kind);
    EXPECT_NE(line.find("Asset type `" + info->name + "` (number " + std::to_string(static_cast<unsigned>(info->number)) +
                        " in bundles; files ." + info->endings.front()),
              std::string::npos)
        << line;
  }
}

TEST(AssetTypes, ATakenNumberNameEndingOrClassIsRefusedAndNothingIsAdded) {
  // Builds a record that would be accepted as it stands. Each case spoils one part of a new copy,
  // so the refusal can have only that cause.
  auto fresh = [] {
    return AssetTypeInfo{.number = AssetType{77}, .name = "Fresh", .endings = {"fresh"}, .decode = DecodeNothing};
  };
  struct Case {
    const char* what;
    void (*spoil)(AssetTypeInfo&);
    const char* message;
  };
  const std::vector<Case> cases = {
      {"number", [](AssetTypeInfo& i) { i.number = AssetType::Texture; }, "number 2 is taken by \"Texture\""},
      {"name", [](AssetTypeInfo& i) { i.name = "Material"; }, "the name is taken"},
      {"ending", [](AssetTypeInfo& i) { i.endings = {"fresh", "ogg"}; }, "ending \"ogg\" is taken by \"AudioClip\""},
      {"ending twice", [](AssetTypeInfo& i) { i.endings = {"fresh", "fresh"}; }, "names ending \"fresh\" twice"},
      {"dotted ending", [](AssetTypeInfo& i) { i.endings = {".fresh"}; }, "is not a plain ending"},
      {"class", [](AssetTypeInfo& i) { i.cppType = typeid(Texture); }, "C++ class is taken by \"Texture\""},
      {"number 0", [](AssetTypeInfo& i) { i.number = AssetType{0}; }, "stored numbers are 1 to 99"},
      {"number 100", [](AssetTypeInfo& i) { i.number = AssetType{100}; }, "stored numbers are 1 to 99"},
      {"no name", [](AssetTypeInfo& i) { i.name.clear(); }, "has no name"},
      {"no decoder", [](AssetTypeInfo& i) { i.decode = nullptr; }, "has no decoder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AssetTypeInfo info = fresh();
    c.spoil(info);
    try {
      asset_types::Register(std::move(info));
      ADD_FAILURE() << "registered";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // A refusal must leave nothing behind. In the ogg case the free ending fresh comes before the
    // taken one, so a registry that added endings while still checking would now find fresh.
    EXPECT_EQ(asset_types::ByName("Fresh"), nullptr);
    EXPECT_EQ(asset_types::ByNumber(AssetType{77}), nullptr);
    EXPECT_EQ(asset_types::ByEnding("fresh"), nullptr);
  }
  // The owners of the contested number and ending are unchanged.
  EXPECT_EQ(asset_types::ByNumber(AssetType::Texture)->name, "Texture");
  EXPECT_EQ(asset_types::ByEnding("ogg")->name, "AudioClip");
}

TEST(AssetTypesDeathTest, ARefusedRegistrationAtStartUpStopsTheProgramSayingWhy) {
  // The statement runs in a child process, so the registry of this process is not touched.
  // Register throws, while the registration object ends the program, and the message must still
  // name the type that holds the number.
  EXPECT_DEATH(AssetTypeRegistration({.number = AssetType::Font, .name = "Other", .decode = DecodeNothing}),
               "number 9 is taken by \"Font\"");
}

TEST(AssetTypes, ABundleEntryOfARegisteredTypeLoadsAndIsCheckedByItsRegistration) {
  BundleWriter w;
  EXPECT_FALSE(w.Add("Assets/x.unknown", AssetType{43}, "?"));  // no registration claims 43
  ASSERT_TRUE(w.Add("Assets/Res/note.blob", kBlob, "BLOBhello"));
  // The writer accepts bytes that are no blob: it checks that the type is registered, not what the
  // content is. The fault shows only when the asset is loaded.
  ASSERT_TRUE(w.Add("Assets/Res/bad.blob", kBlob, "nope"));
  std::string error;
  std::unique_ptr<Bundle> bundle(Bundle::LoadFromMemory(w.Build(), 0, error));
  ASSERT_NE(bundle, nullptr) << error;
  auto* blob = dynamic_cast<BlobAsset*>(bundle->LoadAsset("Assets/Res/note.blob", AsResult(kBlob), error));
  ASSERT_NE(blob, nullptr) << error;
  EXPECT_EQ(blob->payload(), "hello");
  EXPECT_EQ(blob->path(), "Assets/Res/note.blob");
  // The name is the file name without folder or ending.
  EXPECT_EQ(blob->name(), "note");
  EXPECT_EQ(AssetTypeName(blob->type()), "Blob");
  // What the registration also answers is made once; what it does not is refused by name.
  auto* text = dynamic_cast<TextAsset*>(bundle->LoadAsset("Assets/Res/note.blob", ResultType::Text, error));
  ASSERT_NE(text, nullptr) << error;
  EXPECT_EQ(text->text(), "hello");
  EXPECT_EQ(text->path(), "Assets/Res/note.blob");
  // The same pointer shows that the converted text is kept and reused. Asking for Any gives the
  // stored blob and not a converted form.
  EXPECT_EQ(bundle->LoadAsset("Assets/Res/note.blob", ResultType::Text, error), text);
  EXPECT_EQ(bundle->LoadAsset("Assets/Res/note.blob", ResultType::Any, error), blob);
  EXPECT_EQ(bundle->LoadAsset("Assets/Res/note.blob", ResultType::Texture, error), nullptr);
  EXPECT_EQ(error, "Assets/Res/note.blob is a Blob, not a Texture");
  EXPECT_EQ(bundle->LoadAsset("Assets/Res/bad.blob", AsResult(kBlob), error), nullptr);
  // A bundle loaded from memory has no file name and calls itself memory. The bundle and asset are
  // named first, then the decoder's own reason.
  EXPECT_EQ(error, "bundle memory: Assets/Res/bad.blob: not a blob");
}

TEST(AssetTypes, ATypeAddedByItsRegistrationIsPackedIntoTheCatalogAndLoadsByItsClass) {
  namespace tp = hearth::test::pack;
  hearth::test::TempDir dir;
  tp::MakeTree(dir.path() / "src");
  // Both files must be in the source tree before it is packed. The scene is there to compare a
  // type with a provider of its own against the blob.
  hearth::test::WriteFile(dir.path() / "src/Assets/Res/UI/note.blob", "BLOBhello");
  hearth::test::WriteFile(dir.path() / "src/Assets/Res/UI/Hall.scene", R"({"roots":[{"name":"Hall"}]})");
  // Pack returns its error text, so an empty string means success.
  ASSERT_EQ(tp::Pack(dir.path() / "src", dir.path() / "out"), "");

  // The packed catalog names the type and the provider of its registration.
  auto catalog = nlohmann::json::parse(hearth::test::ReadFile(dir.path() / "out/package/aa/catalog.json"));
  auto map = LocationMap::FromCatalogJson(catalog);
  ASSERT_NE(map, nullptr);
  LocationPtr located = map->LocateFirst("Assets/Res/UI/note.blob", ResultType::Any);
  ASSERT_NE(located, nullptr);
  // The location is asked for as Any, so the type it reports comes from the catalog and not from
  // the request.
  EXPECT_EQ(located->resultType(), AsResult(kBlob));
  EXPECT_EQ(located->providerId(), asset_types::ByNumber(kBlob)->provider);
  // The catalog spells the type out by its registered name, which is how a reader of the catalog
  // finds the registration again.
  EXPECT_NE(catalog.dump().find("\"Blob\""), std::string::npos);
  LocationPtr scene = map->LocateFirst("Assets/Res/UI/Hall.scene", ResultType::Any);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->providerId(), providers::kScene);

  // The folders are set before the engine and the catalog start, so that initialization finds the
  // package just written.
  Application::SetPackageFolder((dir.path() / "out/package").string());
  Application::SetDataFolder((dir.path() / "data").string());
  Engine engine;
  AsyncOp init = Catalog::Initialize();
  ASSERT_TRUE(init.WaitForCompletion());
  ASSERT_EQ(init.Status(), AsyncOpStatus::Succeeded) << init.Error();
  // The result type is derived from the C++ class alone, which closes the circle: class to number,
  // number to catalog entry, entry to decoder.
  AsyncOp load = Catalog::LoadAsset("Assets/Res/UI/note.blob", ResultTypeOf<BlobAsset>());
  ASSERT_TRUE(load.WaitForCompletion());
  ASSERT_EQ(load.Status(), AsyncOpStatus::Succeeded) << load.Error();
  ASSERT_NE(load.ResultAs<BlobAsset>(), nullptr);
  EXPECT_EQ(load.ResultAs<BlobAsset>()->payload(), "hello");
  // The same address asked for as text goes through BlobAsText, now by way of the catalog.
  AsyncOp asText = Catalog::LoadAsset("Assets/Res/UI/note.blob", ResultType::Text);
  ASSERT_TRUE(asText.WaitForCompletion());
  ASSERT_NE(asText.ResultAs<TextAsset>(), nullptr) << asText.Error();
  EXPECT_EQ(asText.ResultAs<TextAsset>()->text(), "hello");
  // The operations are released before the catalog shuts down, while what they refer to is still
  // there.
  for (auto* op : {&init, &load, &asText}) op->Release();
  Catalog::Shutdown();

  // The packer checks each asset with its registered decoder.
  hearth::test::WriteFile(dir.path() / "src/Assets/Res/UI/note.blob", "not one");
  EXPECT_NE(tp::Pack(dir.path() / "src", dir.path() / "out2").find("Assets/Res/UI/note.blob: not a blob"),
            std::string::npos);
}

}  // namespace
