/*
 * Builds a PNG in memory: the signature, then the header, data and end chunks in that order. Pixel
 * rows, each behind a filter byte, are wrapped in a zlib stream, and every chunk gets its length
 * in front and a checksum behind. Numbers are written high byte first, except the lengths inside
 * the deflate blocks, which go low byte first.
 */
#include "server/http/Png.h"

#include <array>

namespace server::http {

namespace {

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Crc(const std::string& bytes, size_t from) {
    uint32_t c = 0xffffffffu;
    for (size_t i = from; i < bytes.size(); ++i) {
        c = CrcTable()[(c ^ static_cast<uint8_t>(bytes[i])) & 0xff] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

void PutU32(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v >> 24));
    out.push_back(static_cast<char>(v >> 16));
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

void Chunk(std::string& png, const char* type, const std::string& data) {
    PutU32(png, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    const size_t start = png.size();
    png.append(type, 4);
    png += data;
    PutU32(png, Crc(png, start));
}

// A zlib stream of stored (uncompressed) deflate blocks.
std::string Zlib(const std::string& raw) {
    std::string out = "\x78\x01";
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        // The two running sums form the Adler-32 checksum: for "ab" a goes 1, 98, 196 and b goes
        // 0, 98, 294.
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    size_t pos = 0;
    do {
        // A stored block has a 16-bit length, so 70000 bytes become blocks of 65535 and 4465. The
        // loop tests at its end so that empty input still yields the required final block.
        const size_t len = std::min<size_t>(65535, raw.size() - pos);
        const bool last = pos + len == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<char>(len & 0xff));
        out.push_back(static_cast<char>(len >> 8));
        out.push_back(static_cast<char>(~len & 0xff));
        out.push_back(static_cast<char>((~len >> 8) & 0xff));
        out.append(raw, pos, len);
        pos += len;
    } while (pos < raw.size());
    PutU32(out, (b << 16) | a);
    return out;
}

}  // namespace

std::string EncodePng(const Picture& picture) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    PutU32(header, static_cast<uint32_t>(picture.width));
    PutU32(header, static_cast<uint32_t>(picture.height));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
    Chunk(png, "IHDR", header);
    std::string raw;
    raw.reserve(static_cast<size_t>(picture.height) * (picture.width * 3 + 1));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back('\0');  // filter: none
        // The size of rgb is not checked here; it must hold width * height * 3 bytes.
        raw.append(reinterpret_cast<const char*>(picture.rgb.data()) + static_cast<size_t>(y) * picture.width * 3,
                   static_cast<size_t>(picture.width) * 3);
    }
    Chunk(png, "IDAT", Zlib(raw));
    Chunk(png, "IEND", "");
    return png;
}

}  // namespace server::http
