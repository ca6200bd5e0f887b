// Running "TRAXCONT.BAT" after the editor has ended, as the DOS command interpreter would:
// line by line, with the emulated drives and directories. External programs are found by
// their DOS path or on PATH, ignoring case, get their DOS-path arguments as host paths, and
// are started directly, so file names holding "$", "(" or "&" reach them unchanged.
#include "shell/command_interpreter.h"

#include <cstdio>
#include <cstdlib>

#include "history/history.h"
#include "pattern_sheet/clipboard.h"
#include "platform/dos_fs.h"
#include "platform/input.h"
#include "platform/leftovers.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/shared_locks.h"
#include "song/handoff.h"
#include "ui/paths.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

constexpr int kInterrupt = 2;  // SIGINT: the user stopped the program with Ctrl-C

struct BatchState {
  bool echo = true;
  bool command_failed = false;  // an external program could not run, or failed
  std::string notes;            // what the restarted editor shows: "note=" lines
};

// A message box of the restarted editor, which names the program: the box breaks it into lines
// at blanks; only a text longer than three of them is cut.
void AddNote(BatchState& state, const std::string& text) {
  constexpr std::size_t kLongestNote = 3 * 66;
  std::string line = " " + text + " ";
  if (line.size() > kLongestNote) line = line.substr(0, kLongestNote - 4) + "... ";
  state.notes += "note=" + line + "\n";
}

// A word of a batch line. Double quotes make one word of what they enclose, blanks and all;
// they are taken away, and a quoted word is passed as written unless it holds a DOS path.
struct Word {
  std::string text;
  bool quoted = false;
};

std::vector<Word> SplitWords(const std::string& line) {
  std::vector<Word> words;
  std::size_t i = line.find_first_not_of(" \t");
  while (i != std::string::npos && i < line.size()) {
    Word word;
    bool inside = false;
    for (; i < line.size() && (inside || (line[i] != ' ' && line[i] != '\t')); ++i) {
      if (line[i] == '"') {
        inside = !inside;
        word.quoted = true;
      } else {
        word.text += line[i];
      }
    }
    words.push_back(word);
    i = line.find_first_not_of(" \t", i);
  }
  return words;
}

std::vector<std::string> Texts(const std::vector<Word>& words) {
  std::vector<std::string> texts;
  for (const Word& word : words) texts.push_back(word.text);
  return texts;
}

std::string RestOfLine(const std::string& line, const std::string& first_word) {
  std::size_t start = line.find(first_word) + first_word.size();
  start = line.find_first_not_of(" \t", start);
  if (start == std::string::npos) return "";
  const std::size_t end = line.find_last_not_of(" \t");
  return line.substr(start, end - start + 1);
}

std::string CurrentDirectory() {
  std::string directory;
  dos::GetCurrentDirectory(-1, directory);
  return directory;
}

void Say(const std::string& text) {
  std::fputs((text + "\n").c_str(), stdout);
  std::fflush(stdout);
}

bool HoldsDosPath(const std::string& word) { return word.find_first_of(":\\") != std::string::npos; }

// An argument that names a DOS file or directory, or looks like a DOS path, becomes the host
// path; anything else (options, patterns) passes as written.
std::string HostArgument(const Word& word) {
  if (!HoldsDosPath(word.text) &&
      (word.quoted || (!dos::FileExists(word.text) && !dos::DirectoryExists(word.text)))) {
    return word.text;
  }
  std::string host;
  return dos::HostPath(word.text, host) ? host : word.text;
}

// A DOS path through the drive map, a host path as it stands (what a Linux user writes in
// the configuration), or a bare name on PATH.
std::string FindProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) {
    return process::IsExecutableFile(name) ? process::AbsolutePath(name) : "";
  }
  if (!HoldsDosPath(name)) return process::FindOnPath(name);
  std::string host;
  if (!dos::HostPath(name, host) || !process::IsExecutableFile(host)) return "";
  return host;
}

// Without a terminal (the desktop started the editor) a program gets a terminal window of its
// own, so that players that need one work and what they say can be read: TRAXEL_TERMINAL
// names the window program ("none" for no window), else Debian's x-terminal-emulator when
// there is a display. Without a window the output is kept in traxcont.log there.
std::string TerminalLauncher() {
  if (const char* setting = std::getenv("TRAXEL_TERMINAL"); setting != nullptr) {
    const std::string name = setting;
    if (name.empty() || name == "none") return "";
    if (name.find('/') != std::string::npos) return process::IsExecutableFile(name) ? name : "";
    return process::FindOnPath(name);
  }
  const bool display = std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr;
  return display ? process::FindOnPath("x-terminal-emulator") : "";
}

