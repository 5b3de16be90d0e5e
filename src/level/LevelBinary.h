// The binary form of a level: a 16-bit count of records, then one bundle record per save.
// A bundle record is a 16-bit count of entries, each a key (16-bit length and UTF-8
// bytes), a one-byte DataType code and the value; all numbers big-endian. Byte-array
// values are stored zlib-compressed. There is no header: the file is the data.
//
// Counts are written as 16 bits and read back signed, so the writer refuses any count or
// byte length above 32767 (and any text above 65535 bytes) rather than write a file that
// cannot be read back. The reader turns every shortfall of data into a LevelFormatError.
#pragma once

#include "engine/Bundle.h"
#include "level/LevelFormatError.h"
#include "platform/ByteBuffer.h"

namespace tw::LevelBinary {

// Largest count or byte length that reads back as written.
inline constexpr int MAX_COUNT = 32767;

// Writes the saves at the buffer's position. Throws LevelFormatError.
void write(const BundleList& saves, ByteBuffer& out);
// Reads a level from the buffer's position. Throws LevelFormatError.
BundleList read(ByteBuffer& in);

// One bundle record, recursing into nested Bundles.
void writeBundle(const Bundle& bundle, ByteBuffer& out, int depth = 0);
// Reads one bundle record into `bundle`. Entries of codes without value bytes (0, 6, 14,
// 17, 18, 20) put nothing; a negative count reads as no entries.
void readBundle(ByteBuffer& in, Bundle& bundle, int depth = 0);

}  // namespace tw::LevelBinary
