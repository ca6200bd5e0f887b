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
// Where the editor keeps what it makes for itself (recovery copies): TRAXEL_HOME when set, else
// $XDG_DATA_HOME/traxel or ~/.local/share/traxel; created when missing ("" when it cannot be).
std::string DataDirectoryHost();
// A folder of the editor's own under the user's cache: $XDG_CACHE_HOME/traxel/NAME, else
// ~/.cache/traxel/NAME, created when missing; "" when it cannot be made.
std::string CacheFolderHost(const std::string& name);

void SetArguments(const std::vector<std::string>& arguments);
const std::vector<std::string>& Arguments();
std::string ExecutablePath();  // host path of the running program, for restarts

// Exit procedures run once, last added first, on every way out (Exit() and normal returns).
void AddExitProcedure(std::function<void()> procedure);
// Runs before every other exit procedure: files are cleaned up before screens and the
// terminal are let go, so that a way out that dies half-way (the display gone) has done that.
void AddFileCleanup(std::function<void()> procedure);
// True while the chain runs for a signal: procedures skip what cannot be done safely then
// (talking to the window system), since the process dies right after.
bool EndingBySignal();
// The run is ended from outside: by a signal, or by the loss of the display (which calls
// NoteForcedEnd first), so that unsaved work is kept where the user can get it back.
void NoteForcedEnd();
bool EndingByForce();
void RunExitProcedures();
// Runs the chain, then ends the process through the final exit: std::exit, unless a test
// program put a check of its own there (it must not return).
[[noreturn]] void Exit(int code);
void SetFinalExit(void (*final_exit)(int code));

// Ctrl-C is the platform's Ctrl-Break: ignored while the program runs, restored at exit.
void DisableCtrlBreak();
void RestoreCtrlBreak();

// Told to end from outside (SIGTERM, SIGHUP, SIGQUIT, and SIGINT while interrupts end the run):
// the exit chain runs as on Quit, without questions, and the program then dies of the signal.
// The end comes at once when the program is waiting (see BlockingWait) or already ending,
// otherwise at its next wait, so that no file operation is cut in half.
void CatchEndSignals();
// In a window, Ctrl-C in the terminal that started the editor ends it; in text mode it stays
// the ignored Ctrl-Break.
void SetInterruptEnds(bool ends);
// Ends the run here when an end was asked for since the last wait.
void EndIfAsked();
// Held around every call that may block for input: an end asked for before or during it ends
// the run there.
class BlockingWait {
 public:
  BlockingWait();
  ~BlockingWait();
  BlockingWait(const BlockingWait&) = delete;
  BlockingWait& operator=(const BlockingWait&) = delete;
};

// Emulated conventional memory: 600 KB free by default, TRAXEL_MEMORY=bytes[,largest].
void InitMemory();
int32_t MemoryFree();
int32_t LargestFreeBlock();
bool ChargeMemory(int32_t bytes);   // false when the budget cannot cover it
void ReleaseMemory(int32_t bytes);

}  // namespace machine
