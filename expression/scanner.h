// Scanner entry points that only the expression builder needs beyond the public
// ones declared in expression/expression.h.
#ifndef EXPRESSION_SCANNER_H
#define EXPRESSION_SCANNER_H

#include <cstddef>

// Frees the input buffer and the buffer stack that yy_scan_string allocated and
// returns the scanner to its start-up state, so that no memory is held between
// parses. The next yy_scan_string sets the scanner up again. Always returns 0.
int yylex_destroy();

// Makes the scanner read base[0 .. size - 2) in place, without a copy; the last
// two bytes must be NUL. The scanner writes into the buffer while it reads, and
// the buffer must outlive the scan; yylex_destroy leaves it to its owner.
struct yy_buffer_state;
yy_buffer_state* yy_scan_buffer(char* base, std::size_t size);

#endif
