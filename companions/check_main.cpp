/*
 * Passes the command line to run_check and exits with its status.
 */
#include "check_run.h"

int main(int argc, char** argv) { return tessera::run_check(argc, argv); }
