// SPDX-License-Identifier: GPL-2.0-or-later
// The terminal backend, the default way to play: raw mode on the alternate screen,
// the renderer's bytes for the screen, the key decoder for input, the synthesiser
// for sound, and the terminal given back as it was on every way out.
//
// Sections: state, leaving and entering the terminal, signals, input, the backend.
//
// Signals only set flags (and wake a pipe); the game's thread acts on them at its
// next backend call: a stop signal ends the program through closeConsole, Ctrl+Z
// suspends, a resize repaints. A crash signal, or a second stop signal while the
// first is still waiting, restores the terminal from inside the handler.
#include "console/core/key_repeat.h"
#include "console/core/messages.h"
#include "console/media/audio.h"
#include "console/media/pads.h"
#include "console/media/timed_poll.h"
#include "console/terminal/terminal.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zandrovia {

namespace {

// State -----------------------------------------------------------------------
constexpr int IN = 0, OUT = 1;
constexpr std::size_t READ_SLICE = 65536;   // input bytes taken at most by one read of the input

const char LEAVE[] = "\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";
const char LEAVE_AT_ONCE[] = "\x18\x1b[?2026l\x1b[0m\x1b[?25h\x1b[?1049l";  // CAN ends a sequence cut short

// The kitty keyboard protocol: asked about on entering the alternate screen (its flags,
// then the device attributes, which every terminal answers), our flags pushed on its
// stack when it answers, used once it confirms that it reports releases, and popped
// before the alternate screen is left, on every way out.
const char KITTY_ASK[] = "\x1b[?u\x1b[c";
const char KITTY_ON[] = "\x1b[>27u\x1b[?1004h";  // our flags, and focus reports: a lost focus lets every key go
const char KITTY_OFF[] = "\x1b[?1004l\x1b[<u";
const char KITTY_OFF_AT_ONCE[] = "\x18\x1b[?1004l\x1b[<u";
static_assert(KITTY_FLAGS == 27);

// options.terminalTitle on the terminal's title stack while the game has the terminal
// (off while suspended), popped on every way out.
const char TITLE_PUSH[] = "\x1b[22;0t";
const char TITLE_POP[] = "\x1b[23;0t";
volatile sig_atomic_t titlePushed = 0;
constexpr double ANSWER_WAIT = 0.1;     // on leaving, the terminal's answers still owed are awaited this long

enum class Kitty { Unknown, Asked, Pushed, Active, Unsupported };
Kitty kitty = Kitty::Unknown;
volatile sig_atomic_t kittyPushed = 0;  // our flags are on the terminal's stack
int answersOwed = 0;                    // device attributes asked for and not yet answered
bool leavingTerminal = false;           // answers read on the way out change nothing

termios savedModes;
volatile sig_atomic_t terminalChanged = 0;
volatile sig_atomic_t stopSignal = 0;
volatile sig_atomic_t suspendAsked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
int wakePipe[2] = {-1, -1};

bool stopping = false;
bool outputGone = false;
bool askingForRow = false;  // a terminal a row short shows the request while row 25 holds something
TerminalScreen view;
TerminalLook look;
KeyDecoder decoder;

using Clock = std::chrono::steady_clock;
Clock::time_point origin;
int pauseDepth = 0;
double pausedAt = 0;        // clock time the pause began
double pausedTotal = 0;     // seconds of pauses (too small, suspended) that the game does not see

double clockNow() { return std::chrono::duration<double>(Clock::now() - origin).count(); }

void beginPause() {
    if (pauseDepth++ == 0) pausedAt = clockNow();
}

void endPause() {
    if (--pauseDepth == 0) pausedTotal += clockNow() - pausedAt;
}

double terminalNow() { return (pauseDepth > 0 ? pausedAt : clockNow()) - pausedTotal; }

void writeAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size() && !outputGone) {
        ssize_t n = ::write(OUT, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += std::size_t(n);
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{OUT, POLLOUT, 0};
            ::poll(&p, 1, 100);
        } else if (!(n < 0 && errno == EINTR)) {
            outputGone = true;  // the terminal has gone away
        }
    }
}

// Leaving and entering the terminal ------------------------------------------

bool waitForInput(double seconds);
bool readInput();

