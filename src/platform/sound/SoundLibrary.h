// Finds the file behind a sound name: NAME.wav in an optional external folder first, then
// in the asset folders in order. Names are plain file names; anything that could reach
// outside the folders ("../x", "a/b") is not a sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tw {

class SoundLibrary {
  public:
    explicit SoundLibrary(std::vector<std::filesystem::path> folders);

    std::optional<std::filesystem::path> find(const std::string& name) const;
    bool setExternal(const std::filesystem::path& folder);
    const std::vector<std::filesystem::path>& folders() const { return folders_; }

    static bool isValidName(const std::string& name);

  private:
    std::vector<std::filesystem::path> folders_;
    std::filesystem::path external_;
};

// The playing time of a PCM WAV file, read from its header; nullopt when it is not one.
std::optional<std::uint64_t> wavLengthMs(const std::filesystem::path& file);

}  // namespace tw
