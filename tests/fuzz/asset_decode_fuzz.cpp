// Fuzz target: each asset decoder fed directly, past the bundle's entry checksum that stops mutations
// before they reach a decoder. The first byte picks the decoder (the letters of the seeds, or any byte
// modulo their number); the rest are the asset's bytes. A decoder gives an asset or an error, never a
// crash, and what it gives is consistent.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "engine/anim/animation_clip.h"
#include "engine/assets/asset.h"
#include "engine/assets/asset_decode.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/core/application.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/lua/value.h"
#include "host/boot/localization_manager.h"

namespace {

using engine::AssetType;

// p PNG, a audio, f font, s sprite, A atlas, m material, S scene, d data (also handed to Lua),
// t template, c animation clip, l language file.
constexpr char kKinds[] = "pafsAmSdtcl";

// What sprites, atlases, materials and scenes refer to: a 256 x 128 page for any texture path, a small
// template for any template path, and nothing for "missing".
engine::Asset* Lookup(const std::string& path, engine::ResultType type, std::string& error) {
  static auto* page = new engine::Texture(256, 128, std::vector<uint8_t>(256 * 128 * 4, 200));
  static auto* card = new engine::TemplateAsset(nlohmann::json{{"name", "Card"}});
  if (path == "missing") {
    error = "no asset " + path;
    return nullptr;
  }
  if (type == engine::ResultType::Texture) return page;
  if (type == engine::ResultType::Template) return card;
  error = "no asset of that type";
  return nullptr;
}

void Check(bool ok) {
  if (!ok) std::abort();
}

void Decode(AssetType type, std::string_view bytes) {
  std::string error;
  std::unique_ptr<engine::Asset> asset =
      engine::DecodeAsset(type, engine::EntryBytes{bytes, nullptr}, "Assets/fuzz.asset", Lookup, error);
  if (!asset) {
    Check(!error.empty());  // a refusal always says why
    return;
  }
  Check(asset->type() == type);
  if (auto* t = dynamic_cast<engine::Texture*>(asset.get()))
    Check(t->width() > 0 && t->height() > 0 && t->pixels().size() == size_t(t->width()) * t->height() * 4);
  if (auto* atlas = dynamic_cast<engine::SpriteAtlas*>(asset.get())) {
    for (auto* s : atlas->sprites()) Check(s->rect().xMax() <= atlas->texture()->width() + 0.5f);
  }
  if (auto* data = dynamic_cast<engine::DataAsset*>(asset.get())) {
    // Scripts read data assets: deep values are refused with an exception, never a broken stack.
    static lua_State* L = luaL_newstate();
    try {
      engine::lua::Value<nlohmann::json>::Push(L, data->data());
      Check(lua_gettop(L) == 1);
    } catch (const std::length_error&) {
      Check(lua_gettop(L) == 0);
    }
    lua_settop(L, 0);
  }
}

void DecodeAudio(std::string_view bytes) {
  std::string error;
  std::unique_ptr<engine::AudioClip> clip(engine::AudioClip::Decode(std::string(bytes), error));
  if (!clip) Check(!error.empty());
}

void DecodeFont(std::string_view bytes) {
  (void)engine::FontFamilyName(std::string(bytes));
  Decode(AssetType::Font, bytes);
}

void DecodeClip(std::string_view bytes) {
  auto j = nlohmann::json::parse(bytes, nullptr, false);
  if (j.is_discarded()) return;
  try {
    auto clip = engine::AnimationClip::FromJson(j);
    Check(clip != nullptr);
  } catch (const std::exception&) {
  }
}

void DecodeLanguage(std::string_view bytes) {
  static const bool ready = [] {
    auto dir = std::filesystem::temp_directory_path() / ("hearth-asset-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    engine::Application::SetDataFolder(dir.string());
    Game::LocalizationManager::applicationPlaying = false;  // no font sets to prepare
    return true;
  }();
  (void)ready;
  const std::string text(bytes);
  Game::LocalizationManager::Instance()->LoadLocalizedTextCompleted(&text, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* engine = [] {
    engine::Log::SetStandardError(false);
    engine::reflect::AutoRegister::RunAll();
    return new engine::Engine(engine::EngineOptions{1.0 / 60.0, true});
  }();
  (void)engine;
  if (size == 0) return 0;
  const char* letter = std::strchr(kKinds, static_cast<char>(data[0]));
  const size_t kind = letter && data[0] ? static_cast<size_t>(letter - kKinds) : data[0] % (sizeof kKinds - 1);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (kKinds[kind]) {
    case 'p': Decode(AssetType::Texture, bytes); break;
    case 'a': DecodeAudio(bytes); break;
    case 'f': DecodeFont(bytes); break;
    case 's': Decode(AssetType::Sprite, bytes); break;
    case 'A': Decode(AssetType::SpriteAtlas, bytes); break;
    case 'm': Decode(AssetType::Material, bytes); break;
    case 'S': Decode(AssetType::Scene, bytes); break;
    case 'd': Decode(AssetType::Data, bytes); break;
    case 't': Decode(AssetType::Template, bytes); break;
    case 'c': DecodeClip(bytes); break;
    case 'l': DecodeLanguage(bytes); break;
  }
  return 0;
}