std::string LogFile() {
  std::string host;
  if (!dos::HostPath(PathInConfiguredDirectory(kProgramDir, "TRAXCONT.LOG"), host)) return "";
  return host;
}

constexpr int kWindowDidNotRun = -2;

// The log's path as the user would type it (the home folder as "~"); a path longer than the
// box keeps its end, which names the file.
std::string ShownPath(const std::string& host_path, std::size_t room) {
  const char* home = std::getenv("HOME");
  const std::string prefix = home != nullptr && *home == '/' ? std::string(home) + "/" : "";
  std::string path = host_path;
  if (!prefix.empty() && path.rfind(prefix, 0) == 0) path = "~/" + path.substr(prefix.size());
  if (path.size() > room) path = "..." + path.substr(path.size() - (room - 3));
  return path;
}

// `log` is set to the file that got the program's output, when one did.
int RunProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::string& directory, std::string& log) {
  if (process::HasTerminal()) return process::Run(program, arguments, directory);
  const std::string launcher = TerminalLauncher();
  const std::string status_file = launcher.empty() ? "" : process::NewStatusFile();
  if (status_file.empty()) {
    log = LogFile();
    return process::Run(program, arguments, directory, log);
  }
  std::vector<std::string> window = {"-e", machine::ExecutablePath(), "--run-held", status_file,
                                     directory, program};
  window.insert(window.end(), arguments.begin(), arguments.end());
  process::Run(launcher, window, directory);
  const int status = process::WaitForHeldStatus(status_file);
  return status < 0 ? kWindowDidNotRun : status;
}

void RunExternal(const std::vector<Word>& split, BatchState& state) {
  const std::vector<std::string> words = Texts(split);
  const std::string program = FindProgram(words[0]);
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < split.size(); ++i) arguments.push_back(HostArgument(split[i]));
  std::string directory;
  dos::HostPath(CurrentDirectory(), directory);
  std::string log;
  const int status = program.empty() ? -1 : RunProgram(program, arguments, directory, log);
  if (status == kWindowDidNotRun) {
    AddNote(state, "The terminal window did not run " + words[0] + ".");
  } else if (status < 0) {
    Say("Bad command or file name");
    AddNote(state, "Bad command or file name: " + words[0]);
  } else if (status != 0 && status != 128 + kInterrupt) {
    // Ctrl-C is how a player is stopped; any other failure is the user's to know.
    AddNote(state, words[0] + " ended with exit status " + std::to_string(status) + ".");
    if (!log.empty()) AddNote(state, "What it said is in " + ShownPath(log, 45));
  }
  if (status != 0) state.command_failed = true;
}

void ChangeDrive(char letter) {
  std::string ignored;
  const int drive = UpperCaseChar(letter) - 'A';
  if (dos::GetCurrentDirectory(drive, ignored) != dos::kOk) {
    Say("Invalid drive");
    return;
  }
  dos::SetCurrentDrive(drive);
}

void ChangeDirectoryCommand(const std::string& path) {
  if (path.empty() || (path.size() == 2 && path[1] == ':')) {
    std::string directory;
    const int drive = path.empty() ? -1 : UpperCaseChar(path[0]) - 'A';
    if (dos::GetCurrentDirectory(drive, directory) == dos::kOk) Say(directory);
    else Say("Invalid drive");
    return;
  }
  std::string target = path;
  if (target.size() > 3 && target.back() == '\\') target.pop_back();
  if (dos::ChangeDirectory(target) != dos::kOk) Say("Invalid directory");
}

void Echo(const std::string& rest, BatchState& state) {
  const std::string upper = UpperCase(rest);
  if (upper == "OFF") state.echo = false;
  else if (upper == "ON") state.echo = true;
  else if (rest.empty()) Say(state.echo ? "ECHO is on" : "ECHO is off");
  else Say(rest);
}

