// Loading a text file from a location: a local path ("scripts/a.txt", "/tmp/a.txt") or a
// file: URL ("file:///tmp/a%20b.txt", "file://localhost/tmp/a.txt"). Nothing is fetched
// over a network: any other scheme is refused. loadTextLater delivers on the next
// displayed frame, the way a runtime's loader completes between frames.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tw {

struct TextLoadResult {
    bool ok = false;
    std::string text;
    std::string error;  // why it failed, when it did
};

// The local file a location names, or nullopt (with the reason) when it names none.
std::optional<std::filesystem::path> resolveTextLocation(const std::string& location,
                                                         std::string* error = nullptr);
TextLoadResult loadText(const std::string& location);
void loadTextLater(const std::string& location, std::function<void(const TextLoadResult&)> done);

}  // namespace tw
