// The command line of otbounds, read GNU style with getopt_long.
#ifndef OTBOUNDS_CLI_OPTIONS_H
#define OTBOUNDS_CLI_OPTIONS_H

#include <string>

#include "otbounds/methods/method_selection.h"
#include "otbounds/problem/transport_problem.h"

struct options {
  problem_texts texts;  // the driver's problem unless --mu, --nu, --cost say otherwise
  method_choice method = method_choice::automatic;
  int n = 300;  // cells per marginal for the grid method
  // Target width of monotone and antitone; refine's is kRefineTol unless --tol
  // says otherwise.
  double tol = 1e-6;
  bool tol_given = false;
  std::string lp_file;
  bool json = false;
  bool progress = false;
  bool help = false;
  bool normalise = false;  // divide each density by its enclosed mass
};

// Refine's own target width: its second-order certificates reach 1e-5 within
// seconds on every cost tried, while 1e-6 can take half a minute (|x-y|^(1/2)).
constexpr double kRefineTol = 1e-5;

// Smallest and largest accepted -n: the grid method keeps n^2 cost enclosures.
constexpr int kMinCells = 1;
constexpr int kMaxCells = 4096;

// Reads argv into out (starting from the defaults). Returns the message for the
// first fault, naming the option, or the empty string. Resets getopt's state
// first, so it can be called more than once in a process.
std::string parse_options(int argc, char** argv, options& out);

// The text that --help prints, with examples.
std::string help_text();

#endif
