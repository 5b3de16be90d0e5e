/*
 * Reads a level file into its save records. The extension alone picks the form; readAll loads the
 * bytes, and the compressed and text forms are first unpacked to plain binary so that all three
 * binary kinds end in fromBinary, while XML goes through LevelXml. A LevelFormatError or a failed
 * step becomes the error text of the result.
 */
#include "level/LevelFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "level/LevelBinary.h"
#include "level/LevelFormatError.h"
#include "level/LevelText.h"
#include "level/LevelXml.h"
#include "level/Zlib.h"

namespace tw {

namespace {

// The reason must not be empty, because ok() takes an empty error as success.
LevelFileRead failed(std::string reason) {
    LevelFileRead r;
    r.error = std::move(reason);
    return r;
}

bool readAll(const std::filesystem::path& path, std::vector<std::uint8_t>& bytes,
             std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // The size is compared before anything is loaded; a file of exactly 16777216 bytes still
    // passes.
    if (!ec && size > LEVEL_MAX_FILE_BYTES) {
        std::fclose(file);
        error = "the file is " + std::to_string(size) + " bytes, more than the " +
                std::to_string(LEVEL_MAX_FILE_BYTES) + " a level file may have";
        return false;
    }
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    // A return of 0 from fread means either the end or a failure, which ferror tells apart. errno
    // is saved first because fclose may change it.
    const bool bad = std::ferror(file);
    const int code = errno;
    std::fclose(file);
    if (bad) error = std::string("cannot read: ") + std::strerror(code);
    return !bad;
}

LevelFileRead fromBinary(std::vector<std::uint8_t> bytes) {
    ByteBuffer in(std::move(bytes));
    LevelFileRead r;
    try {
        r.saves = LevelBinary::read(in);
    } catch (const LevelFormatError& e) {
        return failed(e.what());
    }
    // The form has no header, so leftover bytes are the sign of foreign data: a file starting with
    // two zero bytes would otherwise pass as a level of no records.
    if (in.bytesAvailable() != 0)
        return failed(std::to_string(in.bytesAvailable()) +
                      " bytes follow the last record: not a level file");
    return r;
}

}  // namespace

std::optional<LevelForm> levelFormOf(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    // Level.LVL gives .lvl. The unsigned char parameter matters, since tolower is undefined for
    // negative values other than EOF.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".lvl") return LevelForm::CompressedBinary;
    if (ext == ".bin") return LevelForm::Binary;
    if (ext == ".lxl" || ext == ".xml") return LevelForm::Xml;
    if (ext == ".txt") return LevelForm::Text;
    return std::nullopt;
}

LevelFileRead readLevelFile(const std::filesystem::path& path) {
    const auto form = levelFormOf(path);
    if (!form) return failed("unknown level file extension (use .lvl, .bin, .lxl, .xml or .txt)");
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readAll(path, bytes, error)) return failed(error);
    // The file's own stream and the byte arrays inside it share one allowance.
    const InflateBudget budget;
    switch (*form) {
        case LevelForm::CompressedBinary: {
            auto raw = zlibUncompress(bytes, &error);
            if (!raw) return failed(error);
            return fromBinary(std::move(*raw));
        }
        case LevelForm::Binary:
            return fromBinary(std::move(bytes));
        case LevelForm::Text: {
            LevelTextRead text = levelFromText(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            if (!text.ok()) return failed(text.error);
            // levelFromText has already checked and unpacked the data, so it joins the plain
            // binary path.
            return fromBinary(std::move(text.binary));
        }
        case LevelForm::Xml: {
            pugi::xml_document doc;
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            if (!LevelXml::parse(text, doc, &error)) return failed(error);
            LevelFileRead r;
            try {
                r.saves = LevelXml::read(doc);
            } catch (const LevelFormatError& e) {
                return failed(e.what());
            }
            return r;
        }
    }
    return failed("unknown level file extension");
}

}  // namespace tw
