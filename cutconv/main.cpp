// The converter's entry: sets up the drives and the terminal, runs the main sequence and ends
// through the exit procedures, which put the terminal back.
#include <string>
#include <vector>

#include "cutconv/cutconv.h"
#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  dos::InitDrives("");  // the converter has no program directory of its own to mount
  textscreen::Init();  // puts the terminal back through the exit procedures
  machine::Exit(RunCutconv(arguments));
}
