// SPDX-License-Identifier: GPL-2.0-or-later
// The speaker's sound, measured from rendered samples: pitch, articulation, edges,
// band-limiting, level, the WAV file and the SDL2 device.
#include "console/media/audio.h"
#include "console/media/synth.h"
#include "support/test_console.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <thread>

#include <unistd.h>

namespace zandrovia {
namespace {

// A double, so that dividing a sample index by it gives fractions of a second.
constexpr double FS = SAMPLE_RATE;

// ctest runs the cases side by side: every process writes files of its own.
std::string tempPath(const std::string& name) {
    return ::testing::TempDir() + "zandrovia_synth_" + std::to_string(getpid()) + "_" + name;
}

// A file that cannot be opened reads as an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The bytes go through uint8_t first: where char is signed, 0xFF would otherwise widen to -1 and
// set all the higher bits.
uint32_t le32(const std::string& b, std::size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}
uint16_t le16(const std::string& b, std::size_t at) { return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8); }

// The notes through writeWav and back, as samples of full scale 1.
std::vector<double> renderWav(const std::vector<Note>& notes) {
    std::string path = tempPath("render.wav"), error;
    EXPECT_TRUE(writeWav(path, notes, error)) << error;
    std::string b = fileBytes(path);
    std::remove(path.c_str());
    std::vector<double> samples;
    // The samples follow a 44-byte header, two bytes each. The condition at + 1 < size leaves out
    // an odd last byte.
    for (std::size_t at = 44; at + 1 < b.size(); at += 2) samples.push_back(int16_t(le16(b, at)) / 32767.0);
    return samples;
}

// What playMusic records for --wav, on a virtual clock that starts at 0.
std::vector<Note> playedNotes(std::initializer_list<std::string_view> strings) {
    // The strings play in one console, so tempo, octave and length set by one string hold for the
    // next. recordedNotes and options are globals, so they are emptied again afterwards and no
    // notes leak into the next call.
    TestConsole console;
    options.wav = "recorded.wav";
    recordedNotes.clear();
    for (std::string_view text : strings) playMusic(text);
    std::vector<Note> notes = recordedNotes;
    recordedNotes.clear();
    options.wav.clear();
    return notes;
}

// Rounds to the nearest sample, so a product a hair below a whole number does not lose one: 0.1 s
// is sample 4410.
std::size_t at(double seconds) { return std::size_t(std::llround(seconds * FS)); }

// The range is half open and cut to the samples there are; an empty range gives 0.
double peakOf(const std::vector<double>& s, std::size_t from = 0, std::size_t to = SIZE_MAX) {
    double peak = 0;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::abs(s[i]));
    return peak;
}

// The sounds in the samples, as the seconds of their first and last sample at half
// loudness or more. Loudness is the mean magnitude over a window of one period centred
// on the sample, so a fade that is symmetric in amplitude leaves a note's length exact.
std::vector<std::pair<double, double>> soundsOf(const std::vector<double>& s, double hz) {
    // At 440 Hz the window is 44100 / 440, rounded to 100 samples. The lower limit of 1 keeps the
    // division by window valid for very high pitches.
    std::size_t window = std::max<std::size_t>(1, std::size_t(std::llround(FS / hz)));
    std::vector<double> loudness(s.size(), 0);
    double sum = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A running sum: the newest sample enters and the one that left the window goes. With a
        // window of 100, the sum at i = 99 covers samples 0 to 99 and is stored at index 50.
        // Indices too near the ends for a full window keep 0.
        sum += std::abs(s[i]);
        if (i >= window) sum -= std::abs(s[i - window]);
        if (i + 1 >= window) loudness[i + 1 - (window + 1) / 2] = sum / window;
    }
    // The threshold is relative to the loudest moment, so s must not be empty. For pure silence it
    // is 0 and the whole range comes back as one sound, so a caller that may get silence should
    // check peakOf first.
    double half = *std::max_element(loudness.begin(), loudness.end()) / 2;
    std::vector<std::pair<double, double>> sounds;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (loudness[i] >= half) {
            // Dips of up to 2 ms are bridged, so a ripple around the threshold does not split a
            // sound in two. A longer dip starts a new entry, and each loud sample moves the end of
            // the current one.
            if (sounds.empty() || i / FS - sounds.back().second > 0.002) sounds.push_back({i / FS, i / FS});
            sounds.back().second = i / FS;
        }
    return sounds;
}

