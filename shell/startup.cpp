// Start-up and shutdown in the order the editor needs them: machine state first (Ctrl-Break,
// the exit procedure, the hidden cursor), then the song and picture store, the command line,
// the status screen while "TRAXEL.INI" is read, a module from the command line, and the
// graphics screen. Every way out runs the exit procedure, which puts the terminal back.
#include "shell/startup.h"

#include <cstdio>
#include <string>
#include <vector>

#include "history/history.h"
#include "pattern_sheet/clipboard.h"
#include "pictures/pictures.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/clock.h"
#include "platform/shared_locks.h"
#include "platform/input.h"
#include "platform/leftovers.h"
#include "platform/process.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "shell/command_line.h"
#include "shell/config_file.h"
#include "shell/startup_screen.h"
#include "song/handoff.h"
#include "song/module_files.h"
#include "song/recovery.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/file_list.h"
#include "ui/paths.h"
#include "ui/settings.h"

namespace {

uint16_t saved_cursor_shape = 0;

// However the run ends (Quit, a signal, the display gone, a failure), the song's files go as
// on Quit, except after a hand-off: the restarted editor goes on with them.
void DropTheSongFiles() {
  if (!WrittenContinuation().dos_path.empty()) return;
  dos::DeleteUnfinishedFiles();
  if (g_start.delete_module) dos::DeleteFile(g_start.load_path);
  if (!g_start.kept_module.empty()) dos::DeleteFile(g_start.kept_module);
  g_start.delete_module = false;
  DeleteExtractFiles(g_settings.delete_all_temps);
}

// Ended from outside (a signal, the display gone), an unsaved song is kept as a recovery copy
// first, while its sample files are still there; any other end is the user's choice, and the
// copy the run kept meanwhile goes.
void KeepUnsavedWork() {
  if (machine::EndingByForce() && g_song.loaded && !g_song.saved && recovery::WriteCopy()) return;
  recovery::RemoveCopy();
}

void RefreshRecoveryCopy() { recovery::RefreshIfDue(machine::MonotonicMilliseconds()); }

// What runs ended from outside left is offered, one copy at a time; an answered copy goes,
// except one that did not load (it is offered again next time).
void OfferRecoveryCopies() {
  for (const recovery::Copy& copy : recovery::LeftCopies()) {
    if (!AskYesNo(20, 100, recovery::OfferText(copy))) {
      recovery::Discard(copy);
      continue;
    }
    std::string dos_path;
    if (!dos::DosPathOfHost(copy.host_path, dos_path)) continue;
    // A song kept at the question "Clear memory?" stays as it was: saved stays clear.
    const LoadResult result = LoadModule(dos::ShortDosPath(dos_path));
    g_song.loaded = result.loaded;
    if (!result.message.empty()) MessageKey(100, 100, result.message);
    if (!g_song.loaded || !g_song.saved) continue;
    g_song.saved = false;  // the recovered song is in no file of the user's yet
    g_song.file = dos::FileIdentity{};
    recovery::Discard(copy);
  }
}

void RestoreMachineState() {
  RestoreCursorShape(saved_cursor_shape);
  machine::RestoreCtrlBreak();
  textscreen::Restore();
}

// --help, --version and unknown options are answered before the terminal is touched.
void AnswerInformationRequests(const CommandLine& command_line) {
  if (!command_line.error.empty()) {
    std::fprintf(stderr, "traxel: %s\nTry 'traxel --help' for more information.\n",
                 command_line.error.c_str());
    machine::Exit(2);
  }
  if (command_line.help) {
    std::fputs(UsageText().c_str(), stdout);
    machine::Exit(0);
  }
  if (command_line.version) {
    std::fputs(VersionText().c_str(), stdout);
    machine::Exit(0);
  }
}

void InitialiseSongAndPictures() {
  InitialiseSong();
  InitPictureStore();
}

void SetProgramPathDefault() {
  std::string program = machine::ProgramFileDos();
  StripLastComponent(program);
  g_settings.paths[kProgramDir] = g_start.plain_start ? "." : program;
}

void ShowMouseState() {
  if (!g_settings.mouse) {
    ShowMouseField("Disabled");
    MouseAvailable = false;
  } else {
    ShowMouseField(MouseAvailable ? "Active" : "None");
  }
}

// A convey's restart comes back as the user left: the song unsaved when it was, the folder
// and entry of the main screen, the temporary copy that Save writes, and what went wrong.
struct Resume {
  bool unsaved = false;
  std::string directory, entry, kept;
  std::string archive;   // the archive the module was unpacked from
  std::string unpacked;  // the member as it was put beside it
  std::vector<std::string> notes;
  dos::FileIdentity file;
  std::string history;  // the file that holds the undo history
};

Resume g_resume;

void ReadResume() {
  std::string text = process::TakeVariable("TRAXEL_RESUME");
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    const std::size_t equals = line.find('=');
    const std::string key = line.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : line.substr(equals + 1);
    if (key == "unsaved") g_resume.unsaved = true;
    if (key == "directory") g_resume.directory = value;
    if (key == "select") g_resume.entry = value;
    if (key == "kept") g_resume.kept = value;
    if (key == "archive") g_resume.archive = value;
    if (key == "unpacked") g_resume.unpacked = value;
    if (key == "note") g_resume.notes.push_back(value);
    if (key == "file") dos::IdentityFromText(value, g_resume.file);
    if (key == "clipboard") ReadClipboardText(value);
    if (key == "history") g_resume.history = value;
  }
}

