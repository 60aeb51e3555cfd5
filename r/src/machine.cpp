// What the machine offers a listing: its physical memory in bytes, for
// systems without /proc/meminfo.
#include <Rcpp.h>

#include <unistd.h>

// [[Rcpp::export(.physical_memory)]]
double physical_memory() {
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return R_PosInf;
  return static_cast<double>(pages) * static_cast<double>(page_size);
}
