// The run settings of a test that only chooses how many threads run it.
#pragma once

#include "core/run_control.h"

inline core::RunControl threads(int count) {
  core::RunControl control;
  control.threads = count;
  return control;
}
