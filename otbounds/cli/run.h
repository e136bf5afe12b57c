// The whole program otbounds behind main, writing to given streams so that it can
// be driven from tests.
#ifndef OTBOUNDS_CLI_RUN_H
#define OTBOUNDS_CLI_RUN_H

#include <iosfwd>

namespace otbounds {

// Runs otbounds on argv: reads the options, checks the problem, picks and runs a
// method and prints the enclosure on out; messages and the progress go to err
// (redrawn in place only when err_terminal says err is a terminal). Returns the
// exit status: 0 on success (a finite enclosure), 2 for a rejected option or text
// (nothing computed), 1 when the LP file cannot be written, 3 when an end of the
// enclosure could not be bounded.
int run_otbounds(int argc, char** argv, std::ostream& out, std::ostream& err,
                 bool err_terminal = false);

}  // namespace otbounds

#endif
