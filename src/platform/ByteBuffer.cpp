/*
 * Reads and writes numbers, text and raw bytes in one growing array, most significant byte first.
 * Reads and writes share position_, so whatever was just written must be rewound to before it can
 * be read back. Writes all end in put, which extends the array as needed; reads check the
 * remaining length through require before they touch the data.
 */
#include "platform/ByteBuffer.h"

#include <bit>
#include <cstring>

namespace tw {

// Growth fills with zeros; shrinking pulls the position back to the new end so it does not point
// past the data.
void ByteBuffer::setLength(std::size_t length) {
    bytes_.resize(length, 0);
    if (position_ > length) position_ = length;
}

void ByteBuffer::clear() {
    bytes_.clear();
    position_ = 0;
}

// Throws before the caller has moved the position, so a failed fixed-size read can be retried from
// the same place.
void ByteBuffer::require(std::size_t count) const {
    if (count > bytesAvailable()) {
        throw EndOfDataError("End of data: " + std::to_string(count) +
                             " bytes needed at position " + std::to_string(position_) + ", " +
                             std::to_string(bytesAvailable()) + " available.");
    }
}

// Overwrites in place and grows only for the part past the end: 4 bytes written at position 2 of a
// 4-byte buffer leave 6 bytes.
void ByteBuffer::put(const std::uint8_t* data, std::size_t count) {
    // An empty source may have a null pointer, which memcpy must not be given.
    if (count == 0) return;
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count, 0);
    std::memcpy(bytes_.data() + position_, data, count);
    position_ += count;
}

void ByteBuffer::writeBoolean(bool value) {
    writeByte(value ? 1 : 0);
}

void ByteBuffer::writeByte(std::int32_t value) {
    const std::uint8_t b = static_cast<std::uint8_t>(value & 0xFF);
    put(&b, 1);
}

// Keeps the low 16 bits, so -2 is stored as FF FE and 65534 gives the same two bytes.
void ByteBuffer::writeShort(std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    put(b, 2);
}

void ByteBuffer::writeInt(std::int32_t value) {
    writeUnsignedInt(static_cast<std::uint32_t>(value));
}

void ByteBuffer::writeUnsignedInt(std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24),
                               static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    put(b, 4);
}

void ByteBuffer::writeFloat(float value) {
    writeUnsignedInt(std::bit_cast<std::uint32_t>(value));
}

void ByteBuffer::writeDouble(double value) {
    const auto v = std::bit_cast<std::uint64_t>(value);
    writeUnsignedInt(static_cast<std::uint32_t>(v >> 32));
    writeUnsignedInt(static_cast<std::uint32_t>(v));
}

void ByteBuffer::writeUTF(std::string_view text) {
    // The prefix counts bytes, not characters. Testing first means that text over 65535 bytes
    // throws with nothing written.
    if (text.size() > 0xFFFF) {
        throw std::length_error("Text of " + std::to_string(text.size()) +
                                " bytes is too long for a 16-bit length.");
    }
    writeShort(static_cast<std::int32_t>(text.size()));
    writeUTFBytes(text);
}

void ByteBuffer::writeUTFBytes(std::string_view text) {
    put(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void ByteBuffer::writeBytes(const std::uint8_t* data, std::size_t count) {
    put(data, count);
}

bool ByteBuffer::readBoolean() {
    return readUnsignedByte() != 0;
}

std::int8_t ByteBuffer::readByte() {
    return static_cast<std::int8_t>(readUnsignedByte());
}

std::uint8_t ByteBuffer::readUnsignedByte() {
    require(1);
    return bytes_[position_++];
}

// The cast brings the sign back: FF FE is 65534 unsigned and -2 here.
std::int16_t ByteBuffer::readShort() {
    return static_cast<std::int16_t>(readUnsignedShort());
}

std::uint16_t ByteBuffer::readUnsignedShort() {
    require(2);
    const std::uint16_t v =
        static_cast<std::uint16_t>((bytes_[position_] << 8) | bytes_[position_ + 1]);
    position_ += 2;
    return v;
}

std::int32_t ByteBuffer::readInt() {
    return static_cast<std::int32_t>(readUnsignedInt());
}

std::uint32_t ByteBuffer::readUnsignedInt() {
    require(4);
    const std::uint8_t* p = bytes_.data() + position_;
    // Each byte is widened to 32 unsigned bits first; as a plain int, a top byte of 0x80 or more
    // would be shifted into the sign bit.
    const std::uint32_t v = (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
                            (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    position_ += 4;
    return v;
}

float ByteBuffer::readFloat() {
    return std::bit_cast<float>(readUnsignedInt());
}

double ByteBuffer::readDouble() {
    // Asks for all 8 bytes up front; otherwise a buffer with 4 to 7 left would lose its first half
    // before the second read threw.
    require(8);
    const std::uint64_t high = readUnsignedInt();
    const std::uint64_t low = readUnsignedInt();
    return std::bit_cast<double>((high << 32) | low);
}

std::string ByteBuffer::readUTF() {
    require(2);
    const std::size_t start = position_;
    const std::size_t count = readUnsignedShort();
    try {
        return readUTFBytes(count);
    } catch (const EndOfDataError&) {
        // The length prefix was already consumed, so the position goes back to it and a failed
        // read leaves the buffer where it started.
        position_ = start;
        throw;
    }
}

std::string ByteBuffer::readUTFBytes(std::size_t count) {
    // Must come before the string is built, since the copy itself does not check the array's end.
    require(count);
    std::string text(reinterpret_cast<const char*>(bytes_.data() + position_), count);
    position_ += count;
    return text;
}

std::vector<std::uint8_t> ByteBuffer::readBytes(std::size_t count) {
    require(count);
    std::vector<std::uint8_t> out(bytes_.begin() + static_cast<std::ptrdiff_t>(position_),
                                  bytes_.begin() + static_cast<std::ptrdiff_t>(position_ + count));
    position_ += count;
    return out;
}

}  // namespace tw
