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
  machine::SetArguments(std::vector<std::string>(argv + 1, argv + argc));
  machine::AddExitProcedure(RunWrittenContinuation);
  StartUp();
  MainFileScreen();
  FinishRun();
}