// Rising zero crossings, each counted only after the wave went well below zero, so that
// the ripple of filtered low notes cannot add crossings.
double measuredFrequency(const std::vector<double>& s, std::size_t from, std::size_t to) {
    to = std::min(to, s.size());
    // The wave must fall below 40 % of its peak on the negative side before another rising
    // crossing counts.
    double arm = -0.4 * peakOf(s, from, to);
    bool armed = false;
    double first = -1, last = -1;
    int crossings = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if (s[i] < arm) armed = true;
        if (armed && s[i - 1] <= 0 && s[i] > 0) {
            // The crossing is placed between two samples by a straight line: from -0.1 to 0.3 it
            // lies a quarter of a sample after i - 1.
            double t = (i - 1) + s[i - 1] / (s[i - 1] - s[i]);
            if (first < 0) first = t;
            last = t;
            ++crossings;
            armed = false;
        }
    }
    // n crossings span n - 1 periods: five of them 400 samples apart from first to last give 4 *
    // 44100 / 400 = 441 Hz. Fewer than two hold no period, so the result is 0.
    return crossings < 2 ? 0 : (crossings - 1) * FS / (last - first);
}

TEST(SynthPitch, MusicStringsSoundAtThePitchOfTheirNotes) {
    // clang-format off
    const struct { const char* music; double hz; } CASES[] = {
        {"o2a", 440.0},     {"o4a", 1760.0},    {"o3c", 523.2511}, {"O3 C#", 554.3653}, {"o3d-", 554.3653},
        {"o2>a", 880.0},    {"o2<a", 220.0},    {"n37", 523.2511}, {"o0c", 65.4064},    {"o6b", 7902.1328},
        {"o1g", 196.0},     {"o5e", 2637.0205},
    };
    // clang-format on
    for (const auto& c : CASES) {
        // At t120 a half note lasts one second, and ml lets it sound in full, so the stretch from
        // 0.1 to 0.9 s lies well inside the steady tone.
        std::vector<Note> notes = playedNotes({"t120l2ml", c.music});
        ASSERT_EQ(notes.size(), 1u) << c.music;
        std::vector<double> s = renderWav(notes);
        double hz = measuredFrequency(s, at(0.1), at(0.9));
        // The tolerance is 0.05 %, or 0.22 Hz at 440 Hz. That is under a hundredth of a semitone,
        // so a wrong note or octave cannot pass.
        EXPECT_NEAR(hz, c.hz, c.hz * 0.0005) << c.music;
    }
}

TEST(SynthArticulation, NotesSoundForTheirArticulatedPart) {
    // clang-format off
    const struct { const char* music; double sounding; } CASES[] = {
        {"t120l4o4mna", 0.5 * 7 / 8},   {"t120l4o4mla", 0.5},          {"t120l4o4msa", 0.5 * 3 / 4},
        {"t120l8o2mse.", 0.375 * 3 / 4}, {"t255l64o3mnc", 60.0 / 255 / 16 * 7 / 8}, {"t200l16o1mlg", 60.0 / 200 / 4},
    };
    // clang-format on
    for (const auto& c : CASES) {
        std::vector<Note> notes = playedNotes({c.music});
        ASSERT_EQ(notes.size(), 1u) << c.music;
        EXPECT_NEAR(notes[0].length, c.sounding, 1e-9) << c.music;
        auto sounds = soundsOf(renderWav(notes), notes[0].frequency);
        ASSERT_EQ(sounds.size(), 1u) << c.music;
        // The wave reaches half loudness in the middle of the fade-in. The fade-out begins at the
        // note's end and passes half loudness equally late, so the measured length is still the
        // note's own.
        EXPECT_NEAR(sounds[0].first, notes[0].start + SYNTH_RAMP_SECONDS / 2, 0.002) << c.music;
        EXPECT_NEAR(sounds[0].second - sounds[0].first, c.sounding, 0.001) << c.music;
    }
}

