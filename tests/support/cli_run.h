// Runs the built quarvel-cli on a program folder, as a user would from a shell.
#pragma once

#include <string>

namespace quarvel::test {

struct CliRun {
  int exitCode = -1;
  std::string out;  // standard output
  std::string err;  // standard error
};

// `arguments` is shell text (quote what needs it); the command line is UTF-8.
CliRun runCli(const std::string& programFolder, const std::string& arguments);

}  // namespace quarvel::test
