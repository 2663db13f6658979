// png_writer.h: RGB pictures to PNG files, with no library behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zandrovia {

// Writes width x height pixels (0xRRGGBB, row by row) as an 8-bit RGB PNG in stored
// deflate blocks; false with a one-line error.
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels,
              std::string& error);

uint32_t crc32(const uint8_t* data, std::size_t size, uint32_t crc = 0);  // the PNG chunk check
uint32_t adler32(const uint8_t* data, std::size_t size);                  // the zlib stream check

}  // namespace zandrovia