// Keys held while the game is away are let go; answers the terminal still owes are
// read here rather than typed into the shell.
void leaveTerminal() {
    if (!terminalChanged) return;
    double until = clockNow() + ANSWER_WAIT;
    leavingTerminal = true;
    while (answersOwed > 0 && !outputGone && clockNow() < until) {
        waitForInput(until - clockNow());
        readInput();
    }
    leavingTerminal = false;
    if (kitty == Kitty::Asked || kitty == Kitty::Pushed) kitty = Kitty::Unknown;
    if (kittyPushed) writeAll(KITTY_OFF);
    kittyPushed = 0;
    decoder.releases = false;
    decoder.held.clear();
    releaseAllKeys(terminalNow());
    writeAll(LEAVE);
    if (titlePushed) writeAll(TITLE_POP);
    titlePushed = 0;
    ::tcsetattr(IN, TCSANOW, &savedModes);
    terminalChanged = 0;
}

// Async-signal-safe: only write and tcsetattr.
void leaveTerminalAtOnce() {
    if (!terminalChanged) return;
    ssize_t ignored = 0;
    if (kittyPushed) ignored = ::write(OUT, KITTY_OFF_AT_ONCE, sizeof KITTY_OFF_AT_ONCE - 1);
    ignored = ::write(OUT, LEAVE_AT_ONCE, sizeof LEAVE_AT_ONCE - 1);
    if (titlePushed) ignored = ::write(OUT, TITLE_POP, sizeof TITLE_POP - 1);
    titlePushed = 0;
    (void)ignored;
    ::tcsetattr(IN, TCSANOW, &savedModes);
    terminalChanged = 0;
}

void measure() {
    askingForRow = false;
    winsize size{};
    if (::ioctl(OUT, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        look.columns = size.ws_col;
        look.rows = size.ws_row;
    } else {
        look.columns = SCREEN_MAX_COLUMNS;
        look.rows = SCREEN_ROWS;
    }
    view.configure(look);
}

// Raw input without echo; signals from Ctrl+C, Ctrl+Z and Ctrl+\ stay on so that
// they arrive as signals.
void enterTerminal() {
    termios raw = savedModes;
    raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~tcflag_t(OPOST);
    raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    terminalChanged = 1;
    ::tcsetattr(IN, TCSANOW, &raw);
    writeAll("\x1b[?1049h\x1b[?25h");
    view.cursorShown();
    if (!options.terminalTitle.empty() && !titlePushed) {  // a continue from outside finds it pushed
        std::string title;
        for (char c : options.terminalTitle)
            if (c >= ' ' && c <= '~') title += c;
        writeAll(TITLE_PUSH + ("\x1b]0;" + title + "\x07"));
        titlePushed = 1;
    }
    if (kitty == Kitty::Active && !kittyPushed) {  // back from a suspend: the answer is known
        writeAll(KITTY_ON);
        kittyPushed = 1;
        decoder.releases = true;
    } else if (kitty == Kitty::Unknown) {
        writeAll(KITTY_ASK);
        kitty = Kitty::Asked;
        ++answersOwed;
    }
    measure();
}

// Signals ---------------------------------------------------------------------

const int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
const int CRASH_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction crashPrevious[sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]];

void wake() {
    char byte = 0;
    ssize_t ignored = ::write(wakePipe[1], &byte, 1);
    (void)ignored;
}

// The flags say what happened; the pipe only ends a wait, and must be emptied or
// every later wait would end at once.
void drainWakePipe() {
    char drain[64];
    while (::read(wakePipe[0], drain, sizeof drain) > 0) {}
}

void onStop(int sig) {
    if (stopSignal) {  // the game did not get to the first one: leave now
        leaveTerminalAtOnce();
        ::_exit(128 + sig);
    }
    stopSignal = sig;
    wake();
}

void onSuspend(int) {
    suspendAsked = 1;
    wake();
}

void onContinue(int) {
    continued = 1;
    wake();
}

void onResize(int) {
    resized = 1;
    wake();
}

// Gives the terminal back, then lets the signal do what it did before (a core dump,
// the sanitizer's report).
void onCrash(int sig) {
    leaveTerminalAtOnce();
    for (std::size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i)
        if (CRASH_SIGNALS[i] == sig) ::sigaction(sig, &crashPrevious[i], nullptr);
    ::raise(sig);
}

void handle(int sig, void (*handler)(int), struct sigaction* previous = nullptr) {
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(sig, &action, previous);
}

void installSignals() {
    for (int sig : STOP_SIGNALS) handle(sig, onStop);
    handle(SIGTSTP, onSuspend);
    handle(SIGCONT, onContinue);
    handle(SIGWINCH, onResize);
    for (std::size_t i = 0; i < sizeof CRASH_SIGNALS / sizeof CRASH_SIGNALS[0]; ++i)
        handle(CRASH_SIGNALS[i], onCrash, &crashPrevious[i]);
}

