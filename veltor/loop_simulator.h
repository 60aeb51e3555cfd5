// The main routine of veltor: the dialogue, the random matrices, the loop
// tallies and the report of the probability of each number of loops.
#pragma once

namespace veltor {

// The whole run, from the first prompt to the stop line; does not return.
void loop_simulator();

}  // namespace veltor
