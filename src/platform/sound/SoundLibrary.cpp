/*
 * Turns sound names into WAV paths and reads playing times from WAV headers. find() checks the
 * name before building a path from it, then returns the first regular file it meets, so an
 * external sound hides one of the same name in the asset folders. Nothing is cached here: each
 * call goes to the disk.
 */
#include "platform/sound/SoundLibrary.h"

#include <array>
#include <fstream>

namespace tw {

SoundLibrary::SoundLibrary(std::vector<std::filesystem::path> folders)
    : folders_(std::move(folders)) {}

bool SoundLibrary::isValidName(const std::string& name) {
    // Refusing a leading dot rules out "..", and the character list below has no path separators;
    // "door-1.open" passes, "a/b" does not.
    if (name.empty() || name.front() == '.') return false;
    for (char c : name) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '_' || c == '-' || c == '.';
        if (!plain) return false;
    }
    return true;
}

std::optional<std::filesystem::path> SoundLibrary::find(const std::string& name) const {
    if (!isValidName(name)) return std::nullopt;
    // With an error code the checks do not throw; a file that cannot be examined counts as absent
    // and the search goes on.
    std::error_code ec;
    if (!external_.empty()) {
        auto file = external_ / (name + ".wav");
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    for (const auto& folder : folders_) {
        auto file = folder / (name + ".wav");
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return std::nullopt;
}

bool SoundLibrary::setExternal(const std::filesystem::path& folder) {
    std::error_code ec;
    // A refused folder leaves the earlier one in use.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return false;
    external_ = folder;
    return true;
}

namespace {

std::uint32_t le32(const unsigned char* p) {
    // The top byte is widened to unsigned first, because shifting it as an int could run into the
    // sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

std::optional<std::uint64_t> wavLengthMs(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<unsigned char, 12> riff{};
    if (!in.read(reinterpret_cast<char*>(riff.data()), riff.size())) return std::nullopt;
    if (std::string(riff.begin(), riff.begin() + 4) != "RIFF" ||
        std::string(riff.begin() + 8, riff.end()) != "WAVE") {
        return std::nullopt;
    }
    std::uint32_t byteRate = 0;
    for (;;) {
        std::array<unsigned char, 8> header{};
        if (!in.read(reinterpret_cast<char*>(header.data()), header.size())) return std::nullopt;
        std::string id(header.begin(), header.begin() + 4);
        std::uint32_t size = le32(header.data() + 4);
        if (id == "fmt ") {
            std::array<unsigned char, 16> fmt{};
            if (size < fmt.size() || !in.read(reinterpret_cast<char*>(fmt.data()), fmt.size())) {
                return std::nullopt;
            }
            byteRate = le32(fmt.data() + 8);
            // Chunks are padded to an even length: a 5-byte chunk takes up 6. A skip past the end
            // of the file shows up as a failed read of the next header.
            in.seekg(size - fmt.size() + (size & 1), std::ios::cur);
        } else if (id == "data") {
            if (byteRate == 0) return std::nullopt;
            // The fmt chunk must come before data to supply the rate. 88200 bytes at 176400 bytes
            // per second give 500 ms; the product is formed in 64 bits because it can exceed 32.
            return static_cast<std::uint64_t>(size) * 1000 / byteRate;
        } else {
            in.seekg(size + (size & 1), std::ios::cur);
        }
    }
}

}  // namespace tw