// Ctrl+Z: the terminal as it was while the game is stopped, then back to the game
// with everything repainted; the stopped time does not count for the music.
void suspend() {
    suspendAsked = 0;
    beginPause();
    leaveTerminal();
    handle(SIGTSTP, SIG_DFL);
    ::raise(SIGTSTP);
    handle(SIGTSTP, onSuspend);
    continued = 0;
    drainWakePipe();  // SIGCONT's byte: the continuation is handled here
    enterTerminal();
    endPause();
}

void checkSignals() {
    if (!(stopSignal | suspendAsked | continued | resized)) return;
    drainWakePipe();
    if (stopSignal && !stopping) {
        stopping = true;
        closeConsole(128 + stopSignal);
    }
    if (stopping) return;
    if (suspendAsked) suspend();
    if (continued) {  // stopped from outside: the shell may have changed the modes
        continued = 0;
        enterTerminal();
    }
    if (resized) {
        resized = 0;
        measure();
    }
}

// Input -----------------------------------------------------------------------

// The terminal took our flags but reports no releases: its keys as they were.
void givenUp() {
    writeAll(KITTY_OFF);
    kittyPushed = 0;
    kitty = Kitty::Unsupported;
}

// The terminal's answers about the kitty keyboard protocol move it on a step. Each
// question ends with a request for the device attributes, which every terminal
// answers: when that answer comes first, the protocol's answer is not coming.
void answered(const KeyEvent& event) {
    if (event.kind == KeyEventKind::DeviceAttributes) {
        if (answersOwed > 0) --answersOwed;
        if (kitty == Kitty::Asked && !leavingTerminal) kitty = Kitty::Unsupported;
        if (kitty == Kitty::Pushed && answersOwed == 0) givenUp();
    } else if (kitty == Kitty::Asked && !leavingTerminal) {
        writeAll(KITTY_ON);
        writeAll(KITTY_ASK);  // which of our flags it took
        kittyPushed = 1;
        ++answersOwed;
        kitty = Kitty::Pushed;
    } else if (kitty == Kitty::Pushed && answersOwed == 1) {  // the answer to the second question
        if (event.flags & KITTY_EVENT_TYPES) {
            kitty = Kitty::Active;
            decoder.releases = true;
        } else {
            givenUp();
        }
    }
}

// Ctrl+C, Ctrl+Z and Ctrl+\ come as key events in the kitty protocol, not as signals:
// they are given the signal the terminal would have sent.
bool signalKey(const std::string& key) {
    if (key.size() != 1 || !(savedModes.c_lflag & ISIG)) return false;
    cc_t c = cc_t(key[0]);
    int sig = c == savedModes.c_cc[VINTR]   ? SIGINT
              : c == savedModes.c_cc[VSUSP] ? SIGTSTP
              : c == savedModes.c_cc[VQUIT] ? SIGQUIT
                                            : 0;
    if (sig == 0 || c == _POSIX_VDISABLE) return false;
    ::raise(sig);
    return true;
}

void take(const KeyEvent& event) {
    switch (event.kind) {
        case KeyEventKind::Typed: pushKey(event.key); break;
        case KeyEventKind::Press:
            if (!signalKey(event.key)) pressKey(event.key, terminalNow());
            break;
        case KeyEventKind::Release: releaseKey(event.key, terminalNow()); break;
        case KeyEventKind::FocusLost: releaseAllKeys(terminalNow()); break;
        case KeyEventKind::KeyboardFlags:
        case KeyEventKind::DeviceAttributes: answered(event); break;
    }
}

// Reads the input that is waiting, without waiting, into the keyboard buffer; false
// when nothing came of it. A flood is taken a slice a call, so that the game goes on
// between slices.
bool readInput() {
    std::vector<KeyEvent> events;
    for (std::size_t taken = 0; taken < READ_SLICE;) {
        pollfd p{IN, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) break;
        char bytes[4096];
        ssize_t n = (p.revents & POLLIN) ? ::read(IN, bytes, sizeof bytes) : 0;
        if (n > 0) {
            taken += std::size_t(n);
            decoder.feed(std::string_view(bytes, std::size_t(n)), clockNow(), events);
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            break;
        } else {
            if (!stopSignal) stopSignal = SIGHUP;  // end of input: the terminal is gone
            break;
        }
    }
    decoder.flush(clockNow(), events);
    for (const KeyEvent& event : events) take(event);
    return !events.empty();
}

