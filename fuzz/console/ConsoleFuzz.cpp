// Fuzzes the developer console's command language: the tokenizer, the argument reader, and
// whole lines run by a headless, closed console in developer mode with typed commands of every
// parameter kind registered. Each input is run both as a script (";"-separated lines) and as
// one typed line. Nothing may throw out of the console, and every token must come from the
// line.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "debug/ConsoleTokenizer.h"
#include "debug/Debug.h"
#include "debug/DebugConsole.h"

#include "FuzzCheck.h"

namespace {

using tw::fuzz::check;

void checkTokens(std::string_view line) {
    const auto tokens = tw::tokenizeConsoleLine(line);
    std::size_t total = 0;
    for (const auto& token : tokens) total += token.size();
    check(total <= line.size(), "tokens hold more than the line");
    for (const auto& token : tokens) {
        if (auto argument = tw::consoleArgument(token)) {
            if (const double* number = std::get_if<double>(&*argument)) {
                check(*number >= 0, "a token read as a negative number");
            }
        }
    }
    (void)tw::consoleArguments(tokens);
}

struct Harness {
    tw::Stage stage;
    tw::DebugConsole console{&stage, true};

    Harness() {
        tw::Debug::setOutputWriter([](const std::string&) {});
        // The console stays closed: typed lines run all the same, and the panel is not drawn,
        // which would cost a thousand times more than the line. "load" reads its file on the
        // next frame, and no frame is ever dispatched here, so no local file is read.
        console.addCommand("say", [](std::string text) { return text; },
                           {.outputReturnValue = true});
        console.addCommand("add", [](double a, double b) { return a + b; },
                           {.outputReturnValue = true});
        console.addCommand("level", [](int index, std::optional<bool> skip) {
            return skip.value_or(false) ? index + 1 : index;
        });
        console.addCommand("raw", [](const tw::ConsoleArgs& args) {
            return tw::ConsoleValue(static_cast<double>(args.size()));
        });
        console.addCommand("fail", [](std::optional<std::string> why) -> tw::ConsoleValue {
            throw std::runtime_error(why.value_or("failed"));
        });
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    const std::string line(reinterpret_cast<const char*>(data), size);
    checkTokens(line);
    harness.console.runScript(line);
    harness.console.enterLine(line);
    harness.console.setInput(line);
    (void)harness.console.completion();
    // Keep the message list and the history from growing across the run.
    harness.console.clear(true);
    return 0;
}
