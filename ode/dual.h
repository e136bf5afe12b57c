// A number with one directional derivative, both enclosed by intervals: the
// Taylor recurrences run on it give the series of the solution and, alongside,
// the series of its derivative with respect to one initial value (one column of
// the variational equations' solution), with no second set of recurrences.
#ifndef ODE_DUAL_H
#define ODE_DUAL_H

#include "interval/interval.h"

// v + d*eps with eps^2 = 0. Every operation encloses, for every choice of points
// in the operands, the value and the derivative of the exact result.
struct dual {
  interval v;  // value
  interval d;  // derivative along the chosen direction
};

inline dual operator+(const dual& a, const dual& b) {
  return {a.v + b.v, a.d + b.d};
}
inline dual operator-(const dual& a, const dual& b) {
  return {a.v - b.v, a.d - b.d};
}
inline dual operator-(const dual& a) {
  return {-a.v, -a.d};
}
inline dual operator*(const dual& a, const dual& b) {
  return {a.v * b.v, a.v * b.d + a.d * b.v};
}
inline dual operator*(const interval& s, const dual& a) {
  return {s * a.v, s * a.d};
}
inline dual operator/(const dual& a, const interval& s) {
  return {a.v / s, a.d / s};
}
inline dual operator+(const dual& a, const interval& s) {
  return {a.v + s, a.d};
}
// (a/b)' = (a' - (a/b) b') / b.
inline dual operator/(const dual& a, const dual& b) {
  const interval q = a.v / b.v;
  return {q, (a.d - q * b.d) / b.v};
}

// The value part: what domain checks look at.
inline const interval& value_of(const dual& a) {
  return a.v;
}
inline const interval& value_of(const interval& a) {
  return a;
}

inline dual sqr(const dual& a) {
  return {power(a.v, 2), interval(2.0) * (a.v * a.d)};
}
inline dual sqrt(const dual& a) {
  const interval r = sqrt(a.v);
  return {r, a.d / (interval(2.0) * r)};
}
inline dual exp(const dual& a) {
  const interval e = exp(a.v);
  return {e, e * a.d};
}
inline dual log(const dual& a) {
  return {log(a.v), a.d / a.v};
}
inline dual sin(const dual& a) {
  return {sin(a.v), cos(a.v) * a.d};
}
inline dual cos(const dual& a) {
  return {cos(a.v), -(sin(a.v) * a.d)};
}
inline dual sinh(const dual& a) {
  return {sinh(a.v), cosh(a.v) * a.d};
}
inline dual cosh(const dual& a) {
  return {cosh(a.v), sinh(a.v) * a.d};
}
inline dual tan(const dual& a) {
  const interval t = tan(a.v);
  return {t, (interval(1.0) + power(t, 2)) * a.d};
}
inline dual atan(const dual& a) {
  return {atan(a.v), a.d / (interval(1.0) + power(a.v, 2))};
}

#endif
