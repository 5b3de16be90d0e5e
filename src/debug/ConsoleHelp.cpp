/*
 * Builds the help texts as plain strings from a map of commands or from one command, and changes
 * neither. The list and the table take their commands from the same filter, measure the widest
 * cell in a first pass and pad to it in a second, which lines the columns up in a monospaced font.
 * The help of one command does not ask whether it is hidden.
 */
#include "debug/ConsoleHelp.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace tw {

namespace {

const std::string GAP = "  ";
const std::string LINE_ENTER = "Enter 'help [command]' to get a more info about that command.";
const std::string LINE_ALTERNATELY =
    "Alternately, add '-h' after any command to get the same info.";
const std::string LINE_ALL = "Use '-a' after the 'help' command to get more info.";

std::string upper(std::string text) {
    // The lambda takes an unsigned char because std::toupper is undefined for negative values,
    // which the bytes of non-ASCII text are where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Characters, not bytes, so that padding lines up for any text.
std::size_t length(const std::string& text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter
        // counts once.
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(const std::string& text, std::size_t width) {
    std::size_t n = length(text);
    // Text that is too long comes back uncut; the test also keeps width - n from wrapping around.
    return n >= width ? text : text + std::string(width - n, ' ');
}

// The pointers refer into the map, so the result must not outlive it.
std::vector<const Command*> visible(const CommandMap& commands) {
    std::vector<const Command*> list;
    for (const auto& [name, command] : commands)
        if (!command.hidden) list.push_back(&command);
    return list;
}

}  // namespace

std::string consoleParamList(const Command& command) {
    std::string list;
    for (const ConsoleParam& param : command.params) {
        if (!list.empty()) list += ", ";
        list += param.optional ? "[" + param.type + "]" : param.type;
    }
    return list;
}

std::string consoleHelpList(const CommandMap& commands) {
    std::string text =
        GAP + LINE_ENTER + "\n" + GAP + LINE_ALTERNATELY + "\n" + GAP + LINE_ALL + "\n";
    std::vector<const Command*> list = visible(commands);
    std::size_t longest = 0;
    for (const Command* command : list) longest = std::max(longest, length(command->command));
    for (const Command* command : list)
        text += GAP + padded(upper(command->command), longest) + GAP + command->description + "\n";
    return text;
}

std::string consoleHelpTable(const CommandMap& commands) {
    const std::string headers[3] = {" Commands ", " Parameters ", " Descriptions "};
    std::vector<const Command*> list = visible(commands);
    std::vector<std::array<std::string, 3>> rows;
    std::size_t widths[3];
    // Starting from the headers keeps the table at 10, 12 and 14 characters a column even when no
    // command is visible.
    for (int c = 0; c < 3; ++c) widths[c] = length(headers[c]);
    for (const Command* command : list) {
        // The blanks at both ends belong to the cell, so they count towards its width as they do
        // in the headers.
        std::array<std::string, 3> row{" " + upper(command->command) + " ",
                                       " " + consoleParamList(*command) + " ",
                                       " " + command->description + " "};
        for (int c = 0; c < 3; ++c) widths[c] = std::max(widths[c], length(row[c]));
        rows.push_back(std::move(row));
    }

    std::string border = "+";
    for (std::size_t width : widths) border += std::string(width, '-') + "+";
    auto line = [&](const std::string* cells) {
        std::string text = "|";
        for (int c = 0; c < 3; ++c) text += padded(cells[c], widths[c]) + "|";
        return text + "\n";
    };

    std::string text = GAP + LINE_ENTER + "\n" + GAP + LINE_ALTERNATELY + "\n";
    text += border + "\n" + line(headers) + border + "\n";
    for (const auto& row : rows) text += line(row.data());
    text += border + "\n";
    return text;
}

std::string consoleCommandHelp(const Command& command) {
    std::string text = GAP + command.description + "\n";
    text += GAP + upper(command.command) + " " + consoleParamList(command) + "\n";
    for (const ConsoleParam& param : command.params) {
        text += GAP + GAP + param.type + " - " + (param.optional ? "(Optional) " : "") +
                param.description + "\n";
    }
    return text;
}

}  // namespace tw
