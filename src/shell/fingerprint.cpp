// The game's state as replays see it: every record of the shared state field by field
// (so that padding never counts), the key bindings and the computers' random sequence.
#include "shell/fingerprint.h"

#include "computers/computer.h"
#include "console/console.h"
#include "keys/bindings.h"
#include "match/state.h"

namespace zandrovia {

namespace {

uint64_t fold(uint64_t hash, int16_t value) { return fingerprintBytes(hash, &value, sizeof value); }

uint64_t foldBullet(uint64_t hash, const Bullet& b) {
    for (int16_t value : {b.row, b.column, b.direction, b.stepInterval, b.countdown}) hash = fold(hash, value);
    return hash;
}

}  // namespace

uint64_t gameFingerprint(uint64_t hash) {
    for (int16_t value : {language, orbOption, fullEOption, defaultComputerLevel, stageCount, selectedStage,
                          playerCount, itemSpawnTimer, itemNoticeTimer, blinkPhase, effectsOn, matchOverCountdown,
                          winner, winnerTextColour, pollIndex, stepRow, stepColumn})
        hash = fold(hash, value);
    hash = fingerprintBytes(hash, computerLevel, sizeof computerLevel);
    const uint64_t computers = computerRandomState();
    hash = fingerprintBytes(hash, &computers, sizeof computers);
    for (const std::string* text : {&keyPressed, &stageLine}) {
        hash = fingerprintBytes(hash, text->data(), text->size());
        hash = fold(hash, int16_t(text->size() & 0x7fff));
    }
    hash = fingerprintBytes(hash, board, sizeof board);
    for (int p = 1; p <= MAX_PLAYERS; ++p) {
        const Player& player = players[p];
        for (int16_t value : {player.row, player.column, player.energy, player.facing, player.gold, player.hitDamage,
                              player.bulletInterval})
            hash = fold(hash, value);
        hash = foldBullet(hash, player.bullet);
    }
    for (int16_t value : {orb.direction, orb.delay, orb.row, orb.column}) hash = fold(hash, value);
    for (int p = 1; p <= MAX_PLAYERS; ++p)
        for (int a = 1; a <= ACTIONS; ++a) {
            const std::string& key = keyBinding[p][a];
            hash = fingerprintBytes(hash, key.data(), key.size());
            hash = fold(hash, int16_t(key.size()));
        }
    return hash;
}

std::string playSettings() {
    std::string text = "language " + std::to_string(language) + " orb " + std::to_string(orbOption) + " full-e " +
                       std::to_string(fullEOption) + " computer ";
    for (int p = 1; p <= MAX_PLAYERS; ++p) text += std::to_string(computerLevel[p]) + (p < MAX_PLAYERS ? "," : "");
    return text + " level " + std::to_string(defaultComputerLevel);
}

}  // namespace zandrovia
