// The help texts of the developer console: the command list, the full table ("help -a")
// and the help of one command. Each is one message, lines ending with a line feed, indented
// by two blanks. Hidden commands are left out of the list and the table.
#pragma once

#include <map>
#include <string>

#include "debug/ConsoleCommand.h"

namespace tw {

// Commands by lower-cased name, so iteration is the help's order.
using CommandMap = std::map<std::string, Command>;

// The parameter types joined by ", ", optional ones in brackets: "String, [Boolean]".
std::string consoleParamList(const Command& command);
std::string consoleHelpList(const CommandMap& commands);
std::string consoleHelpTable(const CommandMap& commands);
std::string consoleCommandHelp(const Command& command);

}  // namespace tw
