// The editor's command line: the switches "/O", "/D", "/I" and "/L:" matched per argument in
// any case, a bare module name taken as "/L:", and --help and --version. Acting on them is
// start-up's job.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  bool plain_start = false;  // "/O"
  bool temporary = false;    // "/D": a module loaded with "/L:" is a temporary copy
  bool info = false;         // "/I"
  bool load = false;         // "/L:" or a bare module name
  std::string module;        // as given, host or DOS form
  bool help = false;
  bool version = false;
  std::string error;         // an option we do not know, with the reason
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// The DOS path of the module to load: a host path (one holding "/", or a bare name of an
// existing host file) is translated; anything else is a DOS path, upper-cased. A DOS name
// without a directory is looked for later, in the directory current at load time.
std::string ModuleDosPath(const CommandLine& command_line);

std::string UsageText();
std::string VersionText();
