// What else the editor asks of the machine: the program directory and file, the arguments,
// the exit-procedure chain, Ctrl-Break, and the emulated 640 KB memory figures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace machine {

// The user's data directory for the editor: TRAXEL_HOME, $XDG_CONFIG_HOME/traxel or
// ~/.config/traxel, created when missing. Mounted as Z:; the program file is Z:\TRAXEL.EXE.
std::string ProgramDirectoryHost();
std::string ProgramFileDos();  // "Z:\TRAXEL.EXE"

void SetArguments(const std::vector<std::string>& arguments);
const std::vector<std::string>& Arguments();
std::string ExecutablePath();  // host path of the running program, for restarts

// Exit procedures run once, last added first, on every way out (Exit() and normal returns).
void AddExitProcedure(std::function<void()> procedure);
void RunExitProcedures();
[[noreturn]] void Exit(int code);

// Ctrl-C is the platform's Ctrl-Break: ignored while the program runs, restored at exit.
void DisableCtrlBreak();
void RestoreCtrlBreak();

// Emulated conventional memory: 600 KB free by default, TRAXEL_MEMORY=bytes[,largest].
void InitMemory();
int32_t MemoryFree();
int32_t LargestFreeBlock();
bool ChargeMemory(int32_t bytes);   // false when the budget cannot cover it
void ReleaseMemory(int32_t bytes);

}  // namespace machine
