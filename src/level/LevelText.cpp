/*
 * Packs a binary level into one line of text and finds and unpacks such a line again. Reading
 * narrows the text step by step: locate the marker, collect the base64, parse the checksum,
 * decode, compare and only then inflate. The first step that fails gives the error.
 */
#include "level/LevelText.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>

#include "level/Zlib.h"
#include "platform/Base64.h"

namespace tw {

namespace {

// The CRC-32 covers the compressed bytes, so that damage shows before anything is inflated.
std::uint32_t checksum(const std::vector<std::uint8_t>& bytes) {
    return static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

LevelTextRead failed(std::string reason) {
    LevelTextRead r;
    r.error = std::move(reason);
    return r;
}

bool isBase64Char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=';
}

}  // namespace

std::string levelToText(const std::vector<std::uint8_t>& binaryLevel) {
    const std::vector<std::uint8_t> compressed = zlibCompress(binaryLevel);
    char sum[9];
    // Zero padding matters because the reader takes exactly 8 digits: 0xab becomes 000000ab. The
    // ninth char is the terminator.
    std::snprintf(sum, sizeof sum, "%08x", checksum(compressed));
    return std::string(LEVEL_TEXT_PREFIX) + base64Encode(compressed) + ":" + sum;
}

LevelTextRead levelFromText(std::string_view text) {
    if (text.size() > LEVEL_TEXT_MAX_CHARS) return failed("the text is too long to be a level");
    // Searching for the bare marker lets a line such as TWL2: be reported as a newer form and not
    // as missing.
    const std::size_t start = text.find("TWL");
    if (start == std::string_view::npos) return failed("this text holds no Tarrowind level");
    text.remove_prefix(start);
    if (!text.starts_with(LEVEL_TEXT_PREFIX))
        return failed("this level text is of a newer form than this game reads");
    text.remove_prefix(LEVEL_TEXT_PREFIX.size());

    // The base64 runs up to the colon; line breaks and blanks a mail program put in it are
    // skipped, anything else ends the level.
    std::string data;
    std::size_t i = 0;
    for (; i < text.size() && text[i] != ':'; ++i) {
        const char c = text[i];
        if (isBase64Char(c)) {
            data += c;
        } else if (!std::isspace(static_cast<unsigned char>(c)) && c != '>') {
            break;
        }
    }
    // The bounds test comes first so that text[i] exists and the subtraction cannot wrap. What
    // follows the 8 digits is ignored.
    if (i >= text.size() || text[i] != ':' || text.size() - i - 1 < 8)
        return failed("the level text is cut off");
    const std::string_view sumText = text.substr(i + 1, 8);
    std::uint32_t expected = 0;
    for (char c : sumText) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return failed("the level text is cut off");
        // Eight digits fill the 32 bits exactly; 1f gives 1, then 1 * 16 + 15 = 31. Upper and
        // lower case are equal.
        expected =
            expected * 16 + static_cast<std::uint32_t>(
                                std::isdigit(static_cast<unsigned char>(c))
                                    ? c - '0'
                                    : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    auto compressed = base64Decode(data);
    if (!compressed || compressed->empty()) return failed("the level text is damaged");
    if (checksum(*compressed) != expected)
        return failed("the level text is damaged (its checksum does not match)");
    std::string reason;
    auto binary = zlibUncompress(*compressed, &reason, LEVEL_TEXT_MAX_LEVEL_BYTES);
    if (!binary) return failed("the level text is damaged (" + reason + ")");
    LevelTextRead r;
    r.binary = std::move(*binary);
    return r;
}

}  // namespace tw
