/*
 * A thread that takes no signals.  An interrupt, a hang-up or a broken pipe
 * belongs to the thread that scans, whose handlers stop the page; a helper
 * thread (write-back, compression) must never be the one that receives it.
 */
#ifndef HOST_BASE_SIGNAL_FREE_THREAD_H
#define HOST_BASE_SIGNAL_FREE_THREAD_H

#include <signal.h>

#include <thread>
#include <utility>

namespace host {

// Starts `body` on a thread of its own with every signal blocked; the
// caller's own mask is as it was afterwards, also when std::thread throws.
template <class Body>
std::thread signalFreeThread(Body&& body) {
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    struct Restore {
        const sigset_t& mask;
        ~Restore() { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }
    } restore{before};
    return std::thread(std::forward<Body>(body));
}

}   // namespace host

#endif
