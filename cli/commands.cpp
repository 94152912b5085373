/*
 * Collects the commands of all subsystems and starts the one named on the command line.
 * registerAllCommands fills a function-local static list through registerCommand. run then reads
 * the leading common options and points the application folders at the chosen program folder. It
 * hands the remaining arguments to the command whose name matches exactly and returns that
 * command's result. Exit status 2 marks a usage error: no command given, or an unknown name.
 */
#include "cli/commands.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/app_folders.h"
#include "core/file_util.h"
#include "core/program_version.h"

namespace quarvel::cli {

void registerAllCommands();

namespace {

// The list lives in a function-local static, so it exists whenever registerCommand is first
// called, whatever the order of static initialisation across files.
std::vector<Command>& commands() {
  static std::vector<Command> list;
  return list;
}

std::string executablePath(const char* argv0) {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length. If the
  // link cannot be read, argv[0] is used as given.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) return std::string(buf, static_cast<size_t>(n));
  return argv0;
}

void printHelp() {
  std::printf("Quarvel Professional %s - Befehle ohne Fenster\n\n", ProgramVersion);
  std::printf("Aufruf: quarvel-cli [--program-folder ORDNER] BEFEHL [OPTIONEN]\n\n");
  std::printf("  --program-folder ORDNER  arbeitet auf diesem Programmordner (Vorgabe: Ordner von quarvel-cli)\n");
  std::printf("  --help                   zeigt diese Hilfe\n  --version                zeigt die Version\n\nBefehle:\n");
  // Sorts a copy, so the registration order of the stored list stays untouched.
  auto sorted = commands();
  std::sort(sorted.begin(), sorted.end(), [](const Command& a, const Command& b) { return a.name < b.name; });
  for (const auto& c : sorted) std::printf("  %-40s %s\n", c.usage.c_str(), c.description.c_str());
}

}  // namespace

void registerCommand(Command command) { commands().push_back(std::move(command)); }

int run(int argc, char** argv) {
  registerAllCommands();
  std::string programFolder;
  int i = 1;
  // Option parsing stops at the first argument that is not a common option; that argument is the
  // command name. Common options therefore work only before the command.
  for (; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--program-folder" && i + 1 < argc) {
      programFolder = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      printHelp();
      return 0;
    } else if (arg == "--version") {
      std::printf("%s\n", ProgramVersion);
      return 0;
    } else {
      break;
    }
  }
  // With no command, help goes to standard output, but status 2 still marks the call as a usage
  // error.
  if (i >= argc) {
    printHelp();
    return 2;
  }
  // The tool works on a program folder exactly as the program would if it lay there.
  const std::string exe = programFolder.empty()
                              ? folderOf(executablePath(argv[0])) + "quarvel"
                              : withTrailingSeparator(programFolder) + "quarvel";
  setAppFolders(AppFolders::fromExecutable(exe));
  const std::string name = argv[i];
  // Names are compared exactly, so case matters; the first registered command with the name wins.
  for (const auto& c : commands()) {
    if (c.name != name) continue;
    std::vector<std::string> args(argv + i + 1, argv + argc);
    // --help anywhere after the command name shows its usage instead of running it, even where it
    // stands as the value of an option.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
      std::printf("Aufruf: quarvel-cli %s\n%s\n", c.usage.c_str(), c.description.c_str());
      return 0;
    }
    return c.run(args);
  }
  std::fprintf(stderr, "Unbekannter Befehl: %s (quarvel-cli --help zeigt alle Befehle)\n", name.c_str());
  return 2;
}

}  // namespace quarvel::cli
