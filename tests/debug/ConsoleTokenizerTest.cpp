/*
 * Checks the two steps that turn a typed line into command arguments. The tokenizer cuts the line
 * into strings, the command name first; then each later token is read as a number, a boolean or
 * text, or is dropped. The last test runs both steps together.
 */
#include "debug/ConsoleTokenizer.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

struct TokenCase {
    std::string line;
    std::vector<std::string> tokens;
};

class ConsoleTokenizerTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ConsoleTokenizerTest, SplitsLines) {
    EXPECT_EQ(tokenizeConsoleLine(GetParam().line), GetParam().tokens) << GetParam().line;
}

// A quote groups words when it opens a token and has a closing partner. The apostrophe in "don't"
// is inside a token, and an unclosed quote stays in the text, so both are ordinary characters.
// Quote marks within a group are removed, while an empty pair still yields an empty token.
INSTANTIATE_TEST_SUITE_P(
    Lines, ConsoleTokenizerTest,
    ::testing::Values(TokenCase{"", {}}, TokenCase{" \t ", {}}, TokenCase{"help", {"help"}},
                      TokenCase{"  help   run  ", {"help", "run"}},
                      TokenCase{"cs(editor)", {"cs", "editor"}},
                      TokenCase{"a,b;c\td\ne\rf\vg\fh", {"a", "b", "c", "d", "e", "f", "g", "h"}},
                      TokenCase{"f(1, 2)", {"f", "1", "2"}},
                      TokenCase{"run \"help; clear\"", {"run", "help; clear"}},
                      TokenCase{"run help; clear", {"run", "help", "clear"}},
                      TokenCase{"run 'say \"hi\", x'", {"run", "say hi, x"}},
                      TokenCase{"say \"it's\"", {"say", "its"}}, TokenCase{"say \"\"", {"say", ""}},
                      TokenCase{"\"a b\"c", {"a b", "c"}},
                      TokenCase{"don't stop", {"don't", "stop"}},
                      TokenCase{"say \"unclosed words", {"say", "\"unclosed", "words"}},
                      TokenCase{"load /tmp/a b.txt", {"load", "/tmp/a", "b.txt"}},
                      TokenCase{"load \"/tmp/a b.txt\"", {"load", "/tmp/a b.txt"}}));

struct ArgumentCase {
    std::string token;
    std::optional<ConsoleValue> value;  // nullopt: dropped
};

class ConsoleArgumentTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ConsoleArgumentTest, ReadsTokens) {
    EXPECT_EQ(consoleArgument(GetParam().token), GetParam().value) << GetParam().token;
}

// Digits after a leading symbol still make a number, and reading stops at a second point: "1.2.3"
// gives 1.2. A minus sign is the exception, so "-5" stays text and is converted later by a handler
// that wants a number.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ConsoleArgumentTest,
    ::testing::Values(ArgumentCase{"5", 5.0}, ArgumentCase{"3.25", 3.25}, ArgumentCase{"007", 7.0},
                      ArgumentCase{"1.2.3", 1.2}, ArgumentCase{"5.", 5.0}, ArgumentCase{"$7", 7.0},
                      ArgumentCase{"+4", 4.0}, ArgumentCase{"-5", std::string("-5")},
                      ArgumentCase{"true", true}, ArgumentCase{"TRUE", true},
                      ArgumentCase{"False", false}, ArgumentCase{"editor", std::string("editor")},
                      ArgumentCase{"level2", std::string("level2")},
                      ArgumentCase{"_x", std::string("_x")},
                      ArgumentCase{"/tmp/a.txt", std::string("/tmp/a.txt")},
                      ArgumentCase{"héllo", std::string("héllo")}, ArgumentCase{"!", std::nullopt},
                      ArgumentCase{".", std::nullopt}, ArgumentCase{"", std::nullopt}));

TEST(ConsoleArguments, SkipTheNameAndDropEmptyAndSymbolTokens) {
    // Dropped tokens leave no gap: "name" is the fourth argument typed but arrives second.
    auto args = consoleArguments(tokenizeConsoleLine("cmd 4 \"\" ! name FALSE"));
    EXPECT_EQ(args, (std::vector<ConsoleValue>{4.0, std::string("name"), false}));
}

}  // namespace
}  // namespace tw
