/*
 * Hands the command-line arguments to run_tessera and returns its result as the exit status.
 */
#include "run.h"

int main(int argc, char** argv) { return tessera::run_tessera(argc, argv); }
