// The search for the threshold key of a comparison (see deviate_threshold.h).
#include "compute/deviate_threshold.h"

namespace compute {

DeviateThreshold::DeviateThreshold(double limit) : limit_(limit) {
  // Bisection over the keys, with -1 standing for a key that passes and
  // kStateKeys for one that fails: about 35 entries are made.
  int64_t passing = -1;
  int64_t failing = kStateKeys;
  while (failing - passing > 1) {
    const int64_t middle = passing + (failing - passing) / 2;
    if (passes(entry_of_key(middle))) {
      passing = middle;
    } else {
      failing = middle;
    }
  }
  key_ = passing;
}

int32_t DeviateThreshold::key_x1() const {
  return key_ < 0 ? -1 : static_cast<int32_t>(key_ / kSequence2.modulus);
}

int32_t DeviateThreshold::key_x2() const {
  return key_ < 0 ? 0 : static_cast<int32_t>(key_ % kSequence2.modulus);
}

}  // namespace compute
