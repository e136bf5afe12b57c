#include "iboolean/iboolean.h"

iboolean::iboolean() : ivalue(IINDETERMINATE) {}
iboolean::iboolean(bool b) : ivalue(b ? ITRUE : IFALSE) {}
iboolean::iboolean(IBOOLEAN v) : ivalue(v) {}

// Each operation tests in a fixed order and the first test that holds decides;
// the order is what makes IEMPTY behave as it does (and Inter asymmetric).

iboolean operator&&(iboolean a, iboolean b) {
  if (a.ivalue == IFALSE || b.ivalue == IFALSE) return IFALSE;
  if (a.ivalue != ITRUE || b.ivalue != ITRUE) return IINDETERMINATE;
  return ITRUE;
}

iboolean operator||(iboolean a, iboolean b) {
  if (a.ivalue == ITRUE || b.ivalue == ITRUE) return ITRUE;
  if (a.ivalue == IINDETERMINATE || b.ivalue == IINDETERMINATE) return IINDETERMINATE;
  return IFALSE;
}

iboolean operator!(iboolean& a) {
  switch (a.ivalue) {
    case ITRUE:
      return IFALSE;
    case IFALSE:
      return ITRUE;
    case IINDETERMINATE:
    case IEMPTY:
      return IINDETERMINATE;
  }
  return IINDETERMINATE;
}

bool operator==(iboolean a, iboolean b) {
  return a.ivalue == b.ivalue;
}
bool operator!=(iboolean a, iboolean b) {
  return a.ivalue != b.ivalue;
}

iboolean Inter(iboolean a, iboolean b) {
  if (a.ivalue == ITRUE && b.ivalue == IFALSE) return IEMPTY;
  if (a.ivalue == ITRUE || b.ivalue == ITRUE) return ITRUE;
  if (a.ivalue == IFALSE || b.ivalue == IFALSE) return IFALSE;
  return IINDETERMINATE;
}