TEST(SynthWav, TheTimeLineIsTheBackendsClockFromZero) {
    // At t120 the rest p2 takes 1 s. The note after it occupies 0.5 s whatever its articulation,
    // and p8 adds 0.25 s, so the second note starts at 1.75 s.
    std::vector<Note> notes = playedNotes({"t120l4p2", "o2a", "p8", "o4c"});
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_DOUBLE_EQ(notes[0].start, 1.0);
    EXPECT_DOUBLE_EQ(notes[1].start, 1.75);
    std::vector<double> s = renderWav(notes);
    // Before the first note the file must hold exact zeros, not merely quiet samples.
    EXPECT_EQ(peakOf(s, 0, at(1.0)), 0.0);
    auto sounds = soundsOf(s, 440);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0].first, 1.0, 0.002);
    EXPECT_NEAR(sounds[1].first, 1.75, 0.002);
    EXPECT_NEAR(sounds[1].second, 1.75 + 0.5 * 7 / 8, 0.002);
}

// A note that ends a quarter period into its last cycle stops at a crest of the square:
// the hardest place to stop without a click.
std::vector<Note> crestEndingNote(double hz) {
    // At 440 Hz this is 44.25 periods, about 0.1006 s.
    double length = (std::round(0.1 * hz) + 0.25) / hz;
    return {Note{0.1, length, hz}};
}

TEST(SynthEdges, NotesFadeInAndOutWithoutClicks) {
    for (double hz : {65.4064, 130.8128, 440.0, 1760.0, 7902.1328}) {
        std::vector<Note> notes = crestEndingNote(hz);
        double start = notes[0].start, end = start + notes[0].length;
        std::vector<double> s = renderWav(notes);
        double peak = peakOf(s);
        double steadyJump = 0, edgeJump = 0;
        // The steepest step of the steady wave, taken 10 ms clear of both ends, is the yardstick
        // for the steps within 3 ms of an edge. A click would show as a larger step there.
        for (std::size_t i = at(start + 0.01); i < at(end - 0.01); ++i)
            steadyJump = std::max(steadyJump, std::abs(s[i] - s[i - 1]));
        for (double edge : {start, end})
            for (std::size_t i = at(edge - 0.003); i < at(edge + 0.003); ++i)
                edgeJump = std::max(edgeJump, std::abs(s[i] - s[i - 1]));
        EXPECT_EQ(peakOf(s, 0, at(start)), 0.0) << hz;
        EXPECT_LT(std::abs(s[at(start)]), 0.01 * peak) << hz;
        // These bounds shape the fades: still quiet half a millisecond after the start, still
        // sounding about a millisecond past the end, and practically gone 10 ms after the ramp is
        // over.
        EXPECT_LT(peakOf(s, at(start), at(start + 0.0005)), 0.3 * peak) << hz << " Hz starts at once";
        EXPECT_GT(peakOf(s, at(end + 0.0008), at(end + 0.0012)), 0.25 * peak) << hz << " Hz stops dead";
        EXPECT_LT(peakOf(s, at(end + SYNTH_RAMP_SECONDS + 0.01)), 0.02 * peak) << hz << " Hz rings on";
        EXPECT_LE(edgeJump, steadyJump * 1.05) << hz;
        // The file itself must end near zero, or its end would click.
        EXPECT_LT(std::abs(s.back()), 0.001) << hz;
    }
}

