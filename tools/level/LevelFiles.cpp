/*
 * Turns level files into save Bundles and back, with the path's extension choosing the form.
 * Reading leaves the decoding to tw::readLevelFile and turns its error into a ToolError. Writing
 * first builds the complete output in memory, then puts it in a temporary file and renames that
 * over the target, so a level that cannot be encoded never touches the disk.
 */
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
#include "level/LevelFile.h"
#include "level/LevelText.h"
#include "level/LevelXml.h"
#include "level/Zlib.h"

namespace tw::leveltool {

LevelForm formOf(const std::string& path) {
    if (auto form = levelFormOf(path)) return *form;
    throw ToolError(path, "unknown level file extension (use .lvl, .bin, .lxl, .xml or .txt)");
}

BundleList readLevelFile(const std::string& path) {
    // Called for its throw alone: an unknown extension is refused before the read.
    formOf(path);
    LevelFileRead read = tw::readLevelFile(path);
    if (!read.ok()) throw ToolError(path, read.error);
    return std::move(read.saves);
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
            // The text form is built from the binary bytes, so it too needs a level that the
            // binary form can hold.
            ByteBuffer out;
            LevelBinary::write(saves, out);
            if (form == LevelForm::Text) {
                const std::string text = levelToText(out.bytes()) + "\n";
                bytes.assign(text.begin(), text.end());
            } else {
                bytes = form == LevelForm::CompressedBinary ? zlibCompress(out.bytes()) : out.bytes();
            }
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
        // write may take fewer bytes than asked, so done moves on by what it took; an interrupted
        // call is tried again.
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
        // umask can only be read by setting it, so it is cleared and put back at once. With a mask
        // of 022 the file gets 0644.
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
