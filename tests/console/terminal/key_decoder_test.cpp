// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal's key decoder: bytes as terminals send them, key texts as the game reads them.
#include "console/terminal/terminal.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

// Spells each key as its byte values in brackets, so Esc and code page 437 bytes can be read in a
// failure message and key boundaries count: one key "ab" gives "[ 97 98]", two keys give "[ 97][
// 98]".
std::string shown(const std::vector<std::string>& keys) {
    std::string out;
    for (const std::string& key : keys) {
        out += '[';
        // Unsigned, so that a byte such as 0xa4 prints as 164 and not as a negative number where
        // char is signed.
        for (unsigned char c : key) out += ' ' + std::to_string(c);
        out += ']';
    }
    return out;
}

std::vector<std::string> keysOf(std::initializer_list<std::string> texts) { return texts; }

// The tables below copy these strings when the program starts, and within one file such objects
// are built from top to bottom, so these have to stay above the tables.
const std::string UP = extendedKey(SCAN_UP), DOWN = extendedKey(SCAN_DOWN), LEFT = extendedKey(SCAN_LEFT),
                  RIGHT = extendedKey(SCAN_RIGHT), HOME = extendedKey(SCAN_HOME), END = extendedKey(SCAN_END),
                  PGUP = extendedKey(SCAN_PGUP), PGDN = extendedKey(SCAN_PGDN), INS = extendedKey(SCAN_INS),
                  DEL = extendedKey(SCAN_DEL), ESC = "\x1b";
// F1 to F10 have consecutive scan codes, so f(5) is SCAN_F1 + 4; F11 and F12 have constants of
// their own. A number above 12 would also give F12.
std::string f(int n) { return extendedKey(n <= 10 ? SCAN_F1 + n - 1 : n == 11 ? SCAN_F11 : SCAN_F12); }

// One row of input and the keys it must give, in order. The bytes are a std::string, so a row can
// hold a zero byte if it passes its length, as the Ctrl+@ row does with 3.
struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> keys;
};

