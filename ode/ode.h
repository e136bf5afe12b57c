// Validated integration of ordinary differential equations: systems given as
// texts, their right-hand sides compiled for interval Taylor recurrences, and
// the integrator that encloses their solutions (with the command line of
// odebounds on top).
#ifndef ODE_ODE_H
#define ODE_ODE_H

#include "ode/cli.h"
#include "ode/decimal.h"
#include "ode/dual.h"
#include "ode/integrator.h"
#include "ode/system.h"
#include "ode/taylor_program.h"

#endif
