// SPDX-License-Identifier: GPL-2.0-or-later
#include "display/match_screen.h"
#include "display/message_row.h"
#include "display/panel.h"
#include "game/bullets.h"
#include "game/damage.h"
#include "game/input.h"
#include "game/match_helpers.h"
#include "game/movement.h"

#include <gtest/gtest.h>

namespace zandrovia {
namespace {

using Music = std::vector<std::string>;

// Every music string that blocked, with the colour palette register 0 held meanwhile.
struct PaletteWatch {
    ConsoleHooks hooks;
    std::vector<std::pair<std::string, int>> seen;
    // Starting at the current log length keeps music played before the watch was created out of
    // the record.
    std::size_t logged = 0;
    explicit PaletteWatch(const TestConsole& console) : logged(console.music.size()) {
        // The hook keeps this object's address and a reference to the console, so the watch must
        // not be copied or moved and the console must outlive it. The tests declare it after the
        // fixture, so it is destroyed first.
        hooks.onWait = [this, &console] {
            // A wait that follows no new music is ignored. If several strings were logged between
            // two waits, only the last would be recorded.
            if (console.music.size() == logged) return;
            logged = console.music.size();
            seen.emplace_back(console.music.back(), screen.palette[0]);
        };
    }
};

// Also after a winner is known: the flash and the sound are not effects.
TEST(BulletHit, FlashesTakesTheDamageAndRelocatesTheVictim) {
    struct Case {
        int shield, effects;
    };
    for (const auto [shield, effects] : {Case{0, 1}, Case{1, 1}, Case{0, 0}}) {
        SCOPED_TRACE(std::to_string(shield) + " " + std::to_string(effects));
        MatchFixture match(2);
        // Setting the flag to 0 by hand gives the state that holds once a winner is known, without
        // ending a match first.
        effectsOn = int16_t(effects);
        match.place(1, 10, 10);
        match.place(2, 10, 13);
        for (int p = 1; p <= 2; ++p) drawPanel(p);
        // The shield works through the damage per hit: 12 units drop to 11 with it and to 10
        // without it.
        if (shield) players[2].hitDamage = 1;
        // The bullet already stands in the victim's cell. The hit test comes before the countdown
        // matters, so one call is enough although the countdown is 4.
        players[1].bullet = Bullet{10, 13, DIR_RIGHT, 4, 4};
        PaletteWatch watch(match.console);
        moveBullets();
        EXPECT_EQ(players[2].energy, shield ? 11 : 10);
        EXPECT_EQ(match.console.text(7, 29, 12), shield ? "███████████ " : "██████████  ");
        EXPECT_EQ(match.console.music, (Music{"o3bagfedc"}));
        // The palette is sampled during the sound, which shows that the flash is still on while
        // the music blocks. Register 0 must be back at 0 afterwards.
        EXPECT_EQ(watch.seen.front(), (std::pair<std::string, int>{"o3bagfedc", HIT_FLASH_COLOUR}));
        EXPECT_EQ(screen.palette[0], 0);
        EXPECT_EQ(players[1].bullet.direction, DIR_NONE);
        const Player& victim = players[2];
        EXPECT_EQ(match.at(10, 13), TILE_FLOOR);
        EXPECT_TRUE(victim.row >= 1 && victim.row <= 69 && victim.column >= 1 && victim.column <= 99);
        EXPECT_EQ(match.at(victim.row, victim.column), TILE_PLAYER_2);
        // The blank after the number is certain: a column of at most 99 gives "X=99", four of the
        // field's five cells.
        const std::string position = "X=" + std::to_string(victim.column) + " ";
        EXPECT_EQ(match.console.text(8, 29, int(position.size())), position);
    }
}

TEST(BulletHit, EliminatesAtOneUnitAndDeclaresTheWinner) {
    MatchFixture match(2);
    match.place(1, 10, 10);
    match.place(2, 10, 13);
    for (int p = 1; p <= 2; ++p) drawPanel(p);
    // A hit normally costs two units, so one unit also checks that the energy stops at 0 instead
    // of reaching -1.
    players[2].energy = 1;
    players[1].bullet = Bullet{10, 13, DIR_RIGHT, 4, 4};
    PaletteWatch watch(match.console);
    moveBullets();
    EXPECT_EQ(players[2].energy, 0);
    EXPECT_EQ(players[2].row, 10);           // not relocated
    EXPECT_EQ(players[2].column, 13);
    EXPECT_EQ(match.at(10, 13), TILE_FLOOR);
    EXPECT_EQ(match.console.text(7, 29, 12), " GAME OVER! ");
    EXPECT_EQ(match.console.text(12, 5, 18), "WINNER:  PLAYER  1");
    // The text begins in column 5, at offset 2 * 4 = 8, and its 18 characters take 36 digits.
    EXPECT_EQ(match.console.colours(12).substr(8, 36), "f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0f0");
    // The winner's tune comes before the hit sound: the elimination and the winner check run
    // inside the damage step, and the sound follows. It still plays although effectsOn is 0 by
    // then.
    EXPECT_EQ(match.console.music, (Music{"o4eeebbbeeebbbeeebbb", "o3bagfedc"}));
    for (const auto& [cue, colour] : watch.seen) EXPECT_EQ(colour, HIT_FLASH_COLOUR) << cue;
    EXPECT_EQ(winner, 1);
    EXPECT_EQ(matchOverCountdown, 600);
    EXPECT_EQ(effectsOn, 0);
    EXPECT_EQ(orb.direction, DIR_NONE);
}

// Player 1's bullet takes player 2's last units and declares player 1; player 2's bullet,
// still flying, then takes player 1's: nobody is left and the winner stays.
TEST(CheckLastStanding, KeepsTheFirstWinnerWhenALaterEliminationLeavesNobody) {
    MatchFixture match(2);
    orbOption = 1;
    orb.direction = DIR_DOWN;
    match.place(1, 10, 10);
    match.place(2, 20, 20);
    players[1].energy = 2;
    players[2].energy = 2;
    // Each bullet stands on the other player, so both hits happen in one moveBullets call. Player
    // 1's bullet is handled first, and its two units of damage bring player 2 to exactly 0.
    players[1].bullet = Bullet{20, 20, DIR_DOWN, 4, 4};
    players[2].bullet = Bullet{10, 10, DIR_UP, 4, 4};
    moveBullets();
    EXPECT_EQ(players[1].energy, 0);
    EXPECT_EQ(players[2].energy, 0);
    EXPECT_EQ(winner, 1);
    EXPECT_EQ(matchOverCountdown, 600);
    // The second elimination must neither play the tune again nor rewrite the winner's line.
    EXPECT_EQ(countCue(match.console.music, "o4eeebbbeeebbbeeebbb"), 1);
    EXPECT_EQ(match.console.text(12, 5, 18), "WINNER:  PLAYER  1");
    EXPECT_EQ(match.at(10, 10), TILE_FLOOR);
    EXPECT_EQ(match.at(20, 20), TILE_FLOOR);
}

TEST(CheckLastStanding, WritesTheWinnerInEitherLanguage) {
    for (int lang : {1, 2}) {
        MatchFixture match(3, lang);
        players[1].energy = 0;
        players[2].energy = 0;
        // The check reads only the energies, so zeroing two of three players leaves player 3 as
        // the winner. Both wordings are 18 cells long, with the number in column 22.
        checkLastStanding();
        EXPECT_EQ(match.console.text(12, 5, 18), lang == 1 ? "WINNER:  PLAYER  3" : "GANADOR: JUGADOR 3");
    }
}

TEST(Bomb, EliminatesBothOpponentsAndDeclaresThePicker) {
    MatchFixture match(3);
    for (int p = 1; p <= 3; ++p) drawPanel(p);
    match.place(1, 10, 10);
    match.place(2, 30, 30);
    match.place(3, 50, 50);
    match.at(10, 11) = TILE_BOMB;
    // The bomb takes one unit from each opponent, so one unit apiece eliminates both in the same
    // step.
    players[2].energy = 1;
    players[3].energy = 1;
    players[1].energy = 5;
    // tryMove takes its direction from these shared variables, so they must be set before the
    // call. Here (0, 1) leads from (10, 10) to the bomb at (10, 11).
    stepRow = 0;
    stepColumn = 1;
    PaletteWatch watch(match.console);
    tryMove(1);
    EXPECT_EQ(players[1].energy, 5);      // the picker loses nothing
    EXPECT_EQ(players[2].energy, 0);
    EXPECT_EQ(players[3].energy, 0);
    EXPECT_EQ(match.at(30, 30), TILE_FLOOR);
    EXPECT_EQ(match.at(50, 50), TILE_FLOOR);
    EXPECT_EQ(match.console.text(7, 29, 12), " GAME OVER! ");
    EXPECT_EQ(match.console.text(12, 29, 12), " GAME OVER! ");
    EXPECT_EQ(winner, 1);
    EXPECT_EQ(match.at(10, 11), TILE_PLAYER_1);
    Music flashes;
    for (int i = 0; i < 5; ++i) flashes.insert(flashes.end(), {"o2bgp64", "o2ecp64"});
    Music expected = flashes;
    // The tune follows all ten flash cues, so the winner is declared only after the flashing. An
    // earlier declaration would clear effectsOn and silence the cues.
    expected.push_back("o4eeebbbeeebbbeeebbb");
    EXPECT_EQ(match.console.music, expected);
    // This must abort the test on failure, since the loop below indexes the first ten records
    // without a check.
    ASSERT_GE(watch.seen.size(), 10u);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(watch.seen[i].second, i % 2 == 0 ? 63 : 0) << i;
}

TEST(Mine, EliminatesAPlayerAtOneUnitOnTheMinesCell) {
    MatchFixture match(3);
    for (int p = 1; p <= 3; ++p) drawPanel(p);
    match.place(2, 10, 10);
    match.at(11, 10) = TILE_MINE;
    players[2].energy = 1;
    stepRow = 1;
    stepColumn = 0;
    tryMove(2);
    EXPECT_EQ(players[2].energy, 0);
    // The position advances to the mine's cell even though the step is fatal, and the panel shows
    // the new row, Y=11.
    EXPECT_EQ(players[2].row, 11);
    EXPECT_EQ(match.at(11, 10), TILE_MINE);   // the mine stays, the player is not written
    EXPECT_EQ(match.at(10, 10), TILE_FLOOR);
    EXPECT_EQ(match.console.text(7, 29, 12), " GAME OVER! ");
    EXPECT_EQ(match.console.text(8, 29, 5), "X=10 ");
    EXPECT_EQ(match.console.text(8, 34, 5), "Y=11 ");
    EXPECT_EQ(match.console.music, (Music{"o3bagfedc"}));
    EXPECT_EQ(matchOverCountdown, 0);          // two players are left
}

TEST(LoseEnergyUnit, NeverGoesBelowZero) {
    MatchFixture match(2);
    drawPanel(1);
    players[1].energy = 0;
    // The whole row is kept, so a cell wrongly blanked beside the bar would show as well as one
    // inside it.
    const std::string before = match.console.row(2);
    loseEnergyUnit(1);
    EXPECT_EQ(players[1].energy, 0);
    EXPECT_EQ(match.console.row(2), before);
}

// With no floor in rows 1..69 and columns 1..99 the victim stays where it was.
TEST(RelocatePlayer, StaysWhenThereIsNoFloor) {
    MatchFixture match(2);
    fillPlayArea(TILE_WALL);
    for (int c = 1; c <= 100; ++c) board[70][c] = TILE_FLOOR;   // out of the relocation range
    match.place(2, 70, 40);
    players[1].bullet = Bullet{70, 40, DIR_DOWN, 4, 4};
    moveBullets();
    // The damage is taken although the relocation fails, and the flash is still switched off at
    // the end.
    EXPECT_EQ(players[2].energy, 10);
    EXPECT_EQ(players[2].row, 70);
    EXPECT_EQ(players[2].column, 40);
    EXPECT_EQ(match.at(70, 40), TILE_PLAYER_2);
    EXPECT_EQ(screen.palette[0], 0);
}

}  // namespace
}  // namespace zandrovia
