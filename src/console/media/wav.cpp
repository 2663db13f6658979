// SPDX-License-Identifier: GPL-2.0-or-later
// --wav: the recorded notes through the synthesiser into a WAV file, block by block.
#include "console/media/synth.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zandrovia {

namespace {

constexpr double WAV_TAIL_SECONDS = 0.05;   // after the last note: its fade and the filters' ring
constexpr std::size_t WAV_BLOCK = 4096;
// The RIFF size field holds 36 plus the data bytes, so this limit keeps that sum within 32 bits.
constexpr uint64_t WAV_MAX_DATA = 0xFFFFFFFFu - 36;  // RIFF sizes are 32 bits

int64_t samplePosition(double seconds) { return std::llround(std::max(seconds, 0.0) * SAMPLE_RATE); }

void put16(unsigned char*& p, uint16_t v) {
    *p++ = uint8_t(v);
    *p++ = uint8_t(v >> 8);
}

// Low half first, and put16 writes the low byte first: 44100 (0xAC44) goes out as 44 AC 00 00.
void put32(unsigned char*& p, uint32_t v) {
    put16(p, uint16_t(v));
    put16(p, uint16_t(v >> 16));
}

}  // namespace

bool writeWav(const std::string& path, const std::vector<Note>& notes, std::string& error) {
    std::vector<Note> sorted;
    sorted.reserve(notes.size());
    for (const Note& n : notes)
        if (std::isfinite(n.start) && std::isfinite(n.length) && n.length > 0 && n.frequency > 0) sorted.push_back(n);
    // Stable, so notes with the same start keep their recorded order, which the synth then follows
    // by arrival.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Note& a, const Note& b) { return a.start < b.start; });

    int64_t total = 0;
    // The latest end counts, and it need not be the last note's: a long early note can outlast
    // those after it.
    for (const Note& n : sorted) total = std::max(total, samplePosition(n.start + n.length));
    if (!sorted.empty()) total += samplePosition(SYNTH_RAMP_SECONDS + WAV_TAIL_SECONDS);
    uint64_t bytes = uint64_t(total) * 2;
    // Checked before the file is opened, so a sound that is too long leaves an existing file as it
    // was.
    if (bytes > WAV_MAX_DATA) {
        error = "cannot write " + path + ": the sound is too long for a WAV file";
        return false;
    }

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    unsigned char header[44], *p = header;
    std::memcpy(p, "RIFF", 4), p += 4;
    put32(p, uint32_t(36 + bytes));
    std::memcpy(p, "WAVEfmt ", 8), p += 8;
    put32(p, 16);               // the format chunk's size
    put16(p, 1);                // PCM
    put16(p, 1);                // mono
    put32(p, SAMPLE_RATE);
    put32(p, SAMPLE_RATE * 2);  // bytes per second
    put16(p, 2);                // bytes per frame
    put16(p, 16);               // bits per sample
    std::memcpy(p, "data", 4), p += 4;
    put32(p, uint32_t(bytes));
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;

    Synth synth;
    std::size_t next = 0;
    float block[WAV_BLOCK];
    unsigned char pcm[WAV_BLOCK * 2];
    while (ok && synth.position < total) {
        std::size_t count = std::size_t(std::min<int64_t>(WAV_BLOCK, total - synth.position));
        int64_t blockEnd = synth.position + int64_t(count);
        // A note is queued only for the block it starts in, because the synth refuses one that
        // starts more than SYNTH_HORIZON_SECONDS ahead or finds its queue full.
        for (; next < sorted.size() && samplePosition(sorted[next].start) < blockEnd; ++next) {
            int64_t start = samplePosition(sorted[next].start);
            // Both ends are rounded to samples before subtracting, so a note ending at 0.5 s and
            // one starting there meet at sample 22050 without a gap.
            queueSynthNote(synth, start, samplePosition(sorted[next].start + sorted[next].length) - start,
                           sorted[next].frequency);
        }
        renderSynth(synth, block, count);
        unsigned char* q = pcm;
        for (std::size_t i = 0; i < count; ++i)
            put16(q, uint16_t(int16_t(std::lround(std::clamp(block[i], -1.0f, 1.0f) * 32767.0f))));
        ok = std::fwrite(pcm, 1, count * 2, f) == count * 2;
    }
    // Closing flushes what stdio still holds, so a full disk may show only here.
    if (std::fclose(f) != 0) ok = false;
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    return ok;
}

}  // namespace zandrovia
