// Temporary plain renderer until the band-limited synthesiser lands.
#include "console/synth.h"

#include <cmath>
#include <cstdio>

namespace zandrovia {

// Renders the notes as square waves into one mono 16-bit buffer, then writes it behind a WAV
// header.
bool writeWav(const std::string& path, const std::vector<Note>& notes, std::string& error) {
    double end = 0;
    for (const Note& n : notes) end = std::max(end, n.start + n.length);
    // The extra sample keeps the buffer from being empty when there are no notes.
    std::vector<int16_t> samples(std::size_t(end * SAMPLE_RATE) + 1, 0);
    for (const Note& n : notes) {
        std::size_t first = std::size_t(n.start * SAMPLE_RATE), count = std::size_t(n.length * SAMPLE_RATE);
        // Samples are assigned, not added, so a later note in the list replaces an earlier one
        // where they overlap.
        for (std::size_t i = 0; i < count && first + i < samples.size(); ++i)
            samples[first + i] = std::fmod(i * n.frequency / SAMPLE_RATE, 1.0) < 0.5 ? 6000 : -6000;
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) { error = "cannot write " + path; return false; }
    auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
    auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
    uint32_t bytes = uint32_t(samples.size() * 2);
    // The 36 bytes are WAVE (4), the format chunk (8 + 16) and the data chunk's header (8).
    std::fwrite("RIFF", 1, 4, f); u32(36 + bytes); std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16); u16(1); u16(1); u32(SAMPLE_RATE); u32(SAMPLE_RATE * 2); u16(2); u16(16);
    std::fwrite("data", 1, 4, f); u32(bytes);
    std::fwrite(samples.data(), 2, samples.size(), f);
    bool ok = std::fclose(f) == 0;
    if (!ok) error = "cannot write " + path;
    return ok;
}

}  // namespace zandrovia
