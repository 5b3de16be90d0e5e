/*
 * Converts lists of Bundles to and from the binary level form. Writing goes from write through
 * writeBundle to writeValue, and reading takes the same path through read, readBundle and
 * readValue; the value functions call back into the bundle functions for nested Bundles, passing a
 * depth one higher. Nothing in the data marks where a value ends except its type and its length or
 * count, so each case in writeValue must produce exactly the bytes that its counterpart in
 * readValue consumes. Only read turns running out of data into a LevelFormatError; readBundle
 * called on its own lets EndOfDataError through.
 */
#include "level/LevelBinary.h"

#include <algorithm>

#include "level/Zlib.h"

namespace tw::LevelBinary {

namespace {

constexpr std::size_t kMaxTextBytes = 65535;

// Refuses what readCount could not return: a count of 40000 stored in 16 bits would come back as
// -25536 and be taken as no elements. The key only names the entry in the message.
void writeCount(ByteBuffer& out, std::size_t count, const std::string& key) {
    if (count > static_cast<std::size_t>(MAX_COUNT)) {
        throw LevelFormatError("'" + key + "': count " + std::to_string(count) +
                               " is above the format's limit of " + std::to_string(MAX_COUNT));
    }
    out.writeShort(static_cast<std::int32_t>(count));
}

void writeText(ByteBuffer& out, std::string_view text, const std::string& key) {
    if (text.size() > kMaxTextBytes) {
        throw LevelFormatError("'" + key + "': text of " + std::to_string(text.size()) +
                               " bytes is above the format's limit of 65535");
    }
    out.writeUTF(text);
}

// A negative count stands for no elements.
std::size_t readCount(ByteBuffer& in) {
    // The 16 bits are taken as signed, so FF FF is -1 and gives 0; the largest result is 32767.
    return static_cast<std::size_t>(std::max<std::int16_t>(0, in.readShort()));
}

// A record starts at depth 0 and each nested Bundle adds 1, so depth 64 still passes and 65
// throws. Both directions check, which bounds the recursion.
void checkDepth(int depth) {
    if (depth > LEVEL_MAX_NESTING) {
        throw LevelFormatError("Bundles nested more than " + std::to_string(LEVEL_MAX_NESTING) +
                               " deep");
    }
}

// Writes the value alone; writeBundle has already put the key and type code in front of it. An
// absent list is written as a count of 0, so it reads back as an empty list.
void writeValue(const Bundle& bundle, const std::string& key, int type, ByteBuffer& out,
                int depth) {
    switch (type) {
        case DataType::BOOL:
            out.writeBoolean(bundle.getBool(key));
            break;
        case DataType::BYTE:
            out.writeByte(bundle.getByte(key));
            break;
        case DataType::DOUBLE:
            out.writeDouble(bundle.getDouble(key));
            break;
        case DataType::FLOAT:
            // Narrowing to 32 bits keeps only float precision, so 0.1 reads back as the nearest
            // float, about 0.100000001.
            out.writeFloat(static_cast<float>(bundle.getFloat(key)));
            break;
        case DataType::INT:
            out.writeInt(bundle.getInt(key));
            break;
        case DataType::SHORT:
            out.writeShort(bundle.getShort(key));
            break;
        case DataType::UTF_STRING:
            // Absent text has no form of its own here; it is written as the empty text.
            writeText(out, bundle.getUtfString(key).value_or(""), key);
            break;
        case DataType::BOOL_ARRAY: {
            const auto list = bundle.getBoolArray(key);
            writeCount(out, list ? list->size() : 0, key);
            if (list) {
                for (bool b : *list) out.writeBoolean(b);
            }
            break;
        }
        case DataType::BYTE_ARRAY: {
            const auto buffer = bundle.getByteArray(key);
            static const std::vector<std::uint8_t> kNoBytes;
            const auto packed = zlibCompress(buffer ? buffer->bytes() : kNoBytes);
            // The count is the compressed length, so the 32767 limit applies to the packed bytes.
            // An absent buffer is packed as zero bytes of input.
            writeCount(out, packed.size(), key);
            out.writeBytes(packed);
            break;
        }
        case DataType::DOUBLE_ARRAY:
        case DataType::FLOAT_ARRAY: {
            // One getter serves both array types; the type code decides whether an element takes 8
            // or 4 bytes.
            const auto list = bundle.getDoubleArray(key);
            writeCount(out, list ? list->size() : 0, key);
            if (list) {
                for (double d : *list) {
                    if (type == DataType::DOUBLE_ARRAY) {
                        out.writeDouble(d);
                    } else {
                        out.writeFloat(static_cast<float>(d));
                    }
                }
            }
            break;
        }
        case DataType::INT_ARRAY:
        case DataType::SHORT_ARRAY: {
            const auto list = bundle.getIntArray(key);
            writeCount(out, list ? list->size() : 0, key);
            if (list) {
                for (std::int32_t v : *list) {
                    if (type == DataType::INT_ARRAY) {
                        out.writeInt(v);
                    } else {
                        out.writeShort(v);
                    }
                }
            }
            break;
        }
        case DataType::UTF_STRING_ARRAY: {
            const auto list = bundle.getUtfStringArray(key);
            writeCount(out, list ? list->size() : 0, key);
            if (list) {
                for (const auto& s : *list) writeText(out, s, key);
            }
            break;
        }
        case DataType::BUNDLE: {
            const auto nested = bundle.getBundle(key);
            // The reader expects a record here, so an absent Bundle is written as an empty one:
            // just a count of 0.
            writeBundle(nested ? *nested : Bundle(), out, depth + 1);
            break;
        }
        case DataType::BUNDLE_ARRAY: {
            const auto list = bundle.getBundleArray(key);
            writeCount(out, list ? list->size() : 0, key);
            if (list) {
                for (const auto& element : *list) {
                    writeBundle(element ? *element : Bundle(), out, depth + 1);
                }
            }
            break;
        }
        default:
            // VOID (a removed key) and the codes a Bundle never holds have no value bytes.
            break;
    }
}

void readValue(ByteBuffer& in, Bundle& bundle, const std::string& key, int type, int depth) {
    switch (type) {
        case DataType::BOOL:
            bundle.putBool(key, in.readUnsignedByte() != 0);
            break;
        case DataType::BYTE:
            bundle.putByte(key, in.readByte());
            break;
        case DataType::DOUBLE:
            bundle.putDouble(key, in.readDouble());
            break;
        case DataType::FLOAT:
            bundle.putFloat(key, in.readFloat());
            break;
        case DataType::INT:
            bundle.putInt(key, in.readInt());
            break;
        case DataType::SHORT:
            bundle.putShort(key, in.readShort());
            break;
        case DataType::UTF_STRING:
            bundle.putUtfString(key, in.readUTF());
            break;
        case DataType::BOOL_ARRAY: {
            const std::size_t n = readCount(in);
            auto list = std::make_shared<BoolList>();
            // The list grows only as elements arrive, so a count larger than the remaining data
            // stops at the read that runs short.
            for (std::size_t i = 0; i < n; ++i) list->push_back(in.readUnsignedByte() != 0);
            bundle.putBoolArray(key, list);
            break;
        }
        case DataType::BYTE_ARRAY: {
            const std::size_t n = readCount(in);
            // Exactly the packed length is taken, which leaves the position at the next entry
            // whatever the unpacked size turns out to be.
            const auto packed = in.readBytes(n);
            std::string reason;
            auto bytes = zlibUncompress(packed, &reason);
            if (!bytes) throw LevelFormatError("byte array '" + key + "': " + reason);
            bundle.putByteArray(key, std::make_shared<ByteBuffer>(std::move(*bytes)));
            break;
        }
        case DataType::DOUBLE_ARRAY:
        case DataType::FLOAT_ARRAY: {
            const std::size_t n = readCount(in);
            auto list = std::make_shared<DoubleList>();
            for (std::size_t i = 0; i < n; ++i) {
                list->push_back(type == DataType::DOUBLE_ARRAY ? in.readDouble() : in.readFloat());
            }
            if (type == DataType::DOUBLE_ARRAY) {
                bundle.putDoubleArray(key, list);
            } else {
                bundle.putFloatArray(key, list);
            }
            break;
        }
        case DataType::INT_ARRAY:
        case DataType::SHORT_ARRAY: {
            const std::size_t n = readCount(in);
            auto list = std::make_shared<IntList>();
            for (std::size_t i = 0; i < n; ++i) {
                list->push_back(type == DataType::INT_ARRAY ? in.readInt() : in.readShort());
            }
            if (type == DataType::INT_ARRAY) {
                bundle.putIntArray(key, list);
            } else {
                bundle.putShortArray(key, list);
            }
            break;
        }
        case DataType::UTF_STRING_ARRAY: {
            const std::size_t n = readCount(in);
            auto list = std::make_shared<StringList>();
            for (std::size_t i = 0; i < n; ++i) list->push_back(in.readUTF());
            bundle.putUtfStringArray(key, list);
            break;
        }
        case DataType::BUNDLE: {
            // Filled before it is put, so a nested record that fails to read is not stored in its
            // parent.
            auto nested = std::make_shared<Bundle>();
            readBundle(in, *nested, depth + 1);
            bundle.putBundle(key, nested);
            break;
        }
        case DataType::BUNDLE_ARRAY: {
            const std::size_t n = readCount(in);
            auto list = std::make_shared<BundleList>();
            for (std::size_t i = 0; i < n; ++i) {
                auto element = std::make_shared<Bundle>();
                readBundle(in, *element, depth + 1);
                list->push_back(element);
            }
            bundle.putBundleArray(key, list);
            break;
        }
        // An entry of one of these codes is only its key and code. A removed key therefore
        // disappears on reading: two ints and one VOID entry give two values.
        case DataType::VOID:
        case DataType::LONG:
        case DataType::LONG_ARRAY:
        case DataType::OUTPUT:
        case DataType::INPUT:
        case DataType::SERIALIZABLE:
            break;
        default:
            // The length of an unknown value cannot be told, so the start of the next entry is
            // lost and reading must stop.
            throw LevelFormatError("'" + key + "': unknown type code " + std::to_string(type));
    }
}

}  // namespace

// One int under a one-letter key takes 10 bytes: 2 for the count, 2 for the key length, 1 for the
// key, 1 for the code and 4 for the value.
void writeBundle(const Bundle& bundle, ByteBuffer& out, int depth) {
    checkDepth(depth);
    // Removed keys are listed and therefore counted; they are written as VOID entries.
    writeCount(out, static_cast<std::size_t>(bundle.size()), "entries");
    for (const auto& key : bundle.getAllKeys()) {
        const int type = bundle.getType(key);
        writeText(out, key, key);
        out.writeByte(type);
        writeValue(bundle, key, type, out, depth);
    }
}

void readBundle(ByteBuffer& in, Bundle& bundle, int depth) {
    checkDepth(depth);
    const std::size_t n = readCount(in);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string key = in.readUTF();
        const int type = in.readUnsignedByte();
        readValue(in, bundle, key, type, depth);
    }
}

