// The end signals of a Unix session, recorded for the message queues and long start-up steps.
#include <signal.h>

#include <atomic>

#include "platform/host.h"
#include "platform/win32/backends.h"

namespace platform::host {
namespace {

// Lock-free atomics are the only shared state a signal handler may touch.
std::atomic<int> g_endSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnEndSignal(int number) {
  int none = 0;
  g_endSignal.compare_exchange_strong(none, number);
}

}  // namespace

void CatchEndSignals() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // Restarted system calls: the flag is polled, so no read or wait has to fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : {SIGTERM, SIGINT, SIGHUP}) {
      // A hang-up ignored by whoever started us (nohup) stays ignored.
      struct sigaction inherited {};
      if (number == SIGHUP && sigaction(number, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN) continue;
      sigaction(number, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

bool EndRequested() { return g_endSignal.load(std::memory_order_relaxed) != 0; }

}  // namespace platform::host

void platform::win32::RequestEnd() {
  int none = 0;
  host::g_endSignal.compare_exchange_strong(none, SIGTERM);
}