// clang-format off
const std::vector<Case> CASES = {
    {"arrows, CSI", "\x1b[A\x1b[B\x1b[D\x1b[C", {UP, DOWN, LEFT, RIGHT}},
    {"arrows, SS3", "\x1bOA\x1bOB\x1bOD\x1bOC", {UP, DOWN, LEFT, RIGHT}},
    {"arrows with modifiers", "\x1b[1;5A\x1b[1;2B\x1b[1;3D\x1bO5C", {UP, DOWN, LEFT, RIGHT}},
    {"Home and End, every form", "\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~", {HOME, HOME, HOME, HOME, END, END, END, END}},
    {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[5;5~", {INS, DEL, PGUP, PGDN, PGUP}},
    {"F1..F4, SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {f(1), f(2), f(3), f(4)}},
    {"F1..F4, vt220 and with Shift", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[1;2P", {f(1), f(2), f(3), f(4), f(1)}},
    {"F1..F5, Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {f(1), f(2), f(3), f(4), f(5)}},
    {"F5..F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {f(5), f(6), f(7), f(8), f(9), f(10), f(11), f(12)}},
    {"Alt+letter", "\x1bw\x1bQ\x1bm", {extendedKey(17), extendedKey(16), extendedKey(50)}},
    {"Esc Esc and Esc before an arrow", "\x1b\x1b\x1b[A", {ESC, ESC, UP}},
    {"Esc before a digit", "\x1b" "1", {ESC, "1"}},
    {"Backspace as DEL and as BS", "\x7f\x08", {"\b", "\b"}},
    {"Enter as CR and as LF, Tab", "\r\n\t", {"\r", "\r", "\t"}},
    {"UTF-8 into code page 437", "ñÑé", {"\xa4", "\xa5", "\x82"}},
    {"characters without a glyph are dropped", "a€b", {"a", "b"}},
    {"mouse reports and unknown sequences are dropped", "\x1b[<0;3;4M\x1b[?1;2c\x1b[99~x", {"x"}},
    {"Ctrl+letter and Ctrl+@", std::string("\x01\x1a\x00", 3), {"\x01", "\x1a", extendedKey(3)}},
    {"invalid UTF-8 bytes are dropped", "\xff\x80z", {"z"}},
};
// clang-format on

TEST(KeyDecoder, TurnsTerminalBytesIntoKeyTexts) {
    for (const Case& c : CASES) {
        // Both ways must give the same keys: a byte at a time puts read boundaries inside each
        // longer sequence, so the decoder has to carry its state from one feed to the next.
        for (bool byByte : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (byByte ? ", a byte a read" : ", one read"));
            KeyDecoder decoder;
            std::vector<std::string> keys;
            if (byByte)
                for (char b : c.bytes) decoder.feed(std::string_view(&b, 1), 1.0, keys);
            else decoder.feed(c.bytes, 1.0, keys);
            // All reads carry the time 1.0, so no pause falls between them; one full timeout later
            // nothing may be held back as the possible start of a sequence.
            decoder.flush(1.0 + ESC_TIMEOUT, keys);
            EXPECT_EQ(shown(keys), shown(c.keys));
            EXPECT_FALSE(decoder.waiting());
        }
    }
}

// Noise that no key sends is dropped whole: none of its bytes becomes a key, and
// what follows it decodes as usual.
const std::string DIGITS(200000, '7');
// clang-format off
const std::vector<Case> NOISE = {
    {"a 200 KB CSI", "\x1b[" + DIGITS + "Ax", {"x"}},
    {"a 200 KB CSI of parameters of every kind", "\x1b[" + std::string(50000, '1') + std::string(50000, ';') +
                                                     std::string(50000, '?') + "~y", {"y"}},
    {"a CSI just past the longest", "\x1b[" + std::string(30, '1') + "A" + "\x1b[B", {DOWN}},
    {"an overlong CSI cut short by Esc", "\x1b[" + DIGITS + "\x1b[Cz", {RIGHT, "z"}},
    {"a 200 KB SS3", "\x1bO" + DIGITS + "Pq", {"q"}},
    {"a parameter after an intermediate", "\x1b[ 1Aw", {"w"}},
    {"a control byte inside", "\x1b[12\x01k\x1b[1\rj", {"k", "j"}},
    {"DEL and UTF-8 inside", "\x1b[1\x7fz\x1b[2ñé", {"z", "\x82"}},
    {"SS3 broken off", "\x1bO5\x02m", {"m"}},
    {"a CSI cut short by Esc", "\x1b[12\x1b[A", {UP}},
};
// clang-format on

TEST(KeyDecoder, DropsMalformedAndOverlongSequencesWhole) {
    for (const Case& c : NOISE) {
        // One read, reads of 4096 bytes and single bytes: an overlong sequence must be dropped the
        // same way whether its end comes in the same read or thousands of reads later.
        for (std::size_t slice : {c.bytes.size(), std::size_t(4096), std::size_t(1)}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << slice << " bytes a read");
            KeyDecoder decoder;
            std::vector<std::string> keys;
            for (std::size_t at = 0; at < c.bytes.size(); at += slice)
                decoder.feed(std::string_view(c.bytes).substr(at, slice), 1.0, keys);
            decoder.flush(1.0 + ESC_TIMEOUT, keys);
            EXPECT_EQ(shown(keys), shown(c.keys));
            EXPECT_FALSE(decoder.waiting());
            // Even after 200,000 digits at most 64 bytes may be left in the buffer, so dropped
            // noise does not pile up there.
            EXPECT_LE(decoder.pending.size(), 64u);
        }
    }
}

TEST(KeyDecoder, APauseEndsAnOverlongSequence) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    // A hundred digits are far past the limit, as thirty already are in the table above, so the
    // decoder is now dropping and looks for the sequence's end.
    decoder.feed("\x1b[" + std::string(100, '5'), 1.0, keys);
    decoder.feed("55", 1.0 + ESC_TIMEOUT / 2, keys);         // still coming: still dropped
    // This read comes two and a half timeouts after the one before it, which ends the dropping;
    // the digits are then ordinary keys, although no final byte was seen.
    decoder.feed("12", 1.0 + ESC_TIMEOUT * 3, keys);         // typed after a pause
    decoder.flush(1.0 + ESC_TIMEOUT * 5, keys);
    EXPECT_EQ(shown(keys), shown(keysOf({"1", "2"})));
}

// The kitty keyboard protocol's key events, once the terminal reports releases.
KeyEvent press(const std::string& key) { return {KeyEventKind::Press, key}; }
KeyEvent release(const std::string& key) { return {KeyEventKind::Release, key}; }
KeyEvent typed(const std::string& key) { return {KeyEventKind::Typed, key}; }

// Spells events for comparison: a press of a gives "press[ 97] ", and a flags answer of 27 gives
// "flags[]27 " because its key is empty. The flags of other kinds are not compared.
std::string shownEvents(const std::vector<KeyEvent>& events) {
    // Indexed by the value of KeyEventKind, so the order here must be the order of the enum; a
    // kind added there needs a name here.
    static const char* const KINDS[] = {"typed", "press", "release", "flags", "attributes", "focus lost"};
    std::string out;
    for (const KeyEvent& event : events) {
        out += std::string(KINDS[int(event.kind)]) + shown({event.key});
        if (event.kind == KeyEventKind::KeyboardFlags) out += std::to_string(event.flags);
        out += ' ';
    }
    return out;
}

struct EventCase {
    const char* what;
    std::string bytes;
    std::vector<KeyEvent> events;
};

// clang-format off
const std::vector<EventCase> KITTY = {
    {"a letter pressed and let go", "\x1b[97u\x1b[97;1:3u", {press("a"), release("a")}},
    {"the press's text, whatever the modifiers at the release", "\x1b[97;2;65u\x1b[97;1:3u", {press("A"), release("A")}},
    {"the terminal's repeats are dropped", "\x1b[100;1:1;100u\x1b[100;1:2;100u\x1b[100;1:2;100u\x1b[100;1:3u",
     {press("d"), release("d")}},
    {"a repeat of a press not seen is a press", "\x1b[120;1:2;120u\x1b[120;1:3u", {press("x"), release("x")}},
    {"a release of a press not seen is dropped", "\x1b[119;1:3u", {}},
    {"two keys held at once", "\x1b[1;1:1C\x1b[120;1:1;120u\x1b[1;1:3C\x1b[120;1:3u",
     {press(RIGHT), press("x"), release(RIGHT), release("x")}},
    {"arrows, Home, F1 in their CSI forms", "\x1b[A\x1b[1;5:1B\x1b[H\x1b[P\x1b[1;1:3A",
     {press(UP), press(DOWN), press(HOME), press(f(1)), release(UP)}},
    {"tilde keys", "\x1b[3;1:1~\x1b[3;1:3~\x1b[24~", {press(DEL), release(DEL), press(f(12))}},
    {"Esc, Enter, Tab and Backspace as codes, Esc at once", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u",
     {press(ESC), press("\r"), press("\t"), press("\b")}},
    {"the keypad: digits by their text, arrows without Num Lock, Enter", "\x1b[57407;129;56u\x1b[57419u\x1b[57414u\x1b[57413u",
     {press("8"), press(UP), press("\r"), press("+")}},
    {"modifier keys alone are no keys", "\x1b[57441u\x1b[57441;2:3u\x1b[57358u", {}},
    {"Ctrl and Alt on letters", "\x1b[97;5u\x1b[119;3u\x1b[64;5u", {press("\x01"), press(extendedKey(17)), press(extendedKey(3))}},
    {"text into code page 437, and what it lacks", "\x1b[241;1;241u\x1b[8364;1;8364u\x1b[8364;1:3u\x1b[47;2;63u\x1b[32u",
     {press("\xa4"), press("?"), press(" ")}},
    {"the terminal's answers", "\x1b[?27u\x1b[?62;22c\x1b[O\x1b[I",
     {{KeyEventKind::KeyboardFlags, "", 27}, {KeyEventKind::DeviceAttributes, ""}, {KeyEventKind::FocusLost, ""}}},
    {"pasted text stays typed", "ab\x1b[99u", {typed("a"), typed("b"), press("c")}},
    {"huge numbers are capped", "\x1b[99999999999999u\x1b[97;99999999999:3u", {}},
    {"at most 16 keys held at once", [] {
         std::string bytes;
         // Eighteen presses, code 97 for a to code 114 for r, without a release: the first sixteen
         // take up the room for held keys, and q and r are dropped.
         for (char c = 'a'; c <= 'r'; ++c) bytes += "\x1b[" + std::to_string(int(c)) + "u";
         // Letting go of a makes one place, so the second press of r, code 114, is accepted.
         return bytes + "\x1b[97;1:3u\x1b[114u";
     }(),
     [] {
         std::vector<KeyEvent> events;
         for (char c = 'a'; c <= 'p'; ++c) events.push_back(press(std::string(1, c)));
         events.push_back(release("a"));
         events.push_back(press("r"));  // room again
         return events;
     }()},
};
// clang-format on

TEST(KeyDecoder, KittyKeyEventsArePressesAndReleases) {
    for (const EventCase& c : KITTY) {
        for (bool byByte : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (byByte ? ", a byte a read" : ", one read"));
            KeyDecoder decoder;
            // With this set, kitty sequences become presses and releases rather than typed keys.
            // It is set before the first byte, as a release is reported only for a press the
            // decoder has seen.
            decoder.releases = true;
            // Were this entry consulted here, the plain Up arrow in the table would come out as
            // F12.
            decoder.addSequence("\x1b[A", f(12));  // terminfo's sequences are for the legacy keys
            std::vector<KeyEvent> events;
            if (byByte)
                for (char b : c.bytes) decoder.feed(std::string_view(&b, 1), 1.0, events);
            else decoder.feed(c.bytes, 1.0, events);
            EXPECT_EQ(shownEvents(events), shownEvents(c.events));  // no flush: every event is complete
            EXPECT_FALSE(decoder.waiting());
        }
    }
}

TEST(KeyDecoder, WithoutReleasesKittyEventsAreTypedKeys) {
    KeyDecoder decoder;
    std::vector<KeyEvent> events;
    // The press and the repeat each type an a, the releases of a and of Right give nothing, and
    // the terminal's answer about its flags still comes through, here as 0.
    decoder.feed("\x1b[97u\x1b[97;1:2u\x1b[97;1:3u\x1b[1;1:3C\x1b[?0u", 1.0, events);
    EXPECT_EQ(shownEvents(events), shownEvents({typed("a"), typed("a"), {KeyEventKind::KeyboardFlags, "", 0}}));
}

TEST(KeyDecoder, ALoneEscWaitsOnlyAShortTime) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    decoder.feed("\x1b", 2.0, keys);
    decoder.flush(2.0 + ESC_TIMEOUT / 2, keys);
    EXPECT_TRUE(keys.empty());  // it may still become a sequence
    EXPECT_TRUE(decoder.waiting());
    // The wait delays a real press of Esc, so it is capped at 50 ms.
    EXPECT_LE(decoder.deadline() - 2.0, 0.050);
    // The deadline itself already counts as expired, so a caller that sleeps until exactly this
    // time gets the key.
    decoder.flush(decoder.deadline(), keys);
    EXPECT_EQ(shown(keys), shown(keysOf({ESC})));
}

TEST(KeyDecoder, ALetterLongAfterEscIsTwoKeys) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    decoder.feed("\x1b", 3.0, keys);
    // Within the timeout these two bytes would be Alt+w, the single key extendedKey(17) of the
    // table above.
    decoder.feed("w", 3.0 + ESC_TIMEOUT * 2, keys);  // no flush in between: the time tells
    decoder.feed("\x1b[", 4.0, keys);
    decoder.feed("A", 4.0 + ESC_TIMEOUT / 3, keys);  // a sequence split across reads
    EXPECT_EQ(shown(keys), shown(keysOf({ESC, "w", UP})));
}

TEST(KeyDecoder, SequencesFromTerminfoComeFirst) {
    KeyDecoder decoder;
    decoder.addSequence("\x1bOq", f(9));     // a sequence the built-in grammar drops
    decoder.addSequence("\x1b[A", f(12));    // a terminal's own meaning wins
    decoder.addSequence("\x1b[A", f(11));    // ... but only its first announcement
    decoder.addSequence("\x7f", f(10));      // not an escape sequence: Backspace stays Backspace
    std::vector<std::string> keys;
    // One read holds all three, so the decoder also has to find where each announced sequence
    // ends.
    decoder.feed("\x1bOq\x1b[A\x7f", 1.0, keys);
    EXPECT_EQ(shown(keys), shown(keysOf({f(9), f(12), "\b"})));
}

}  // namespace
}  // namespace zandrovia
