// Script registration of the math value types: construction, fields, arithmetic and helpers.
#include "engine/core/math/color.h"
#include "engine/core/math/mathf.h"
#include "engine/core/math/quaternion.h"
#include "engine/core/math/rect.h"
#include "engine/core/math/vector2.h"
#include "engine/core/math/vector2_int.h"
#include "engine/core/math/vector3.h"
#include "engine/core/math/vector3_int.h"
#include "engine/core/math/vector4.h"
#include "engine/lua/bind.h"

namespace engine {
namespace {

// The registration below takes function addresses as template arguments. An operator written as an
// in-class friend, like those of Color, cannot be named that way, so these templates give each
// operator or const member a plain function to point at.
template <typename V> V Add(const V& a, const V& b) { return a + b; }
template <typename V> V Sub(const V& a, const V& b) { return a - b; }
// Lua looks up the same __mul entry for v * 2 and 2 * v and keeps the operands in written order,
// so both signatures are needed: this one for the vector first, MulSV for the number first.
template <typename V> V MulVS(const V& a, float s) { return a * s; }
template <typename V> V MulSV(float s, const V& a) { return a * s; }
template <typename V> V Div(const V& a, float s) { return a / s; }
template <typename V> V Neg(const V& a) { return -a; }
// Inherits whatever tolerance the type's own == has. It also serves Quaternion and Rect further
// down, not just the vectors.
template <typename V> bool Eq(const V& a, const V& b) { return a == b; }
template <typename V> std::string Str(const V& a) { return a.ToString(); }
// Getter for a computed property: the length is worked out from the current fields at every read,
// so there is no cached value to refresh after x or y changes.
template <typename V> float Magnitude(const V& a) { return a.magnitude(); }
template <typename V> float SqrMagnitude(const V& a) { return a.sqrMagnitude(); }
template <typename V> V Normalized(const V& a) { return a.normalized(); }
// Takes a non-const reference because it overwrites its argument and returns nothing; with a
// by-value parameter the result would be lost. Normalized above is the counterpart that leaves its
// argument alone and returns a new value.
template <typename V> void Normalize(V& a) { a = a.normalized(); }

// Registers what Vector2 and Vector3 share, and returns the same builder so that the caller can go
// on chaining its own entries. A type passed here must supply every static named below, from Dot
// to ClampMagnitude, or the instantiation fails to compile.
template <typename V>
lua::ClassBuilder<V>& VectorCommon(lua::ClassBuilder<V>& b) {
  // The type of b depends on V, so each member template call needs the template keyword; without
  // it the < would parse as less-than. The cast on Scale selects the static form taking two
  // vectors, which keeps the address unambiguous if the name is overloaded.
  return b.template meta<&Add<V>>("__add")
      .template meta<&Sub<V>>("__sub")
      .template meta<&MulVS<V>, &MulSV<V>>("__mul")
      .template meta<&Div<V>>("__div")
      .template meta<&Neg<V>>("__unm")
      .template meta<&Eq<V>>("__eq")
      .template meta<&Str<V>>("__tostring")
      .template property<&Magnitude<V>>("magnitude")
      .template property<&SqrMagnitude<V>>("sqrMagnitude")
      .template property<&Normalized<V>>("normalized")
      .template method<&Normalize<V>>("Normalize")
      .template staticMethod<&V::Dot>("Dot")
      .template staticMethod<&V::Distance>("Distance")
      .template staticMethod<&V::Lerp>("Lerp")
      .template staticMethod<&V::LerpUnclamped>("LerpUnclamped")
      .template staticMethod<&V::MoveTowards>("MoveTowards")
      .template staticMethod<&V::Min>("Min")
      .template staticMethod<&V::Max>("Max")
      .template staticMethod<static_cast<V (*)(V, V)>(&V::Scale)>("Scale")
      .template staticMethod<&V::ClampMagnitude>("ClampMagnitude");
}

// Static properties are registered as getter functions, so the constants are wrapped here. Each
// returns by value, which means the shared C++ constant itself is never handed out for
// modification.
template <typename V> V Zero() { return V::zero; }
template <typename V> V One() { return V::one; }
template <typename V> V Up() { return V::up; }
template <typename V> V Down() { return V::down; }
template <typename V> V Left() { return V::left; }
template <typename V> V Right() { return V::right; }

// Absent coordinates become 0, so an x of 3 alone gives (3, 0) and no arguments give the zero
// vector. The other vector makers follow the same rule.
Vector2 MakeVector2(std::optional<float> x, std::optional<float> y) { return Vector2(x.value_or(0), y.value_or(0)); }
Vector3 MakeVector3(std::optional<float> x, std::optional<float> y, std::optional<float> z) {
  return Vector3(x.value_or(0), y.value_or(0), z.value_or(0));
}
Vector4 MakeVector4(std::optional<float> x, std::optional<float> y, std::optional<float> z, std::optional<float> w) {
  return Vector4(x.value_or(0), y.value_or(0), z.value_or(0), w.value_or(0));
}
// The integer vectors take optional ints, so no rounding or truncation of a float is done in this
// function.
Vector2Int MakeVector2Int(std::optional<int> x, std::optional<int> y) { return Vector2Int(x.value_or(0), y.value_or(0)); }
Vector3Int MakeVector3Int(std::optional<int> x, std::optional<int> y, std::optional<int> z) {
  return Vector3Int(x.value_or(0), y.value_or(0), z.value_or(0));
}
// Alpha defaults to 1 while the other channels default to 0: a red of 1 alone gives the opaque (1,
// 0, 0, 1), and no arguments give opaque black. This differs from the C++ default constructor,
// which leaves alpha at 0.
Color MakeColor(std::optional<float> r, std::optional<float> g, std::optional<float> b, std::optional<float> a) {
  return Color(r.value_or(0), g.value_or(0), b.value_or(0), a.value_or(1));
}
Rect MakeRect(std::optional<float> x, std::optional<float> y, std::optional<float> w, std::optional<float> h) {
  return Rect{x.value_or(0), y.value_or(0), w.value_or(0), h.value_or(0)};
}
// The default of 1 for w makes a call without arguments yield (0, 0, 0, 1), the identity rotation;
// with 0 it would be no rotation at all. Given components are stored as they are, without
// normalising.
Quaternion MakeQuaternion(std::optional<float> x, std::optional<float> y, std::optional<float> z, std::optional<float> w) {
  Quaternion q;
  q.x = x.value_or(0);
  q.y = y.value_or(0);
  q.z = z.value_or(0);
  q.w = w.value_or(1);
  return q;
}
Quaternion Identity() { return Quaternion::identity; }
// Quaternion products come in two kinds, told apart by the right operand: another quaternion
// composes two rotations, a vector is rotated (MulQV). Both are registered under __mul, with
// different result types.
Quaternion MulQQ(const Quaternion& a, const Quaternion& b) { return a * b; }
Vector3 MulQV(const Quaternion& a, const Vector3& v) { return a * v; }
// The angles are derived from the quaternion at each read. Only this getter is registered for
// eulerAngles, so a script builds a rotation from angles through Euler instead.
Vector3 EulerOf(const Quaternion& q) { return q.eulerAngles(); }
// Euler accepts one vector or three numbers. Two differently named functions avoid having to pick
// an overload of Quaternion::Euler by cast at registration.
Quaternion EulerV(Vector3 v) { return Quaternion::Euler(v); }
Quaternion EulerF(float x, float y, float z) { return Quaternion::Euler(x, y, z); }
std::string QuatStr(const Quaternion& q) { return q.ToString(); }

// Alpha is multiplied along with the colour: (1, 0.5, 0, 1) times (0.5, 0.5, 1, 0.5) gives (0.5,
// 0.25, 0, 0.5). Multiplying by opaque white changes nothing.
Color ColorMul(const Color& a, const Color& b) { return Color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }
// The factor applies to alpha too, so opaque white times 0.5 is half transparent as well as
// darker.
Color ColorMulS(const Color& a, float s) { return Color(a.r * s, a.g * s, a.b * s, a.a * s); }
// Nothing is clamped: adding two opaque colours gives an alpha of 2.
Color ColorAdd(const Color& a, const Color& b) { return Color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a); }
// Uses the approximate == of Color, so scripts see two colours less than 1e-5 apart as equal; the
// exact Equals is not registered.
bool ColorEq(const Color& a, const Color& b) { return a == b; }
std::string ColorStr(const Color& c) { return c.ToString(); }
std::string RectStr(const Rect& r) { return r.ToString(); }
bool RectContains(const Rect& r, Vector2 p) { return r.Contains(p); }
// The far edges and the center are computed from the stored position and size, and are registered
// with getters only. Scripts move or resize a rectangle through x, y, width and height.
float RectXMax(const Rect& r) { return r.xMax(); }
float RectYMax(const Rect& r) { return r.yMax(); }
Vector2 RectCenter(const Rect& r) { return r.center(); }
std::string V2IStr(const Vector2Int& v) { return v.ToString(); }
std::string V3IStr(const Vector3Int& v) { return v.ToString(); }
bool V2IEq(const Vector2Int& a, const Vector2Int& b) { return a == b; }
bool V3IEq(const Vector3Int& a, const Vector3Int& b) { return a == b; }
Vector2Int V2IAdd(const Vector2Int& a, const Vector2Int& b) { return a + b; }
Vector2Int V2ISub(const Vector2Int& a, const Vector2Int& b) { return a - b; }
Vector3Int V3IAdd(const Vector3Int& a, const Vector3Int& b) { return a + b; }
Vector3Int V3ISub(const Vector3Int& a, const Vector3Int& b) { return a - b; }

}  // namespace