// Waits up to seconds for input or a signal; false when neither came.
bool waitForInput(double seconds) {
    if (decoder.waiting()) {
        double untilEsc = decoder.deadline() - clockNow();
        if (untilEsc < seconds) seconds = untilEsc < 0 ? 0 : untilEsc;
    }
    if (padsConnected() && seconds > PAD_POLL_INTERVAL) seconds = PAD_POLL_INTERVAL;  // pads have no file to wait on
    pollfd p[2] = {{IN, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    return timedPoll(p, 2, seconds) != 0;
}

// The backend -----------------------------------------------------------------

// The game waits while the terminal is too small to show the screen; keys typed
// meanwhile are kept, and the wait does not count for the music.
void waitForSize() {
    beginPause();
    writeAll(view.renderTooSmall());
    int shownColumns = look.columns, shownRows = look.rows;
    while (view.tooSmall() && !stopping) {
        waitForInput(0.25);
        readInput();
        checkSignals();
        if (view.tooSmall() && (look.columns != shownColumns || look.rows != shownRows)) {
            writeAll(view.renderTooSmall());
            shownColumns = look.columns;
            shownRows = look.rows;
        }
    }
    endPause();
}

// A terminal one row short plays on while row 25 is blank; while anything stands
// there it shows the request to grow instead, and the game goes on meanwhile.
bool askForLastRow() {
    if (!view.lacksRowFor(screen)) {
        askingForRow = false;
        return false;
    }
    if (!askingForRow) writeAll(view.renderTooSmall(SCREEN_ROWS));
    askingForRow = true;
    return true;
}

bool terminalOpen() {
    if (!::isatty(IN) || !::isatty(OUT)) {
        std::fprintf(stderr,
                     "zandrovia: standard input and output are not a terminal; start zandrovia in a terminal "
                     "(or use --window, or --headless --script FILE)\n");
        return false;
    }
    if (::tcgetattr(IN, &savedModes) != 0) {
        std::fprintf(stderr, "zandrovia: cannot read the terminal's modes: %s\n", std::strerror(errno));
        return false;
    }
    if (::pipe(wakePipe) != 0) {
        std::fprintf(stderr, "zandrovia: cannot make a pipe: %s\n", std::strerror(errno));
        return false;
    }
    for (int fd : wakePipe) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    TerminfoFacts facts = readTerminfo();
    for (const auto& key : facts.keys) decoder.addSequence(key.bytes, key.keyText);
    look.colours = chooseColourMode(std::getenv("COLORTERM"), std::getenv("TERM"), facts.colours);
    look.bce = facts.bce;
    origin = Clock::now();
    installSignals();
    std::atexit([] { leaveTerminal(); });  // a way out that bypassed close
    if (!options.mute) openAudio(terminalNow);  // before the screen is the game's, whatever it prints
    openPads(terminalNow);
    enterTerminal();
    return true;
}

void terminalPresent(const ScreenModel& display) {
    checkSignals();
    if (!stopping) {
        while (view.tooSmall() && !stopping) waitForSize();
    } else if (view.tooSmall()) {
        return;
    }
    if (askForLastRow()) return;
    std::string bytes = view.render(display);
    if (!bytes.empty()) writeAll(bytes);
}

// Takes the input there is; with none, sleeps until the moment or until a key or a
// signal wakes it. A lone Esc still waiting for the rest of a sequence shortens the
// sleep to its own deadline.
void terminalWait(double until) {
    checkSignals();
    bool gotKeys = pollPads() | readInput();
    checkSignals();
    if (gotKeys) return;
    double seconds = until - terminalNow();
    if (seconds <= 0) return;
    if (!waitForInput(seconds) && !decoder.waiting()) return;
    readInput();
    checkSignals();
}

void terminalSound(const Note& note) { audioSound(note); }

// The game's own end leaves its last screen as its word (a missing stage file says
// so there): its text stays on the normal screen. Exit clears the screen first, so
// nothing is left.
int terminalClose(int status) {
    stopping = true;
    bool shown = terminalChanged;
    leaveTerminal();
    // Notes go above the last screen, whose text is the game's last word.
    printNotes();
    if (shown && endedByGame) writeAll(screenAsText(screen));
    closePads();
    closeAudio();
    return status;
}

}  // namespace

// A replay's mark changed: the pushed title shows it.
void terminalRetitle() {
    if (!titlePushed) return;
    std::string title;
    for (char c : options.terminalTitle)
        if (c >= ' ' && c <= '~') title += c;
    writeAll("\x1b]0;" + title + "\x07");
}

const Backend terminalBackend = {.name = "terminal",
                                 .open = terminalOpen,
                                 .present = terminalPresent,
                                 .wait = terminalWait,
                                 .now = terminalNow,
                                 .sound = terminalSound,
                                 .timeOfDay = localTimeOfDay,
                                 .close = terminalClose,
#ifdef __linux__
                                 .preciseWait = true,
#endif
                                 .retitle = terminalRetitle};

}  // namespace zandrovia
