// convert IN OUT: rewrites a level in the form that OUT's extension names. Works on the save
// Bundles alone, so every entry, type code and nested Bundle is kept.
#include "Command.h"
#include "LevelFiles.h"

namespace tw::leveltool {

int runConvert(const std::vector<std::string>& args) {
    if (args.size() != 2) throw UsageError("convert needs an input and an output file");
    formOf(args[1]);  // refuse an unknown output form before reading anything
    writeLevelFile(args[1], readLevelFile(args[0]));
    return 0;
}

}  // namespace tw::leveltool
