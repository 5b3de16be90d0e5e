/*
 * Reads a play script into PlayAction values and writes such values back as script text. Both
 * directions share one table of key names and codes, so a key the parser accepts is also one the
 * writer can name. Parsing throws at the first bad line, so a caller gets the whole script or
 * nothing, in the order written.
 */
#include "play/PlayAction.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>

#include "world/CharacterRoster.h"

namespace tw {

namespace {

// Built on first use and then shared. Names and codes must both stay unique, because playKeyName
// searches by code and would return just the alphabetically first of two names.
const std::map<std::string, std::uint32_t>& keyCodes() {
    static const std::map<std::string, std::uint32_t> codes = {
        {"left", 37}, {"right", 39}, {"up", 38}, {"down", 40}, {"space", 32}, {"r", 82},
        {"p", 80},    {"1", 49},     {"2", 50},  {"3", 51},    {"4", 52},     {"5", 53},
        {"w", 87},    {"a", 65},     {"s", 83},  {"d", 68}};
    return codes;
}

// Whole values are written without a decimal point, so 320.0 gives "320". Others start from six
// decimals and lose their trailing zeros: 12.5 becomes "12.500000" and then "12.5".
std::string numberText(double value) {
    if (value == static_cast<double>(static_cast<long long>(value))) {
        return std::to_string(static_cast<long long>(value));
    }
    std::string text = std::to_string(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text;
}

}  // namespace

std::optional<std::uint32_t> playKeyCode(const std::string& name) {
    auto it = keyCodes().find(name);
    if (it == keyCodes().end()) return std::nullopt;
    return it->second;
}

std::string playKeyName(std::uint32_t code) {
    for (const auto& [name, known] : keyCodes()) {
        if (known == code) return name;
    }
    return {};
}

std::vector<PlayAction> parsePlayActions(const std::string& text) {
    std::vector<PlayAction> actions;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::string msText, verb;
        words >> msText >> verb;
        // Throws on every call, so the code after a fail runs only with valid input. The number
        // counts skipped lines too.
        auto fail = [&](const std::string& why) {
            throw std::invalid_argument("line " + std::to_string(number) + ": " + why);
        };
        PlayAction action;
        std::size_t used = 0;
        try {
            // stoull would accept a minus sign and wrap the value round to a huge time, so it is
            // refused first. The throw lands in the handler below, which words it like other bad
            // numbers.
            if (msText.empty() || msText[0] == '-') throw std::invalid_argument("negative");
            action.ms = std::stoull(msText, &used);
        } catch (const std::exception&) {
            fail("'" + msText + "' is not a time in milliseconds");
        }
        // stoull stops at the first character that is not a digit: for "12x" it returns 12 with
        // used at 2, while the word has 3 characters.
        if (used != msText.size()) fail("'" + msText + "' is not a time in milliseconds");
        if (verb == "choose") {
            action.kind = PlayAction::Kind::Choose;
            words >> action.classname;
            if (!isRosterCharacter(action.classname)) {
                fail("unknown character '" + action.classname + "'");
            }
        } else if (verb == "pause" || verb == "resume") {
            action.kind = verb == "pause" ? PlayAction::Kind::Pause : PlayAction::Kind::Resume;
        } else if (verb == "click") {
            action.kind = PlayAction::Kind::Click;
            if (!(words >> action.x >> action.y)) fail("click needs X and Y");
        } else if (verb == "down" || verb == "up" || verb == "press") {
            action.kind = verb == "down" ? PlayAction::Kind::Down
                          : verb == "up" ? PlayAction::Kind::Up
                                         : PlayAction::Kind::Press;
            std::string key;
            words >> key;
            auto code = playKeyCode(key);
            if (!code) fail("unknown key '" + key + "'");
            action.keyCode = *code;
        } else {
            fail("unknown action '" + verb + "'");
        }
        // Refuses surplus words, a comment after the action included: "120 down right x" fails on
        // "x".
        std::string rest;
        if (words >> rest) fail("unexpected '" + rest + "'");
        actions.push_back(action);
    }
    return actions;
}

// Writes one line per action in the order given. Key actions need a code from the table, since the
// parser refuses a line without a key name.
std::string playActionsScript(const std::vector<PlayAction>& actions) {
    std::string out;
    for (const auto& action : actions) {
        out += std::to_string(action.ms);
        switch (action.kind) {
            case PlayAction::Kind::Down:
                out += " down " + playKeyName(action.keyCode);
                break;
            case PlayAction::Kind::Up:
                out += " up " + playKeyName(action.keyCode);
                break;
            case PlayAction::Kind::Press:
                out += " press " + playKeyName(action.keyCode);
                break;
            case PlayAction::Kind::Click:
                out += " click " + numberText(action.x) + " " + numberText(action.y);
                break;
            case PlayAction::Kind::Choose:
                out += " choose " + action.classname;
                break;
            case PlayAction::Kind::Pause:
                out += " pause";
                break;
            case PlayAction::Kind::Resume:
                out += " resume";
                break;
        }
        out += '\n';
    }
    return out;
}

}  // namespace tw
