# Numbers as the print methods show them.

# Counts in full, never in scientific notation.
number_texts <- function(x) vapply(as.double(x), number_text, character(1))

# Each number in the form that suits it: 0.4978 beside 6.272e-07.
each_formatted <- function(x, digits) vapply(x, format, character(1), digits = digits)

# A seed in full: a philox seed beyond 2^53 is kept as its digits.
seed_text <- function(seed) if (is.character(seed)) seed else number_text(seed)

threads_text <- function(threads) if (threads == 1L) "1 thread" else paste(threads, "threads")

# P-values as format.pval() writes them, each on its own (so that 0.0004 and
# 0.5 keep their own form).
p_value_text <- function(p, digits) {
  vapply(p, function(value) format.pval(value, digits = digits, scientific = FALSE), character(1))
}
