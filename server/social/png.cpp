/*
 * Writes PNG files byte by byte and checks the head of one that came from elsewhere. EncodePng
 * lays out the rows, wraps them in a zlib stream and frames each part as a chunk with its length
 * and CRC. GeneratedPicture paints pixels from a hash of the id and hands them to EncodePng, so
 * the same id and size give the same bytes. LooksLikePng uses the same CRC and big-endian helpers
 * in the other direction.
 */
#include "server/social/png.h"

#include <algorithm>
#include <array>

#include "common/crypto.h"

namespace sicbo::server::social {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);

// The usual reflected CRC-32, a byte at a time. The table is built once, on the first call.
uint32_t Crc32(std::string_view data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutU32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

uint32_t GetU32(std::string_view s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// The CRC covers the type and the data but not the length, hence the joined body.
void PutChunk(std::string& out, std::string_view type, std::string_view data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    std::string body(type);
    body += data;
    out += body;
    PutU32(out, Crc32(body));
}

// zlib stream of stored (uncompressed) deflate blocks.
std::string Zlib(std::string_view raw) {
    std::string out("\x78\x01", 2);
    size_t at = 0;
    do {
        // A stored block's length field has 16 bits, so 70000 bytes become blocks of 65535 and
        // 4465. Testing at the end of the loop gives empty input its one final block.
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xFF);
        out += static_cast<char>(n >> 8);
        // The format wants the length again with its bits inverted.
        out += static_cast<char>(~n & 0xFF);
        out += static_cast<char>((~n >> 8) & 0xFF);
        out.append(raw.substr(at, n));
        at += n;
    } while (at < raw.size());
    // Adler-32 of the uncompressed bytes, which closes the zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    PutU32(out, (b << 16) | a);
    return out;
}

}  // namespace

// rgb must hold at least width × height × 3 bytes; the rows are copied without checking that.
std::string EncodePng(int width, int height, const std::vector<uint8_t>& rgb) {
    std::string out(kSignature);
    std::string header;
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header);
    std::string raw;
    raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) * 3 + 1));
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // no filter on this row
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3,
                   static_cast<size_t>(width) * 3);
    }
    PutChunk(out, "IDAT", Zlib(raw));
    PutChunk(out, "IEND", "");
    return out;
}

std::string GeneratedPicture(std::string_view publicId, int size) {
    const auto digest = crypto::Sha256(publicId);
    // Each channel falls in 60 to 199: a digest byte of 200 gives 60 + 60 = 120.
    const uint8_t bg[3] = {static_cast<uint8_t>(60 + digest[0] % 140), static_cast<uint8_t>(60 + digest[1] % 140),
                           static_cast<uint8_t>(60 + digest[2] % 140)};
    const uint8_t fg[3] = {235, 235, 240};
    std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
    const double s = size;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Samples pixel centres in units of the side, so the shapes scale with size.
            const double fx = (x + 0.5) / s, fy = (y + 0.5) / s;
            const double hx = fx - 0.5, hy = fy - 0.38;
            const double bx = (fx - 0.5) / 0.36, by = (fy - 0.98) / 0.36;
            const bool head = hx * hx + hy * hy < 0.18 * 0.18;
            const bool body = bx * bx + by * by < 1.0;
            const uint8_t* c = head || body ? fg : bg;
            std::copy(c, c + 3, rgb.begin() + (static_cast<size_t>(y) * size + x) * 3);
        }
    }
    return EncodePng(size, size, rgb);
}

bool LooksLikePng(std::string_view bytes, int maxSide) {
    // 33 bytes reach the end of the IHDR CRC, which keeps the fixed offsets below in bounds.
    if (bytes.size() < 8 + 8 + 13 + 4 || bytes.substr(0, 8) != kSignature) return false;
    if (GetU32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
    if (Crc32(bytes.substr(12, 17)) != GetU32(bytes, 29)) return false;
    const uint32_t w = GetU32(bytes, 16), h = GetU32(bytes, 20);
    const auto side = static_cast<uint32_t>(maxSide);
    return w >= 1 && h >= 1 && w <= side && h <= side;
}

}  // namespace sicbo::server::social
