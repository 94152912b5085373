/*
 * Entry point: the command dispatcher's result becomes the process exit code.
 */
#include "cli/commands.h"

int main(int argc, char** argv) { return quarvel::cli::run(argc, argv); }
