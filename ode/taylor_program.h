// The right-hand side f of an autonomous system x' = f(x), compiled once into a
// flat list of operations on Taylor series, and the solution's Taylor series
// computed from it by the standard recurrences: coefficient k of every operation
// from coefficients 0..k of its operands, then coefficient k + 1 of each
// component from coefficient k of its right-hand side. Every coefficient is an
// outward-rounded interval enclosure.
#ifndef ODE_TAYLOR_PROGRAM_H
#define ODE_TAYLOR_PROGRAM_H

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "expression/node.h"
#include "interval/interval.h"
#include "ode/dual.h"

class taylor_program {
 public:
  // Compiles f_i = the tree rhs[i] (from its root, the last record) over the
  // components names[0..n-1]. Nothing, with a one-line reason in error, when a
  // tree reads a name that is not a component, holds a partial-derivative
  // symbol, raises to an exponent that reads a component or has no integer
  // value, or is malformed. Subtrees without components are enclosed once by
  // the natural evaluation (so "8/3" is an enclosure of 8/3, not a double).
  static std::optional<taylor_program> compile(const std::vector<std::vector<Node>>& rhs,
                                               const std::vector<std::string>& names,
                                               std::string& error);

  int dimension() const { return n_; }

  // Coefficients 0..order of the solution through x0: out[i * (order + 1) + k]
  // encloses x_i^(k)(0) / k! for every solution with x(0) in the box x0 (with
  // dual numbers, also the derivative of that coefficient along the direction
  // that x0's derivative parts give). False, with out's contents unspecified,
  // when f is undefined or not smooth somewhere on the sets met: a logarithm or
  // square root of a set that reaches 0 or below, a division by a set that holds
  // 0, a tangent at a pole. The object's scratch space is reused: one object
  // must not run from two threads at once.
  bool series(std::span<const interval> x0, int order, std::vector<interval>& out) const;
  bool series(std::span<const dual> x0, int order, std::vector<dual>& out) const;

  // True when every operation is a sum, difference, product, quotient, square or
  // integer power (the right-hand side is a rational function): then
  // picard_remainder applies.
  bool polynomial() const;

  // Picard's operator on a set of functions, for a polynomial right-hand side.
  // p holds, for each component i, coefficients p[i*(order+1) + k], k = 0..order,
  // that enclose the solution's Taylor coefficients; the set is every y with
  // y_i(t) = sum_k c_ik t^k + Y_i(t) t^(order+1), c_ik in those enclosures,
  // Y_i(t) in rem[i], for t in range = [0, h]. out[i] encloses the same kind of
  // remainder for y(0) + integral_0^t f(y(s)) ds, so when out lies in rem the
  // operator maps the set into itself, and the solution (its fixed point)
  // has a remainder in out. Coefficient order + 1 of f's composition is
  // computed from p alone, so out is nearly as tight as the Taylor coefficient
  // at the start. False on a division by a range that holds 0, or when the
  // right-hand side is not polynomial.
  bool picard_remainder(std::span<const interval> p, std::span<const interval> rem, int order,
                        const interval& range, std::vector<interval>& out) const;

  // What each operation computes. One kind per recurrence.
  enum class op : unsigned char {
    add,        // a + b
    sub,        // a - b
    neg,        // -a
    shift,      // a + c
    scale,      // c * a
    divide_by,  // a / c
    mul,        // a * b
    div,        // a / b
    sqr,        // a^2
    sqrt,       // sqrt(a)
    exp,        // exp(a)
    log,        // log(a)
    sin_cos,    // out = sin(a), aux = cos(a)
    sinh_cosh,  // out = sinh(a), aux = cosh(a)
    tan,        // out = tan(a), aux = 1 + tan(a)^2
    atan,       // out = atan(a), aux = 1 + a^2
  };
  struct step {
    op kind;
    int out;
    int a;
    int b;
    int aux;
    interval c;
  };

 private:
  template <class S>
  bool run(std::span<const S> x0, int order, std::vector<S>& out, std::vector<S>& work) const;

  int n_ = 0;
  int registers_ = 0;  // components first, then constants, then results
  std::vector<std::pair<int, interval>> constants_;  // register and its value
  std::vector<step> steps_;
  std::vector<int> rhs_;  // the register of f_i
  mutable std::vector<interval> work_interval_;
  mutable std::vector<dual> work_dual_;
};

#endif
