/*
 * Checks how a callable becomes a console command handler. Binding reads the callable's signature
 * to learn its parameters and wraps it so that loosely typed arguments are counted, converted and
 * passed on, and its result is turned back into a console value. A handler that takes the whole
 * argument list skips the counting and converting. Parameters written by hand are then laid over
 * the learned ones.
 */
#include "debug/ConsoleCommand.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tw {
namespace {

TEST(ConsoleCommand, TypedHandlersLearnTheirParameters) {
    auto bound = bindConsoleHandler(
        [](std::string, double, int, bool, std::optional<std::string>) { return 0; });
    ASSERT_TRUE(bound.params);
    EXPECT_EQ(*bound.params, (std::vector<ConsoleParam>{
                                 {"String", false, NO_DESCRIPTION},
                                 {"Number", false, NO_DESCRIPTION},
                                 {"int", false, NO_DESCRIPTION},
                                 {"Boolean", false, NO_DESCRIPTION},
                                 {"String", true, NO_DESCRIPTION},
                             }));
}

TEST(ConsoleCommand, RawHandlersTakeTheArgumentsAsTheyAre) {
    ConsoleArgs seen;
    auto bound = bindConsoleHandler([&](const ConsoleArgs& args) { seen = args; });
    EXPECT_FALSE(bound.params);
    ConsoleArgs args{1.0, std::string("x"), true, 2.0, 3.0};
    EXPECT_EQ(bound.handler(args), ConsoleValue{});
    EXPECT_EQ(seen, args);
}

TEST(ConsoleCommand, TypedHandlersConvertArgumentsAndResults) {
    auto bound = bindConsoleHandler([](double a, std::string b, bool c, int d) {
        return b + ":" + std::to_string(a + d) + (c ? "!" : "?");
    });
    // "-5" becomes -5, 7.0 becomes "7", "x" becomes true and 2.9 is cut to 2. The sum -5 + 2 is a
    // double, which std::to_string prints with six decimals.
    ConsoleValue result = bound.handler({std::string("-5"), 7.0, std::string("x"), 2.9});
    EXPECT_EQ(result, ConsoleValue(std::string("7:-3.000000!")));

    auto number = bindConsoleHandler([](double a) { return a; });
    EXPECT_TRUE(std::isnan(std::get<double>(number.handler({std::string("abc")}))));
    EXPECT_EQ(number.handler({true}), ConsoleValue(1.0));

    auto truth = bindConsoleHandler([](bool b) { return b; });
    EXPECT_EQ(truth.handler({0.0}), ConsoleValue(false));
    EXPECT_EQ(truth.handler({std::string("")}), ConsoleValue(false));
}

TEST(ConsoleCommand, IntParametersWrapNumbersOutOfRangeInsteadOfOverflowing) {
    auto bound = bindConsoleHandler([](int n) { return n; });
    // Values are cut toward zero and reduced modulo 2^32 into the int range: 11111111111 - 2 *
    // 4294967296 = 2521176519, and one more 4294967296 off gives -1773790777. Infinities and NaN
    // have no remainder and become 0.
    const std::pair<double, int> cases[] = {
        {11111111111.0, -1773790777},
        {4294967296.0, 0},
        {2147483648.0, -2147483647 - 1},
        {-2147483649.0, 2147483647},
        {-3.7, -3},
        {1e300, 0},
        {INFINITY, 0},
        {-INFINITY, 0},
        {NAN, 0},
    };
    for (const auto& [typed, expected] : cases) {
        EXPECT_EQ(bound.handler({typed}), ConsoleValue(static_cast<double>(expected))) << typed;
    }
}

TEST(ConsoleCommand, TypedHandlersRefuseTheWrongNumberOfArguments) {
    // The optional parameter lowers the minimum to one, hence "1 to 2" in the message.
    auto bound = bindConsoleHandler([](std::string, std::optional<bool>) {});
    EXPECT_NO_THROW(bound.handler({std::string("a")}));
    EXPECT_NO_THROW(bound.handler({std::string("a"), true}));
    EXPECT_THROW(bound.handler({}), ArgumentCountError);
    try {
        bound.handler({1.0, 2.0, 3.0});
        FAIL() << "no error";
    } catch (const ArgumentCountError& error) {
        EXPECT_STREQ(error.what(), "Argument count mismatch. Expected 1 to 2, got 3.");
    }
}

TEST(ConsoleCommand, GivenParametersMergeByPosition) {
    std::vector<ConsoleParam> learned{{"String", false, NO_DESCRIPTION},
                                      {"Boolean", true, NO_DESCRIPTION}};
    // An unset field keeps the learned value. The third entry has no learned partner, so it is
    // appended, and its missing name becomes "*".
    auto merged = mergeConsoleParams(learned, {{std::nullopt, std::nullopt, "the id"},
                                               {"flag", false, std::nullopt},
                                               {std::nullopt, true, "extra"}});
    EXPECT_EQ(merged, (std::vector<ConsoleParam>{{"String", false, "the id"},
                                                 {"flag", false, NO_DESCRIPTION},
                                                 {"*", true, "extra"}}));
    EXPECT_TRUE(mergeConsoleParams(std::nullopt, {}).empty());
}

}  // namespace
}  // namespace tw