// The restarted editor gets its module as a host path, so it finds it whatever its own drive
// map and directories turn out to be. After a failed program the module is no temporary
// copy any more: packing that failed must not cost the user the only copy of the module.
BatchOutcome Restart(const std::vector<std::string>& words, const BatchState& state) {
  BatchOutcome outcome;
  outcome.restart = true;
  outcome.notes = state.notes;
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string upper = UpperCase(words[i]);
    if (upper == "/D" && state.command_failed) continue;
    std::string host;
    if (upper.rfind("/L:", 0) == 0 && dos::HostPath(words[i].substr(3), host)) {
      outcome.arguments.push_back("/L:" + host);
    } else {
      outcome.arguments.push_back(words[i]);
    }
  }
  return outcome;
}

bool IsDriveLine(const std::string& word) {
  return word.size() == 2 && word[1] == ':' && UpperCaseChar(word[0]) >= 'A' &&
         UpperCaseChar(word[0]) <= 'Z';
}

// One line; true when it was the TRAXEL line, which ends the batch.
bool RunLine(std::string line, BatchState& state, BatchOutcome& outcome) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  line.erase(0, first);
  bool echo_line = state.echo;
  if (line[0] == '@') {
    echo_line = false;
    line.erase(0, 1);
  }
  const std::vector<Word> split = SplitWords(line);
  if (split.empty()) return false;
  const std::vector<std::string> words = Texts(split);
  if (echo_line) Say(CurrentDirectory() + ">" + line);
  const std::string command = UpperCase(words[0]);
  if (command == "TRAXEL" || command == "TRAXEL.EXE") {
    outcome = Restart(words, state);
    return true;
  }
  if (command == "ECHO") Echo(RestOfLine(line, words[0]), state);
  else if (command == "REM") {
  } else if (command == "CD" || command == "CHDIR") ChangeDirectoryCommand(RestOfLine(line, words[0]));
  else if (IsDriveLine(words[0]) && words.size() == 1) ChangeDrive(words[0][0]);
  else RunExternal(split, state);
  return false;
}

// What was copied is still there in the editor started again.
std::string ClipboardResumeLine() {
  const std::string clipboard = ClipboardText();
  return clipboard.empty() ? "" : "clipboard=" + clipboard + "\n";
}

