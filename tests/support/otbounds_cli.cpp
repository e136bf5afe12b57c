/*
 * Runs the command line in-process with string streams for its outputs, and pulls single values
 * out of its JSON by plain text search.
 */
#include "tests/support/otbounds_cli.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "otbounds/cli/run.h"

cli_outcome run_cli(std::vector<std::string> args, bool err_terminal) {
  args.insert(args.begin(), "otbounds");
  std::vector<char*> argv;
  // args is a local copy, so these pointers stay valid until run_otbounds returns. argc excludes
  // the trailing null.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::ostringstream out, err;
  const int status =
      otbounds::run_otbounds(static_cast<int>(args.size()), argv.data(), out, err, err_terminal);
  return {status, out.str(), err.str()};
}

double json_value(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": ");
  EXPECT_NE(at, std::string::npos) << key;
  if (at == std::string::npos) return 0.0;
  // Skips quote, key, quote, colon and space: "a": 1.5 at 0 lands on 1.5.
  return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

std::string json_text(const std::string& json, const std::string& key) {
  const std::size_t at = json.find("\"" + key + "\": \"");
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size() + 5;
  return json.substr(from, json.find('"', from) - from);
}
