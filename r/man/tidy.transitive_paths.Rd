\name{tidy.transitive_paths}
\alias{tidy.transitive_paths}
\alias{glance.transitive_paths}
\alias{tidy.loop_distribution}
\alias{glance.loop_distribution}
\title{Tidy Tables of the Results}
\description{
  The \code{tidy()} and \code{glance()} methods of the generics package
  (which broom re-exports), registered when it is loaded: \code{tidy()}
  gives one row per length, \code{glance()} one row per analysis, so that
  the results of many groups bind into one table.
}
\usage{
\method{tidy}{transitive_paths}(x, table = c("summary", "null", "paths", "individuals"), \dots)

\method{glance}{transitive_paths}(x, \dots)

\method{tidy}{loop_distribution}(x, \dots)

\method{glance}{loop_distribution}(x, \dots)
}
\arguments{
  \item{x}{a \code{transitive_paths} or \code{loop_distribution} object.}
  \item{table}{which table, as in \code{\link{as.data.frame.transitive_paths}}.}
  \item{\dots}{ignored.}
}
\details{
  A tibble where the tibble package is installed, else a data frame. The
  result of a group read by \code{\link{read_groups}} has the group's name
  in a first column, \code{group}.

  \code{glance()} of \code{transitive_paths} gives \code{species} (the
  number), \code{fill}, \code{paths} (found, listed or not),
  \code{longest} (the longest length with a path observed), \code{input},
  \code{rule}, \code{iterations} and \code{seed}, and what else the
  analysis has of one value (the generator, the null model, the p-value
  over every length). That of \code{loop_distribution} gives
  \code{species}, \code{cell_theta}, \code{iterations} and \code{seed}.
}
\value{A tibble or a data frame.}
\seealso{\code{\link{transitive_paths}}, \code{\link{read_groups}}}
\examples{
if (requireNamespace("generics", quietly = TRUE)) {
  m <- matrix(0, 4, 4, dimnames = list(letters[1:4], letters[1:4]))
  m[upper.tri(m)] <- 1
  r <- transitive_paths(m, iterations = 100, seed = 1, threads = 1)
  generics::tidy(r)
  generics::tidy(r, "individuals")
  generics::glance(r)
}
}
\keyword{manip}
