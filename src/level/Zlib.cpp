/*
 * Packs bytes into zlib streams and unpacks them under two ceilings: the caller's maxOutput and a
 * per-thread allowance. InflateBudget opens that allowance for its lifetime; zlibUncompress lowers
 * its ceiling to what is left and, after a complete stream, takes off the bytes it produced. With
 * no budget open, only maxOutput limits the output.
 */
#include "level/Zlib.h"

#include <zlib.h>

#include <stdexcept>

namespace tw {

namespace {

struct BudgetState {
    bool active = false;
    std::size_t total = 0;
    std::size_t left = 0;
};

// One state per thread, so loads on different threads do not draw on each other's allowance.
BudgetState& budget() {
    thread_local BudgetState state;
    return state;
}

}  // namespace

InflateBudget::InflateBudget(std::size_t total) {
    // A nested budget leaves owner_ false and its own total unused, so its destructor does not end
    // the outer allowance early.
    if (budget().active) return;
    owner_ = true;
    budget() = {true, total, total};
}

InflateBudget::~InflateBudget() {
    if (owner_) budget() = {};
}

std::optional<std::size_t> InflateBudget::left() {
    if (!budget().active) return std::nullopt;
    return budget().left;
}

std::vector<std::uint8_t> zlibCompress(std::span<const std::uint8_t> bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<std::uint8_t> out(size);
    const int rc = compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()),
                             Z_DEFAULT_COMPRESSION);
    // With a compressBound-sized output only a lack of memory can fail.
    if (rc != Z_OK) throw std::bad_alloc();
    // compress2 has lowered size from the worst-case bound to the bytes actually written.
    out.resize(size);
    return out;
}

std::optional<std::vector<std::uint8_t>> zlibUncompress(std::span<const std::uint8_t> bytes,
                                                        std::string* error, std::size_t maxOutput) {
    const auto fail = [error](const std::string& reason) {
        if (error) *error = reason;
        return std::nullopt;
    };
    // Whichever allows less binds: the caller's bound or the file's budget.
    bool budgetBinds = false;
    if (budget().active && budget().left < maxOutput) {
        maxOutput = budget().left;
        budgetBinds = true;
    }
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return fail("zlib could not start");
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());

    std::vector<std::uint8_t> out;
    int rc = Z_OK;
    while (rc == Z_OK) {
        // Tested before each growth, so out never holds more than maxOutput bytes; a ceiling of 0
        // fails before anything is inflated.
        if (out.size() >= maxOutput) {
            inflateEnd(&stream);
            if (budgetBinds) {
                return fail("the level decompresses to more than " +
                            std::to_string(budget().total) + " bytes in all");
            }
            return fail("zlib data expands beyond " + std::to_string(maxOutput) + " bytes");
        }
        // Four times the input but at least 16384, cut to the room left: 10000 input bytes ask for
        // 40000 at a time.
        const std::size_t chunk = std::min<std::size_t>(
            maxOutput - out.size(), std::max<std::size_t>(bytes.size() * 4, 16384));
        const std::size_t used = out.size();
        out.resize(used + chunk);
        stream.next_out = out.data() + used;
        stream.avail_out = static_cast<uInt>(chunk);
        rc = inflate(&stream, Z_NO_FLUSH);
        // Drops the unfilled tail, so out.size() is the true count that the ceiling test and the
        // next write offset rely on.
        out.resize(used + chunk - stream.avail_out);
        // There is always room for output, so no progress means the input ran out.
        if (rc == Z_BUF_ERROR) break;
    }
    const std::size_t leftOver = stream.avail_in;
    const char* message = stream.msg;
    inflateEnd(&stream);
    if (rc == Z_STREAM_END) {
        if (leftOver != 0) return fail("bytes follow the end of the zlib data");
        if (budget().active) budget().left -= std::min(budget().left, out.size());
        return out;
    }
    if (rc == Z_BUF_ERROR) return fail("zlib data is cut off");
    if (rc == Z_MEM_ERROR) return fail("out of memory while decompressing");
    return fail(std::string("not zlib data") + (message ? std::string(" (") + message + ")" : ""));
}

}  // namespace tw
