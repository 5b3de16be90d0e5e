#include "shell/LevelFileOpen.h"

#include "level/LevelBinary.h"
#include "level/LevelFile.h"
#include "level/LevelFormatError.h"
#include "world/LevelValidator.h"

namespace tw {

OpenedLevel openLevelFile(const std::filesystem::path& path) {
    OpenedLevel opened;
    const std::string name = path.string();
    LevelFileRead read = readLevelFile(path);
    if (!read.ok()) {
        opened.error = name + ": " + read.error;
        return opened;
    }
    // A level that the play could not load, or could never win, would leave the player
    // looking at an empty or endless screen: the checks' errors refuse it here instead.
    const LevelReport report = LevelValidator::validateRecords(read.saves);
    for (const LevelFinding& finding : report.findings) {
        if (finding.severity == FindingSeverity::Error) {
            opened.error = name + ": " + finding.message;
            return opened;
        }
    }
    auto bytes = std::make_shared<ByteBuffer>();
    try {
        LevelBinary::write(read.saves, *bytes);
    } catch (const LevelFormatError& e) {
        opened.error = name + ": " + e.what();
        return opened;
    }
    bytes->setPosition(0);
    opened.bytes = std::move(bytes);
    return opened;
}

}  // namespace tw