[[noreturn]] void RestartEditor(const std::vector<std::string>& arguments, const std::string& resume) {
  process::Environment environment;
  environment.push_back({"TRAXEL_RESUME", resume});
  environment.push_back(sharedlock::PassOn());
  // A scripted run goes on where it stopped; the restarted editor must not start the script
  // over from its first line.
  if (input::ScriptActive() || std::getenv("TRAXEL_INPUT") != nullptr) {
    environment.push_back({"TRAXEL_INPUT", process::HandOverText(input::RemainingScript())});
  }
  const std::string program = machine::ExecutablePath();
  std::vector<std::string> argv = {program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const std::string reason = process::Replace(program, argv, environment);
  std::fprintf(stderr, "traxel: cannot start the editor again (%s): %s\n", program.c_str(), reason.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

std::string HostName(const std::string& host_path) { return host_path.substr(host_path.rfind('/') + 1); }

std::string ArchiveHost(const ContinuationRecord& record) {
  std::string host;
  return dos::HostPath(record.archive, host) ? host : record.archive;
}

// The restart's arguments without the module to load and its temporary mark.
std::vector<std::string> WithoutModule(const std::vector<std::string>& arguments) {
  std::vector<std::string> kept;
  for (const std::string& argument : arguments) {
    const std::string upper = UpperCase(argument);
    if (upper != "/D" && upper.rfind("/L:", 0) != 0) kept.push_back(argument);
  }
  return kept;
}

// Where the archiver writes the member: its folder resolved and the name as the archiver is
// asked for it (a name that is not there yet may have no DOS form, or be made lower case).
std::string MemberHost(const std::string& dos_path) {
  std::string host;
  const std::size_t slash = dos_path.rfind('\\');
  if (slash == std::string::npos || !dos::HostPath(dos_path.substr(0, slash + 1), host)) return "";
  return (host.ends_with('/') ? host : host + "/") + dos_path.substr(slash + 1);
}

// The restart loads the member where it was put, by its host name as it is now.
std::vector<std::string> WithModuleAt(const std::vector<std::string>& arguments,
                                      const std::string& host_path) {
  std::vector<std::string> changed;
  for (const std::string& argument : arguments) {
    changed.push_back(UpperCase(argument).rfind("/L:", 0) == 0 ? "/L:" + host_path : argument);
  }
  return changed;
}

}  // namespace

UnpackTarget BeforeUnpacking(const std::string& member_dos_path, const std::string& archive_host,
                             const std::string& unpack_folder) {
  return {MemberHost(member_dos_path), archive_host, unpack_folder};
}

std::string RefuseUnpacked(const UnpackTarget& target) {
  if (target.host_path.empty()) return "";
  const std::string name = HostName(target.host_path);
  const std::string archive = HostName(target.archive_host);
  // The archiver may write the member in the case the archive holds it in.
  const std::string unpacked = target.folder.empty() ? "" : process::EntryNamed(target.folder, name);
  std::string refusal;
  if (unpacked.empty()) {
    refusal = "Nothing was unpacked as " + name + ": no Mod loaded.";
  } else if (process::KindOf(unpacked) != process::EntryKind::kPlainFile) {
    refusal = name + " in " + archive + " is not a plain file: not loaded.";
  } else if (!process::MoveToFreeName(unpacked, target.host_path)) {
    refusal = process::KindOf(target.host_path) != process::EntryKind::kNone
                  ? name + " is already beside " + archive + ": not replaced, no Mod loaded."
                  : name + " could not be put beside " + archive + ": no Mod loaded.";
  }
  if (!target.folder.empty()) leftovers::RemoveOwnedFolder(target.folder);
  return refusal;
}

int RunHeld(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3) return 2;
  const int handle = process::HoldStatusFile(arguments[0]);
  const std::vector<std::string> rest(arguments.begin() + 3, arguments.end());
  const int status = process::Run(arguments[2], rest, arguments[1]);
  if (status != 0 && status != 128 + kInterrupt) {
    std::printf("\n%s ended with exit status %d.\nPress Enter to close this window.\n",
                arguments[2].c_str(), status);
    std::fflush(stdout);
    process::WaitForEnter();
  }
  process::FinishStatusFile(handle, status);
  return 0;
}

BatchOutcome RunBatch(const std::string& contents) {
  BatchState state;
  BatchOutcome outcome;
  std::size_t position = 0;
  while (position < contents.size()) {
    std::size_t end = contents.find('\n', position);
    if (end == std::string::npos) end = contents.size();
    std::string line = contents.substr(position, end - position);
    position = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (RunLine(line, state, outcome)) break;
  }
  return outcome;
}

void RunWrittenContinuation() {
  const ContinuationRecord& record = WrittenContinuation();
  if (record.dos_path.empty()) return;
  // The private folder goes however the run ends here.
  const auto drop_unpacked = [&record] {
    if (!record.unpack_folder.empty()) leftovers::RemoveOwnedFolder(record.unpack_folder);
  };
  std::string contents;
  if (dos::ReadWholeFile(record.dos_path, contents) != dos::kOk) return drop_unpacked();
  if (contents != record.contents) {
    std::fprintf(stderr, "traxel: %s was changed after the editor wrote it; not run.\n",
                 record.dos_path.c_str());
    return drop_unpacked();
  }
  // An archiver that wrote no plain module of that name must not have the editor load a file
  // that was there before, or none.
  UnpackTarget target;
  if (!record.unpacked_module.empty()) {
    target = BeforeUnpacking(record.unpacked_module, ArchiveHost(record), record.unpack_folder);
  }
  BatchOutcome outcome = RunBatch(contents);
  if (!outcome.restart) return drop_unpacked();
  std::string archive_line;  // where a save of the unpacked module packs it
  if (const std::string refusal = RefuseUnpacked(target); !refusal.empty()) {
    BatchState state;
    AddNote(state, refusal);
    outcome.notes += state.notes;
    outcome.arguments = WithoutModule(outcome.arguments);
  } else if (!target.host_path.empty()) {
    outcome.arguments = WithModuleAt(outcome.arguments, target.host_path);
    archive_line = ArchiveResumeLine(target.archive_host) + UnpackedResumeLine(target.host_path);
  }
  // The song comes back, and its undo history with it, unless the editor comes back on an
  // unpacked archive: that is another song.
  const bool same_song = record.unpacked_module.empty();
  const bool saved = record.resume.find("unsaved\n") == std::string::npos;
  RestartEditor(outcome.arguments, record.resume + archive_line + outcome.notes + ClipboardResumeLine() +
                                       (same_song ? HistoryResumeLine(saved) : ""));
}
