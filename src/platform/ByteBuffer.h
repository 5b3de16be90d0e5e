// A growable byte buffer with a read/write position and big-endian number encoding.
// Level files, compressed level data and BYTE_ARRAY values of a Bundle are held in one.
// Reading past the end never has undefined behaviour: it throws EndOfDataError and leaves
// the position where it was, so a loader can catch it and report a truncated file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Raised by every read that needs more bytes than remain after the position.
class EndOfDataError : public std::runtime_error {
  public:
    explicit EndOfDataError(const std::string& what) : std::runtime_error(what) {}
};

class ByteBuffer {
  public:
    ByteBuffer() = default;
    explicit ByteBuffer(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::size_t length() const { return bytes_.size(); }
    // Truncates or zero-extends; the position is clamped to the new length.
    void setLength(std::size_t length);
    std::size_t position() const { return position_; }
    // May be set past the end: reads then fail, writes zero-fill the gap.
    void setPosition(std::size_t position) { position_ = position; }
    std::size_t bytesAvailable() const {
        return position_ < bytes_.size() ? bytes_.size() - position_ : 0;
    }
    void clear();

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

    // Writes go at the position (overwriting, then growing the buffer) and advance it.
    void writeBoolean(bool value);
    void writeByte(std::int32_t value);   // low 8 bits
    void writeShort(std::int32_t value);  // low 16 bits
    void writeInt(std::int32_t value);
    void writeUnsignedInt(std::uint32_t value);
    void writeFloat(float value);
    void writeDouble(double value);
    // A 16-bit byte length, then the bytes. Throws std::length_error above 65535 bytes,
    // because the length could not be read back.
    void writeUTF(std::string_view text);
    void writeUTFBytes(std::string_view text);
    void writeBytes(const std::uint8_t* data, std::size_t count);
    void writeBytes(const std::vector<std::uint8_t>& data) { writeBytes(data.data(), data.size()); }

    bool readBoolean();
    std::int8_t readByte();
    std::uint8_t readUnsignedByte();
    std::int16_t readShort();
    std::uint16_t readUnsignedShort();
    std::int32_t readInt();
    std::uint32_t readUnsignedInt();
    float readFloat();
    double readDouble();
    // Reads a 16-bit byte length and that many bytes. The bytes are returned as they are;
    // the text is not checked for valid UTF-8.
    std::string readUTF();
    std::string readUTFBytes(std::size_t count);
    std::vector<std::uint8_t> readBytes(std::size_t count);

  private:
    void require(std::size_t count) const;
    void put(const std::uint8_t* data, std::size_t count);

    std::vector<std::uint8_t> bytes_;
    std::size_t position_ = 0;
};

}  // namespace tw
