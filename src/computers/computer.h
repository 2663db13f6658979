// SPDX-License-Identifier: GPL-2.0-or-later
// computer.h: computer players. A computer plays by the rules of the match only: at each
// poll of a pass it may choose one action of its own (up, right, down, left, fire), and
// dispatchKey carries it out exactly as if that player's bound key had been polled. It
// never reads the keyboard and draws from a random sequence of its own, so a seeded run
// with the same computers is the same match every time.
//
//   computerLevel[2] = LEVEL_HARD;      // match/state.h
//   seedComputers(randomSeed());        // once per run, from the run's seed
//   setUpMatch(); resetComputers();     // runMainLoop resets them itself
//   int action = computerAction(2);     // in dispatchKey, once per poll
//
// How a computer plays, each level in its own measure (the table LEVELS in computer.cpp):
// it keeps to a pace of actions like a person's fingers; it steps out of the line of a
// bullet in flight and out of the Orb's way; it shoots an opponent in its line of fire
// (over water, not through items) and otherwise walks a shortest way, found over the
// Board with bricks as a longer way that it shoots open, to the best item or to a cell
// from which an opponent can be shot. As a match goes on it hunts harder and dodges less,
// so that a match between computers always comes to an end.
#pragma once

#include <cstdint>

namespace zandrovia {

inline constexpr int ACTION_NONE = 0;

bool isComputer(int p);             // computerLevel[p] is not LEVEL_KEYBOARD

// Starts the computers' own random sequence; the same seed gives the same choices.
void seedComputers(double seed);

uint64_t computerRandomState();     // where their random sequence stands (fingerprints of replays)

// Every computer forgets what it planned and saw in the match before; a new match
// begins with this.
void resetComputers();

// The action living computer p takes in this poll, ACTION_UP..ACTION_FIRE, or
// ACTION_NONE; asked once per poll, in player order, as keys are dispatched.
int computerAction(int p);

}  // namespace zandrovia
