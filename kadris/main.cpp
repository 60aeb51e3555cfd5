// kadris: tests an observed competition matrix for strongly transitive paths
// against a Monte Carlo null model.
#include "kadris/path_search.h"
#include "recordio/program_end.h"

int main(int argc, char** argv) { return recordio::program_main(argc, argv, kadris::main_routine); }
