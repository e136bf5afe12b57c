/*
 * Evaluates an expression tree in MPFI by recursing from a record to its children. Each call holds
 * its operands in two scoped Mpfi temporaries and writes its result into out. An undefined step
 * returns false, which every caller passes straight up. A power's exponent alone comes from the
 * toolkit's double evaluator.
 */
#include "tests/support/mpfi_reference.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "expression/expression.h"

namespace {

constexpr mpfr_prec_t kPrecision = 256;

// Children sit below their parent (which lies inside the tree).
bool valid_child(int parent, int child) {
  // A strictly smaller index makes every recursion descend, so a cyclic or forward link cannot
  // loop forever.
  return child >= 0 && child < parent;
}

// The integer exponent the language uses for the power node at i: the upper bound
// of the exponent's own enclosure, truncated toward zero.
std::optional<int> exponent_of(const std::vector<Node>& t, int i, const domain& box) {
  const double up = Eval(t, t[i].right, box).sup();
  // The test is written negated so that NaN fails too. The range keeps the conversion to int
  // defined, and truncation turns 2.7 into 2 and -2.7 into -2.
  if (!(up > static_cast<double>(INT_MIN) - 1.0 && up < static_cast<double>(INT_MAX) + 1.0)) {
    return std::nullopt;
  }
  return static_cast<int>(up);
}

}  // namespace

Mpfi::Mpfi() {
  mpfi_init2(v, kPrecision);
}

Mpfi::~Mpfi() {
  mpfi_clear(v);
}

bool mpfi_reference(const std::vector<Node>& t, int i, const domain& box, mpfi_t out) {
  const Node& n = t[i];
  const auto kind = kind_of(n.type);
  if (!kind) return false;
  const KindInfo info = *kind_info(n.type);
  Mpfi a, b;
  if (info.arity >= 1) {
    if (!valid_child(i, n.left) || !mpfi_reference(t, n.left, box, a.v)) return false;
  }
  // A power's right child is not evaluated here; exponent_of reads it instead.
  if (info.arity == 2 && *kind != Kind::Power) {
    if (!valid_child(i, n.right) || !mpfi_reference(t, n.right, box, b.v)) return false;
  }
  switch (*kind) {
    case Kind::Sum:
      mpfi_add(out, a.v, b.v);
      break;
    case Kind::Difference:
      mpfi_sub(out, a.v, b.v);
      break;
    case Kind::Product:
      mpfi_mul(out, a.v, b.v);
      break;
    case Kind::Quotient:
      if (mpfi_has_zero(b.v)) return false;
      mpfi_div(out, a.v, b.v);
      break;
    case Kind::Power: {
      if (!valid_child(i, n.right)) return false;
      const std::optional<int> e = exponent_of(t, i, box);
      if (!e) return false;
      if (*e < 0 && mpfi_has_zero(a.v)) return false;
      // Repeated squaring on an interval widens it; compute |e| factors one by
      // one from the base, which at a sample point is a single number anyway.
      mpfi_set_si(out, 1);
      const long count = std::labs(static_cast<long>(*e));
      // Exponents larger than 4096 in size are refused, which bounds the loops below.
      if (count > 4096) return false;
      // Squaring first keeps an even power of a base holding 0 nonnegative: [-1, 2] squared is [0,
      // 4], while [-1, 2] times itself is [-2, 4]. An exponent of 0 leaves out at 1.
      if (count % 2 == 0 && count > 0) {
        Mpfi sq;
        mpfi_sqr(sq.v, a.v);  // even powers of an interval holding 0 start at 0
        for (long k = 0; k < count / 2; ++k) mpfi_mul(out, out, sq.v);
      } else {
        for (long k = 0; k < count; ++k) mpfi_mul(out, out, a.v);
      }
      if (*e < 0) mpfi_inv(out, out);
      break;
    }
    case Kind::Negation:
      mpfi_neg(out, a.v);
      break;
    case Kind::Sine:
      mpfi_sin(out, a.v);
      break;
    case Kind::Cosine:
      mpfi_cos(out, a.v);
      break;
    case Kind::Tangent:
      mpfi_tan(out, a.v);
      break;
    case Kind::Arctangent:
      mpfi_atan(out, a.v);
      break;
    case Kind::Exponential:
      mpfi_exp(out, a.v);
      break;
    case Kind::Logarithm:
      if (!mpfi_is_strictly_pos(a.v)) return false;
      mpfi_log(out, a.v);
      break;
    case Kind::SquareRoot:
      if (!mpfi_is_nonneg(a.v)) return false;
      mpfi_sqrt(out, a.v);
      break;
    case Kind::Square:
      mpfi_sqr(out, a.v);
      break;
    case Kind::HypCosine:
      mpfi_cosh(out, a.v);
      break;
    case Kind::HypSine:
      mpfi_sinh(out, a.v);
      break;
    case Kind::Constant:
      mpfi_set_d(out, n.value);
      break;
    case Kind::Variable: {
      const auto it = box.intervals.find(n.symbol);
      if (it == box.intervals.end()) {
        mpfi_set_si(out, 0);
      } else {
        mpfi_interv_d(out, it->second.inf(), it->second.sup());
      }
      break;
    }
    case Kind::Partial:
      return false;
  }
  // Catches results that no earlier test rejected, such as a tangent across a pole giving an
  // unbounded interval.
  return mpfi_bounded_p(out) && !mpfi_nan_p(out);
}

bool misses_reference(const interval& x, mpfi_t ref) {
  if (x.isEmpty()) return true;
  // right and left are the reference's upper and lower ends. Reference [2, 3] against x = [0, 1.5]
  // gives true, because 2 > 1.5.
  return mpfr_cmp_d(&ref->right, x.inf()) < 0 || mpfr_cmp_d(&ref->left, x.sup()) > 0;
}
