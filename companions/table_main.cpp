/*
 * Hands the command line to run_table and exits with its status.
 */
#include "table_run.h"

int main(int argc, char** argv) { return tessera::run_table(argc, argv); }
