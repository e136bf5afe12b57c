// Runs the otbounds command line in-process for the tests, and reads its JSON.
#ifndef TESTS_SUPPORT_OTBOUNDS_CLI_H
#define TESTS_SUPPORT_OTBOUNDS_CLI_H

#include <string>
#include <vector>

struct cli_outcome {
  int status;
  std::string out, err;
};

// otbounds with the arguments args (the program name is added), its exit status
// and what it wrote to standard output and standard error; err_terminal tells it
// that standard error is a terminal.
cli_outcome run_cli(std::vector<std::string> args, bool err_terminal = false);

// The number after "key": in a one-line JSON object (0 and a test failure when
// the key is missing).
double json_value(const std::string& json, const std::string& key);

// The string after "key": in a one-line JSON object ("" when the key is missing).
std::string json_text(const std::string& json, const std::string& key);

#endif
