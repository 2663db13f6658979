// SPDX-License-Identifier: GPL-2.0-or-later
// A pad's controls in a room: the seat's keyboard keys, and the two questions read off
// the room's screen as it stands.
#include "net/client/room_pads.h"

#include "console/console.h"
#include "console/core/core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace zandrovia {
namespace {

// Checks which keyboard key a pad control stands for, given what the screen model shows. On the
// language question LEFT and RIGHT choose 1 and 2; on the exit question FIRE and BACK give Y and
// EAST gives N; otherwise the controls act as arrows, Enter and Esc. The first test paints each
// screen and asks roomPadKey() directly, the second goes through the game interface that
// useRoomPads() sets.
TEST(RoomPads, ControlsByTheRoomsScreen) {
    const std::string up = extendedKey(SCAN_UP), right = extendedKey(SCAN_RIGHT), down = extendedKey(SCAN_DOWN),
                      left = extendedKey(SCAN_LEFT), enter(1, KEY_ENTER), esc(1, KEY_ESC);
    struct Case {
        const char* screen;   // rows of the room's screen, from row 12
        int control;
        std::string key;
    };
    // clang-format off
    const Case cases[] = {
        {"1 = English\n2 = Español", PAD_LEFT, "1"}, {"1 = English\n2 = Español", PAD_RIGHT, "2"},
        {"1 = English\n2 = Español", PAD_FIRE, ""},  {"1 = English\n2 = Español", PAD_UP, ""},
        {"X=99  Y=69", PAD_UP, up},                {"X=99  Y=69", PAD_RIGHT, right},
        {"X=99  Y=69", PAD_DOWN, down},            {"X=99  Y=69", PAD_LEFT, left},
        {"X=99  Y=69", PAD_FIRE, enter},           {"X=99  Y=69", PAD_START, enter},
        {"X=99  Y=69", PAD_EAST, esc},             {"X=99  Y=69", PAD_BACK, esc},
        {"  EXIT? [Y/N]", PAD_FIRE, "Y"},          {"  EXIT? [Y/N]", PAD_BACK, "Y"},
        {"  EXIT? [Y/N]", PAD_EAST, "N"},          {"  EXIT? [Y/N]", PAD_LEFT, ""},
        {"  ¿SALIR? [S/N]", PAD_FIRE, "Y"},        {"  ¿SALIR? [S/N]", PAD_EAST, "N"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Text left from the previous case could still be read as its question.
        resetScreenModel();
        int row = 12;
        for (std::string_view rest = c.screen; !rest.empty(); ++row) {
            // Without a line break find() gives npos, which min() turns into the rest's length. "1
            // = English" ends at 11, so 12 characters go and the next line lands on row 13.
            const std::size_t end = std::min(rest.find('\n'), rest.size());
            locate(row, 1);
            writeText(cp437(rest.substr(0, end)));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
        EXPECT_EQ(roomPadKey(2, c.control), c.key) << c.screen << ", control " << c.control;
    }
}

TEST(RoomPads, TheClientsPadsAnswerForTheRoom) {
    // A copy, put back at the end, because the interface is shared with other tests in the
    // program.
    const GameInterface before = theGame();
    useRoomPads();
    resetScreenModel();
    ASSERT_NE(theGame().padKey, nullptr);
    EXPECT_EQ(theGame().padKey(3, PAD_FIRE), std::string(1, KEY_ENTER));
    describeGame(before);
}

}  // namespace
}  // namespace zandrovia
