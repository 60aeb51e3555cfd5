\name{plot.transitive_paths}
\alias{plot.transitive_paths}
\title{Plot the Null Distributions of Transitive Paths}
\description{
  Draws one small panel per path length, in a grid: the null distribution as
  bars (the probability of each number of paths in a random matrix), the
  observed number \eqn{M} as a red line, and \eqn{M} and P(=>M) written
  beside it, above the bars.
}
\usage{
\method{plot}{transitive_paths}(x, \dots)
}
\arguments{
  \item{x}{a \code{transitive_paths} object.}
  \item{\dots}{further graphical parameters, passed to \code{plot} for each
    panel.}
}
\value{\code{x}, invisibly.}
\seealso{\code{\link{transitive_paths}}}
\examples{
m <- matrix(0, 4, 4)
m[upper.tri(m)] <- 1
m[1, 4] <- 0
plot(transitive_paths(m, iterations = 300, threads = 1))
}
\keyword{hplot}
