# The results as the tidy tables R code works with: as.data.frame() and, when
# tibble is installed, as_tibble() for both analyses, and the long table of
# the observed paths, one row per species of a path.

# path: the path's number in the order of the search; length: L; rank: the
# species' place in the path's dominance order (1 beats all the others);
# species: its name.
paths_table <- function(paths) {
  sizes <- lengths(paths)
  data.frame(path = rep(seq_along(paths), sizes), length = rep(sizes - 1L, sizes), rank = sequence(sizes),
             species = as.character(unlist(paths, use.names = FALSE)))
}

as.data.frame.transitive_paths <- function(x, row.names = NULL, optional = FALSE, ...,
                                           table = c("summary", "null", "paths", "individuals")) {
  table <- one_of(table, c("summary", "null", "paths", "individuals"), "table", sys.call())
  frame <- switch(table, summary = x$summary, null = x$null, paths = paths_table(x$paths),
                  individuals = x$individuals)
  if (!is.null(row.names)) rownames(frame) <- row.names
  frame
}

as.data.frame.loop_distribution <- function(x, row.names = NULL, optional = FALSE, ...) {
  frame <- x$distribution
  if (!is.null(row.names)) rownames(frame) <- row.names
  frame
}

# Registered for tibble's generic when tibble is installed (NAMESPACE).
as_tibble.transitive_paths <- function(x, ..., table = c("summary", "null", "paths", "individuals")) {
  tibble::as_tibble(as.data.frame(x, table = table), ...)
}

as_tibble.loop_distribution <- function(x, ...) tibble::as_tibble(as.data.frame(x), ...)
