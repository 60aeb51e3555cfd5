# read_groups(): the files of a season's field work, one group each, read by
# the readers the batch commands use (the same forms, rules and messages):
# a 0/1 matrix, win counts or a contest list in any of the layouts they take,
# each file as the form it is in with input = "auto". The groups come as a
# named list that the analyses take one by one, or as one long table.

# The files of `path`: each a file, or a folder whose files matching
# `pattern` are taken in the order of their names.
group_files <- function(path, pattern, call) {
  if (!is.character(path) || length(path) == 0L || anyNA(path)) {
    stop_input(call, "'path' must name files or folders of observations")
  }
  files <- character(0)
  for (p in path) {
    if (dir.exists(p)) {
      found <- list.files(p, pattern = pattern, ignore.case = TRUE, full.names = TRUE)
      found <- found[!dir.exists(found)]
      if (length(found) == 0L) stop_input(call, "the folder ", p, " holds no file matching \"", pattern, "\"")
      files <- c(files, found[order(basename(found), method = "radix")])
    } else if (file.exists(p)) {
      files <- c(files, p)
    } else {
      stop_input(call, p, ": no such file or folder")
    }
  }
  files
}

# The group of a file: its name without folder and extension.
group_name <- function(file) sub("\\.[^.]*$", "", basename(file))

read_one_group <- function(file, input, rule) {
  bytes <- readBin(file, "raw", n = max(file.size(file), 0))
  read <- .read_observations(bytes, file, input, rule)
  # The readers name the batch commands' option; here it is the argument.
  if (!is.null(read$error)) return(list(error = gsub("with --input (\\w+)", "with input = \"\\1\"", read$error)))
  names <- read$names
  cells <- read$cells
  wins <- read$wins
  dimnames(cells) <- list(names, names)
  dimnames(wins) <- list(names, names)
  structure(list(name = group_name(file), file = file, form = read$form,
                 rule = if (read$form == "matrix") NULL else read$rule, matrix = cells, wins = wins),
            class = "observed_group")
}

read_groups <- function(path, input = c("auto", "matrix", "counts", "edges"), rule = c("majority", "any"),
                        as = c("list", "table"), keep_going = FALSE, pattern = "\\.(csv|tsv|txt)$") {
  call <- match.call()
  if (missing(path)) stop_input(call, "'path' is missing: give a folder, or the files, of observations")
  input <- one_of(input, c("auto", "matrix", "counts", "edges"), "input", call)
  rule <- one_of(rule, c("majority", "any"), "rule", call)
  as <- one_of(as, c("list", "table"), "as", call)
  if (!isTRUE(keep_going) && !isFALSE(keep_going)) stop_input(call, "'keep_going' must be TRUE or FALSE")
  files <- group_files(path, pattern, call)
  names <- group_name(files)
  twice <- names[duplicated(names)]
  if (length(twice)) {
    stop_input(call, "two files would be one group, \"", twice[[1L]], "\": ",
               paste(files[names == twice[[1L]]], collapse = " and "), "; name the files apart")
  }
  groups <- list()
  for (file in files) {
    group <- read_one_group(file, input, rule)
    if (!inherits(group, "observed_group")) {
      # The reader's line: FILE:LINE:COLUMN: what was expected and found.
      if (!keep_going) {
        stop_input(call, group$error, "\n(keep_going = TRUE leaves out the files that do not read)")
      }
      warning(simpleWarning(paste0(group$error, "; left out"), call))
      next
    }
    groups[[group$name]] <- group
  }
  if (length(groups) == 0L) stop_input(call, "no file of 'path' reads as observations")
  groups <- structure(groups, class = "observed_groups")
  if (as == "table") as.data.frame(groups) else groups
}

# One row per ordered pair of different individuals of each group, with its
# count of wins (0 included, so that every individual stays); the 0/1
# matrices of the list give their cells as counts.
as.data.frame.observed_groups <- function(x, row.names = NULL, optional = FALSE, ...) {
  rows <- lapply(x, function(group) {
    n <- nrow(group$wins)
    pairs <- which(diag(n) == 0, arr.ind = TRUE)
    pairs <- pairs[order(pairs[, 1L], pairs[, 2L]), , drop = FALSE]
    ids <- rownames(group$wins)
    data.frame(group = group$name, form = group$form, winner = ids[pairs[, 1L]], loser = ids[pairs[, 2L]],
               count = group$wins[pairs])
  })
  frame <- do.call(rbind, unname(rows))
  if (!is.null(row.names)) rownames(frame) <- row.names
  frame
}

print.observed_group <- function(x, ...) {
  cat("Group ", x$name, " (", x$file, "): ", nrow(x$matrix), " species, read as ", x$form,
      if (!is.null(x$rule)) paste0(" by the ", x$rule, " rule"), "\n", sep = "")
  print(x$matrix, ...)
  invisible(x)
}

print.observed_groups <- function(x, ...) {
  cat(length(x), if (length(x) == 1L) " group" else " groups", " of observations:\n", sep = "")
  shown <- data.frame(group = names(x), species = vapply(x, function(g) nrow(g$matrix), integer(1)),
                      form = vapply(x, `[[`, character(1), "form"),
                      file = basename(vapply(x, `[[`, character(1), "file")))
  print(shown, row.names = FALSE)
  invisible(x)
}
