// Scanner entry points that only the expression builder needs beyond the public
// ones declared in expression/expression.h.
#ifndef EXPRESSION_SCANNER_H
#define EXPRESSION_SCANNER_H

// Frees the input buffer and the buffer stack that yy_scan_string allocated and
// returns the scanner to its start-up state, so that no memory is held between
// parses. The next yy_scan_string sets the scanner up again. Always returns 0.
int yylex_destroy();

#endif
