// The command line of odebounds: read the options, integrate, print.
#ifndef ODE_CLI_H
#define ODE_CLI_H

#include <iosfwd>

// Runs odebounds with the arguments argv[1..argc-1], writing results to out and
// messages to err. Returns the exit status: 0 when the final time was reached
// (out: "t = T" and one line "name = [lo, hi]" per component, or one JSON
// object with --json); 2 for bad input (one line on err, nothing on out); 3 when
// the enclosure blew up or the step size fell below its floor (one line on err,
// and on out the last time and enclosure reached, which are proved).
int run_odebounds(int argc, char** argv, std::ostream& out, std::ostream& err);

#endif