TEST(SynthEdges, LegatoNotesJoinWithoutAGapAndNormalOnesLeaveOne) {
    // clang-format off
    const struct { const char* music; bool gaps; } CASES[] = {
        {"t120l8o3mlcdefgab", false}, {"t120l8o3mlaaaa", false}, {"t120l8o3mnaaaa", true}, {"t120l8o3mscdef", true},
    };
    // clang-format on
    for (const auto& c : CASES) {
        std::vector<Note> notes = playedNotes({c.music});
        std::vector<double> s = renderWav(notes);
        double peak = peakOf(s);
        double lowest = peak;  // of the loudness, over windows of a period of the lowest note
        // A window of 85 samples covers a whole period of the lowest note, o3c at 523.25 Hz. A
        // shorter one could sit between two peaks and be taken for a gap.
        std::size_t window = at(1 / 523.0) + 1;
        // Begins after the first fade-in and stops before the last note, so only the joins between
        // notes can lower the result. Steps of a quarter window keep a short gap from slipping
        // through.
        for (std::size_t i = at(notes.front().start + 0.003); i + window < at(notes.back().start); i += window / 4)
            lowest = std::min(lowest, peakOf(s, i, i + window));
        if (c.gaps) EXPECT_LT(lowest, 0.05 * peak) << c.music;
        else EXPECT_GT(lowest, 0.6 * peak) << c.music;
    }
}

// Iterative radix-2 FFT; the size is a power of two.
void fft(std::vector<std::complex<double>>& a) {
    std::size_t n = a.size();
    // Puts the elements in bit-reversed order, with j counting in mirrored bits: for n = 8, index
    // 1 pairs with 4 and 3 with 6. The test i < j swaps a pair once; swapping it again would undo
    // it.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Merges transforms of half the length into longer ones, in place. wk steps through the roots
    // of unity, and the result is not scaled, which does not matter to callers that form ratios.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        std::complex<double> w = std::polar(1.0, -2 * std::numbers::pi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1;
            for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
                std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

struct BandShares {
    double aliased;     // share of the energy away from every odd harmonic
    double above9k;     // share of the energy above 9 kHz
};

BandShares bandSharesOf(const std::vector<double>& s, std::size_t from, double hz) {
    // The caller must supply 8192 samples from from on, about 0.19 s. A bin is then about 5.4 Hz
    // wide.
    const std::size_t N = 8192;
    std::vector<std::complex<double>> a(N);
    for (std::size_t i = 0; i < N; ++i) {  // Blackman-Harris: its leakage stays below the aliases sought
        double x = 2 * std::numbers::pi * i / N;
        a[i] = s[from + i] * (0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x));
    }
    fft(a);
    double total = 0, aliased = 0, high = 0;
    // Bin 0 is the constant part, and for real input the upper half mirrors the lower, so neither
    // is counted.
    for (std::size_t k = 1; k < N / 2; ++k) {
        double f = k * FS / N, e = std::norm(a[k]);
        // A square wave has odd harmonics only, and this picks the nearest. For f = 5000 and hz =
        // 1760, (2.84 - 1) / 2 rounds to 1, giving harmonic 3 at 5280 Hz. Energy more than six
        // bins, about 32 Hz, from it counts as aliased.
        double harmonic = std::round((f / hz - 1) / 2) * 2 + 1;
        bool nearHarmonic = harmonic >= 1 && std::abs(f - harmonic * hz) <= 6 * FS / N;
        total += e;
        if (!nearHarmonic) aliased += e;
        if (f > 9000) high += e;
    }
    return {aliased / total, high / total};
}

TEST(SynthBand, HighNotesDoNotAliasAsANaiveSquareDoes) {
    for (double hz : {1760.0, 3520.0, 7040.0}) {
        std::vector<double> s = renderWav({Note{0, 0.5, hz}});
        // The analysis reads samples 4410 to 12,601, so half a second is enough.
        ASSERT_GE(s.size(), at(0.5));
        std::vector<double> naive(s.size());
        // Sampling an ideal square directly folds its high harmonics back into the audible band.
        // Its level need not match the synthesiser's, because shares of energy are compared.
        for (std::size_t i = 0; i < naive.size(); ++i) naive[i] = std::fmod(i * hz / FS, 1.0) < 0.5 ? 0.25 : -0.25;
        BandShares ours = bandSharesOf(s, at(0.1), hz), plain = bandSharesOf(naive, at(0.1), hz);
        EXPECT_LT(ours.aliased, 1e-5) << hz;
        EXPECT_GT(plain.aliased, 100 * ours.aliased) << hz;
        EXPECT_LT(ours.above9k, 0.01) << hz;
        EXPECT_GT(plain.above9k, 5 * ours.above9k) << hz;
    }
}