// A null save becomes an empty record, so that the count written first stays right. When it
// throws, out keeps the bytes written up to then.
void write(const BundleList& saves, ByteBuffer& out) {
    writeCount(out, saves.size(), "records");
    for (std::size_t i = 0; i < saves.size(); ++i) {
        try {
            writeBundle(saves[i] ? *saves[i] : Bundle(), out);
        } catch (const LevelFormatError& e) {
            throw LevelFormatError("record " + std::to_string(i) + ": " + e.what());
        }
    }
}

BundleList read(ByteBuffer& in) {
    // Held until the read ends, so that the byte arrays of all records draw on one allowance.
    const InflateBudget budget;
    BundleList saves;
    std::size_t n = 0;
    try {
        n = readCount(in);
    } catch (const EndOfDataError&) {
        throw LevelFormatError("no record count: the data is empty or shorter than 2 bytes");
    }
    // The limit is 2 x 22 x 17 = 748; a count of 749 is refused before any Bundle is built.
    if (n > static_cast<std::size_t>(LEVEL_MAX_RECORDS)) throw LevelFormatError(tooManyRecords(n));
    for (std::size_t i = 0; i < n; ++i) {
        auto bundle = std::make_shared<Bundle>();
        try {
            // The two handlers add the record's position, counted from 0, and both leave as
            // LevelFormatError, the type that GameSaveManager and readLevelFile catch.
            readBundle(in, *bundle);
        } catch (const EndOfDataError& e) {
            throw LevelFormatError("record " + std::to_string(i) + " of " + std::to_string(n) +
                                   " is cut off: " + e.what());
        } catch (const LevelFormatError& e) {
            throw LevelFormatError("record " + std::to_string(i) + ": " + e.what());
        }
        saves.push_back(bundle);
    }
    return saves;
}

}  // namespace tw::LevelBinary
