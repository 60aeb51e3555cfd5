# tidy() and glance() of the generics package (re-exported by broom), and
# registered when it is loaded: one row per length of an analysis, and one
# row per analysis, so that the results of many groups bind into one table.
# A result of a group read by read_groups() carries the group's name in a
# first column.

as_table <- function(frame) {
  if (requireNamespace("tibble", quietly = TRUE)) tibble::as_tibble(frame) else frame
}

with_group <- function(frame, group) {
  if (is.null(group)) return(frame)
  cbind(data.frame(group = rep(group, nrow(frame))), frame)
}

# The scalar facts of a result that glance() shows when the analysis has them.
run_facts <- function(x, names) {
  facts <- x[intersect(names, names(x))]
  facts[vapply(facts, function(value) length(value) == 1L, logical(1))]
}

tidy.transitive_paths <- function(x, table = c("summary", "null", "paths", "individuals"), ...) {
  as_table(with_group(as.data.frame(x, table = table), x$group))
}

glance.transitive_paths <- function(x, ...) {
  s <- x$summary
  observed <- s$length[s$m > 0]
  frame <- data.frame(species = length(x$species), fill = x$fill, paths = x$paths_found,
                      longest = if (length(observed)) max(observed) else 0L,
                      input = x$input, rule = if (is.null(x$rule)) NA_character_ else x$rule,
                      iterations = x$iterations, seed = x$seed)
  # What the analysis adds where it has it: the generator, the null model and
  # the p-value over every length.
  extra <- run_facts(x, c("generator", "null_model", "p_global"))
  if (length(extra)) frame <- cbind(frame, as.data.frame(extra))
  as_table(with_group(frame, x$group))
}

tidy.loop_distribution <- function(x, ...) as_table(x$distribution)

glance.loop_distribution <- function(x, ...) {
  frame <- data.frame(species = x$species, cell_theta = x$cell_theta, iterations = x$iterations, seed = x$seed)
  extra <- run_facts(x, c("generator"))
  if (length(extra)) frame <- cbind(frame, as.data.frame(extra))
  as_table(frame)
}