void ApplyResume() {
  if (g_resume.unsaved) g_song.saved = false;
  g_start.kept_module = g_resume.kept;
  SetUnpackedArchive(g_resume.archive);
  g_start.resume_directory = g_resume.directory;
  g_start.resume_entry = g_resume.entry;
  if (!g_resume.file.empty()) g_song.file = g_resume.file;
}

// The start-up load's message, said again in the window: a start from the desktop has no
// terminal to read the text screen on.
std::string g_load_message;

void WriteRow(int row, std::string line) {
  line.resize(textscreen::kColumns, ' ');
  textscreen::GotoXY(1, row);
  textscreen::Write(line);
}

void ShowLoadMessage(const LoadResult& result, const std::string& path) {
  if (result.message.empty()) return;
  if (result.loaded) {
    WriteRow(23, "  Warning:  " + result.message);
    return;
  }
  WriteRow(23, "  Error:  Unable to Load Default Mod File " + path);
  WriteRow(24, "  " + result.message);
}

void LoadCommandLineModule(const CommandLine& command_line) {
  // Never cut: ModuleDosPath gives a long folder a drive of its own.
  const std::string path = ModuleDosPath(command_line);
  // Taken before the load: a kill from here on leaves no copy beside the archive.
  if (!g_resume.unpacked.empty() && (command_line.temporary || !g_resume.kept.empty())) {
    TakeUnpackedCopy(g_resume.unpacked, g_resume.kept.empty() ? path : g_resume.kept);
  }
  const LoadResult result = LoadModule(path);
  g_song.loaded = result.loaded;
  g_start.load_path = path;
  g_start.load_note = result.note;
  g_load_message = result.message;
  ShowLoadMessage(result, path);
  if (!g_song.loaded) {
    WaitOnStatus("           Load Failed:  Press any key           ");
  } else {
    if (command_line.temporary) g_start.delete_module = true;
    ApplyResume();
  }
  if (!g_resume.history.empty()) {
    const std::string note = g_song.loaded ? TakeHistoryFile(g_resume.history) : "";
    if (!note.empty()) g_resume.notes.push_back(note);
    dos::DeleteFile(g_resume.history);
    g_resume.history.clear();
  }
}

[[noreturn]] void ShowReportAndEnd() {
  textscreen::ClearWindow();
  ShowConfigReport();
  FreeConfigurationLists();
  DeleteContinuationBatchFile();
  machine::Exit(0);
}

