// SPDX-License-Identifier: GPL-2.0-or-later
// match_sequences.h: the parts of a match that wait: its set-up and opening, the exit
// prompt and the closing frames. display/ draws each step; here are the loops, the
// music that paces them and the keys they take or throw away.
//
//   setUpMatch();          // 40 columns, records and timers
//   showMatchIntro();      // panel, frames, "Press any key", animation, 3-2-1, "GO !!"
//   runMainLoop();         // game/main_loop.h: askToLeave on Esc, runMatchEnd once won
#pragma once

namespace zandrovia {

// A cleared 40-column screen, then every record and counter as a match begins (setUpMatchRecords).
void setUpMatch();

// The opening of a match, on the screen setUpMatch left: panel and frames, "Press any
// key" until a key comes, the windows opening, the labels (a computer's with its level
// below), 3-2-1 and "GO !!".
void showMatchIntro();

// Flashes the exit prompt until Y, S or N: true for Y or S, with the match screen closed;
// false for N, with the prompt taken away. Other keys are swallowed.
bool askToLeave();
bool askingToLeave();                   // the exit question stands, waiting for its answer

// The close of a won match: 370 steps in which the frames shut over the windows, the
// winner text keeps flashing and keys are thrown away; then closeMatchScreen().
void runMatchEnd();

}  // namespace zandrovia
