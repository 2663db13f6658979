// SPDX-License-Identifier: GPL-2.0-or-later
// Computer players: the levels, the random sequence of their own, what they see of the
// match (bullets and the Orb coming, opponents in line of fire), the search for a way,
// and the choice of one action per poll.
//
// Sections: levels, random sequence, the Board as a computer sees it, brains, threats,
// search, choosing an action.
#include "computers/computer.h"

#include "console/console.h"
#include "match/state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zandrovia {

namespace {

// Levels ------------------------------------------------------------------------
struct Level {
    int pace;               // polls from one action to the next, at the least
    int paceJitter;         // up to this many polls more, drawn for every action
    int dodgeChance;        // percent of the bullets flying at it that it notices
    int dodgeHorizon;       // passes: a bullet further off than this is no threat yet
    int fireRange;          // cells: it shoots at an opponent in line no further away
    int orbCare;            // cells ahead of the Orb that it keeps out of
    int brickCost;          // a brick on the way counts as this many steps, a hard brick twice
    int mistakes;           // percent of its actions taken at random
    int replanPasses;       // passes a plan lasts before it looks again
    int huntWeight;         // what a cell in line with an opponent is worth at the start
};

// [level]; LEVEL_KEYBOARD and LEVEL_RANDOM_KEYS have no brain. Two polls make a pass, and a
// match runs about 60 passes a second: easy acts some 7 times a second, slower than a
// held key repeats, normal some 11, hard some 22.
// clang-format off
constexpr Level LEVELS[LEVEL_HARD + 1] = {
    {},
    {14, 6, 25, 8, 30, 1, 12, 12, 24, 10},     // easy
    {9, 3, 70, 14, 14, 3, 5, 3, 12, 20},       // normal
    {5, 1, 95, 24, 8, 4, 3, 0, 8, 30},         // hard
};
// clang-format on

// A random-keys player presses one of its five keys at random in one poll of this many.
constexpr int RANDOM_KEYS_PACE = 8;

// As a match goes on the computers hunt harder and shoot from further away, then care
// less for items, and, once only computers are left, dodge less and shoot from any
// distance: such a match always ends.
constexpr int HUNT_RISES_FROM = 2000;       // passes; then the hunt gains a step every ...
constexpr int HUNT_RISE_PASSES = 60;        // ... this many passes
constexpr int RANGE_RISE_PASSES = 100;      // ... and its range a cell every this many
constexpr int ITEMS_FADE_FROM = 4000;       // passes; items are worth nothing ...
constexpr int ITEMS_FADE_PASSES = 3000;     // ... this many passes later
constexpr int TIRED_FROM = 5000;            // passes; dodging fades out over ...
constexpr int TIRED_PASSES = 4000;          // ... this many passes

constexpr int MINE_COST = 100;              // steps a mine on the way counts for
constexpr int ORB_COST = 10;                // extra steps for a cell next to the Orb
constexpr int SCORE_OFFSET = 6;             // a target's worth is divided by its distance plus this

// Random sequence --------------------------------------------------------------
uint64_t randomState = 0x6A09E667F3BCC909ULL;

int draw(int n) {  // 0 <= result < n
    randomState += 0x9E3779B97F4A7C15ULL;
    return int((mixBits(randomState) >> 33) % uint64_t(n));
}

// The Board as a computer sees it -------------------------------------------------
constexpr int STRIDE = BOARD_COLUMNS + 1;
constexpr int CELLS = (BOARD_ROWS + 1) * STRIDE;

int cellIndex(int row, int column) { return row * STRIDE + column; }
int rowOf(int cell) { return cell / STRIDE; }
int columnOf(int cell) { return cell % STRIDE; }
bool inPlayArea(int row, int column) { return row >= 1 && row <= BOARD_ROWS && column >= 1 && column <= BOARD_COLUMNS; }

// A bullet ends here (players apart: a bullet hits them).
bool stopsBullets(int code) {
    return code == TILE_WALL || code == TILE_BRICK || code == TILE_HARD_BRICK || code == TILE_COIN ||
           code == TILE_LIFE || code == TILE_BOMB || code == TILE_FULL_E;
}

bool orbActive() { return orb.direction != DIR_NONE; }

// Brains ------------------------------------------------------------------------
struct Brain {
    int cooldown;                       // polls before it may act again
    int polls;                          // polls seen in this match
    std::vector<int16_t> path;          // cells of the way, first step first
    std::size_t pathNext;               // path[pathNext] is the next cell to enter
    int start;                          // the cell the way starts from
    int target;                         // the cell the way leads to; -1: no plan
    int targetCode;                     // the item there, or the player to shoot from there
    int planPass;                       // pass of the last search; -1 none
    int16_t shotRow[MAX_PLAYERS + 1], shotColumn[MAX_PLAYERS + 1], shotDirection[MAX_PLAYERS + 1];
    bool shotNoticed[MAX_PLAYERS + 1];  // each opponent's bullet in flight, noticed or not
};

Brain brains[MAX_PLAYERS + 1];

int passOf(const Brain& brain) { return brain.polls / 2; }

bool onlyComputersLeft() {
    for (int q = 1; q <= playerCount; ++q)
        if (isAlive(q) && !isComputer(q)) return false;
    return true;
}

// How tired of a long match a computer is: 0 fresh, 1 no dodging at all.
double tiredness(const Brain& brain) {
    if (!onlyComputersLeft()) return 0;
    return std::clamp(double(passOf(brain) - TIRED_FROM) / TIRED_PASSES, 0.0, 1.0);
}

// Its range grows as the match goes on, so that it also shoots across the water at an
// opponent it cannot walk up to.
int fireRange(const Brain& brain, const Level& level) {
    if (tiredness(brain) > 0) return BOARD_COLUMNS;
    return std::min(BOARD_COLUMNS, level.fireRange + std::max(0, passOf(brain) - HUNT_RISES_FROM) / RANGE_RISE_PASSES);
}

// Threats ------------------------------------------------------------------------
// Passes until q's bullet is tested in cell (row, column), or -1 if it never gets there.
int bulletArrival(int q, int row, int column) {
    const Bullet& bullet = players[q].bullet;
    if (bullet.direction == DIR_NONE) return -1;
    if (bullet.row == row && bullet.column == column) return 0;
    const Step step = directionStep(bullet.direction);
    int distance;
    if (step.row != 0) {
        if (column != bullet.column) return -1;
        distance = (row - bullet.row) * step.row;
    } else {
        if (row != bullet.row) return -1;
        distance = (column - bullet.column) * step.column;
    }
    if (distance <= 0) return -1;
    for (int k = 1; k < distance; ++k) {
        const int code = cellAt(bullet.row + k * step.row, bullet.column + k * step.column);
        if (stopsBullets(code) || (isPlayerCode(code) && code != q)) return -1;
    }
    return bullet.countdown + (distance - 1) * bullet.stepInterval;
}

// Keeps track of each opponent's bullet in flight, deciding once per shot whether it is noticed.
void watchBullets(Brain& brain, int p, int chance) {
    for (int q = 1; q <= playerCount; ++q) {
        if (q == p) continue;
        const Bullet& bullet = players[q].bullet;
        if (bullet.direction == DIR_NONE) {
            brain.shotDirection[q] = DIR_NONE;
            continue;
        }
        bool known = bullet.direction == brain.shotDirection[q];
        if (known) {
            const Step step = directionStep(bullet.direction);
            const int along =
                (bullet.row - brain.shotRow[q]) * step.row + (bullet.column - brain.shotColumn[q]) * step.column;
            const bool sameLine = step.row != 0 ? bullet.column == brain.shotColumn[q] : bullet.row == brain.shotRow[q];
            known = sameLine && along >= 0;
        }
        if (!known) {
            brain.shotRow[q] = bullet.row;
            brain.shotColumn[q] = bullet.column;
            brain.shotDirection[q] = bullet.direction;
            brain.shotNoticed[q] = draw(100) < chance;
        }
    }
}

// A noticed bullet will be tested in this cell within the horizon.
bool bulletThreat(const Brain& brain, int p, int row, int column, int horizon) {
    for (int q = 1; q <= playerCount; ++q) {
        if (q == p || !brain.shotNoticed[q] || brain.shotDirection[q] == DIR_NONE) continue;
        const int arrival = bulletArrival(q, row, column);
        if (arrival >= 0 && arrival <= horizon) return true;
    }
    return false;
}

// The Orb stands on this cell or will walk into it within reach steps.
bool orbThreat(int row, int column, int reach) {
    if (!orbActive()) return false;
    if (orb.row == row && orb.column == column) return true;
    const Step step = directionStep(orb.direction);
    for (int k = 1; k <= reach; ++k) {
        const int r = orb.row + k * step.row, c = orb.column + k * step.column;
        if (!orbEnters(cellAt(r, c))) return false;
        if (r == row && c == column) return true;
    }
    return false;
}

// A cell the computer may step into now without coming to harm.
bool safeToEnter(const Brain& brain, const Level& level, int p, int row, int column) {
    if (!inPlayArea(row, column)) return false;
    const int code = cellAt(row, column);
    if (blocksWalking(code) || (code == TILE_MINE && effectsOn == 1)) return false;
    if (orbThreat(row, column, std::max(1, level.orbCare))) return false;
    return !bulletThreat(brain, p, row, column, level.dodgeHorizon);
}

struct Aim {
    int direction;          // DIR_NONE: nobody in line
    int distance;
};

// The nearest living opponent that a bullet fired now in one of the four directions would hit.
Aim opponentInLine(int p, int range) {
    Aim best = {DIR_NONE, range + 1};
    for (int direction = DIR_UP; direction <= DIR_LEFT; ++direction) {
        const Step step = directionStep(direction);
        for (int k = 1; k < best.distance; ++k) {
            const int code = cellAt(players[p].row + k * step.row, players[p].column + k * step.column);
            if (isPlayerCode(code) && code != p && code <= playerCount && isAlive(code)) {
                best = {direction, k};
                break;
            }
            if (stopsBullets(code)) break;
        }
    }
    return best;
}

// A living opponent on p's own cell; 0 none.
int opponentSharing(int p) {
    for (int q = 1; q <= playerCount; ++q)
        if (q != p && isAlive(q) && players[q].row == players[p].row && players[q].column == players[p].column)
            return q;
    return 0;
}

// Search ------------------------------------------------------------------------
// One search serves one computer at a time: a shortest way from its cell by steps, with
// bricks, mines and the Orb's surroundings as longer steps (Dial's buckets, costs below
// 128). Arrays are marked by the number of the search instead of being cleared.
constexpr int BUCKETS = 128;

uint32_t searchNumber = 0;
uint32_t reachedIn[CELLS];      // the search that set distance and cameFrom
int32_t distance[CELLS];
int8_t cameFrom[CELLS];         // the direction of the last step into the cell
uint32_t lineIn[CELLS];         // the search that marked the cell as in line with an opponent
int8_t lineOpponent[CELLS];
std::vector<int16_t> buckets[BUCKETS];

int itemWorth(int p, int code, int opponents) {
    const Player& player = players[p];
    switch (code) {
        case TILE_COIN: return player.bulletInterval > 1 ? 10 : 0;
        case TILE_LIFE: return player.energy < MAX_ENERGY ? 10 + 4 * (MAX_ENERGY - player.energy) : 0;
        case TILE_FULL_E: return player.energy < MAX_ENERGY ? 8 * (MAX_ENERGY - player.energy) : 0;
        case TILE_SHIELD: return player.hitDamage == 2 ? 40 : 0;
        case TILE_BOMB: return 15 * opponents;
        default: return 0;
    }
}

// Marks the cells from which a bullet would reach a living opponent of p within range.
void markFiringCells(int p, int range) {
    for (int q = 1; q <= playerCount; ++q) {
        if (q == p || !isAlive(q)) continue;
        for (int direction = DIR_UP; direction <= DIR_LEFT; ++direction) {
            const Step step = directionStep(direction);
            for (int k = 1; k <= range; ++k) {
                const int r = players[q].row + k * step.row, c = players[q].column + k * step.column;
                if (!inPlayArea(r, c)) break;
                const int code = board[r][c];
                if (stopsBullets(code)) break;
                if (code == TILE_WATER || code == TILE_MINE) continue;
                const int cell = cellIndex(r, c);
                lineIn[cell] = searchNumber;
                lineOpponent[cell] = int8_t(q);
            }
        }
    }
}

// The fewest steps, walls apart, from a cell to a living opponent of p, who is named.
int opponentGap(int p, int row, int column, int* opponent) {
    int gap = BOARD_ROWS + BOARD_COLUMNS + 1;
    for (int q = 1; q <= playerCount; ++q) {
        if (q == p || !isAlive(q)) continue;
        const int g = std::abs(players[q].row - row) + std::abs(players[q].column - column);
        if (g < gap) {
            gap = g;
            if (opponent) *opponent = q;
        }
    }
    return gap;
}

int stepCost(int code, const Level& level) {
    switch (code) {
        case TILE_WALL:
        case TILE_WATER: return -1;
        case TILE_BRICK: return level.brickCost;
        case TILE_HARD_BRICK: return 2 * level.brickCost + 1;
        case TILE_MINE: return effectsOn == 1 ? MINE_COST : 1;
        default: return 1;
    }
}

// Finds the best target for p and the way there; false when nothing is worth going for.
bool plan(Brain& brain, const Level& level, int p) {
    ++searchNumber;
    const int pass = passOf(brain);
    brain.planPass = pass;
    brain.target = -1;
    brain.path.clear();
    brain.pathNext = 0;

    int opponents = 0;
    for (int q = 1; q <= playerCount; ++q) opponents += q != p && isAlive(q);
    const double itemFactor = std::clamp(1.0 - double(pass - ITEMS_FADE_FROM) / ITEMS_FADE_PASSES, 0.0, 1.0);
    const double huntWorth =
        opponents == 0 ? 0 : level.huntWeight + std::max(0, pass - HUNT_RISES_FROM) / HUNT_RISE_PASSES;
    if (huntWorth > 0) markFiringCells(p, fireRange(brain, level));

    double worths[TILE_SHIELD + 1] = {};
    double mostWorth = huntWorth;
    for (int code = TILE_COIN; code <= TILE_SHIELD; ++code) {
        worths[code] = itemFactor * itemWorth(p, code, opponents);
        mostWorth = std::max(mostWorth, worths[code]);
    }
    if (mostWorth <= 0) return false;

    const bool orbNear = orbActive();
    const int start = cellIndex(players[p].row, players[p].column);
    brain.start = start;
    reachedIn[start] = searchNumber;
    distance[start] = 0;
    buckets[0].push_back(int16_t(start));
    int pending = 1;
    double bestScore = 0;
    int best = -1, bestCode = 0;
    // With nothing worth going for, the way leads to the cell nearest to an opponent.
    int nearest = -1, nearestOpponent = 0, nearestGap = opponentGap(p, players[p].row, players[p].column, nullptr);
    const int offsets[5] = {0, -STRIDE, 1, STRIDE, -1};

    for (int d = 0; pending > 0; ++d) {
        if (bestScore >= mostWorth / (d + SCORE_OFFSET)) break;  // nothing further can beat it
        std::vector<int16_t>& bucket = buckets[d % BUCKETS];
        for (std::size_t i = 0; i < bucket.size(); ++i) {
            const int cell = bucket[i];
            if (distance[cell] != d) continue;  // reached again by a shorter way
            const int row = rowOf(cell), column = columnOf(cell);
            if (cell != start) {
                const int code = board[row][column];
                double worth = code <= TILE_SHIELD && code >= TILE_COIN ? worths[code] : 0;
                int what = code;
                if (lineIn[cell] == searchNumber && huntWorth > worth) {
                    worth = huntWorth;
                    what = lineOpponent[cell];
                }
                const double score = worth / (d + SCORE_OFFSET);
                if (score > bestScore) {
                    bestScore = score;
                    best = cell;
                    bestCode = what;
                }
                if (best < 0 && opponents > 0) {
                    int opponent = 0;
                    const int gap = opponentGap(p, row, column, &opponent);
                    if (gap < nearestGap) {
                        nearestGap = gap;
                        nearest = cell;
                        nearestOpponent = opponent;
                    }
                }
            }
            for (int direction = DIR_UP; direction <= DIR_LEFT; ++direction) {
                const Step step = directionStep(direction);
                const int r = row + step.row, c = column + step.column;
                if (!inPlayArea(r, c)) continue;
                int cost = stepCost(board[r][c], level);
                if (cost <= 0) continue;
                if (orbNear && std::abs(r - orb.row) + std::abs(c - orb.column) <= 1) cost += ORB_COST;
                const int next = cell + offsets[direction];
                const int reached = d + cost;
                if (reachedIn[next] == searchNumber && distance[next] <= reached) continue;
                reachedIn[next] = searchNumber;
                distance[next] = reached;
                cameFrom[next] = int8_t(direction);
                buckets[reached % BUCKETS].push_back(int16_t(next));
                ++pending;
            }
        }
        pending -= int(bucket.size());
        bucket.clear();
    }
    for (std::vector<int16_t>& bucket : buckets) bucket.clear();
    if (best < 0 && nearest >= 0) {
        best = nearest;
        bestCode = nearestOpponent;
    }
    if (best < 0) return false;

    for (int cell = best; cell != start; cell -= offsets[cameFrom[cell]]) brain.path.push_back(int16_t(cell));
    std::reverse(brain.path.begin(), brain.path.end());
    brain.target = best;
    brain.targetCode = bestCode;
    return true;
}

// The plan still leads somewhere worth going.
bool planHolds(const Brain& brain, const Level& level, int p) {
    if (brain.target < 0 || brain.pathNext >= brain.path.size()) return false;
    if (passOf(brain) - brain.planPass >= level.replanPasses) return false;
    const int here = cellIndex(players[p].row, players[p].column);
    const int previous = brain.pathNext == 0 ? brain.start : brain.path[brain.pathNext - 1];
    if (here != previous) return false;  // moved off the way: hit and relocated, or a dodge
    if (isPlayerCode(brain.targetCode)) return isAlive(brain.targetCode);
    return board[rowOf(brain.target)][columnOf(brain.target)] == brain.targetCode;
}

// Choosing an action ------------------------------------------------------------
int directionBetween(int from, int to) {
    const int difference = to - from;
    if (difference == -STRIDE) return DIR_UP;
    if (difference == 1) return DIR_RIGHT;
    if (difference == STRIDE) return DIR_DOWN;
    if (difference == -1) return DIR_LEFT;
    return DIR_NONE;
}

// A safe step out of harm's way, best one at right angles to the threat and towards the way.
int dodge(const Brain& brain, const Level& level, int p, int threatDirection) {
    const int here = cellIndex(players[p].row, players[p].column);
    const int wanted =
        brain.pathNext < brain.path.size() ? directionBetween(here, brain.path[brain.pathNext]) : DIR_NONE;
    int bestDirection = DIR_NONE, bestRank = -1;
    const int first = draw(4);
    for (int i = 0; i < 4; ++i) {
        const int direction = 1 + (first + i) % 4;
        const Step step = directionStep(direction);
        if (!safeToEnter(brain, level, p, players[p].row + step.row, players[p].column + step.column)) continue;
        int rank = 0;
        if (threatDirection == DIR_NONE || (direction - threatDirection) % 2 != 0) rank += 2;
        if (direction == wanted) rank += 1;
        if (rank > bestRank) {
            bestRank = rank;
            bestDirection = direction;
        }
    }
    return bestDirection;
}

// The direction of the threat that p stands in, DIR_NONE for the Orb on its cell; -1 none.
int threatHere(const Brain& brain, const Level& level, int p) {
    const int row = players[p].row, column = players[p].column;
    for (int q = 1; q <= playerCount; ++q) {
        if (q == p || !brain.shotNoticed[q] || brain.shotDirection[q] == DIR_NONE) continue;
        const int arrival = bulletArrival(q, row, column);
        if (arrival >= 0 && arrival <= level.dodgeHorizon) return players[q].bullet.direction;
    }
    if (orbThreat(row, column, level.orbCare))
        return orb.row == row && orb.column == column ? int(DIR_NONE) : int(orb.direction);
    return -1;
}

int decide(Brain& brain, const Level& level, int p) {
    const Player& me = players[p];
    const int chance = int(level.dodgeChance * (1.0 - tiredness(brain)));
    watchBullets(brain, p, chance);

    const int threat = threatHere(brain, level, p);
    if (threat >= 0) {
        const int direction = dodge(brain, level, p, threat);
        if (direction != DIR_NONE) return direction;
    }
    if (level.mistakes > 0 && draw(100) < level.mistakes) return 1 + draw(ACTIONS);

    const int sharer = opponentSharing(p);
    if (sharer > p && me.bullet.direction == DIR_NONE) return ACTION_FIRE;  // the next pass stamps the sharer here
    if (sharer != 0) {
        const int direction = dodge(brain, level, p, DIR_NONE);
        if (direction != DIR_NONE) return direction;
    }
    if (me.bullet.direction == DIR_NONE) {
        const Aim aim = opponentInLine(p, fireRange(brain, level));
        if (aim.direction != DIR_NONE) {
            if (me.facing == aim.direction) return ACTION_FIRE;
            const Step step = directionStep(aim.direction);
            const int r = me.row + step.row, c = me.column + step.column;
            // Turning is a step that way; a cell that blocks turns the player where it
            // stands. Next to the opponent that step would share its cell: one step back
            // first, and the step forward turns.
            if (aim.distance == 1 && !blocksWalking(cellAt(r, c))) {
                const int back = aim.direction > 2 ? aim.direction - 2 : aim.direction + 2;
                const Step backStep = directionStep(back);
                if (safeToEnter(brain, level, p, me.row + backStep.row, me.column + backStep.column)) return back;
            } else if (blocksWalking(cellAt(r, c)) || safeToEnter(brain, level, p, r, c)) {
                return aim.direction;
            }
        }
    }

    const int here = cellIndex(me.row, me.column);
    if (brain.pathNext < brain.path.size() && brain.path[brain.pathNext] == here) ++brain.pathNext;
    if (!planHolds(brain, level, p)) {
        // One search a pass at the most; after one that found nothing, none for a while.
        const int since = passOf(brain) - brain.planPass;
        if (brain.planPass >= 0 && (since == 0 || (brain.target < 0 && since < level.replanPasses))) return ACTION_NONE;
        if (!plan(brain, level, p)) return ACTION_NONE;
    }
    const int next = brain.path[brain.pathNext];
    const int direction = directionBetween(here, next);
    if (direction == DIR_NONE) {
        brain.target = -1;
        return ACTION_NONE;
    }
    const int code = board[rowOf(next)][columnOf(next)];
    if (code == TILE_BRICK || code == TILE_HARD_BRICK) {
        if (me.facing != direction) return direction;  // bumps into it and so turns to it
        return me.bullet.direction == DIR_NONE ? ACTION_FIRE : ACTION_NONE;
    }
    if (!safeToEnter(brain, level, p, rowOf(next), columnOf(next)) && code != TILE_MINE) return ACTION_NONE;
    return direction;
}

}  // namespace