TEST(SynthLevel, EveryNoteIsClearlyAudibleAndNoneComesNearFullScale) {
    for (int n = 1; n <= 84; ++n) {
        // n counts semitones from 1, twelve to an octave: 37 gives octave 3, semitone 0, the same
        // note as o3c.
        std::vector<double> s = renderWav({Note{0, 0.06, noteFrequency((n - 1) / 12, (n - 1) % 12)}});
        double peak = peakOf(s);
        EXPECT_GT(peak, 0.05) << "N" << n;
        EXPECT_LT(peak, 0.5) << "N" << n;
    }
}

TEST(SynthLevel, APitchAboveTheBandIsSilentRatherThanAliased) {
    // 19 kHz is still below half the sample rate and must be silent too, so the cut comes before
    // the theoretical limit.
    for (double hz : {19000.0, 30000.0}) EXPECT_EQ(peakOf(renderWav({Note{0, 0.05, hz}})), 0.0) << hz;
}

// Rendering moves the synth's position on by count, so repeated calls yield consecutive stretches
// of one sound.
std::vector<float> renderDirect(Synth& synth, std::size_t count) {
    std::vector<float> out(count);
    renderSynth(synth, out.data(), count);
    return out;
}

TEST(SynthStreaming, BlocksAndLateQueueingGiveTheSameSamplesAsOneRender) {
    // Times are in samples. The first three notes follow each other without a gap and the last
    // comes after a pause, so both kinds of transition fall across block edges.
    const SynthNote NOTES[] = {{1000, 5000, 440}, {5000, 9000, 660}, {9000, 9300, 1760}, {12000, 20000, 65}};
    const std::size_t TOTAL = 24000;
    Synth whole;
    for (const SynthNote& n : NOTES) queueSynthNote(whole, n.start, n.end - n.start, n.frequency);
    std::vector<float> expected = renderDirect(whole, TOTAL);
    for (std::size_t block : {1, 256, 441, 5000}) {
        Synth streamed;
        std::vector<float> got;
        std::size_t next = 0;
        while (got.size() < TOTAL) {
            std::size_t count = std::min(block, TOTAL - got.size());
            // A note is queued just before the block that contains its start. With blocks of 256,
            // the one at 1000 is queued once 768 samples are done, since 768 + 256 is past 1000.
            for (; next < std::size(NOTES) && NOTES[next].start < int64_t(got.size() + count); ++next)
                queueSynthNote(streamed, NOTES[next].start, NOTES[next].end - NOTES[next].start, NOTES[next].frequency);
            std::vector<float> part = renderDirect(streamed, count);
            got.insert(got.end(), part.begin(), part.end());
        }
        // The floats must be identical, so no state may depend on where a block ends.
        EXPECT_EQ(got, expected) << "blocks of " << block;
        // The last note ends at 20,000, which leaves 4000 samples for its fade and the filters to
        // settle.
        EXPECT_TRUE(synthSilent(streamed));
    }
}

TEST(SynthStreaming, ALateNoteStartsAtOnceAndKeepsItsEnd) {
    Synth synth;
    // Moves the position to 1000, so that the next note's start already lies in the past.
    EXPECT_EQ(renderDirect(synth, 1000), std::vector<float>(1000, 0.0f));
    queueSynthNote(synth, 500, 2000, 440);  // was due at sample 500
    std::vector<float> s = renderDirect(synth, 4000);
    auto sounds = soundsOf(std::vector<double>(s.begin(), s.end()), 440);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(sounds[0].first * FS, SYNTH_RAMP_SECONDS / 2 * FS, 20);  // the filters delay it a little
    // The note was to end at 500 + 2000 = 2500. The samples in s begin at position 1000, so its
    // end shows up at 1500 and the missed part is not made up.
    EXPECT_NEAR(sounds[0].second * FS, 1500 + SYNTH_RAMP_SECONDS / 2 * FS, 20);
}

