#include "engine/core/math/quaternion.h"

#include <cmath>

#include "engine/core/math/string_detail.h"

namespace engine {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

// The rotation work runs in double: the results are then exact to float precision.
struct DQuat {
  double x, y, z, w;
};

DQuat ToDouble(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
double Norm(DQuat q) { return std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w); }
double DDot(DQuat a, DQuat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

DQuat Mul(DQuat a, DQuat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// Unit-length float quaternion; identity for zero.
Quaternion ToUnitFloat(DQuat q) {
  double n = Norm(q);
  if (n == 0.0) return Quaternion::identity;
  return {static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n),
          static_cast<float>(q.w / n)};
}

// sin and cos of an angle in degrees, exact at multiples of 90.
void SinCosDegrees(double degrees, double& s, double& c) {
  double r = std::fmod(degrees, 360.0);
  if (r < 0.0) r += 360.0;
  if (r == 0.0) { s = 0.0; c = 1.0; return; }
  if (r == 90.0) { s = 1.0; c = 0.0; return; }
  if (r == 180.0) { s = 0.0; c = -1.0; return; }
  if (r == 270.0) { s = -1.0; c = 0.0; return; }
  s = std::sin(r * kDegToRad);
  c = std::cos(r * kDegToRad);
}

DQuat AxisRotation(double ax, double ay, double az, double degrees) {
  double s, c;
  SinCosDegrees(degrees * 0.5, s, c);
  return {ax * s, ay * s, az * s, c};
}

float WrapDegrees(double radians) {
  double r = std::fmod(radians * kRadToDeg, 360.0);
  if (r < 0.0) r += 360.0;
  float f = static_cast<float>(r);
  return f >= 360.f ? 0.f : f;
}

struct DVec {
  double x, y, z;
};
DVec Cross(DVec a, DVec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Length(DVec v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// The rotation whose columns are the orthonormal basis right, up, forward.
DQuat FromBasis(DVec r, DVec u, DVec f) {
  double m00 = r.x, m10 = r.y, m20 = r.z, m01 = u.x, m11 = u.y, m21 = u.z, m02 = f.x, m12 = f.y, m22 = f.z;
  double trace = m00 + m11 + m22;
  if (trace > 0.0) {
    double s = 0.5 / std::sqrt(trace + 1.0);
    return {(m21 - m12) * s, (m02 - m20) * s, (m10 - m01) * s, 0.25 / s};
  }
  if (m00 > m11 && m00 > m22) {
    double s = 2.0 * std::sqrt(1.0 + m00 - m11 - m22);
    return {0.25 * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  }
  if (m11 > m22) {
    double s = 2.0 * std::sqrt(1.0 + m11 - m00 - m22);
    return {(m01 + m10) / s, 0.25 * s, (m12 + m21) / s, (m02 - m20) / s};
  }
  double s = 2.0 * std::sqrt(1.0 + m22 - m00 - m11);
  return {(m02 + m20) / s, (m12 + m21) / s, 0.25 * s, (m10 - m01) / s};
}

}  // namespace

std::string Quaternion::ToString() const { return math_detail::FloatTuple({x, y, z, w}); }

Quaternion Quaternion::Euler(float ex, float ey, float ez) {
  DQuat qx = AxisRotation(1, 0, 0, ex), qy = AxisRotation(0, 1, 0, ey), qz = AxisRotation(0, 0, 1, ez);
  return ToUnitFloat(Mul(Mul(qy, qx), qz));
}

Vector3 Quaternion::eulerAngles() const {
  // With half angles a = y/2, b = z/2, t = x/2 and q = qY * qX * qZ:
  //   w + x = cos(a - b)(cos t + sin t)   y - z = sin(a - b)(cos t + sin t)
  //   w - x = cos(a + b)(cos t - sin t)   y + z = sin(a + b)(cos t - sin t)
  // so y - z and y + z come from two atan2 calls and x from the two magnitudes; each stays well conditioned
  // up to its own gimbal pole, unlike asin of a matrix entry.
  double qx = x, qy = y, qz = z, qw = w;
  double plus = std::hypot(qw + qx, qy - qz);   // |cos t + sin t|
  double minus = std::hypot(qw - qx, qy + qz);  // |cos t - sin t|
  double n = std::hypot(plus, minus);
  if (n == 0.0) return Vector3::zero;
  double ex = 2.0 * std::atan2(plus, minus) - kPi / 2.0;  // within [-pi/2, pi/2]
  double ey, ez;
  if (minus <= 1e-6 * n) {  // x = +90: only y - z is defined; it all goes to y
    ey = 2.0 * std::atan2(qy - qz, qw + qx);
    ez = 0.0;
  } else if (plus <= 1e-6 * n) {  // x = -90: only y + z is defined
    ey = 2.0 * std::atan2(qy + qz, qw - qx);
    ez = 0.0;
  } else {
    double sum = 2.0 * std::atan2(qy + qz, qw - qx);
    double diff = 2.0 * std::atan2(qy - qz, qw + qx);
    ey = (sum + diff) * 0.5;
    ez = (sum - diff) * 0.5;
  }
  return {WrapDegrees(ex), WrapDegrees(ey), WrapDegrees(ez)};
}

void Quaternion::ToAngleAxis(float& angle, Vector3& axis) const {
  double n = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z);
  angle = static_cast<float>(2.0 * std::atan2(n, static_cast<double>(w)) * kRadToDeg);
  if (n > 1e-12) {
    axis = Vector3(static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n));
  } else {
    angle = 0.f;
    axis = Vector3::right;
  }
}

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
  double ax = axis.x, ay = axis.y, az = axis.z;
  double mag = std::sqrt(ax * ax + ay * ay + az * az);
  if (mag < 1e-6) return identity;
  return ToUnitFloat(AxisRotation(ax / mag, ay / mag, az / mag, angle));
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards) {
  DVec f{forward.x, forward.y, forward.z}, up{upwards.x, upwards.y, upwards.z};
  double fLen = Length(f);
  if (fLen < 1e-5) return identity;
  f = {f.x / fLen, f.y / fLen, f.z / fLen};
  double upLen = Length(up);
  DVec r = Cross(up, f);
  double rLen = Length(r);
  if (upLen == 0.0 || rLen <= 1e-6 * upLen) return FromToRotation(Vector3::forward, forward);
  r = {r.x / rLen, r.y / rLen, r.z / rLen};
  return ToUnitFloat(FromBasis(r, Cross(f, r), f));
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  DVec a{from.x, from.y, from.z}, b{to.x, to.y, to.z};
  double aLen = Length(a), bLen = Length(b);
  if (aLen < Vector3::kEpsilon || bLen < Vector3::kEpsilon) return identity;
  a = {a.x / aLen, a.y / aLen, a.z / aLen};
  b = {b.x / bLen, b.y / bLen, b.z / bLen};
  double d = a.x * b.x + a.y * b.y + a.z * b.z;
  if (1.0 + d < 1e-14) {
    // Opposite: half a turn about an axis perpendicular to from, built from the basis axis least aligned
    // with it (the choice a typical engine makes).
    double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    DVec e = ax < ay ? (ax < az ? DVec{1, 0, 0} : DVec{0, 0, 1}) : (ay < az ? DVec{0, 1, 0} : DVec{0, 0, 1});
    DVec axis = Cross(e, a);
    double len = Length(axis);
    return ToUnitFloat({axis.x / len, axis.y / len, axis.z / len, 0.0});
  }
  DVec c = Cross(a, b);
  return ToUnitFloat({c.x, c.y, c.z, 1.0 + d});
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) { return SlerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::SlerpUnclamped(Quaternion qa, Quaternion qb, float t) {
  DQuat a = ToDouble(Normalize(qa)), b = ToDouble(Normalize(qb));
  if (DDot(a, b) < 0.0) b = {-b.x, -b.y, -b.z, -b.w};  // the shorter arc
  // The angle between the unit 4-vectors, from chord lengths: accurate even when tiny.
  DQuat diff{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}, sum{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
  double theta = 2.0 * std::atan2(Norm(diff), Norm(sum));
  double wa, wb;
  if (theta < 1e-9) {
    wa = 1.0 - t;
    wb = t;
  } else {
    double s = std::sin(theta);
    wa = std::sin((1.0 - t) * theta) / s;
    wb = std::sin(t * theta) / s;
  }
  return ToUnitFloat({wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w});
}

Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t) { return LerpUnclamped(a, b, Mathf::Clamp01(t)); }

Quaternion Quaternion::LerpUnclamped(Quaternion qa, Quaternion qb, float t) {
  DQuat a = ToDouble(qa), b = ToDouble(qb);
  if (DDot(a, b) < 0.0) b = {-b.x, -b.y, -b.z, -b.w};
  return ToUnitFloat({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t});
}

Quaternion Quaternion::Inverse(Quaternion q) {
  double sqr = DDot(ToDouble(q), ToDouble(q));
  if (sqr == 0.0) return {-q.x, -q.y, -q.z, q.w};
  return {static_cast<float>(-q.x / sqr), static_cast<float>(-q.y / sqr), static_cast<float>(-q.z / sqr),
          static_cast<float>(q.w / sqr)};
}

float Quaternion::Angle(Quaternion a, Quaternion b) {
  DQuat da = ToDouble(a);
  DQuat r = Mul({-da.x, -da.y, -da.z, da.w}, ToDouble(b));
  double v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
  return static_cast<float>(2.0 * std::atan2(v, std::fabs(r.w)) * kRadToDeg);
}

Quaternion Quaternion::RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta) {
  float angle = Angle(from, to);
  if (angle == 0.f) return to;
  return SlerpUnclamped(from, to, Mathf::Min(1.f, maxDegreesDelta / angle));
}

Quaternion Quaternion::Normalize(Quaternion q) { return ToUnitFloat(ToDouble(q)); }

}  // namespace engine
