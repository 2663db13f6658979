// The shared state and its values at program start.
#include "match/state.h"

#include "match/setup.h"

namespace zandrovia {

int16_t language = 0;
int16_t orbOption = 1;
int16_t fullEOption = 1;
int16_t computerLevel[MAX_PLAYERS + 1] = {};
int16_t defaultComputerLevel = LEVEL_NORMAL;
std::string keyBinding[MAX_PLAYERS + 1][ACTIONS + 1];

int16_t stageCount = 0, selectedStage = 1, playerCount = 2;
std::string stageLine;

int16_t board[BOARD_ROWS + 1][BOARD_COLUMNS + 1];
Player players[MAX_PLAYERS + 1];
Orb orb;

int16_t itemSpawnTimer = ITEM_SPAWN_FIRST;
int16_t itemNoticeTimer = ITEM_NOTICE_START;
int16_t blinkPhase = 1;
int16_t effectsOn = 1;
int16_t matchOverCountdown = 0;
int16_t winner = 0;
int16_t winnerTextColour = 0;

std::string keyPressed;
int16_t pollIndex = 1;
int16_t stepRow = 0, stepColumn = 0;

void resetRunState() {
    language = 0;
    orbOption = 1;
    fullEOption = 1;
    for (int16_t& level : computerLevel) level = LEVEL_KEYBOARD;
    defaultComputerLevel = LEVEL_NORMAL;
    for (auto& keys : keyBinding)
        for (std::string& key : keys) key.clear();
    stageCount = 0;
    selectedStage = 1;
    playerCount = 2;
    stageLine.clear();
    for (auto& row : board)
        for (int16_t& cell : row) cell = TILE_FLOOR;
    for (Player& player : players) player = Player{};
    orb = Orb{};
    itemSpawnTimer = ITEM_SPAWN_FIRST;
    itemNoticeTimer = ITEM_NOTICE_START;
    blinkPhase = 1;
    effectsOn = 1;
    matchOverCountdown = 0;
    winner = 0;
    winnerTextColour = 0;
    keyPressed.clear();
    pollIndex = 1;
    stepRow = stepColumn = 0;
}

}  // namespace zandrovia
