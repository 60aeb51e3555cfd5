\name{dominance_matrix}
\alias{dominance_matrix}
\title{A Competition Matrix from Win Counts or Contests}
\description{
  Makes the 0/1 competition matrix of the analyses from field data as they
  come: a table of how often each species (or animal) beat each other, or a
  list of contests. \code{\link{transitive_paths}} takes the same
  arguments to do it on the way.
}
\usage{
dominance_matrix(x, input = c("counts", "edges"), rule = c("majority", "any"),
                 winner = "winner", loser = "loser", count = NULL,
                 draw = NULL, ids = NULL)
}
\arguments{
  \item{x}{with \code{input = "counts"}, a square table of win counts:
    a matrix or a data frame, named as the competition matrix of
    \code{\link{transitive_paths}} is named, whose cell \code{[i, j]} is the
    number of contests \code{i} won against \code{j}, a whole number from 0.
    With \code{input = "edges"}, a data frame (or matrix) with one contest,
    or one pair with its count, per row. A group read by
    \code{\link{read_groups}} gives its matrix.}
  \item{input}{\code{"counts"} or \code{"edges"}, as above.}
  \item{rule}{how wins become a 1: \code{"majority"}, \code{i} beats
    \code{j} when it won more of their contests than \code{j} did (a tie
    gives neither); \code{"any"}, \code{i} beats \code{j} when it won at
    least once, so that both cells of a pair can be 1.}
  \item{winner, loser}{the columns of the contest list that hold the winner
    and the loser of each row: a name (matched exactly, else in any letter
    case) or a column number. By default the columns named \code{winner} and
    \code{loser}; without them, an error names the columns there are.}
  \item{count}{the column that holds how many times the winner beat the
    loser on that row, a whole number from 0. By default the column named
    \code{count}, if any; \code{FALSE} takes each row as one contest. When a
    column whose name suggests a count (\code{freq}, \code{n},
    \code{times}, \code{wins}, \dots) is there and \code{count} is not
    given, it is an error that says to give \code{count} or \code{FALSE}:
    a column is never used, or left out, by guessing.}
  \item{draw}{the column that marks a row as a draw (\code{TRUE}/\code{FALSE},
    1/0 or yes/no): a draw gives no win to either. \code{FALSE} says there
    are no draws. When a column named like \code{draw}, \code{tie} or
    \code{outcome} is there and \code{draw} is not given, it is an error.}
  \item{ids}{all the individuals (or species) of the group, including any
    never seen in a contest, in the order the matrix takes; a contest
    naming one not in \code{ids} is an error. Without \code{ids}, factor
    columns give their levels (so that an unused level is an individual
    never seen); else the IDs are in numeric order where every one is a
    number, else in order of first appearance, row by row, winner before
    loser.}
}
\details{
  The diagonal is 0 whatever the counts hold. A row whose winner is its
  loser is left out with a warning. The counts of a pair that appears on
  several rows are added up. From 2 to 256 individuals.

  The common mistakes are told with their fix: a data frame of one column
  whose cells hold semicolons (a file read with \code{read.csv} that
  \code{read.csv2} reads); a table of counts given to
  \code{transitive_paths} without \code{input = "counts"}; a table one
  column wider than long whose first column holds IDs (read without
  \code{row.names = 1}); a contest list given as a matrix.
}
\value{
  The competition matrix: a square integer matrix of 0 and 1 with the
  names as its dimnames.
}
\seealso{\code{\link{transitive_paths}}, \code{\link{read_groups}}}
\examples{
contests <- data.frame(winner = c("oak", "oak", "ash", "elm", "ash"),
                       loser  = c("ash", "elm", "elm", "ash", "oak"),
                       count  = c(4, 2, 3, 3, 1))
dominance_matrix(contests, input = "edges")
dominance_matrix(contests, input = "edges", rule = "any")

# Columns of other names, a draw, and an individual never seen.
observed <- data.frame(actor = c("A", "B", "A", "C"),
                       recipient = c("B", "C", "C", "A"),
                       n = c(3, 2, 1, 1), drawn = c(FALSE, FALSE, FALSE, TRUE))
dominance_matrix(observed, input = "edges", winner = "actor",
                 loser = "recipient", count = "n", draw = "drawn",
                 ids = c("A", "B", "C", "D"))

wins <- matrix(c(0, 3, 5,
                 1, 0, 2,
                 0, 2, 0), 3, byrow = TRUE,
               dimnames = list(c("A", "B", "C"), c("A", "B", "C")))
dominance_matrix(wins)
}
\keyword{manip}
