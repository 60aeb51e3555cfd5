// The kadris result file laid out from an analysis: the same bytes as the
// dialogue's files of the end-to-end cases, and the THETA rows of fills the
// dialogue can reach only through odd entries.
#include "kadris/result_report.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/path_analysis.h"
#include "recordio/memory_report.h"
#include "recordio/records.h"

namespace kadris {
namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The matrix and iteration count of an end-to-end case, read from its answers
// (file name, N, N rows, iterations).
struct CaseRun {
  core::CompetitionTable table{2};
  int32_t iterations = 0;
};

CaseRun case_run(const std::string& folder) {
  std::istringstream answers(read_file(folder + "/answers"));
  std::string name;
  int32_t n = 0;
  answers >> name >> n;
  CaseRun run{core::CompetitionTable(n), 0};
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) answers >> run.table(i, j);
  }
  answers >> run.iterations;
  return run;
}

TEST(ResultFileText, SameBytesAsTheDialoguesFiles) {
  for (const char* name : {"kadris_two_species", "kadris_three_species", "kadris_both_ways_and_diagonal",
                           "kadris_full_matrix"}) {
    const std::string folder = std::string(CASES_DIR) + "/" + name;
    const CaseRun run = case_run(folder);
    ASSERT_GT(run.iterations, 0) << name;
    for (int threads : {1, 4}) {
      core::RunControl control;
      control.threads = threads;
      const core::PathAnalysis analysis = core::analyse_paths(run.table, run.iterations, core::kProgramSeed, control);
      EXPECT_EQ(result_file_text(analysis), read_file(folder + "/expected_result")) << name << ", " << threads;
    }
  }
}

std::string theta_row(double theta) {
  std::string file = recordio::render_result_file(recordio::kResultUnit, [theta] { write_theta_row(1, theta); });
  return file;
}

TEST(WriteThetaRow, FieldOfEighteenDecimals) {
  EXPECT_EQ(theta_row(0.5), "  1           .500000000000000000\r\n\x1a");
  EXPECT_EQ(theta_row(0.0), "  1           .000000000000000000\r\n\x1a");
  // Fills above 1 (ones on the diagonal) make THETA negative: -1.5 is too
  // wide for the field, -.3888... fits.
  EXPECT_EQ(theta_row(-1.5), "  1          ********************\r\n\x1a");
  EXPECT_EQ(theta_row(2.0 * (7.0 / 6) * (1 - 7.0 / 6)).substr(0, 20), "  1          -.38888");
}

}  // namespace
}  // namespace kadris
