// A PNG writer for screen pictures: one IDAT of stored (uncompressed) deflate blocks.
// A 640 x 400 screen comes to about 770 kB; simple and exact beats small here.
#include "console/media/png_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zandrovia {

namespace {

// Builds a PNG in memory without a compression library and writes it in one go. writePng lays out
// unfiltered scanlines, cuts them into stored deflate blocks inside a zlib stream, and passes
// header, stream and end marker to chunk for framing. The two checksums are computed here: crc32
// guards each chunk, adler32 the raw scanlines.
void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // Kept as an offset because the inserts may move the vector's storage.
    std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + typeAt, 4 + data.size()));
}

}  // namespace

// Inverting on entry undoes the inversion on exit, so passing an earlier result as crc continues
// it over further data.
uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc) {
    // Built on the first call and kept; each entry is the effect of eight single-bit steps on one
    // byte value.
    static const auto table = [] {
        struct { uint32_t entry[256]; } t;
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t.entry[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table.entry[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Reducing at every step keeps both sums below 65521, so each fits its 16 bits of the result. The
// single byte 0x61 gives a = b = 98, that is 0x00620062; no data gives 1.
uint32_t adler32(const uint8_t* data, std::size_t size) {
    uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
              std::string& error) {
    if (width <= 0 || height <= 0 || pixels.size() != std::size_t(width) * std::size_t(height)) {
        error = "no picture to write to " + path;
        return false;
    }
    // Raw scanlines: filter type 0, then R G B of every pixel.
    std::vector<uint8_t> raw;
    raw.reserve(std::size_t(height) * (1 + 3 * std::size_t(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[std::size_t(y) * width + x];
            raw.push_back(uint8_t(p >> 16));
            raw.push_back(uint8_t(p >> 8));
            raw.push_back(uint8_t(p));
        }
    }
    // The zlib header: deflate with a 32 KB window, and a second byte that makes 0x7801 a multiple
    // of 31, as the format requires.
    std::vector<uint8_t> zlib = {0x78, 0x01};
    // A stored block has a 16-bit length, so this is its maximum. The 768,400 raw bytes of a 640 x
    // 400 picture take 12 blocks, the last of 47,515 bytes.
    constexpr std::size_t BLOCK = 65535;
    for (std::size_t at = 0; at < raw.size(); at += BLOCK) {
        std::size_t size = std::min(BLOCK, raw.size() - at);
        zlib.push_back(at + size >= raw.size() ? 1 : 0);  // BFINAL on the last block, BTYPE 00
        // The length goes low byte first, unlike PNG's own integers, followed by its complement:
        // 47,515 is 0xB99B, written 9B B9 64 46.
        zlib.push_back(uint8_t(size));
        zlib.push_back(uint8_t(size >> 8));
        zlib.push_back(uint8_t(~size));
        zlib.push_back(uint8_t(~size >> 8));
        zlib.insert(zlib.end(), raw.begin() + at, raw.begin() + at + size);
    }
    // Taken over the raw scanlines, not the block headers, and stored high byte first to end the
    // zlib stream.
    put32(zlib, adler32(raw.data(), raw.size()));

    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace

    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", zlib);
    chunk(file, "IEND", {});

    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // The file is closed even after a short write, and an error that shows only on closing still
    // makes the result false.
    written = std::fclose(out) == 0 && written;
    if (!written) error = "cannot write " + path + ": " + std::strerror(errno);
    return written;
}

}  // namespace zandrovia
