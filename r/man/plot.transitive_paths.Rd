\name{plot.transitive_paths}
\alias{plot.transitive_paths}
\alias{autoplot.transitive_paths}
\title{Plot the Null Distributions of Transitive Paths}
\description{
  Draws one panel per path length: the null distribution as bars (the
  probability of each number of paths in a random matrix), the observed
  number \eqn{M} as a line, and \eqn{M} and its p-value written beside it,
  above the bars. \code{autoplot} draws the same panels with ggplot2.
}
\usage{
\method{plot}{transitive_paths}(x, which = NULL, main = NULL, sub = NULL,
     xlab = "paths in a random matrix", ylab = "probability",
     col = "grey70", border = "grey30", col.observed = "red",
     las = par("las"), cex.axis = par("cex.axis"), \dots)

\method{autoplot}{transitive_paths}(object, which = NULL, \dots)
}
\arguments{
  \item{x, object}{a \code{transitive_paths} object.}
  \item{which}{the path lengths to draw. By default every length except
    those whose panel would show nothing: \eqn{M = 0} and no path in any
    random matrix (a matrix of many species has many such lengths); when
    lengths are left out, a line under the panels says which.}
  \item{main, sub}{the title and subtitle: of the panel when one length is
    drawn, else of the whole figure (each panel is then titled
    \dQuote{L = \eqn{L}}).}
  \item{xlab, ylab}{the axis labels of every panel.}
  \item{col, border}{the fill and border colours of the bars.}
  \item{col.observed}{the colour of the line at \eqn{M} and its label.}
  \item{las, cex.axis}{the style and size of the axis labels, as in
    \code{\link[graphics]{par}}.}
  \item{\dots}{further graphical parameters for each panel, passed to
    \code{\link[graphics]{plot.default}} (\code{cex.lab}, \code{cex.main},
    \code{font.main}, \dots). In \code{autoplot}, ignored.}
}
\details{
  One length (\code{which = 2}) draws into the current figure like any
  plot, so \code{par(mfrow = c(1, 2))} puts two analyses side by side.
  Several lengths fill a grid of their own on a new page and leave the
  device's \code{par()} as it was. The p-value written beside \eqn{M} is
  \code{p_value}, \code{(n_at_least_m + 1) / (iterations + 1)}.

  \code{autoplot} (when ggplot2 is installed) returns a ggplot object, one
  facet per length, to which themes, scales and \code{labs()} apply.
}
\value{\code{plot}: \code{x}, invisibly. \code{autoplot}: a ggplot object.}
\seealso{\code{\link{transitive_paths}}}
\examples{
m <- matrix(0, 4, 4)
m[upper.tri(m)] <- 1
m[1, 4] <- 0
r <- transitive_paths(m, iterations = 300, seed = 1, threads = 1)
plot(r, main = "A near hierarchy of four species")
plot(r, which = 1, col = "steelblue", las = 1, xlab = "pairs ordered")
if (requireNamespace("ggplot2", quietly = TRUE)) ggplot2::autoplot(r)
}
\keyword{hplot}
