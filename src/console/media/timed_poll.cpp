// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/media/timed_poll.h"

#include <ctime>

#ifdef __linux__
#include <sys/timerfd.h>
#endif

namespace zandrovia {

int timedPoll(pollfd* files, int count, double seconds) {
    if (seconds < 0) seconds = 0;
    timespec timeout{time_t(seconds), long((seconds - double(time_t(seconds))) * 1e9)};
#ifdef __linux__
    static const int timer = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    itimerspec at{};
    at.it_value = timeout;
    // A zero timer would be off, not due: a wait already over only looks.
    if (timer >= 0 && count < TIMED_POLL_FILES && (timeout.tv_sec > 0 || timeout.tv_nsec > 0) &&
        ::timerfd_settime(timer, 0, &at, nullptr) == 0) {
        pollfd all[TIMED_POLL_FILES];
        for (int i = 0; i < count; ++i) all[i] = files[i];
        all[count] = {timer, POLLIN, 0};
        timespec guard{timeout.tv_sec + 1, timeout.tv_nsec};  // the timer ends it
        int n = ::ppoll(all, nfds_t(count + 1), &guard, nullptr);
        for (int i = 0; i < count; ++i) files[i].revents = all[i].revents;
        // Not read: setting the timer again clears its expiry, and every timed wait sets it.
        if (n > 0 && (all[count].revents & POLLIN)) --n;
        return n;
    }
#endif
    return ::ppoll(files, nfds_t(count), &timeout, nullptr);
}

}  // namespace zandrovia
