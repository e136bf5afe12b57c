// Three-valued logic for interval computations: certainly true, certainly false,
// indeterminate (either may hold) and empty (neither; only Inter produces it).
#ifndef IBOOLEAN_IBOOLEAN_H
#define IBOOLEAN_IBOOLEAN_H

enum IBOOLEAN { ITRUE, IFALSE, IINDETERMINATE, IEMPTY };

class iboolean {
 public:
  IBOOLEAN ivalue;

  iboolean();  // IINDETERMINATE
  iboolean(bool b);
  iboolean(IBOOLEAN v);
  iboolean(const iboolean& other) = default;
  iboolean& operator=(const iboolean& other) = default;
};

iboolean operator&&(iboolean a, iboolean b);
iboolean operator||(iboolean a, iboolean b);
// a is not changed.
iboolean operator!(iboolean& a);
bool operator==(iboolean a, iboolean b);
bool operator!=(iboolean a, iboolean b);
// Intersection; not symmetric: Inter(ITRUE, IFALSE) is IEMPTY, Inter(IFALSE, ITRUE)
// is ITRUE.
iboolean Inter(iboolean a, iboolean b);

#endif
