// Starting other programs for the command interpreter that runs the continuation batch file:
// finding a program on PATH, running one directly (never through a shell) and waiting for it,
// and replacing this process with a fresh image of the editor. Deciding what to run is the
// interpreter's job.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace process {

// The host working directory of this process, and a host path made absolute against it.
std::string WorkingDirectory();
std::string AbsolutePath(const std::string& host_path);
bool IsRegularFile(const std::string& host_path);
bool IsExecutableFile(const std::string& host_path);
// Size and change time of a file as one text, "" when there is none: equal stamps mean that
// nothing wrote the file in between.
std::string FileStamp(const std::string& host_path);
// What lies at a path itself, a link not followed: nothing, a regular file, or anything else
// (a link, a folder, a device).
enum class EntryKind { kNone, kPlainFile, kOther };
EntryKind KindOf(const std::string& host_path);
// The entry of a folder that has this name, else one that has it in another case; "" for none.
std::string EntryNamed(const std::string& host_folder, const std::string& name);
// Moves a file to a name on the same file system where nothing is yet; false when something
// is there (a link that leads nowhere too), which then stays as it was.
bool MoveToFreeName(const std::string& from, const std::string& to);

// A bare program name looked up in the directories of PATH, case-insensitively (an entry of
// exactly that name wins within a directory); "" when none is found.
std::string FindOnPath(const std::string& name);

// Runs a program directly with the terminal attached, in a host directory ("" keeps ours),
// and waits for it. The result is its exit status (128 + signal when a signal ended it), or
// -1 when it could not be started. Ctrl-C goes to the program; we wait on. SIGTERM or SIGHUP
// meanwhile ends the program too, and then this process with the same signal.
// With an output file, the program's output is appended there and it reads nothing.
int Run(const std::string& program, const std::vector<std::string>& arguments,
        const std::string& directory, const std::string& output_file = "");

// True while a process of that id runs (another editor); false for this process itself.
bool ProcessRunning(long pid);
long CurrentProcessId();

// True when this process has a terminal on standard input, output or error.
bool HasTerminal();

// A program run in a terminal window of its own: the window's command is this editor again
// with "--run-held", which holds the status file while the program runs and writes its status
// there at the end. Terminals that hand the command to a server return at once, so the waiting
// is done on the file: WaitForHeldStatus gives the status, or -1 when nothing ever ran.
std::string NewStatusFile();
int HoldStatusFile(const std::string& path);  // -1 when it cannot be opened
void FinishStatusFile(int handle, int status);
int WaitForHeldStatus(const std::string& path);
// Waits for Enter on standard input (or its end).
void WaitForEnter();

// For tests and fuzzing: Run hands every program to this instead of starting it (an empty
// function starts programs again).
using Runner = std::function<int(const std::string& program,
                                 const std::vector<std::string>& arguments,
                                 const std::string& directory)>;
void ReplaceRunner(Runner runner);

using Environment = std::vector<std::pair<std::string, std::string>>;
// Replaces this process with the program (argument 0 is the program itself), with some
// environment variables set first. Returns only when that failed, with the reason.
std::string Replace(const std::string& program, const std::vector<std::string>& arguments,
                    const Environment& environment);

// The value of an environment variable, removed so that programs started later do not see it.
std::string TakeVariable(const std::string& name);

// A host path from which the next process image reads these bytes: an unlinked temporary file
// kept open across the exec. "" when it cannot be made.
std::string HandOverText(const std::string& text);

}  // namespace process
