// Fuzzes the binary level reader with whatever bytes come in, both as an uncompressed level
// (a test play's form) and as a zlib-compressed file (the built-in levels and the editor's
// saves). A rejected input must end in a LevelFormatError with a reason; anything else that
// escapes aborts the run. An accepted level must survive being written and read back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "level/LevelBinary.h"
#include "level/Zlib.h"

#include "FuzzCheck.h"
#include "SameLevel.h"

namespace {

using tw::fuzz::check;
using tw::fuzz::sameLevel;

void readLevel(std::vector<std::uint8_t> bytes) {
    tw::ByteBuffer in(std::move(bytes));
    tw::BundleList saves;
    try {
        saves = tw::LevelBinary::read(in);
    } catch (const tw::LevelFormatError& e) {
        check(e.what()[0] != '\0', "a rejection without a reason");
        return;
    }
    tw::ByteBuffer out;
    try {
        tw::LevelBinary::write(saves, out);
    } catch (const tw::LevelFormatError& e) {
        // The writer may refuse what it cannot store (a byte array that decompressed beyond
        // the 16-bit limit), but it must say why.
        check(e.what()[0] != '\0', "a refusal to write without a reason");
        return;
    }
    out.setPosition(0);
    tw::BundleList again;
    try {
        again = tw::LevelBinary::read(out);
    } catch (const tw::LevelFormatError&) {
        check(false, "a written level does not read back");
    }
    check(out.bytesAvailable() == 0, "a written level leaves bytes unread");
    check(sameLevel(saves, again), "a level changed on its way through the writer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    readLevel(std::vector<std::uint8_t>(data, data + size));
    std::string error;
    // Small inputs may inflate enormously; keep each case to what a real level could be.
    if (auto inflated = tw::zlibUncompress({data, size}, &error, std::size_t{1} << 22)) {
        readLevel(std::move(*inflated));
    } else {
        check(!error.empty(), "a zlib rejection without a reason");
    }
    return 0;
}
