// The scanner's entry points (flex's names, global as flex writes them).
#ifndef EXPRESSION_DETAIL_SCANNER_H
#define EXPRESSION_DETAIL_SCANNER_H

#include <cstddef>

// Makes a copy of text the scanner's input (text after a NUL is never seen).
struct yy_buffer_state;
yy_buffer_state* yy_scan_string(const char* text);
// The next token's code, its data in yylval; 0 at the end of the input.
int yylex();
// Asked at the end of the input whether more follows: always 1 (no).
int yywrap();

// Frees the input buffer and the buffer stack that yy_scan_string allocated and
// returns the scanner to its start-up state, so that no memory is held between
// parses. The next yy_scan_string sets the scanner up again. Always returns 0.
int yylex_destroy();

// Makes the scanner read base[0 .. size - 2) in place, without a copy; the last
// two bytes must be NUL. The scanner writes into the buffer while it reads, and
// the buffer must outlive the scan; yylex_destroy leaves it to its owner.
yy_buffer_state* yy_scan_buffer(char* base, std::size_t size);

#endif
