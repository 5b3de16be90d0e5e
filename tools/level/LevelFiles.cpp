#include "LevelFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Command.h"
#include "level/LevelBinary.h"
#include "level/LevelXml.h"
#include "level/Zlib.h"

namespace tw::leveltool {

namespace {

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw ToolError(path, std::strerror(errno));
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    const bool failed = std::ferror(file);
    const int error = errno;
    std::fclose(file);
    if (failed) throw ToolError(path, std::string("cannot read: ") + std::strerror(error));
    return bytes;
}

BundleList readBinary(const std::string& path, std::vector<std::uint8_t> bytes) {
    ByteBuffer in(std::move(bytes));
    BundleList saves;
    try {
        saves = LevelBinary::read(in);
    } catch (const LevelFormatError& e) {
        throw ToolError(path, e.what());
    }
    if (in.bytesAvailable() != 0) {
        throw ToolError(path, std::to_string(in.bytesAvailable()) +
                                  " bytes follow the last record: not a level file");
    }
    return saves;
}

}  // namespace

LevelForm formOf(const std::string& path) {
    const auto dot = path.find_last_of("./");
    std::string ext = dot == std::string::npos || path[dot] != '.' ? "" : path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".lvl") return LevelForm::CompressedBinary;
    if (ext == ".bin") return LevelForm::Binary;
    if (ext == ".lxl" || ext == ".xml") return LevelForm::Xml;
    throw ToolError(path, "unknown level file extension (use .lvl, .bin, .lxl or .xml)");
}

BundleList readLevelFile(const std::string& path) {
    const LevelForm form = formOf(path);
    std::vector<std::uint8_t> bytes = readFile(path);
    switch (form) {
        case LevelForm::CompressedBinary: {
            std::string reason;
            auto raw = zlibUncompress(bytes, &reason);
            if (!raw) throw ToolError(path, reason);
            return readBinary(path, std::move(*raw));
        }
        case LevelForm::Binary:
            return readBinary(path, std::move(bytes));
        case LevelForm::Xml: {
            pugi::xml_document doc;
            std::string reason;
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (!LevelXml::parse(text, doc, &reason)) throw ToolError(path, reason);
            try {
                return LevelXml::read(doc);
            } catch (const LevelFormatError& e) {
                throw ToolError(path, e.what());
            }
        }
    }
    return {};
}

void writeLevelFile(const std::string& path, const BundleList& saves) {
    const LevelForm form = formOf(path);
    std::vector<std::uint8_t> bytes;
    try {
        if (form == LevelForm::Xml) {
            pugi::xml_document doc;
            LevelXml::write(saves, doc);
            const std::string text = LevelXml::toText(doc);
            bytes.assign(text.begin(), text.end());
        } else {
            ByteBuffer out;
            LevelBinary::write(saves, out);
            bytes = form == LevelForm::CompressedBinary ? zlibCompress(out.bytes()) : out.bytes();
        }
    } catch (const LevelFormatError& e) {
        throw ToolError(path, e.what());
    }

    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw ToolError(path, std::string("cannot create: ") + std::strerror(errno));
    std::size_t done = 0;
    int error = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0 && error == 0) error = errno;
    // mkstemp makes the file private; a level file gets the usual permissions.
    if (error == 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temp.c_str(), 0666 & ~mask);
    }
    if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        std::remove(temp.c_str());
        throw ToolError(path, std::string("cannot write: ") + std::strerror(error));
    }
}

}  // namespace tw::leveltool
