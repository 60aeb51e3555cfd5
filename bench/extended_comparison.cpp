// The long randomized comparison of the software 64-bit-significand
// arithmetic with the x87 unit: ROUNDS rounds (ten operations each: + - * /,
// three narrowings, three widenings) on each of THREADS threads, every
// thread from a seed of its own. Prints the operations compared and the
// first differences; exits 1 on any.
//
//   extended_comparison ROUNDS_PER_THREAD THREADS
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "tests/support/extended_comparison.h"

#ifndef EXTENDED_COMPARISON_AVAILABLE
int main() {
  std::fprintf(stderr, "the x87 unit is not there to compare with\n");
  return 2;
}
#else
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ROUNDS_PER_THREAD THREADS\n", argv[0]);
    return 2;
  }
  const uint64_t rounds = std::strtoull(argv[1], nullptr, 10);
  const int threads = std::atoi(argv[2]);
  std::vector<testing_support::ComparisonReport> reports(static_cast<size_t>(threads));
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&reports, rounds, t] {
      reports[static_cast<size_t>(t)] = testing_support::compare_with_hardware(rounds, 1000 + static_cast<uint64_t>(t));
    });
  }
  for (auto& w : workers) w.join();
  uint64_t operations = 0;
  uint64_t mismatches = 0;
  for (const auto& r : reports) {
    operations += r.operations;
    mismatches += r.mismatches;
    for (const auto& m : r.first) {
      std::printf("%s %04X:%016llX %04X:%016llX: x87 %04X:%016llX [%u], software %04X:%016llX [%u]\n",
                  m.operation.c_str(), m.a.sign_exponent, static_cast<unsigned long long>(m.a.significand),
                  m.b.sign_exponent, static_cast<unsigned long long>(m.b.significand), m.expected_bits_high,
                  static_cast<unsigned long long>(m.expected_bits_low), m.expected_faults, m.actual_bits_high,
                  static_cast<unsigned long long>(m.actual_bits_low), m.actual_faults);
    }
  }
  std::printf("%llu operations compared, %llu different\n", static_cast<unsigned long long>(operations),
              static_cast<unsigned long long>(mismatches));
  return mismatches == 0 ? 0 : 1;
}
#endif
