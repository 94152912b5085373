/*
 * Runs the built quarvel-cli through the shell with popen, reading standard output from the pipe
 * while standard error goes to a temporary file that is read after exit.
 */
#include "support/cli_run.h"

#include <sys/wait.h>

#include <cstdio>

#include "support/temp_dir.h"

namespace quarvel::test {

CliRun runCli(const std::string& programFolder, const std::string& arguments) {
  const TempDir errors;
  const std::string errorFile = errors.file("stderr.txt");
  const std::string command = std::string(QUARVEL_BINARY_DIR) + "/program/quarvel-cli --program-folder '" +
                              programFolder + "' " + arguments + " 2>'" + errorFile + "'";
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) run.out.append(buf, n);
  const int status = pclose(pipe);
  // -1 when the process did not exit normally; it also stays -1 when popen fails.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = readFile(errorFile);
  return run;
}

}  // namespace quarvel::test