bool isComputer(int p) { return computerLevel[p] != LEVEL_KEYBOARD; }

void seedComputers(double seed) {
    uint64_t bits;
    std::memcpy(&bits, &seed, sizeof bits);
    randomState = mixBits(bits ^ 0x6A09E667F3BCC909ULL);
}

uint64_t computerRandomState() { return randomState; }

void resetComputers() {
    for (Brain& brain : brains) {
        brain.cooldown = 0;
        brain.polls = 0;
        brain.path.clear();
        brain.pathNext = 0;
        brain.start = -1;
        brain.target = -1;
        brain.targetCode = 0;
        brain.planPass = -1;
        for (int q = 0; q <= MAX_PLAYERS; ++q) {
            brain.shotDirection[q] = DIR_NONE;
            brain.shotNoticed[q] = false;
        }
    }
}

int computerAction(int p) {
    const int kind = computerLevel[p];
    if (kind == LEVEL_RANDOM_KEYS) return draw(RANDOM_KEYS_PACE) == 0 ? 1 + draw(ACTIONS) : ACTION_NONE;
    if (kind < LEVEL_EASY || kind > LEVEL_HARD) return ACTION_NONE;
    Brain& brain = brains[p];
    ++brain.polls;
    if (brain.cooldown > 0) {
        --brain.cooldown;
        return ACTION_NONE;
    }
    const Level& level = LEVELS[kind];
    const int action = decide(brain, level, p);
    if (action != ACTION_NONE) brain.cooldown = level.pace - 1 + draw(level.paceJitter + 1);
    return action;
}

}  // namespace zandrovia
