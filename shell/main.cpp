// The editor: start-up, the main file screen until the user quits, shutdown. When a hand-off
// ended the run instead, the command interpreter runs the batch file it left, last of all the
// exit procedures, once the terminal is ours again.
#include <string>
#include <vector>

#include "platform/machine.h"
#include "screens/screens.h"
#include "shell/command_interpreter.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
  if (argc >= 2 && std::string(argv[1]) == "--run-held") {
    return RunHeld(std::vector<std::string>(argv + 2, argv + argc));
  }
  machine::SetArguments(std::vector<std::string>(argv + 1, argv + argc));
  machine::AddExitProcedure(RunWrittenContinuation);
  StartUp();
  MainFileScreen();
  FinishRun();
}
