// A user's text quoted in a message, cut to a readable length: a 100 KB formula
// must not fill the terminal, let alone twice in one line.
#ifndef OTBOUNDS_PROBLEM_QUOTED_TEXT_H
#define OTBOUNDS_PROBLEM_QUOTED_TEXT_H

#include <string>

// Texts of at most this many bytes are quoted whole.
constexpr std::size_t kLongestQuoted = 60;

// The text itself when short; for a longer one its first 40 bytes, "..." and its
// last 10 bytes. Never cuts inside a UTF-8 sequence.
std::string cut(const std::string& text);

// "text" for a short text; for a longer one the cut text in quotes and the length:
// "2*x*1*1*...*1*1*1" (16001 characters).
std::string quoted(const std::string& text);

#endif
