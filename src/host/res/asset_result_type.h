#pragma once
// Which catalog result type a load of a C++ asset class asks for, and what its callbacks receive.
#include <type_traits>

#include "engine/assets/asset.h"
#include "engine/assets/asset_type.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/texture.h"

namespace Common::Utils {

template <typename T>
constexpr engine::ResultType ResultTypeOf() {
  using engine::ResultType;
  if constexpr (std::is_same_v<T, engine::TextAsset>) return ResultType::Text;
  else if constexpr (std::is_same_v<T, engine::Texture>) return ResultType::Texture;
  else if constexpr (std::is_same_v<T, engine::Sprite>) return ResultType::Sprite;
  else if constexpr (std::is_same_v<T, engine::SpriteAtlas>) return ResultType::SpriteAtlas;
  else if constexpr (std::is_same_v<T, engine::Material>) return ResultType::Material;
  else if constexpr (std::is_same_v<T, engine::AudioClip>) return ResultType::AudioClip;
  else if constexpr (std::is_same_v<T, engine::TemplateAsset>) return ResultType::Template;
  else if constexpr (std::is_same_v<T, engine::DataAsset>) return ResultType::Data;
  else if constexpr (std::is_same_v<T, engine::Font>) return ResultType::Font;
  else if constexpr (std::is_same_v<T, engine::SceneAsset>) return ResultType::Scene;
  else return ResultType::Any;
}

// A template's copy is a scene object, so callbacks of template loads take any engine object; every
// other asset's copy has the asset's own class.
template <typename T>
using LoadedAs = std::conditional_t<std::is_same_v<T, engine::TemplateAsset>, engine::Object, T>;

}  // namespace Common::Utils
