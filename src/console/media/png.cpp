// SPDX-License-Identifier: GPL-2.0-or-later
// PNG pictures of the screen. Scanlines use filter 0: screens are large areas of flat
// colour, which deflate shrinks well without a predictor (a 640 x 400 screen comes to a
// few kilobytes).
#include "console/media/png.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zandrovia {

namespace {

// Encodes pictures as PNG files and decodes them back into 0xRRGGBB pixels. The writer lays out
// unfiltered scanlines, compresses them with zlib, frames them as chunks and writes the finished
// bytes in one go. The reader walks the chunks, checks each CRC, gathers the IDAT data and
// inflates it once IEND is reached. Both share the signature, the side limit and the CRC helper.
constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Bounds memory and keeps sizes within 32 bits: the largest picture has 16384 * (1 + 3 * 16384) =
// 805,322,752 raw bytes.
constexpr uint32_t MAX_SIDE = 16384;

// PNG stores integers high byte first: 640 becomes 00 00 02 80.
void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

uint32_t get32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

// The inner call returns zlib's starting value. The leading :: picks zlib's global function.
uint32_t chunkCrc(const uint8_t* typeAndData, std::size_t size) {
    return uint32_t(::crc32(::crc32(0, nullptr, 0), typeAndData, uInt(size)));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    put32(out, uint32_t(data.size()));
    // An offset, not a pointer, because the inserts below may reallocate the vector. The CRC
    // covers type and data but not the length.
    std::size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, chunkCrc(out.data() + typeAt, 4 + data.size()));
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels, std::string& error) {
    // The signs are tested before the casts, and the exact pixel count guarantees that the loops
    // below stay inside the vector.
    if (width <= 0 || height <= 0 || uint32_t(width) > MAX_SIDE || uint32_t(height) > MAX_SIDE ||
        pixels.size() != std::size_t(width) * std::size_t(height)) {
        error = "no picture to write to " + path;
        return false;
    }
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
    // compressBound gives the worst-case size, so the buffer can't be too small. compress2
    // replaces packedSize with the length actually used, and the resize below trims to it.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
        error = "cannot compress the picture for " + path;
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> header;
    put32(header, uint32_t(width));
    put32(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace

    std::vector<uint8_t> file(SIGNATURE, SIGNATURE + 8);
    chunk(file, "IHDR", header);
    chunk(file, "IDAT", packed);
    chunk(file, "IEND", {});

    // Opened only once the whole file is built, so a failed compression leaves an existing file
    // untouched.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose stands first so that it runs even after a short write. Buffered bytes may reach the
    // disk only here, so its result counts as well.
    written = std::fclose(out) == 0 && written;
    if (!written) error = "cannot write " + path + ": " + std::strerror(errno);
    return written;
}

bool readPng(const std::vector<uint8_t>& file, int& outWidth, int& outHeight, std::vector<uint32_t>& pixels,
             std::string& error) {
    // Each failure uses the comma operator to set the error and return false in one statement.
    if (file.size() < 8 || !std::equal(SIGNATURE, SIGNATURE + 8, file.begin())) return error = "not a PNG", false;
    std::vector<uint8_t> packed;
    uint32_t width = 0, height = 0;
    bool ended = false;
    for (std::size_t at = 8; !ended;) {
        // 12 bytes are the length, type and CRC of an empty chunk. This test must come first: it
        // keeps the unsigned subtraction in the next check from wrapping.
        if (at + 12 > file.size()) return error = "the PNG ends before its IEND", false;
        const uint32_t size = get32(&file[at]);
        if (size > file.size() - at - 12) return error = "a chunk runs past the end", false;
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        const uint8_t* data = &file[at + 8];
        if (chunkCrc(&file[at + 4], 4 + size) != get32(data + size)) return error = type + " fails its CRC", false;
        if (type == "IHDR") {
            // The length is tested first, so the indexes are valid. Bytes 8, 9 and 12 are bit
            // depth, colour type and interlace.
            if (size != 13 || data[8] != 8 || data[9] != 2 || data[12] != 0) return error = "not 8-bit RGB", false;
            width = get32(data);
            height = get32(data + 4);
        } else if (type == "IDAT") {
            // The data may be split over several IDAT chunks; joined in order they form one zlib
            // stream.
            packed.insert(packed.end(), data, data + size);
        } else if (type == "IEND") {
            ended = true;
        }
        // Chunks of other types are skipped once their CRC has passed.
        at += 12 + size;
    }
    // Also catches a file without IHDR, whose sizes are still 0, before anything is allocated from
    // them.
    if (width == 0 || height == 0 || width > MAX_SIDE || height > MAX_SIDE) return error = "no picture size", false;
    const std::size_t line = 1 + 3 * std::size_t(width);
    std::vector<uint8_t> raw(line * height + 1);  // one spare byte tells a stream that is too long
    uLongf rawSize = uLongf(raw.size());
    // For 640 x 400 the stream must give exactly 400 * 1921 = 768,400 bytes. One byte more fills
    // the spare and fails the size test; a still longer stream makes uncompress itself fail.
    if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK || rawSize != line * height)
        return error = "the pixel data is damaged", false;
    outWidth = int(width);
    outHeight = int(height);
    pixels.resize(std::size_t(width) * height);
    for (std::size_t y = 0; y < height; ++y) {
        // Checked line by line, so on this failure pixels may already hold the lines before it.
        if (raw[y * line] != 0) return error = "a line has a filter other than none", false;
        for (std::size_t x = 0; x < width; ++x) {
            const uint8_t* p = &raw[y * line + 1 + 3 * x];
            pixels[y * width + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    return true;
}

}  // namespace zandrovia
