/*
 * Builds link frames for the wire and takes them apart again. encode_frame() adds length and CRC,
 * then escapes the bytes and ends them with a terminator. FrameReader undoes this byte by byte,
 * keeping the partial frame and escape state between feed() calls, so a frame may arrive in any
 * pieces. At each terminator finish() judges what was collected and reports a frame or the reason
 * it was refused. The hex helpers convert bytes to text and back.
 */
#include "sim/frame.h"

#include "sim/crc16.h"

#include <cctype>
#include <cstdio>

namespace sim {

namespace {

// The byte itself is sent unchanged behind the escape, so the reader only has to drop the escape.
void put_stuffed(Bytes& out, std::uint8_t b)
{
    if (b == kEscape || b == kTerminator)
        out.push_back(kEscape);
    out.push_back(b);
}

// A whole frame: the length byte matches the byte count and the CRC matches.
bool is_valid(const std::uint8_t* p, std::size_t n)
{
    // Four is the size of a frame without data: code, length and two CRC bytes. Testing it first
    // keeps the reads of p[1] and p[n - 2] inside the buffer.
    if (n < 4 || static_cast<std::size_t>(p[1]) + 4 != n)
        return false;
    std::uint16_t crc = crc16(p, n - 2);
    return p[n - 2] == (crc & 0xFF) && p[n - 1] == (crc >> 8);
}

}  // namespace

Bytes encode_frame(std::uint8_t code, const Bytes& data, bool corrupt_crc)
{
    Bytes plain;
    plain.reserve(data.size() + 4);
    plain.push_back(code);
    // The length is one byte, so data must not exceed 255 bytes. It counts the data before
    // escaping.
    plain.push_back(static_cast<std::uint8_t>(data.size()));
    plain.insert(plain.end(), data.begin(), data.end());
    std::uint16_t crc = crc16(plain.data(), plain.size());
    // Flips bits in the low CRC byte only, which is enough to make the check fail.
    if (corrupt_crc)
        crc ^= 0x00A5;
    plain.push_back(static_cast<std::uint8_t>(crc & 0xFF));
    plain.push_back(static_cast<std::uint8_t>(crc >> 8));

    Bytes wire;
    // Worst case: every byte needs an escape, plus the terminator.
    wire.reserve(plain.size() * 2 + 1);
    for (std::uint8_t b : plain)
        put_stuffed(wire, b);
    wire.push_back(kTerminator);
    return wire;
}

std::string hex(const Bytes& bytes)
{
    std::string s;
    s.reserve(bytes.size() * 3);
    char buf[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
        if (i)
            s += ' ';
        s += buf;
    }
    return s;
}

// Separators are optional between whole bytes: "0A 1B" and "0A1B" both give 10 and 27. An odd
// digit at the end fails, and empty text succeeds with no bytes. After a failure, out may hold the
// bytes read so far.
bool parse_hex(const std::string& text, Bytes& out)
{
    out.clear();
    int nibble = -1;
    for (char c : text) {
        if (c == ' ' || c == ':' || c == ',' || c == '\t') {
            if (nibble >= 0)
                return false;  // a lone nibble between separators
            continue;
        }
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
        int v = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(c) - 'A' + 10;
        if (nibble < 0) {
            nibble = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(nibble * 16 + v));
            nibble = -1;
        }
    }
    return nibble < 0;
}

void FrameReader::feed(const std::uint8_t* bytes, std::size_t n, std::vector<Result>& out)
{
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t b = bytes[i];
        if (!escaped_ && b == kTerminator) {
            finish(out);
            continue;
        }
        if (!escaped_ && b == kEscape) {
            escaped_ = true;
            continue;
        }
        // Cleared before the over-long test, so escapes are still followed while bytes are dropped
        // and an escaped terminator does not end the dropping.
        escaped_ = false;
        if (too_long_)
            continue;  // dropped up to the next terminator
        pending_.push_back(b);
        if (pending_.size() > kMaxFrameBytes) {
            too_long_ = true;
            out.push_back({Kind::TooLong, {}, pending_});
            pending_.clear();
        }
    }
}

// Forgets a half-received frame so that the next byte starts a new one. Only pending bytes are
// reported; a lone escape or the rest of an over-long frame goes silently.
void FrameReader::drop_partial(std::vector<Result>& out)
{
    if (!pending_.empty())
        out.push_back({Kind::Stale, {}, pending_});
    pending_.clear();
    escaped_ = false;
    too_long_ = false;
}

void FrameReader::finish(std::vector<Result>& out)
{
    // The frame was already reported in feed(); its terminator only ends the dropping.
    if (too_long_) {
        too_long_ = false;
        pending_.clear();
        return;
    }
    Bytes raw;
    // Empties pending_ for the next frame whichever way this one is judged.
    raw.swap(pending_);
    if (raw.empty())
        return;  // a stray terminator carries nothing
    if (is_valid(raw.data(), raw.size())) {
        out.push_back({Kind::Ok, {raw[0], Bytes(raw.begin() + 2, raw.end() - 2)}, raw});
        return;
    }
    // Garbage in front of a good frame: report it and keep the frame behind it.
    for (std::size_t start = 1; start + 4 <= raw.size(); ++start) {
        // The earliest start that checks out wins. With two stray bytes before a 5-byte frame,
        // start 2 passes: the two bytes are reported as BadLength, then the frame as Ok.
        if (is_valid(raw.data() + start, raw.size() - start)) {
            out.push_back({Kind::BadLength, {}, Bytes(raw.begin(), raw.begin() + start)});
            Bytes tail(raw.begin() + start, raw.end());
            out.push_back({Kind::Ok, {tail[0], Bytes(tail.begin() + 2, tail.end() - 2)}, tail});
            return;
        }
    }
    // BadCrc is kept for frames whose length byte agrees; anything under four bytes counts as
    // BadLength.
    bool length_ok = raw.size() >= 4 && static_cast<std::size_t>(raw[1]) + 4 == raw.size();
    out.push_back({length_ok ? Kind::BadCrc : Kind::BadLength, {}, raw});
}

const char* kind_name(FrameReader::Kind kind)
{
    switch (kind) {
    case FrameReader::Kind::Ok: return "frame";
    case FrameReader::Kind::BadCrc: return "bad CRC, ignored";
    case FrameReader::Kind::BadLength: return "length does not match, ignored";
    case FrameReader::Kind::TooLong: return "over-long frame, ignored";
    case FrameReader::Kind::Stale: return "incomplete frame, dropped";
    }
    return "?";
}

}  // namespace sim
