// What the machine offers a listing: its physical memory in bytes, for
// systems without /proc/meminfo (sysconf on POSIX systems, the memory status
// on Windows).
#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <Rcpp.h>

// [[Rcpp::export(.physical_memory)]]
double physical_memory() {
#if defined(_WIN32)
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return R_PosInf;
  return static_cast<double>(status.ullTotalPhys);
#else
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return R_PosInf;
  return static_cast<double>(pages) * static_cast<double>(page_size);
#endif
}
