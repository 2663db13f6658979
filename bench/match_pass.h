// match_pass.h: a two-player match pass drawn exactly as the match draws its windows
// (locate, setColour, writeText of one glyph, lineEnd for each of the 2 x 11 x 27
// cells), on a stage-like board of floor, walls, bricks, water and coins whose colour
// cycles with the 13-pass blink phase. Player 1 can walk along a corridor, so that
// its view scrolls.
#pragma once

#include "console/console.h"
#include "match/world.h"

namespace zandrovia::bench {

struct Glyph { int code, fore, back; };

inline Glyph tileGlyphOf(int tile, int phase) {
    static const Glyph TABLE[] = {
        {32, 0, 7}, {1, 9, 7}, {1, 12, 7}, {1, 14, 7}, {1, 0, 7}, {219, 1, 0}, {42, 4, 7}, {177, 12, 4},
        {178, 9, 1}, {79, 0, 7}, {86, 11, 3}, {66, 12, 1}, {79, 0, 7}, {77, 4, 7}, {70, 14, 3}, {177, 15, 12}, {83, 14, 4},
    };
    Glyph g = TABLE[tile];
    if (tile == TILE_COIN) g.fore = (phase <= 2 || phase >= 12) ? 12 : (phase >= 6 && phase <= 8) ? 15 : 14;
    return g;
}

inline void buildBoard() {
    for (int r = 0; r <= BOARD_ROWS; ++r)
        for (int c = 0; c <= BOARD_COLUMNS; ++c) board[r][c] = TILE_FLOOR;
    for (int r = 1; r <= BOARD_ROWS; ++r)
        for (int c = 1; c <= BOARD_COLUMNS; ++c) {
            int16_t& cell = board[r][c];
            if (r == 1 || r == BOARD_ROWS || c == 1 || c == BOARD_COLUMNS) cell = TILE_WALL;
            else if (r % 10 == 1 && c >= 8 && c <= 92 && !(c >= 30 && c <= 33) && !(c >= 60 && c <= 63)) cell = TILE_WALL;
            else if ((c == 26 || c == 51 || c == 76) && r % 10 >= 3 && r % 10 <= 6) cell = TILE_WALL;
            else if (r % 10 >= 3 && r % 10 <= 4 && c % 17 >= 10 && c % 17 <= 13) cell = (c + r) % 5 ? TILE_BRICK : TILE_HARD_BRICK;
            else if (r >= 40 && r <= 44 && c >= 40 && c <= 49) cell = TILE_WATER;
            else if ((r * 7 + c * 13) % 41 == 0) cell = TILE_COIN;
        }
    board[33][20] = TILE_LIFE;
    board[36][58] = TILE_BOMB;
    board[57][70] = TILE_MINE;
}

inline void drawPassWindows(int phase) {
    for (int p = 1; p <= 2; ++p) {
        int top = p == 1 ? 1 : 13;
        for (int i = 0; i <= 10; ++i)
            for (int j = 0; j <= 26; ++j) {
                int r = players[p].row - 5 + i, c = players[p].column - 13 + j;
                Glyph g = r < 1 || r > BOARD_ROWS || c < 1 || c > BOARD_COLUMNS ? Glyph{177, 4, 0} : tileGlyphOf(board[r][c], phase);
                locate(top + i, 1 + j);
                setColour(g.fore, g.back);
                writeText(std::string(1, char(g.code)));
                lineEnd();
            }
    }
}

// A match under way: the board, player 1 in a corridor, player 2 standing still.
struct MatchPass {
    int phase = 1;
    int step = 1;

    MatchPass() {
        buildBoard();
        players[1].row = 16, players[1].column = 20;
        players[2].row = 55, players[2].column = 70;
        setWidth(40);
    }
    // One pass: players stamped into the board, the windows drawn, the blink phase on.
    void run(bool walking) {
        if (walking) {
            board[players[1].row][players[1].column] = TILE_FLOOR;
            if (players[1].column + step < 3 || players[1].column + step > 98) step = -step;
            players[1].column = int16_t(players[1].column + step);
        }
        board[players[1].row][players[1].column] = TILE_PLAYER_1;
        board[players[2].row][players[2].column] = TILE_PLAYER_2;
        drawPassWindows(phase);
        phase = phase == 13 ? 1 : phase + 1;
    }
};

}  // namespace zandrovia::bench
