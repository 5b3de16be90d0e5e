/*
 * Finds a built-in level among the embedded files by its formatted name and copies its bytes into
 * a new buffer.
 */
#include "world/Levels.h"

#include <cstdio>

#include "platform/Embedded.h"

TW_DECLARE_EMBEDDED_GROUP(levels)

namespace tw {

std::string Levels::fileName(int index) {
    char name[32];
    // Pads to two digits: 7 gives "level07.lvl".
    std::snprintf(name, sizeof name, "level%02d.lvl", index);
    return name;
}

ByteBufferPtr Levels::getLevel(int index) {
    if (index < 0 || index >= LEVEL_COUNT) return nullptr;
    const EmbeddedFile* file = embedded::levels::find(fileName(index));
    if (!file) return nullptr;
    return std::make_shared<ByteBuffer>(
        std::vector<std::uint8_t>(file->bytes.begin(), file->bytes.end()));
}

}  // namespace tw
