// Fuzzes the interpreter of continuation batch files with the programs it would start replaced
// by a recorder: any lines run without harm, every program handed on is an executable file,
// and every argument is either a word of the batch as written (without its quotes) or a host
// path inside the one drive there is.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_fs.h"
#include "platform/process.h"
#include "shell/command_interpreter.h"

namespace {

namespace fs = std::filesystem;

std::string g_batch;

bool Inside(const std::string& path, const std::string& root) {
  if (path != root && path.compare(0, root.size() + 1, root + "/") != 0) return false;
  return path.find("/../") == std::string::npos && path.find("/./") == std::string::npos;
}

// The batch without its double quotes: a quoted word reaches its program without them.
std::string Unquoted(std::string text) {
  std::erase(text, '"');
  return text;
}

const std::string& Root() {
  static const std::string root = [] {
    const fs::path folder = fs::temp_directory_path() / "traxel-fuzz-batch";
    fs::create_directories(folder / "bin");
    fs::create_directories(folder / "mods" / "old songs");
    std::ofstream(folder / "bin" / "player") << "#!/bin/sh\n";
    chmod((folder / "bin" / "player").c_str(), 0755);
    std::ofstream(folder / "mods" / "song.mod") << "x";
    setenv("PATH", (folder / "bin").c_str(), 1);
    std::freopen("/dev/null", "w", stdout);  // Echo and "Bad command or file name"
    dos::InitDrives("");
    for (char letter = 'A'; letter <= 'Z'; ++letter) dos::UnmountDrive(letter);
    dos::MountDrive('M', folder.string());
    dos::SetCurrentDrive('M' - 'A');
    process::ReplaceRunner([root = folder.string()](const std::string& program,
                                                    const std::vector<std::string>& arguments,
                                                    const std::string& directory) {
      if (!process::IsExecutableFile(program)) std::abort();
      if (!directory.empty() && !Inside(directory, root)) std::abort();
      for (const std::string& argument : arguments) {
        if (g_batch.find(argument) == std::string::npos &&
            Unquoted(g_batch).find(argument) == std::string::npos && !Inside(argument, root)) {
          std::abort();
        }
      }
      return 0;
    });
    return folder.string();
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Root();
  g_batch.assign(reinterpret_cast<const char*>(data), size);
  dos::SetCurrentDrive('M' - 'A');
  dos::ChangeDirectory("M:\\");
  RunBatch(g_batch);
  return 0;
}
