#include "platform/threads.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace pindora {

void lowerThisThreadsPriority() {
#if defined(__linux__)
  // On Linux a nice value belongs to the thread named, not the process. 10:
  // about a tenth of a core's time while the frame wants it.
  const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
  ::setpriority(PRIO_PROCESS, tid, 10);
#endif
}

}  // namespace pindora
