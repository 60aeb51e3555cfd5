\name{read_groups}
\alias{read_groups}
\alias{print.observed_group}
\alias{print.observed_groups}
\alias{as.data.frame.observed_groups}
\title{Read a Folder of Observations, One Group per File}
\description{
  Reads files of observations (0/1 matrices, win counts, contest lists),
  each the observations of one group, with the readers and the messages of
  the project's batch commands, into a named list that the analyses take
  group by group, or into one long table.
}
\usage{
read_groups(path, input = c("auto", "matrix", "counts", "edges"),
            rule = c("majority", "any"), as = c("list", "table"),
            keep_going = FALSE, pattern = "\\\\.(csv|tsv|txt)$")

\method{as.data.frame}{observed_groups}(x, row.names = NULL, optional = FALSE, \dots)
}
\arguments{
  \item{path}{files or folders; a folder gives its files whose names match
    \code{pattern}, in the order of their names.}
  \item{input}{the form of every file: \code{"auto"} (the default) reads
    each as the first form it reads as, in the order matrix, counts,
    edges, and refuses a file that reads as none with the message of the
    reader that got furthest into it.}
  \item{rule}{how win counts and contests become the matrix, as in
    \code{\link{dominance_matrix}}.}
  \item{as}{\code{"list"}, the groups; \code{"table"}, the long table of
    \code{as.data.frame()}.}
  \item{keep_going}{\code{FALSE}: a file that does not read stops the call
    with the reader's message; \code{TRUE}: it is left out with a warning
    of that message.}
  \item{pattern}{the file names taken from a folder (a regular expression,
    in any letter case).}
  \item{x}{the groups.}
  \item{row.names, optional, \dots}{as for \code{as.data.frame}; ignored.}
}
\details{
  The layouts are those of the batch commands: separators by comma,
  semicolon, tab or blanks, with or without names, a spreadsheet's export
  (byte-order mark, CR LF, trailing separators), a header of column words
  for contests (\code{winner}, \code{loser}, \code{count}, \dots). A
  message gives the file, line and column: \code{site4.csv:3:13: expected 3
  cells as in line 2, found 2}. Each group is named by its file's name
  without folder and extension; two files of one name are an error.
}
\value{
  With \code{as = "list"}, an object of class \code{observed_groups}: a
  named list of \code{observed_group}s, each a list of \code{name},
  \code{file}, \code{form} (\code{"matrix"}, \code{"counts"} or
  \code{"edges"}), \code{rule} (\code{NULL} for a matrix), \code{matrix}
  (the 0/1 competition matrix) and \code{wins} (the win counts: the counts
  read, the contests summed per pair, or the 0/1 cells). Each is what
  \code{\link{transitive_paths}} and \code{\link{dominance_matrix}} take as
  it is; the result of \code{transitive_paths} keeps the group's name.

  With \code{as = "table"}, a data frame of \code{group}, \code{form},
  \code{winner}, \code{loser} and \code{count}: one row per ordered pair of
  different individuals of each group, 0 counts included, so that every
  individual stays. A group's rows give its matrix back through
  \code{dominance_matrix(rows, input = "edges", ids = unique(rows$winner))},
  except for a 0/1 matrix with both cells of a pair 1, which the majority
  rule reads as a tie: analyse such groups from the list.
}
\seealso{\code{\link{transitive_paths}}, \code{\link{tidy.transitive_paths}}}
\examples{
folder <- system.file("extdata", "sites", package = "hierarchies")
groups <- read_groups(folder, keep_going = TRUE)
groups
results <- lapply(groups, transitive_paths, iterations = 200, seed = 1,
                  threads = 1)
if (requireNamespace("generics", quietly = TRUE)) {
  do.call(rbind, unname(lapply(results, generics::glance)))
}
head(read_groups(folder, as = "table", keep_going = TRUE))
}
\keyword{file}
