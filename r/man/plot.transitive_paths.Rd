\name{plot.transitive_paths}
\alias{plot.transitive_paths}
\alias{autoplot.transitive_paths}
\title{Plot the Null Distributions of Transitive Paths}
\description{
  Draws one panel per path length: the null distribution as bars (the
  probability of each number of paths in a random matrix), the observed
  number \code{m} as a line, and \code{m} and its p-value written beside it,
  above the bars, always inside the panel. With \code{type = "matrix"},
  the observed matrix as a heat map ordered by the hierarchy.
  \code{autoplot} draws the null distributions with ggplot2.
}
\usage{
\method{plot}{transitive_paths}(x, which = NULL, main = NULL, sub = NULL,
     xlab = NULL, ylab = NULL, col = NULL, border = "grey30",
     col.observed = "red", las = par("las"), cex.axis = par("cex.axis"),
     type = c("null", "matrix"), \dots)

\method{autoplot}{transitive_paths}(object, which = NULL, fill = "grey70",
     colour = "grey30", observed_colour = "red", \dots)
}
\arguments{
  \item{x, object}{a \code{transitive_paths} object.}
  \item{which}{the path lengths to draw. By default every length except
    those whose panel would show nothing: \code{m = 0} and no path in any
    random matrix (a matrix of many species has many such lengths); when
    lengths are left out, a line under the panels says which.}
  \item{main, sub}{the title and subtitle: of the panel when one length is
    drawn, else of the whole figure (each panel is then titled
    \dQuote{L = \eqn{L}}).}
  \item{xlab, ylab}{the axis labels of every panel (by default
    \dQuote{paths in a random matrix} and \dQuote{probability}; for the
    matrix, \dQuote{dominated} and \dQuote{dominant}).}
  \item{col, border}{the fill and border colours of the bars (by default
    grey); for the matrix, the colours of 0 and of 1 (by default white and
    dark grey; one colour is that of 1) and of the frame.}
  \item{col.observed}{the colour of the line at \code{m} and its label.}
  \item{type}{\code{"null"}, the null distributions; \code{"matrix"}, the
    observed matrix as a heat map, row \code{i}, column \code{j} dark where
    \code{i} dominates \code{j}, the species in their \code{place} on the
    longest path (see \code{individuals} in \code{\link{transitive_paths}})
    and those off it after, by the paths they head. A strict hierarchy shows
    as every dark cell above the diagonal.}
  \item{fill, colour, observed_colour}{in \code{autoplot}, the fill and
    outline of the bars and the colour of the line at \code{m} and its
    label.}
  \item{las, cex.axis}{the style and size of the axis labels, as in
    \code{\link[graphics]{par}}.}
  \item{\dots}{further graphical parameters for each panel, passed to
    \code{\link[graphics]{plot.default}} (\code{cex.lab}, \code{cex.main},
    \code{font.main}, \dots), or to \code{\link[graphics]{image}} for the
    matrix. In \code{autoplot}, none is taken: any other argument is an
    error, and what else is to change goes on with ggplot2's layers, scales,
    \code{labs()} and themes.}
}
\details{
  One length (\code{which = 2}) draws into the current figure like any
  plot, so \code{par(mfrow = c(1, 2))} puts two analyses side by side.
  Several lengths fill a grid of their own on a new page and leave the
  device's \code{par()} as it was. The p-value written beside \code{m} is
  \code{p_value}, \code{(n_at_least_m + 1) / (iterations + 1)}. The label
  goes on the side of the line with room for it, and is made smaller when
  the panel is narrower than the label, so that it always lies inside the
  panel. The count axes have whole-number ticks only.

  \code{autoplot} (when ggplot2 is installed) returns a ggplot object, one
  facet per length, to which themes, scales and \code{labs()} apply; the
  label of \code{m} sits in the panel's top corner away from the line, and
  the count axes have whole-number breaks.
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
plot(r, type = "matrix")
if (requireNamespace("ggplot2", quietly = TRUE)) ggplot2::autoplot(r, fill = "steelblue")
}
\keyword{hplot}
