// The game's state as replays see it: every record of the world field by field (so
// that padding never counts) and the key bindings.
#include "shell/fingerprint.h"

#include "console/console.h"
#include "keys/bindings.h"
#include "match/world.h"

namespace zandrovia {

namespace {

uint64_t fold(uint64_t hash, int16_t value) { return fingerprintBytes(hash, &value, sizeof value); }

uint64_t foldBullet(uint64_t hash, const Bullet& b) {
    for (int16_t value : {b.row, b.column, b.direction, b.stepInterval, b.countdown}) hash = fold(hash, value);
    return hash;
}

}  // namespace

uint64_t gameFingerprint(uint64_t hash) {
    for (int16_t value : {language, orbOption, fullEOption, stageCount, selectedStage, playerCount, itemSpawnTimer,
                          itemNoticeTimer, blinkPhase, effectsOn, matchOverCountdown, winner})
        hash = fold(hash, value);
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
    return "language " + std::to_string(language) + " orb " + std::to_string(orbOption) + " full-e " +
           std::to_string(fullEOption);
}

}  // namespace zandrovia
