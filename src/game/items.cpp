// SPDX-License-Identifier: GPL-2.0-or-later
// The random item spawner and its notice.
#include "game/items.h"

#include "console/console.h"
#include "display/panel.h"
#include "match/setup.h"
#include "match/sounds.h"
#include "match/state.h"

namespace zandrovia {

namespace {

constexpr int ITEM_KINDS = 6;

// [kind - 1]; kind 4 is a coin without the Full-E option.
constexpr int ITEM_KIND_TILES[ITEM_KINDS] = {TILE_COIN, TILE_LIFE, TILE_BOMB, TILE_FULL_E, TILE_SHIELD, TILE_COIN};

}  // namespace

int randomItemTile(int kind) {
    const int tile = ITEM_KIND_TILES[kind - 1];
    return tile == TILE_FULL_E && fullEOption != 1 ? int(TILE_COIN) : tile;
}

void tickItemSpawner() {
    --itemSpawnTimer;
    if (itemNoticeTimer < ITEM_NOTICE_OFF) --itemNoticeTimer;
    if (itemSpawnTimer == 0) {
        itemSpawnTimer = int16_t(ITEM_SPAWN_MIN + int(random() * ITEM_SPAWN_SPREAD));
        const BoardCell cell = randomEmptyCell(BOARD_ROWS, BOARD_COLUMNS);
        if (cell.row != 0) {  // no floor anywhere: no item this time
            const int kind = 1 + int(random() * ITEM_KINDS);
            setCell(cell.row, cell.column, randomItemTile(kind));
            showItemNotice(cell.row, cell.column);
            if (effectsOn == 1) playMusic(CUE_ITEM_ALARM);
            itemNoticeTimer = ITEM_NOTICE_PASSES;
        }
    }
    if (itemNoticeTimer == 0) {
        itemNoticeTimer = ITEM_NOTICE_OFF;
        clearItemNotice();
    }
}

}  // namespace zandrovia