// Vector2 and Vector3 use a named builder because VectorCommon takes a non-const reference, which
// a temporary cannot bind to; the braces let each reuse the name b. Vector4 lists its own smaller
// set of operators instead. The strings are the names scripts use, so changing one breaks the
// scripts that rely on it. Engine.Vector3 receives further entries in mathf_reflect.cpp.
HEARTH_REGISTER {
  using lua::ClassBuilder;
  {
    ClassBuilder<Vector2> b("Engine.Vector2");
    b.constructor<&MakeVector2>().field<&Vector2::x>("x").field<&Vector2::y>("y");
    VectorCommon(b)
        .staticProperty<&Zero<Vector2>>("zero")
        .staticProperty<&One<Vector2>>("one")
        .staticProperty<&Up<Vector2>>("up")
        .staticProperty<&Down<Vector2>>("down")
        .staticProperty<&Left<Vector2>>("left")
        .staticProperty<&Right<Vector2>>("right")
        .staticMethod<&Vector2::Angle>("Angle");
  }
  {
    ClassBuilder<Vector3> b("Engine.Vector3");
    b.constructor<&MakeVector3>().field<&Vector3::x>("x").field<&Vector3::y>("y").field<&Vector3::z>("z");
    VectorCommon(b)
        .staticProperty<&Zero<Vector3>>("zero")
        .staticProperty<&One<Vector3>>("one")
        .staticProperty<&Up<Vector3>>("up")
        .staticProperty<&Down<Vector3>>("down")
        .staticProperty<&Left<Vector3>>("left")
        .staticProperty<&Right<Vector3>>("right")
        .staticMethod<&Vector3::Cross>("Cross")
        .staticMethod<&Vector3::Angle>("Angle");
  }
  {
    ClassBuilder<Vector4> b("Engine.Vector4");
    b.constructor<&MakeVector4>()
        .field<&Vector4::x>("x")
        .field<&Vector4::y>("y")
        .field<&Vector4::z>("z")
        .field<&Vector4::w>("w")
        .meta<&Add<Vector4>>("__add")
        .meta<&Sub<Vector4>>("__sub")
        .meta<&MulVS<Vector4>, &MulSV<Vector4>>("__mul")
        .meta<&Eq<Vector4>>("__eq")
        .meta<&Str<Vector4>>("__tostring");
  }
  ClassBuilder<Vector2Int>("Engine.Vector2Int")
      .constructor<&MakeVector2Int>()
      .field<&Vector2Int::x>("x")
      .field<&Vector2Int::y>("y")
      .meta<&V2IAdd>("__add")
      .meta<&V2ISub>("__sub")
      .meta<&V2IEq>("__eq")
      .meta<&V2IStr>("__tostring");
  ClassBuilder<Vector3Int>("Engine.Vector3Int")
      .constructor<&MakeVector3Int>()
      .field<&Vector3Int::x>("x")
      .field<&Vector3Int::y>("y")
      .field<&Vector3Int::z>("z")
      .meta<&V3IAdd>("__add")
      .meta<&V3ISub>("__sub")
      .meta<&V3IEq>("__eq")
      .meta<&V3IStr>("__tostring");
  ClassBuilder<Quaternion>("Engine.Quaternion")
      .constructor<&MakeQuaternion>()
      .field<&Quaternion::x>("x")
      .field<&Quaternion::y>("y")
      .field<&Quaternion::z>("z")
      .field<&Quaternion::w>("w")
      .property<&EulerOf>("eulerAngles")
      .staticProperty<&Identity>("identity")
      .staticOverloads<&EulerV, &EulerF>("Euler")
      .staticMethod<&Quaternion::AngleAxis>("AngleAxis")
      .staticMethod<&Quaternion::LookRotation>("LookRotation")
      .staticMethod<&Quaternion::Slerp>("Slerp")
      .staticMethod<&Quaternion::Lerp>("Lerp")
      .staticMethod<&Quaternion::Inverse>("Inverse")
      .staticMethod<&Quaternion::Angle>("Angle")
      .staticMethod<&Quaternion::RotateTowards>("RotateTowards")
      .meta<&MulQV, &MulQQ>("__mul")
      .meta<&Eq<Quaternion>>("__eq")
      .meta<&QuatStr>("__tostring");
  ClassBuilder<Color>("Engine.Color")
      .constructor<&MakeColor>()
      .field<&Color::r>("r")
      .field<&Color::g>("g")
      .field<&Color::b>("b")
      .field<&Color::a>("a")
      .staticMethod<&Color::Lerp>("Lerp")
      .meta<&ColorMul, &ColorMulS>("__mul")
      .meta<&ColorAdd>("__add")
      .meta<&ColorEq>("__eq")
      .meta<&ColorStr>("__tostring");
  ClassBuilder<Rect>("Engine.Rect")
      .constructor<&MakeRect>()
      .field<&Rect::x>("x")
      .field<&Rect::y>("y")
      .field<&Rect::width>("width")
      .field<&Rect::height>("height")
      .property<&RectXMax>("xMax")
      .property<&RectYMax>("yMax")
      .property<&RectCenter>("center")
      .method<&RectContains>("Contains")
      .meta<&Eq<Rect>>("__eq")
      .meta<&RectStr>("__tostring");
}

}  // namespace engine
