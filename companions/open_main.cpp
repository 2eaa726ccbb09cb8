/*
 * Passes the command line to run_open and exits with its status.
 */
#include "open_run.h"

int main(int argc, char** argv) { return tessera::run_open(argc, argv); }
