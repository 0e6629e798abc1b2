// Script registration of the scalar helpers (Engine.Mathf), the seeded random stream (Engine.Random) and
// the vector easing helpers (Engine.Vector3.Slerp, Engine.Vector3.SmoothDamp).
#include <optional>

#include "engine/core/math/mathf.h"
#include "engine/core/math/random.h"
#include "engine/core/math/vector3.h"
#include "engine/core/time.h"
#include "engine/lua/bind.h"

namespace engine {
namespace {

// ClassBuilder needs a type to register, and Mathf is a namespace, so this empty struct stands in
// for it. It has no state, and no constructor is registered for it.
struct MathfFacade {};

// These wrappers reuse the names of the helpers they forward to, so the Mathf:: qualifier in each
// body is essential: an unqualified Clamp(v, lo, hi) would call itself without end.
float Pi() { return Mathf::PI; }
float Deg2Rad() { return Mathf::Deg2Rad; }
float Rad2Deg() { return Mathf::Rad2Deg; }
float Infinity() { return Mathf::Infinity; }
// Scripts get the float clamp only; the integer template of the header is not exposed.
float Clamp(float v, float lo, float hi) { return Mathf::Clamp(v, lo, hi); }
float Clamp01(float v) { return Mathf::Clamp01(v); }
float Lerp(float a, float b, float t) { return Mathf::Lerp(a, b, t); }
float LerpUnclamped(float a, float b, float t) { return Mathf::LerpUnclamped(a, b, t); }
float InverseLerp(float a, float b, float v) { return Mathf::InverseLerp(a, b, v); }
float MoveTowards(float c, float t, float d) { return Mathf::MoveTowards(c, t, d); }
float SmoothStep(float a, float b, float t) { return Mathf::SmoothStep(a, b, t); }
float Sign(float f) { return Mathf::Sign(f); }
bool Approximately(float a, float b) { return Mathf::Approximately(a, b); }
float Repeat(float t, float l) { return Mathf::Repeat(t, l); }
float PingPong(float t, float l) { return Mathf::PingPong(t, l); }
float DeltaAngle(float a, float b) { return Mathf::DeltaAngle(a, b); }
float LerpAngle(float a, float b, float t) { return Mathf::LerpAngle(a, b, t); }
float Round(float f) { return Mathf::Round(f); }
int RoundToInt(float f) { return Mathf::RoundToInt(f); }
int FloorToInt(float f) { return Mathf::FloorToInt(f); }
int CeilToInt(float f) { return Mathf::CeilToInt(f); }
float Abs(float f) { return Mathf::Abs(f); }
// Pow and Sqrt go straight to the standard library and follow its rules: the square root of a
// negative number is NaN.
float Pow(float f, float p) { return std::pow(f, p); }
float Sqrt(float f) { return std::sqrt(f); }

// Lua: local value, velocity = Engine.Mathf.SmoothDamp(current, target, velocity, smoothTime
//                                                       [, maxSpeed [, deltaTime]])
float SmoothDamp(float current, float target, float& velocity, float smoothTime, std::optional<float> maxSpeed,
                 std::optional<float> deltaTime) {
  // The reference parameter carries state: a script must pass the velocity it got back into its
  // next call, or the motion loses its momentum. An omitted maxSpeed becomes infinity, which makes
  // the distance clamp have no effect, and an omitted deltaTime becomes the current
  // Time::frameTime().
  return Mathf::SmoothDamp(current, target, velocity, smoothTime, maxSpeed.value_or(Mathf::Infinity),
                           deltaTime.value_or(Time::frameTime()));
}
Vector3 SmoothDamp3(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                    std::optional<float> maxSpeed, std::optional<float> deltaTime) {
  // Same defaults as the scalar version, with a velocity per axis held in one vector.
  return Vector3::SmoothDamp(current, target, velocity, smoothTime, maxSpeed.value_or(Mathf::Infinity),
                             deltaTime.value_or(Time::frameTime()));
}

// Separate names for the int and float forms, so that each has an unambiguous address; the
// parameter types choose the overload of Random::Range.
int RangeInt(int lo, int hi) { return Random::Range(lo, hi); }
float RangeFloat(float lo, float hi) { return Random::Range(lo, hi); }
float Value() { return Random::value(); }
void InitState(int seed) { Random::InitState(seed); }

}  // namespace

// Range lists the int form before the float form. The last builder uses the name Engine.Vector3,
// which math_reflect.cpp also registers with the constructor, fields and operators, so the two
// strings must stay the same for scripts to find everything on one class.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  ClassBuilder<MathfFacade>("Engine.Mathf")
      .staticProperty<&Pi>("PI")
      .staticProperty<&Deg2Rad>("Deg2Rad")
      .staticProperty<&Rad2Deg>("Rad2Deg")
      .staticProperty<&Infinity>("Infinity")
      .staticMethod<&Clamp>("Clamp")
      .staticMethod<&Clamp01>("Clamp01")
      .staticMethod<&Lerp>("Lerp")
      .staticMethod<&LerpUnclamped>("LerpUnclamped")
      .staticMethod<&InverseLerp>("InverseLerp")
      .staticMethod<&MoveTowards>("MoveTowards")
      .staticMethod<&SmoothStep>("SmoothStep")
      .staticMethod<&SmoothDamp>("SmoothDamp")
      .staticMethod<&Sign>("Sign")
      .staticMethod<&Approximately>("Approximately")
      .staticMethod<&Repeat>("Repeat")
      .staticMethod<&PingPong>("PingPong")
      .staticMethod<&DeltaAngle>("DeltaAngle")
      .staticMethod<&LerpAngle>("LerpAngle")
      .staticMethod<&Round>("Round")
      .staticMethod<&RoundToInt>("RoundToInt")
      .staticMethod<&FloorToInt>("FloorToInt")
      .staticMethod<&CeilToInt>("CeilToInt")
      .staticMethod<&Abs>("Abs")
      .staticMethod<&Pow>("Pow")
      .staticMethod<&Sqrt>("Sqrt");
  ClassBuilder<Random>("Engine.Random")
      .staticMethod<&InitState>("InitState")
      .staticOverloads<&RangeInt, &RangeFloat>("Range")
      .staticProperty<&Value>("value");
  ClassBuilder<Vector3>("Engine.Vector3")
      .staticMethod<&Vector3::Slerp>("Slerp")
      .staticMethod<&SmoothDamp3>("SmoothDamp");
}

}  // namespace engine
