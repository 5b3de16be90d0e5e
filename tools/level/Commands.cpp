/*
 * Ties each command name to its argument text, its summary and the function that runs it, in one
 * table that callers read through commands(). The run functions are declared by hand, since
 * Command.h does not carry them, so a new command needs both a declaration and a row here.
 */
#include "Command.h"

namespace tw::leveltool {

int runConvert(const std::vector<std::string>& args);
int runInfo(const std::vector<std::string>& args);
int runValidate(const std::vector<std::string>& args);
int runPlay(const std::vector<std::string>& args);
int runRender(const std::vector<std::string>& args);
int runAssets(const std::vector<std::string>& args);

std::span<const Command> commands() {
    // Static, because the returned span only points at the rows and does not own them.
    static const Command table[] = {
        {"convert", "IN OUT", "rewrite a level in the form OUT's extension names", runConvert},
        {"info", "FILE", "one line per record: classname, targetname, x, y, other keys", runInfo},
        {"validate", "FILE", "level checks; FILE may be builtin:N; errors exit 1", runValidate},
        {"play",
         "LEVEL [--inputs FILE] [--until-ms N] [--frame-ms N] [--progress FILE] [--dump-json FILE]",
         "play a level headless; one line per event, then the outcome", runPlay},
        {"render", "LEVEL --out FILE.png [--inputs FILE] [--at-ms N] [--scale S]",
         "write what the player sees at a moment of a headless play as PNG", runRender},
        {"assets", "--out DIR [--class NAME]",
         "contact sheets: every frame of every graphic, and the sounds", runAssets},
    };
    return table;
}

}  // namespace tw::leveltool
