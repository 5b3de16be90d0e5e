/*
 * Checks the binary layout a ByteBuffer produces and how it behaves at its edges. Writes and reads
 * share one position, so a test that writes and then reads must first set the position back to 0.
 * Writing past the end grows the buffer, while reading past it throws EndOfDataError and leaves
 * the position where it was. Values must be read back in the order and with the types they were
 * written, since no type tags are stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ByteBuffer.h"

namespace tw {
namespace {

TEST(ByteBuffer, WritesBigEndian) {
    ByteBuffer buffer;
    buffer.writeByte(-2);
    buffer.writeShort(0x1234);
    buffer.writeInt(-2);
    buffer.writeDouble(3.0);
    buffer.writeFloat(1.0f);
    // Negative integers are two's complement, so -2 ends in FE with FF in the higher bytes. The
    // double 3.0 is 1.5 * 2^1: the biased exponent 1023 + 1 gives 0x400 and the fraction .5 gives
    // the following 8, hence 40 08.
    const std::vector<std::uint8_t> expected = {
        0xFE, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE,        // byte, short, int
        0x40, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 3.0
        0x3F, 0x80, 0x00, 0x00};                         // 1.0f
    EXPECT_EQ(buffer.bytes(), expected);
    EXPECT_EQ(buffer.position(), expected.size());
}

TEST(ByteBuffer, RoundTripsEveryKind) {
    ByteBuffer buffer;
    buffer.writeBoolean(true);
    buffer.writeByte(-128);
    buffer.writeShort(-32768);
    buffer.writeInt(std::numeric_limits<std::int32_t>::min());
    buffer.writeUnsignedInt(0xDEADBEEF);
    buffer.writeFloat(0.1f);
    buffer.writeDouble(-0.1);
    buffer.writeDouble(std::numeric_limits<double>::quiet_NaN());
    // The u with umlaut takes two bytes in UTF-8, so this text has four characters' width on no
    // side: its stored length counts 5 bytes for 4 characters.
    buffer.writeUTF("gr\xC3\xBCn");
    buffer.writeUTF("");
    buffer.setPosition(0);
    EXPECT_TRUE(buffer.readBoolean());
    EXPECT_EQ(buffer.readByte(), -128);
    EXPECT_EQ(buffer.readShort(), -32768);
    EXPECT_EQ(buffer.readInt(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(buffer.readUnsignedInt(), 0xDEADBEEFu);
    EXPECT_EQ(buffer.readFloat(), 0.1f);
    EXPECT_EQ(buffer.readDouble(), -0.1);
    // NaN compares unequal to everything, itself included, so EXPECT_EQ could not pass here.
    EXPECT_TRUE(std::isnan(buffer.readDouble()));
    EXPECT_EQ(buffer.readUTF(), "gr\xC3\xBCn");
    EXPECT_EQ(buffer.readUTF(), "");
    EXPECT_EQ(buffer.bytesAvailable(), 0u);
}

TEST(ByteBuffer, NarrowingWritesKeepLowBits) {
    ByteBuffer buffer;
    // 300 - 256 = 44, which is 0x2C; likewise 70000 - 65536 = 4464, which is 0x1170.
    buffer.writeByte(300);     // 0x12C
    buffer.writeShort(70000);  // 0x11170
    buffer.setPosition(0);
    EXPECT_EQ(buffer.readUnsignedByte(), 0x2C);
    EXPECT_EQ(buffer.readUnsignedShort(), 0x1170);
}

TEST(ByteBuffer, WriteInsideOverwritesAndPastEndZeroFills) {
    ByteBuffer buffer(std::vector<std::uint8_t>{1, 2, 3});
    buffer.setPosition(1);
    buffer.writeByte(9);
    EXPECT_EQ(buffer.bytes(), (std::vector<std::uint8_t>{1, 9, 3}));
    // The buffer holds 3 bytes, so writing at position 5 must first fill indexes 3 and 4 with
    // zeros.
    buffer.setPosition(5);
    buffer.writeByte(7);
    EXPECT_EQ(buffer.bytes(), (std::vector<std::uint8_t>{1, 9, 3, 0, 0, 7}));
}

// Every read that needs more bytes than remain fails cleanly and keeps the position.
TEST(ByteBuffer, ReadPastEndThrowsAndKeepsPosition) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::function<void(ByteBuffer&)> read;
    };
    // In the text case with length 5, the two length bytes are readable but only 2 of the 5 text
    // bytes follow. The position must still end at 0, not at 2 after the length.
    const std::vector<Case> cases = {
        {"byte of empty", {}, [](ByteBuffer& b) { b.readByte(); }},
        {"short of 1", {1}, [](ByteBuffer& b) { b.readShort(); }},
        {"int of 3", {1, 2, 3}, [](ByteBuffer& b) { b.readInt(); }},
        {"float of 3", {1, 2, 3}, [](ByteBuffer& b) { b.readFloat(); }},
        {"double of 7", {1, 2, 3, 4, 5, 6, 7}, [](ByteBuffer& b) { b.readDouble(); }},
        {"utf length only", {0, 5, 'a', 'b'}, [](ByteBuffer& b) { b.readUTF(); }},
        {"utf no length", {0}, [](ByteBuffer& b) { b.readUTF(); }},
        {"bytes", {1, 2}, [](ByteBuffer& b) { b.readBytes(3); }},
    };
    for (const auto& c : cases) {
        ByteBuffer buffer(c.bytes);
        EXPECT_THROW(c.read(buffer), EndOfDataError) << c.name;
        EXPECT_EQ(buffer.position(), 0u) << c.name;
    }
    ByteBuffer beyond(std::vector<std::uint8_t>{1});
    beyond.setPosition(10);
    EXPECT_EQ(beyond.bytesAvailable(), 0u);
    EXPECT_THROW(beyond.readByte(), EndOfDataError);
}

TEST(ByteBuffer, EndOfDataIsARuntimeError) {
    ByteBuffer buffer;
    try {
        buffer.readInt();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("End of data"), std::string::npos);
    }
}

TEST(ByteBuffer, OverlongTextIsRefused) {
    ByteBuffer buffer;
    EXPECT_NO_THROW(buffer.writeUTF(std::string(65535, 'x')));
    // The length prefix has 16 bits, so 65535 bytes is the most it can describe. The length is
    // noted here to prove that the refused write leaves no partial data behind.
    const auto length = buffer.length();
    EXPECT_THROW(buffer.writeUTF(std::string(65536, 'x')), std::length_error);
    EXPECT_EQ(buffer.length(), length);
}

}  // namespace
}  // namespace tw
