// Build-time level compiler: turns the text form of a level (LevelSource.h) into the
// zlib-compressed binary level file that the game embeds.
// usage: tw-levelc IN.level OUT.lvl
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "LevelSource.h"
#include "level/LevelBinary.h"
#include "level/Zlib.h"

// Exit status is 0 on success and 2 for wrong usage or an exception, so a build step can stop on
// it.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tw-levelc IN.level OUT.lvl\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error("cannot read the file");
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        // Parsing and record building finish before an output file is opened, so a malformed level
        // writes nothing.
        const auto records = tw::levelc::toRecords(tw::levelc::parseLevelSource(text));
        tw::ByteBuffer raw;
        tw::LevelBinary::write(records, raw);
        const auto packed = tw::zlibCompress(raw.bytes());
        // The data goes under a temporary name beside the target, so an exception before the
        // rename leaves an existing output as it was.
        const std::string tmp = std::string(argv[2]) + ".tmp";
        {
            // The inner scope closes the stream, flushing its buffer, before the rename.
            std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(packed.data()),
                      static_cast<std::streamsize>(packed.size()));
            if (!out) throw std::runtime_error("cannot write " + tmp);
        }
        if (std::rename(tmp.c_str(), argv[2]) != 0) throw std::runtime_error("cannot rename");
    } catch (const std::exception& e) {
        std::cerr << "error: " << argv[1] << ": " << e.what() << "\n";
        return 2;
    }
    return 0;
}