void ReadCommandLineAndConfiguration(const CommandLine& command_line) {
  g_start.plain_start = command_line.plain_start;
  g_start.info = command_line.info;
  g_start.load = command_line.load;
  SetDefaultSettings();
  SetProgramPathDefault();
  ShowStartupScreen();
  {
    dos::Operation operation;  // the configured folders looked at once each
    ReadConfiguration();
    // The report shows the paths as written; a run uses them as full paths.
    if (command_line.load || !command_line.info) ResolveConfiguredPaths();
    SamplesFolder();  // the folder the setting names now is the one the editor keeps to
    ClearPictureField();
    ShowFreeDisk(FreeSpace(kSamplesDir));
    if (g_settings.goto_mod_dir) MakeCurrent(g_settings.paths[kModsDir]);
  }
  ShowMouseState();
  if (g_settings.wait_on_status && !command_line.load) {
    WaitOnStatus("          Load Complete:  Press any key          ");
  }
  textscreen::TextColour(7);
  textscreen::TextBackground(0);
  if (command_line.load) {
    LoadCommandLineModule(command_line);
    sharedlock::ReleaseFolders();  // the song is back from the hand-off that held it
  } else if (command_line.info) {
    ShowReportAndEnd();
  }
}

}  // namespace

void StartUp() {
  const CommandLine command_line = ParseCommandLine(machine::Arguments());
  AnswerInformationRequests(command_line);

  // What a killed run left goes first, before anything else is read or written.
  leftovers::Start(machine::ProgramDirectoryHost());
  sharedlock::Adopt();
  ReadResume();
  machine::DisableCtrlBreak();
  machine::AddExitProcedure(RestoreMachineState);
  machine::AddFileCleanup(DropTheSongFiles);
  machine::AddFileCleanup(KeepUnsavedWork);  // runs first: the copy needs the sample files
  machine::CatchEndSignals();
  dos::InitDrives(machine::ProgramDirectoryHost());
  machine::InitMemory();
  std::string start_directory;
  dos::GetCurrentDirectory(-1, start_directory);
  g_start.start_directory = start_directory;

  textscreen::Init();
  saved_cursor_shape = SaveCursorShape();
  SetCursorLines(0x20, 0x20);

  MouseDetect();
  g_start.delete_module = false;
  InitialiseSongAndPictures();
  ReadCommandLineAndConfiguration(command_line);
  sharedlock::ReleaseFolders();

  gfx::SetTitleSource(WindowTitleText);
  StartGraphics();
  MouseRestart();
  SetArrowPointer();
  MouseShow();
  MouseMoveTo(20, 20);
  if (!g_load_message.empty()) MessageKey(100, 100, g_load_message);
  for (const std::string& note : g_resume.notes) MessageKey(100, 100, note);
  OfferRecoveryCopies();
  input::SetWaitHook(RefreshRecoveryCopy);
}

std::string WindowTitleText() {
  if (!g_song.loaded) return "TRAXEL";
  const std::string& host = g_song.file.host_path;
  const std::string name = host.empty() ? "new song" : host.substr(host.rfind('/') + 1);
  return std::string("TRAXEL - ") + (g_song.saved ? "" : "*") + name;
}

void Shutdown() {
  dos::Operation operation;  // the last file work looks at each folder once
  DeleteExtractFiles(g_settings.delete_all_temps);
  DeleteContinuationBatchFile();
  if (gfx::ScreenOpen()) gfx::CloseScreen();
  textscreen::TextColour(15);
  textscreen::TextBackground(1);
  for (int row = 1; row <= 4; ++row) {
    textscreen::GotoXY(1, row);
    textscreen::Write(std::string(79, ' '));
  }
  textscreen::GotoXY(1, 2);
  textscreen::WriteLine("  Thank you,");
  textscreen::WriteLine(std::string("     for using the Brimwork Mod Editor / Creator Ver. ") + kVersionText + ".");
  textscreen::WriteLine();
  textscreen::WriteLine();
  MakeCurrent(g_start.start_directory);
}

void FinishRun() {
  DeleteTemporaryModules();
  Shutdown();
  machine::Exit(0);
}
