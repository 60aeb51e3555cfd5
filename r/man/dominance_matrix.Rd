\name{dominance_matrix}
\alias{dominance_matrix}
\title{A Competition Matrix from Win Counts or Contests}
\description{
  Makes the 0/1 competition matrix of the analyses from field data as they
  come: a table of how often each species beat each other species, or a
  list of contests. \code{\link{transitive_paths}} takes the same
  arguments, \code{input} and \code{rule}, to do it on the way.
}
\usage{
dominance_matrix(x, input = c("counts", "edges"), rule = c("majority", "any"))
}
\arguments{
  \item{x}{with \code{input = "counts"}, a square table of win counts:
    a matrix or a data frame, named as the competition matrix of
    \code{\link{transitive_paths}} is named, whose cell \code{[i, j]} is the
    number of contests species \code{i} won against species \code{j}, a
    whole number from 0. With \code{input = "edges"}, a data frame (or
    matrix) with one contest, or one pair with its count, per row: the
    columns \code{winner}, \code{loser} and, optionally, \code{count} (any
    letter case; without these names, the first two or three columns in
    that order); the species are the names in order of first appearance,
    row by row, winner before loser.}
  \item{input}{\code{"counts"} or \code{"edges"}, as above.}
  \item{rule}{how wins become a 1: \code{"majority"}, species \code{i}
    beats \code{j} when it won more of their contests than \code{j} did (a
    tie gives neither); \code{"any"}, species \code{i} beats \code{j} when
    it won at least once, so that both cells of a pair can be 1.}
}
\details{
  The diagonal is 0 whatever the counts hold: a species is never its own
  competitor. The counts of a pair that appears on several rows of a
  contest list are added up. From 2 to 256 species.
}
\value{
  The competition matrix: a square integer matrix of 0 and 1 with the
  species names as its dimnames.
}
\seealso{\code{\link{transitive_paths}}}
\examples{
contests <- data.frame(winner = c("oak", "oak", "ash", "elm", "ash"),
                       loser  = c("ash", "elm", "elm", "ash", "oak"),
                       count  = c(4, 2, 3, 3, 1))
dominance_matrix(contests, input = "edges")
dominance_matrix(contests, input = "edges", rule = "any")

wins <- matrix(c(0, 3, 5,
                 1, 0, 2,
                 0, 2, 0), 3, byrow = TRUE,
               dimnames = list(c("A", "B", "C"), c("A", "B", "C")))
dominance_matrix(wins)
}
\keyword{manip}
