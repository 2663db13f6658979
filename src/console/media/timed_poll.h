// SPDX-License-Identifier: GPL-2.0-or-later
// timed_poll.h: a wait on files that ends on its moment. A poll's own timeout may end
// later by a thousandth of its length (58 us on a rest of 58 ms); a timer on a file of
// its own has no such slack, so the waits of music need no spin.
//
//   int n = timedPoll(files, 2, seconds);   // as poll: how many files are ready, 0 at the moment
#pragma once

#include <poll.h>

namespace zandrovia {

inline constexpr int TIMED_POLL_FILES = 4;       // files a call may wait on at most
int timedPoll(pollfd* files, int count, double seconds);

}  // namespace zandrovia
