// SPDX-License-Identifier: GPL-2.0-or-later
// Gamepads through SDL2's game controller API, which needs no video: the terminal
// opens it as the window does. Each control of a pad that counts for an action (the
// d-pad and the stick for a direction, A and the right trigger for fire) is a bit of
// that action; the action's key goes down with its first bit and up with its last, so
// the d-pad and the stick held together make one press.
#include "console/media/pads.h"

#include "console/core/key_repeat.h"

#ifdef ZANDROVIA_HAVE_SDL2
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#endif

namespace zandrovia {

#ifdef ZANDROVIA_HAVE_SDL2

namespace {

constexpr int MAX_STEERING = 4;           // players a pad can steer
constexpr double HOTPLUG_LOOK = 0.25;     // with no pad connected, SDL is asked this often
enum : unsigned { FROM_BUTTON = 1, FROM_STICK = 2 };  // a d-pad button, A; the stick, the trigger

struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    int player = 0;                       // 1..4; 0 for a fifth pad, which drives menus only
    unsigned holding[PAD_ACTIONS + 1] = {};
    std::string pressed[PAD_ACTIONS + 1]; // the key each held action pressed
};

bool opened = false;
double (*clockNow)() = nullptr;
double nextLook = 0;
std::vector<Pad> pads;                    // in the order connected
bool keysChanged = false;                 // since the last poll

// The test switch: virtual pads and the file of commands for them.
std::vector<SDL_Joystick*> testPads;
int testInput = -1;
std::string testLine;

Pad* padOf(SDL_JoystickID id) {
    auto pad = std::find_if(pads.begin(), pads.end(), [&](const Pad& p) { return p.id == id; });
    return pad == pads.end() ? nullptr : &*pad;
}

// The key of an action changes only when the first of its controls goes down or the
// last comes up; the release lets go of the key the press gave, whatever the game says now.
void hold(Pad& pad, int action, unsigned from, bool down) {
    unsigned before = pad.holding[action];
    pad.holding[action] = down ? before | from : before & ~from;
    if (!before && pad.holding[action]) {
        const GameInterface& game = theGame();
        pad.pressed[action] = game.padKey ? game.padKey(pad.player, action) : "";
        if (!pad.pressed[action].empty()) pressKey(pad.pressed[action], clockNow());
        keysChanged = true;
    } else if (before && !pad.holding[action]) {
        if (!pad.pressed[action].empty()) releaseKey(pad.pressed[action], clockNow());
        pad.pressed[action].clear();
        keysChanged = true;
    }
}

void letGo(Pad& pad) {
    for (int action = 1; action <= PAD_ACTIONS; ++action) hold(pad, action, ~0u, false);
}

int buttonAction(int button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return PAD_UP;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PAD_RIGHT;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PAD_DOWN;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PAD_LEFT;
        case SDL_CONTROLLER_BUTTON_A: return PAD_FIRE;
        case SDL_CONTROLLER_BUTTON_B: return PAD_EAST;
        case SDL_CONTROLLER_BUTTON_START: return PAD_START;
        case SDL_CONTROLLER_BUTTON_BACK: return PAD_BACK;
        default: return 0;
    }
}

void moveAxis(Pad& pad, int axis, int value) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        hold(pad, PAD_LEFT, FROM_STICK, value < -PAD_STICK_DEAD_ZONE);
        hold(pad, PAD_RIGHT, FROM_STICK, value > PAD_STICK_DEAD_ZONE);
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {  // SDL's y grows downwards
        hold(pad, PAD_UP, FROM_STICK, value < -PAD_STICK_DEAD_ZONE);
        hold(pad, PAD_DOWN, FROM_STICK, value > PAD_STICK_DEAD_ZONE);
    } else if (axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
        hold(pad, PAD_FIRE, FROM_STICK, value > PAD_TRIGGER_THRESHOLD);
    }
}

void connect(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (padOf(id)) {  // told twice
        SDL_GameControllerClose(controller);
        return;
    }
    Pad pad;
    pad.controller = controller;
    pad.id = id;
    for (int player = 1; player <= MAX_STEERING && !pad.player; ++player)
        if (std::none_of(pads.begin(), pads.end(), [&](const Pad& p) { return p.player == player; }))
            pad.player = player;
    pads.push_back(std::move(pad));
}

