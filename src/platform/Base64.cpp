/*
 * Converts between bytes and Base64 text by passing each group through a 24-bit number: three
 * bytes on one side, four 6-bit values on the other. The decoder classifies characters with
 * sextet, gathers them four at a time and flushes each group, including a short last one.
 */
#include "platform/Base64.h"

namespace tw {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Both markers lie outside the 0 to 63 of real values, so neither can be mistaken for data.
constexpr int kPad = 64;
constexpr int kSkip = -1;

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return kPad;
    return kSkip;
}

}  // namespace

std::string base64Encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    // The single byte 0x4D gives the group 0x4D0000, whose values 19 and 16 write "TQ", and the
    // two absent bytes become "==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (n > 1) group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += n > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[group & 63] : '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    int group[4];
    int filled = 0;
    // Emits the bytes of a group of `count` characters; "=" stops the group's output.
    const auto flush = [&](int count) {
        int valid = 0;
        while (valid < count && group[valid] != kPad) ++valid;
        std::uint32_t bits = 0;
        // Absent places count as zero bits, which keeps the first byte at bits 16 to 23: "TQ=="
        // has two valid values and yields just 0x4D.
        for (int j = 0; j < 4; ++j) bits = (bits << 6) | (j < valid ? group[j] : 0);
        if (valid >= 2) out.push_back(static_cast<std::uint8_t>(bits >> 16));
        if (valid >= 3) out.push_back(static_cast<std::uint8_t>(bits >> 8));
        if (valid >= 4) out.push_back(static_cast<std::uint8_t>(bits));
    };
    for (char c : text) {
        const int v = sextet(c);
        if (v == kSkip) continue;
        group[filled++] = v;
        if (filled == 4) {
            flush(4);
            filled = 0;
        }
    }
    if (filled == 1 && group[0] != kPad) return std::nullopt;
    // Padding is optional at the end: "TQ" decodes like "TQ==".
    if (filled > 0) flush(filled);
    return out;
}

}  // namespace tw
