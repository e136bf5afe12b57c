// libFuzzer entry point: arbitrary bytes as expression text through the whole
// pipeline; any failed property aborts with its description.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/pipeline_check.h"

namespace {
std::string scratch;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The scanner echoes skipped characters and the parser reports errors on
  // standard output; the fuzzer has no use for either.
  if (!std::freopen("/dev/null", "w", stdout)) return 0;
  char pattern[] = "/tmp/expression_fuzz_XXXXXX";
  if (mkdtemp(pattern)) scratch = pattern;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string failure = check_pipeline(text, scratch);
  if (!failure.empty()) {
    std::fprintf(stderr, "property failed: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
