#pragma once
// Link frames on the wire: code, length, data, CRC (low byte first), every 0x5C
// and 0xFF escaped by a preceding 0x5C, one unescaped 0xFF at the end.
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kEscape = 0x5C;
constexpr std::uint8_t kTerminator = 0xFF;
// Code, length, at most 147 data bytes and the CRC: the largest request a sender builds.
constexpr std::size_t kMaxFrameBytes = 151;

struct Frame {
    std::uint8_t code = 0;
    Bytes data;
};

// The stuffed, terminated frame. With corrupt_crc the CRC low byte is spoiled on purpose.
Bytes encode_frame(std::uint8_t code, const Bytes& data, bool corrupt_crc = false);

// Hex text "01 0D 27", upper case, one blank between bytes.
std::string hex(const Bytes& bytes);
// Reads hex text with optional blanks, colons or commas between byte pairs; false on bad text.
bool parse_hex(const std::string& text, Bytes& out);

// Splits the received byte stream into frames. Anything that is not a whole frame
// with a matching length and CRC is reported and dropped.
class FrameReader {
public:
    enum class Kind { Ok, BadCrc, BadLength, TooLong, Stale };
    struct Result {
        Kind kind = Kind::Ok;
        Frame frame;  // valid for Ok
        Bytes raw;    // the unstuffed bytes as received, CRC included
    };

    void feed(const std::uint8_t* bytes, std::size_t n, std::vector<Result>& out);
    // Drops a half-received frame (the sender went quiet in the middle of it).
    void drop_partial(std::vector<Result>& out);
    bool has_partial() const { return !pending_.empty() || escaped_ || too_long_; }

private:
    void finish(std::vector<Result>& out);

    Bytes pending_;
    bool escaped_ = false;
    bool too_long_ = false;
};

const char* kind_name(FrameReader::Kind kind);

}  // namespace sim
