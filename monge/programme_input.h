// What the two linear programmes read from a discretised problem, checked before
// anything is built.
#ifndef MONGE_PROGRAMME_INPUT_H
#define MONGE_PROGRAMME_INPUT_H

#include "monge/monge.h"

// True when a programme with n >= 0 cells per marginal can be built from m:
// marginale_x and marginale_y hold at least n entries, cout_xy at least n rows of
// at least n entries, and the 2n² matrix entries fit GLPK's int counts. Otherwise
// prints one line "ERREUR: <operation>(<n>): ..." on standard error naming the
// first thing missing, and returns false. Nothing in m is changed.
bool programme_input_ready(const monge& m, int n, const char* operation);

#endif