TEST(SynthStreaming, NotesSoundInOrderOfStartWhateverOrderTheyCameIn) {
    const SynthNote NOTES[] = {{1000, 5000, 440}, {5000, 9000, 660}, {9000, 9300, 1760}, {12000, 20000, 65}};
    std::vector<float> inOrder;
    for (auto order : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{3, 2, 1, 0}, std::vector<int>{2, 0, 3, 1}}) {
        Synth synth;
        for (int i : order) queueSynthNote(synth, NOTES[i].start, NOTES[i].end - NOTES[i].start, NOTES[i].frequency);
        std::vector<float> got = renderDirect(synth, 24000);
        // The first order is already sorted and serves as the reference for the other two.
        if (inOrder.empty()) inOrder = got;
        else EXPECT_EQ(got, inOrder) << "first " << order[0];
    }
    // With one start, the note that came last takes over.
    Synth synth;
    queueSynthNote(synth, 1000, 8000, 440);
    queueSynthNote(synth, 1000, 8000, 660);
    std::vector<float> f = renderDirect(synth, 10000);
    // The stretch measured lies inside both notes, so it shows which of the two is heard.
    EXPECT_NEAR(measuredFrequency(std::vector<double>(f.begin(), f.end()), 2000, 8000), 660, 1);
}

// A flood as a server could send it: perBlock notes before every block of 256, at random
// starts from ahead to ahead + spread samples past the synth's position. The melody is
// queued as it falls due, as writeWav does; the most notes ever waiting are kept.
std::vector<float> renderFlooded(Synth& synth, const std::vector<SynthNote>& melody, std::size_t total, int64_t ahead,
                                 int64_t spread, int perBlock, std::size_t& mostWaiting) {
    std::vector<float> got;
    std::size_t next = 0;
    // A fixed seed makes the flood the same on every run.
    uint32_t random = 7;
    mostWaiting = 0;
    while (got.size() < total) {
        for (int i = 0; i < perBlock; ++i) {
            random = random * 1664525u + 1013904223u;
            // spread is a divisor here and must not be 0; the run without a flood passes 1. Each
            // flood note is 441 samples long, 10 ms.
            queueSynthNote(synth, synth.position + ahead + int64_t(random % uint32_t(spread)), 441, 880);
        }
        std::size_t count = std::min<std::size_t>(256, total - got.size());
        for (; next < melody.size() && melody[next].start < synth.position + int64_t(count); ++next)
            queueSynthNote(synth, melody[next].start, melody[next].end - melody[next].start, melody[next].frequency);
        // The capacity counts as well as the size, so the bound covers the memory held and not
        // just the notes waiting.
        mostWaiting = std::max({mostWaiting, synth.waiting.size(), synth.waiting.capacity()});
        std::vector<float> part = renderDirect(synth, count);
        got.insert(got.end(), part.begin(), part.end());
    }
    return got;
}

TEST(SynthFlood, NotesBeyondTheHorizonAreRefusedAndTheMusicSoundsAsWithout) {
    const std::vector<SynthNote> MELODY = {{1000, 5000, 440}, {5000, 9000, 660}, {12000, 20000, 65}};
    const std::size_t TOTAL = 24000;
    const int64_t HORIZON = int64_t(SYNTH_HORIZON_SECONDS * FS);
    Synth clean;
    std::size_t most = 0;
    // The reference has no flood but goes through the same blocks and the same late queueing of
    // the melody, so a difference later on can come only from the flood.
    std::vector<float> expected = renderFlooded(clean, MELODY, TOTAL, 0, 1, 0, most);
    // clang-format off
    const struct { const char* name; int64_t ahead, spread; } FLOODS[] = {
        {"weeks ahead, in no order", int64_t(21 * 86400 * FS), int64_t(3 * 86400 * FS)},
        {"just past the horizon", HORIZON + 1, int64_t(FS)},
    };
    // clang-format on
    for (const auto& f : FLOODS) {
        Synth synth;
        // 24,000 samples make 94 blocks, so 47,000 flood notes are offered, and not one may change
        // a sample.
        EXPECT_EQ(renderFlooded(synth, MELODY, TOTAL, f.ahead, f.spread, 500, most), expected) << f.name;
        EXPECT_LE(most, SYNTH_MAX_NOTES) << f.name;
        EXPECT_LE(synth.waiting.size(), 1u) << f.name;  // the melody's own, if any
    }
}

