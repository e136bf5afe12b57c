// A user's text quoted in a message, cut to a readable length and made safe for a
// terminal: a 100 KB formula must not fill the terminal, let alone twice in one
// line, and a line end or an escape sequence in it must not break the message's
// one line or drive the terminal.
#ifndef OTBOUNDS_PROBLEM_QUOTED_TEXT_H
#define OTBOUNDS_PROBLEM_QUOTED_TEXT_H

#include <string>

namespace otbounds {

// Texts of at most this many bytes are quoted whole.
constexpr std::size_t kLongestQuoted = 60;

// The text with every byte that a terminal would act on written out: line end,
// carriage return and tab as \n, \r, \t, the backslash as \\, any other control
// byte (C0, DEL, and the C1 characters U+0080 to U+009F) and any byte that is not
// part of a valid UTF-8 sequence as \xHH. Printable text, multi-byte characters
// included, is kept.
std::string escaped(const std::string& text);

// The text itself when short; for a longer one its first 40 bytes, "..." and its
// last 10 bytes. Never cuts inside a UTF-8 sequence. Escaped as above.
std::string cut(const std::string& text);

// "text" for a short text; for a longer one the cut text in quotes and the length
// in bytes of the text as given: "2*x*1*1*...*1*1*1" (16001 characters). Escaped
// as above.
std::string quoted(const std::string& text);

}  // namespace otbounds

#endif