void disconnect(SDL_JoystickID id) {
    Pad* pad = padOf(id);
    if (!pad) return;
    letGo(*pad);
    SDL_GameControllerClose(pad->controller);
    pads.erase(pads.begin() + (pad - pads.data()));
}

// Test input ------------------------------------------------------------------

void attachTestPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Zandrovia test pad";
    int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* joystick = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (joystick) testPads.push_back(joystick);
}

void detachTestPad(std::size_t n) {
    if (n < 1 || n > testPads.size() || !testPads[n - 1]) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(testPads[n - 1]);
    SDL_JoystickClose(testPads[n - 1]);
    testPads[n - 1] = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
}

void testCommand(const std::string& line) {
    char control[64] = {};
    unsigned n = 0;
    int value = 0;
    if (line == "attach") {
        attachTestPad();
    } else if (std::sscanf(line.c_str(), "detach %u", &n) == 1) {
        detachTestPad(n);
    } else if (std::sscanf(line.c_str(), "%u %63s %d", &n, control, &value) == 3 && n >= 1 && n <= testPads.size() &&
               testPads[n - 1]) {
        SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(control);
        SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(control);
        if (button != SDL_CONTROLLER_BUTTON_INVALID) SDL_JoystickSetVirtualButton(testPads[n - 1], button, value != 0);
        else if (axis != SDL_CONTROLLER_AXIS_INVALID) SDL_JoystickSetVirtualAxis(testPads[n - 1], axis, Sint16(value));
    }
}

void readTestInput() {
    if (testInput < 0) return;
    char bytes[4096];
    ssize_t n;
    while ((n = ::read(testInput, bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] != '\n') {
                testLine += bytes[i];
                continue;
            }
            testCommand(testLine);
            testLine.clear();
        }
}

void openTestPads() {
    const char* count = std::getenv("ZANDROVIA_TEST_PADS");
    for (int i = count ? std::atoi(count) : 0; i > 0; --i) attachTestPad();
    if (const char* input = std::getenv("ZANDROVIA_TEST_PAD_INPUT"))
        testInput = ::open(input, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

bool openPads(double (*now)()) {
    if (opened || !options.pads) return opened;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the backends' own handlers stay
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    opened = true;
    clockNow = now;
    nextLook = 0;
    openTestPads();
    return true;
}

bool padEvent(const SDL_Event& event) {
    if (!opened) return false;
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: connect(event.cdevice.which); return true;
        case SDL_CONTROLLERDEVICEREMOVED: disconnect(event.cdevice.which); return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (Pad* pad = padOf(event.cbutton.which))
                if (int action = buttonAction(event.cbutton.button))
                    hold(*pad, action, FROM_BUTTON, event.type == SDL_CONTROLLERBUTTONDOWN);
            return true;
        case SDL_CONTROLLERAXISMOTION:
            if (Pad* pad = padOf(event.caxis.which)) moveAxis(*pad, event.caxis.axis, event.caxis.value);
            return true;
        default: return event.type >= SDL_JOYAXISMOTION && event.type < SDL_FINGERDOWN;
    }
}

// With no pad connected SDL is asked only now and then, for one plugged in; the
// joystick and controller events are all taken, so that none piles up in the queue.
bool pollPads() {
    if (!opened) return false;
    readTestInput();
    double now = clockNow();
    keysChanged = false;
    if (pads.empty() && now < nextLook) return false;
    nextLook = now + HOTPLUG_LOOK;
    // A pad plugged in shows in the joysticks' update alone; the window pumps its own events.
    if (pads.empty()) SDL_JoystickUpdate();
    else SDL_PumpEvents();
    SDL_Event events[16];
    int n;
    while ((n = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_JOYAXISMOTION, SDL_FINGERDOWN - 1)) > 0)
        for (int i = 0; i < n; ++i) padEvent(events[i]);
    return keysChanged;
}

bool padsConnected() { return !pads.empty(); }

void closePads() {
    if (!opened) return;
    for (Pad& pad : pads) {
        letGo(pad);
        SDL_GameControllerClose(pad.controller);
    }
    pads.clear();
    for (std::size_t n = 1; n <= testPads.size(); ++n) detachTestPad(n);
    testPads.clear();
    if (testInput >= 0) ::close(testInput);
    testInput = -1;
    testLine.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    opened = false;
}

#else

bool openPads(double (*)()) { return false; }
bool pollPads() { return false; }
bool padsConnected() { return false; }
void closePads() {}

#endif

}  // namespace zandrovia