TEST(SynthFlood, ANearFloodStaysWithinItsBoundAndPassesAway) {
    Synth synth;
    std::size_t most = 0;
    // 200 blocks with 200 notes each offer 40,000 notes that start within the next four seconds,
    // so here the limit on waiting notes has to hold.
    std::vector<float> flooded = renderFlooded(synth, {}, 256 * 200, 0, int64_t(4 * FS), 200, most);
    EXPECT_LE(most, SYNTH_MAX_NOTES);
    EXPECT_GT(peakOf(std::vector<double>(flooded.begin(), flooded.end())), 0.05);  // the flood itself sounds
    // Accepted notes start no later than the horizon, so one second more lets the last of them
    // finish and fade.
    renderDirect(synth, std::size_t((SYNTH_HORIZON_SECONDS + 1) * FS));
    EXPECT_TRUE(synthSilent(synth));
    // Afterwards a note sounds as it would have in a synthesiser that never saw the flood.
    Synth fresh;
    queueSynthNote(fresh, 1000, 4000, 440);
    // The start is relative to the position this synth has reached, while the fresh one stands at
    // 0. Equal samples mean that no filter or phase state is left from the flood.
    queueSynthNote(synth, synth.position + 1000, 4000, 440);
    EXPECT_EQ(renderDirect(synth, 6000), renderDirect(fresh, 6000));
}

TEST(SynthWav, HeaderDescribesMono16BitAndTheDataLength) {
    // clang-format off
    const struct { std::vector<Note> notes; std::size_t samples; } CASES[] = {
        {{}, 0},
        {{Note{0.5, 0.1, 440}}, at(0.6) + at(SYNTH_RAMP_SECONDS + 0.05)},
        {{Note{2.0, 0.25, 523.25}, Note{0.0, 0.1, 440}}, at(2.25) + at(SYNTH_RAMP_SECONDS + 0.05)},
    };
    // clang-format on
    for (const auto& c : CASES) {
        std::string path = tempPath("header.wav"), error;
        ASSERT_TRUE(writeWav(path, c.notes, error)) << error;
        std::string b = fileBytes(path);
        std::remove(path.c_str());
        ASSERT_EQ(b.size(), 44 + 2 * c.samples);
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        // The RIFF size leaves out the first eight bytes, the tag and the size field itself.
        EXPECT_EQ(le32(b, 4), b.size() - 8);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(le32(b, 16), 16u);
        EXPECT_EQ(le16(b, 20), 1);       // PCM
        EXPECT_EQ(le16(b, 22), 1);       // mono
        EXPECT_EQ(le32(b, 24), 44100u);
        // Bytes per second: 44,100 samples of two bytes each.
        EXPECT_EQ(le32(b, 28), 88200u);
        EXPECT_EQ(le16(b, 32), 2);
        EXPECT_EQ(le16(b, 34), 16);
        EXPECT_EQ(b.substr(36, 4), "data");
        EXPECT_EQ(le32(b, 40), 2 * c.samples);
    }
}

