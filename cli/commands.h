// quarvel-cli: the program's operations without windows. Each subsystem registers
// its commands here; `run` parses the common options and dispatches.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quarvel::cli {

struct Command {
  std::string name;
  std::string usage;        // e.g. "init [--quiet]"
  std::string description;  // German, one line
  // Arguments after the command name; returns the process exit code.
  std::function<int(const std::vector<std::string>& args)> run;
};

// Adds a command (called from the subsystems' registration functions).
void registerCommand(Command command);
int run(int argc, char** argv);

}  // namespace quarvel::cli
