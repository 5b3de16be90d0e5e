// The console's command language: a typed line split into tokens, and tokens read as
// arguments.
//
// Tokens are separated by runs of white space, commas, parentheses and semicolons. A text in
// double or single quotes that starts a token is one token, whatever it holds, and loses
// every quote character of both kinds: run "a; b" gives "run" and "a; b". A quote that is
// never closed is an ordinary character.
//
// Arguments: a token with a digit and no letter, underscore or hyphen is the number of its
// first digit run ("12", "3.5"); a token with a letter, underscore or hyphen is true or false
// when it spells one in any case, else text (so "-5" stays text); anything else, and an empty
// token, is dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "debug/ConsoleValue.h"

namespace tw {

std::vector<std::string> tokenizeConsoleLine(std::string_view line);

// The argument a token stands for, or nullopt when it is dropped.
std::optional<ConsoleValue> consoleArgument(const std::string& token);

// The arguments of a tokenized line: every token after the first.
std::vector<ConsoleValue> consoleArguments(const std::vector<std::string>& tokens);

}  // namespace tw
