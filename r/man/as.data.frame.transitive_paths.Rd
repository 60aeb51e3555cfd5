\name{as.data.frame.transitive_paths}
\alias{as.data.frame.transitive_paths}
\alias{as.data.frame.loop_distribution}
\alias{as_tibble.transitive_paths}
\alias{as_tibble.loop_distribution}
\title{The Results as Data Frames and Tibbles}
\description{
  The tables of both analyses for the code that works with data frames:
  \code{as.data.frame()} and, when the tibble package is installed,
  \code{tibble::as_tibble()}.
}
\usage{
\method{as.data.frame}{transitive_paths}(x, row.names = NULL, optional = FALSE, \dots,
      table = c("summary", "null", "paths", "individuals"))

\method{as.data.frame}{loop_distribution}(x, row.names = NULL, optional = FALSE, \dots)

\method{as_tibble}{transitive_paths}(x, \dots,
      table = c("summary", "null", "paths", "individuals"))

\method{as_tibble}{loop_distribution}(x, \dots)
}
\arguments{
  \item{x}{a \code{transitive_paths} or \code{loop_distribution} object.}
  \item{row.names}{\code{NULL} or row names for the table.}
  \item{optional}{ignored: the columns have their names.}
  \item{\dots}{for \code{as_tibble}, passed to \code{tibble::as_tibble};
    else ignored.}
  \item{table}{which table of a \code{transitive_paths} object:
    \code{"summary"} (one row per path length), \code{"null"} (the null
    distribution), \code{"paths"} (the observed paths as a long table) or
    \code{"individuals"} (one row per species: the paths it heads and
    belongs to and its place on the longest path).}
}
\details{
  Every column has a lower-case name. The long table of the paths has one
  row per species of a listed path: \code{path}, the path's number in the
  order of the search (the index in \code{x$paths}); \code{length}, its
  length; \code{rank}, the species' place in the dominance order (1
  beats all the others); and \code{species}, its name. For a
  \code{loop_distribution} the table is \code{x$distribution}.
}
\value{A data frame, or a tibble.}
\seealso{\code{\link{tidy.transitive_paths}} for \code{tidy()} and
  \code{glance()}; \code{\link{transitive_paths}}, \code{\link{loop_distribution}}}
\examples{
m <- matrix(0, 4, 4, dimnames = list(letters[1:4], letters[1:4]))
m[upper.tri(m)] <- 1
r <- transitive_paths(m, iterations = 100, seed = 1, threads = 1)
as.data.frame(r)
paths <- as.data.frame(r, table = "paths")
paths[paths$length == 2, ]
# The species at the top of each path:
paths$species[paths$rank == 1]
}
\keyword{manip}
