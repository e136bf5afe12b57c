// The whole expression pipeline on one input, with the properties that must hold
// on every input: parse (its recorded outcome against the parser's return), print,
// parse the print again, simplify, differentiate, enclose (natural, compiled bit
// for bit against the tree walk, centred form), join with itself by the algebra
// operators, raise to integer powers (correctly rounded, against MPFR), expand into
// Taylor series and export.
// Shared by the fuzzer and by the regression tests that replay its corpus.
#ifndef TESTS_SUPPORT_PIPELINE_CHECK_H
#define TESTS_SUPPORT_PIPELINE_CHECK_H

#include <string>
#include <string_view>

// Runs the pipeline on text (arbitrary bytes) and returns an empty string when
// every property holds, else a description of the first one that failed.
// Exports are written into scratch_dir, an existing writable folder.
std::string check_pipeline(std::string_view text, const std::string& scratch_dir);

#endif
