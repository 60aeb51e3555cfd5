// The files of observations, read by the readers of formats/ that the batch
// commands use: the bytes of a file in, its matrix, its win counts and its
// species out, or the reader's one-line message (SOURCE:LINE:COLUMN: ...).
#include <Rcpp.h>

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "formats/observed_input.h"
#include "formats/text_fields.h"

// `input` is "auto", "matrix", "counts" or "edges" and `rule` "majority" or
// "any" (checked in R).
// [[Rcpp::export(.read_observations)]]
Rcpp::List read_observations(Rcpp::RawVector bytes, std::string source, std::string input, std::string rule) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.begin()), static_cast<std::size_t>(bytes.size()));
  formats::MatrixInput read;
  try {
    read = formats::read_observed(text, formats::input_form_named(input), formats::dominance_rule_named(rule));
  } catch (const formats::MatrixError& error) {
    return Rcpp::List::create(Rcpp::_["error"] = formats::describe(error, source));
  } catch (const std::exception& error) {
    // A refusal of the rule (a sum of counts beyond 64 bits) or of the settings.
    return Rcpp::List::create(Rcpp::_["error"] = source + ": " + error.what());
  }
  const int n = read.table.species();
  Rcpp::IntegerMatrix cells(n, n);
  Rcpp::NumericMatrix wins(n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      cells(i - 1, j - 1) = read.table(i, j);
      // Exact up to 2^53; the counts of a file beyond it are the nearest doubles.
      wins(i - 1, j - 1) = static_cast<double>(read.wins(i, j));
    }
  }
  // The readers take UTF-8 text (a byte-order mark dropped): the names are so marked.
  Rcpp::CharacterVector names(n);
  for (int i = 0; i < n; ++i) {
    names[i] = Rf_mkCharLenCE(read.names[static_cast<std::size_t>(i)].data(),
                              static_cast<int>(read.names[static_cast<std::size_t>(i)].size()), CE_UTF8);
  }
  return Rcpp::List::create(
      Rcpp::_["cells"] = cells, Rcpp::_["wins"] = wins, Rcpp::_["names"] = names,
      Rcpp::_["form"] = formats::form_name(read.form),
      Rcpp::_["rule"] = read.rule ? Rcpp::CharacterVector::create(formats::rule_name(*read.rule))
                                  : Rcpp::CharacterVector::create(NA_STRING));
}
