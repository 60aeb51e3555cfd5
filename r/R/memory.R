# The listing of the observed paths lives in memory, first in the compiled
# core as vectors of species numbers, then in R as integer and character
# vectors side by side: max_paths is refused when what it would list cannot
# fit, before anything is computed, instead of failing halfway through.

# Bytes of memory at the peak of the listing for paths of up to `size`
# species, with room to spare (measured on x86-64: 460 MB for the 1048555
# paths of a complete hierarchy of 20 species, 10 species a path on average).
listing_bytes <- function(paths, size) paths * (200 + 24 * size)

# The memory the machine has free for it: MemAvailable where /proc/meminfo
# tells it, else the physical memory.
available_memory <- function() {
  info <- if (file.exists("/proc/meminfo")) tryCatch(readLines("/proc/meminfo"), error = function(e) character(0))
  line <- grep("^MemAvailable:", info, value = TRUE)
  if (length(line) == 1L) {
    kilobytes <- suppressWarnings(as.numeric(sub("^MemAvailable: *([0-9]+) kB$", "\\1", line)))
    if (!is.na(kilobytes)) return(kilobytes * 1024)
  }
  .physical_memory()
}

bytes_text <- function(bytes) {
  units <- c("bytes", "kB", "MB", "GB", "TB", "PB")
  power <- max(0, min(length(units) - 1, floor(log(max(bytes, 1), 1000))))
  paste(format(bytes / 1000^power, digits = 3), units[[power + 1]])
}

# Refuses a max_paths whose listing would not fit. The bound from the species
# count alone (2^N - N - 1 paths of up to N species) settles most cases at
# once; beyond it the observed paths are counted first (a few seconds for a
# complete hierarchy of 32 species) and the paths that are there decide.
check_listing_memory <- function(cells, max_paths, call, available = available_memory()) {
  n <- nrow(cells)
  if (listing_bytes(min(max_paths, 2^n - n - 1), n) <= available) return(invisible(TRUE))
  counts <- .observed_path_counts(cells)
  found <- sum(counts)
  size <- if (found > 0) max(which(counts > 0)) + 1 else 0
  listed <- min(max_paths, found)
  if (listing_bytes(listed, size) <= available) return(invisible(TRUE))
  most <- floor(available / listing_bytes(1, size))
  stop_input(call, "max_paths = ", number_text(max_paths), " would list ", number_text(listed), " of the ",
             number_text(found), " strongly transitive paths, about ", bytes_text(listing_bytes(listed, size)),
             " of memory, more than the ", bytes_text(available), " available; choose a max_paths of at most ",
             number_text(most), " (the counts M take every path whatever max_paths is)")
}