TEST(SynthWav, AFileThatCannotBeWrittenIsReported) {
    std::string path = tempPath("no_such_folder/out.wav"), error;
    EXPECT_FALSE(writeWav(path, {Note{0, 0.1, 440}}, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
}

// The device, through SDL's own drivers: none at all, and one that writes a raw file.
struct ScopedEnv {
    // The variable is set for as long as the object lives, replacing a value it had. The
    // destructor removes it and does not bring an earlier value back.
    std::string name;
    ScopedEnv(const char* n, const std::string& value) : name(n) { setenv(n, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(name.c_str()); }
};

double testClockZero = 0;
// openAudio gets this function as its clock, so the start times of notes are on the same scale.
// Callers place notes relative to a value it returned, which makes the zero point unimportant.
double testClock() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count() - testClockZero;
}

TEST(AudioDevice, WithoutADeviceEverythingStaysSilent) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
    // After a failed open, audioSound and closeAudio must still be callable without effect.
    EXPECT_FALSE(openAudio(testClock));
    audioSound(Note{0, 0.1, 440});
    closeAudio();
}

#ifdef ZANDROVIA_HAVE_SDL2
// What the device sounds, through SDL's disk driver, for the notes play(now) hands it
// in the first ms milliseconds.
template <typename Play> std::vector<double> deviceSound(const std::string& name, int ms, Play play) {
    std::string raw = tempPath(name);
    // Both variables must be in place before openAudio starts SDL's audio, and they stay set until
    // the function returns.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk"), file("SDL_DISKAUDIOFILE", raw);
    testClockZero = testClock();
    EXPECT_TRUE(openAudio(testClock));
    play(testClock());
    // The device plays in real time, so ms must outlast the end of the last note.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // Closed before the file is read, so that the recording is complete.
    closeAudio();
    std::string b = fileBytes(raw);
    std::remove(raw.c_str());
    std::vector<double> s(b.size() / sizeof(float));
    for (std::size_t i = 0; i < s.size(); ++i) {
        float v;
        // The file is bare floats without a header. Copying the bytes avoids reading a float
        // through a char buffer that may not be aligned for it.
        std::memcpy(&v, b.data() + i * sizeof v, sizeof v);
        s[i] = v;
    }
    return s;
}

TEST(AudioDevice, NotesSoundAtTheirTimesAndPitches) {
    // The last note ends 0.45 s after the start, so 700 ms leaves a margin for the device to get
    // going.
    std::vector<double> s = deviceSound("device.raw", 700, [](double t) {
        audioSound(Note{t + 0.10, 0.15, 440});
        audioSound(Note{t + 0.35, 0.10, 1760});
    });
    ASSERT_GT(s.size(), at(0.5));
    auto sounds = soundsOf(s, 440);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_NEAR(sounds[0].second - sounds[0].first, 0.15, 0.002);
    EXPECT_NEAR(sounds[1].second - sounds[1].first, 0.10, 0.002);
    // The first sound's position in the recording is not checked, only the distance between the
    // two, and that with a wider margin than the lengths.
    EXPECT_NEAR(sounds[1].first - sounds[0].first, 0.25, 0.015);
    // 10 ms are cut off at both ends to keep the fades out of the measurement.
    EXPECT_NEAR(measuredFrequency(s, at(sounds[0].first + 0.01), at(sounds[0].second - 0.01)), 440, 0.5);
    EXPECT_NEAR(measuredFrequency(s, at(sounds[1].first + 0.01), at(sounds[1].second - 0.01)), 1760, 2);
}

// Notes weeks ahead and notes long over, more than the hand-off holds, just before a
// real one: that one still sounds, alone.
TEST(AudioDevice, AFloodOfFarAndPastNotesLeavesTheNearOnesSounding) {
    std::vector<double> s = deviceSound("flood.raw", 400, [](double t) {
        // The far notes lie between about 23 and 24 days ahead; the past ones last 1 s and ended
        // at least 9 s ago. That makes 40,000 calls before the note that must be heard.
        for (int i = 0; i < 20000; ++i) {
            audioSound(Note{t + 2.1e6 - i * 3.7, 0.01, 880});
            audioSound(Note{t - 10 - i * 0.01, 1, 880});
        }
        audioSound(Note{t + 0.10, 0.15, 440});
    });
    // Checked first, because soundsOf would report silence as one long sound.
    ASSERT_GT(peakOf(s), 0.05) << "silence";
    auto sounds = soundsOf(s, 440);
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_NEAR(sounds[0].second - sounds[0].first, 0.15, 0.002);
    EXPECT_NEAR(measuredFrequency(s, at(sounds[0].first + 0.01), at(sounds[0].second - 0.01)), 440, 0.5);
}
#endif

}  // namespace
}  // namespace zandrovia
