\name{plot.loop_distribution}
\alias{plot.loop_distribution}
\alias{autoplot.loop_distribution}
\title{Plot the Distributions of Loops}
\description{
  Draws one panel per loop length: the probability of each number of loops
  in a random matrix as bars, over the numbers that occurred.
  \code{autoplot} draws the same panels with ggplot2.
}
\usage{
\method{plot}{loop_distribution}(x, which = NULL, main = NULL, sub = NULL,
     xlab = "loops in a matrix", ylab = "probability", col = "grey70",
     border = "grey30", las = par("las"), cex.axis = par("cex.axis"), \dots)

\method{autoplot}{loop_distribution}(object, which = NULL, fill = "grey70",
     colour = "grey30", \dots)
}
\arguments{
  \item{x, object}{a \code{loop_distribution} object.}
  \item{which}{the loop lengths to draw. By default every length with a
    loop in some random matrix; when lengths are left out, a line under the
    panels says which.}
  \item{main, sub}{the title and subtitle: of the panel when one length is
    drawn, else of the whole figure.}
  \item{xlab, ylab}{the axis labels of every panel.}
  \item{col, border}{the fill and border colours of the bars.}
  \item{las, cex.axis}{the style and size of the axis labels.}
  \item{fill, colour}{in \code{autoplot}, the fill and outline of the bars.}
  \item{\dots}{further graphical parameters for each panel, passed to
    \code{\link[graphics]{plot.default}}. In \code{autoplot}, none: any
    other argument is an error (themes, scales and \code{labs()} go on the
    ggplot returned). The count axes have whole-number ticks.}
}
\details{
  As for \code{\link{plot.transitive_paths}}: one length draws into the
  current figure, several fill a grid of their own and leave \code{par()}
  as it was.
}
\value{\code{plot}: \code{x}, invisibly. \code{autoplot}: a ggplot object.}
\seealso{\code{\link{loop_distribution}}}
\examples{
d <- loop_distribution(5, cell_theta = 0.6, iterations = 300, seed = 1, threads = 1)
plot(d, main = "Five species, cell_theta = 0.6")
plot(d, which = 2, col = "darkseagreen")
}
\keyword{hplot}
