// The processor placement calls of the parallel engine, which WebAssembly
// does not have: every one fails, so the engine leaves its threads where
// they are (it goes on without placement when these fail).
#include <cerrno>
#include <sched.h>

extern "C" {
int sched_getaffinity(pid_t, size_t, cpu_set_t*) { errno = ENOSYS; return -1; }
int sched_setaffinity(pid_t, size_t, const cpu_set_t*) { errno = ENOSYS; return -1; }
int sched_getcpu(void) { errno = ENOSYS; return -1; }
int __sched_cpucount(size_t, const cpu_set_t*) { return 0; }
}
