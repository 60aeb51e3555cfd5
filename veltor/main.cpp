// veltor: estimates, from random competition matrices, the probability of each
// number of loops of every length.
#include "recordio/program_end.h"
#include "veltor/loop_simulator.h"

int main(int argc, char** argv) { return recordio::program_main(argc, argv, veltor::loop_simulator); }
