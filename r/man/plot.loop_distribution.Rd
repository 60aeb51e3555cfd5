\name{plot.loop_distribution}
\alias{plot.loop_distribution}
\title{Plot the Distributions of Loops}
\description{
  Draws one small panel per loop length, in a grid: the probability of each
  number of loops in a random matrix as bars, over the numbers that
  occurred.
}
\usage{
\method{plot}{loop_distribution}(x, \dots)
}
\arguments{
  \item{x}{a \code{loop_distribution} object.}
  \item{\dots}{further graphical parameters, passed to \code{plot} for each
    panel.}
}
\value{\code{x}, invisibly.}
\seealso{\code{\link{loop_distribution}}}
\examples{
plot(loop_distribution(5, iterations = 300, theta = 0.6, threads = 1))
}
\keyword{hplot}
