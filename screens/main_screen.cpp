// The main file screen, the editor's home and main loop: lists the modules, compressed modules
// and subdirectories of the current directory, shows which song is in memory, and leads to
// loading, saving, naming, new songs, mask and directory changes and the editing screens.
// Loading, saving and the hand-offs report their own errors; this screen only wires input.
#include <algorithm>
#include <string>

#include "history/history.h"
#include "pattern_editor/pattern_editor.h"
#include "pattern_sheet/pattern_sheet.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "playback/playback.h"
#include "screens/screens.h"
#include "song/handoff.h"
#include "song/module_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/file_list.h"
#include "ui/paths.h"
#include "ui/repeat.h"
#include "ui/settings.h"
#include "ui/text.h"
#include "ui/widgets.h"

namespace {

constexpr int kHistoryLineY = 78;  // under the status lines: the buttons fill the foot

constexpr int kListRows = 15;
constexpr uint8_t kFirstRowKey = 200;


struct MainScreenState {
  Text<12> mask = "*.MOD";
  FileList list;
  int top = 1;
  int selected = 1;
  int rows = 1;
  bool redraw_all = true;
  bool redraw_status = true;
  bool redraw_frame = true;
  bool quit = false;
  ListBoxFlags paging;
  HotZoneList zones;
  // The host file the selected entry stood for when it was selected, so that a name that
  // comes to mean another file (aliases move when other files come) is not saved into.
  dos::FileIdentity chosen;
  int chosen_position = 0;
  unsigned list_version = 0;
  unsigned chosen_version = 0;
  std::string note;  // under the status lines: where the samples of the song went
};

struct Button {
  int x, y;
  const char* label;
};

constexpr Button kButtons[] = {
    {80, 150, " Load"},   {80, 210, " Save"},   {80, 270, " Name"},   {440, 150, " Open"},
    {440, 210, " Path"},  {440, 270, " Mask"},  {80, 430, "Sample"},  {200, 430, "Pat Ed"},
    {320, 430, "Seq Ed"}, {440, 430, "Convey"},
};

// The zones registered on every pass after the paging labels and the list rows, in this order.
constexpr HotZone kFixedZones[] = {
    {577, 1, 635, 15, 0, 'Q', "quit the editor"},
    {81, 151, 142, 196, 0, 'L', "load the selected"},
    {81, 211, 142, 256, 0, 'S', "save as the selected"},
    {81, 271, 142, 316, 0, 'N', "name the song"},
    {441, 151, 502, 196, 0, 'O', "open a new song"},
    {441, 211, 502, 256, 0, 'P', "change drive, folder"},
    {441, 271, 502, 316, 0, 'M', "change the file mask"},
    {80, 430, 141, 475, 0, '1', "the sample manager"},
    {200, 430, 261, 475, 0, '2', "the pattern editor"},
    {320, 430, 381, 475, 0, '3', "the sequence editor"},
    {440, 430, 501, 475, 0, '4', "convey to the player"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, kDown, "select the next"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, kUp, "select the one before"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, kEnter, "load the selected"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 0, '5', "the pattern sheet"},
    {kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, keys::kDroppedFile, "load a dropped module"},
};

// --- the list ---

void AddSubdirectories(FileList& list) {
  AddByMask(list, "*.*", kSearchDirectories, kTakeDirectories);
}

void Rebuild(MainScreenState& state) {
  ClearFileList(state.list);
  AddByMask(state.list, state.mask, kSearchFiles, kTakeFiles);
  for (const Compressor& compressor : g_settings.compressors) {
    AddByMask(state.list, "*." + compressor.extension.str(), kSearchFiles, kTakeFiles);
  }
  AddSubdirectories(state.list);
  state.top = 1;
  state.selected = 1;
  state.redraw_frame = true;
  ++state.list_version;
}

// The entry at the selected position becomes current; nullptr when the list is empty.
const FileEntry* SelectedEntry(MainScreenState& state) {
  SetPosition(state.list, static_cast<uint16_t>(state.selected));
  if (state.list.current < 0) return nullptr;
  return &state.list.entries[state.list.current];
}

std::string FullPathOf(const std::string& name) {
  return UpperCase(PathInCurrentDirectory(name));
}

void ShowPosition(MainScreenState& state, int position) {
  state.selected = position;
  state.top = position > kListRows ? position - kListRows + 1 : 1;
  state.redraw_frame = true;
}

// Selects the entry that is this host file (not another of the same 8.3 form or case), as the
// search that made the list found it: called in the operation that made the list.
bool SelectFile(MainScreenState& state, const dos::FileIdentity& file) {
  if (file.empty()) return false;
  for (int position = 1; position <= state.list.count(); ++position) {
    const FileEntry& entry = state.list.entries[position - 1];
    const bool regular = (entry.attributes & (dos::kDirectory | dos::kSystem)) == 0;
    if (regular && entry.device == file.device && entry.inode == file.inode) {
      ShowPosition(state, position);
      return true;
    }
  }
  return false;
}

// Remembers which file the selected entry names whenever the selection or the list changes.
void NoteSelection(MainScreenState& state) {
  if (state.chosen_position == state.selected && state.chosen_version == state.list_version) return;
  state.chosen_position = state.selected;
  state.chosen_version = state.list_version;
  const FileEntry* entry = SelectedEntry(state);
  if (entry == nullptr || !dos::IdentifyFile(entry->name, state.chosen)) state.chosen = {};
}

// The song's own folder, with its file selected: where a module from the command line or the
// desktop opens. False when the song has no file a drive reaches.
bool OpenOnSongFile(MainScreenState& state) {
  if (!g_song.loaded || g_song.file.empty()) return false;
  dos::Operation operation;  // the list made and the file selected with one look at each folder
  const std::string path = dos::DosPathOfFile(g_song.file);
  if (path.empty()) return false;
  std::string folder = SplitPath(path).directory;
  if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
  if (dos::ChangeDirectory(folder) != dos::kOk) return false;
  dos::SetCurrentDrive(folder[0] - 'A');
  Rebuild(state);
  SelectFile(state, g_song.file);
  return true;
}

void GoHome() {
  ChangeDirectoryQuiet(g_settings.goto_mod_dir ? g_settings.paths[kModsDir].str()
                                               : g_start.start_directory.str());
}

// After a convey: back in the folder the user was in, on the entry that was selected.
void Resume(MainScreenState& state) {
  if (g_start.resume_entry.empty()) return;
  for (int position = 1; position <= state.list.count(); ++position) {
    if (state.list.entries[position - 1].name == g_start.resume_entry.str()) {
      ShowPosition(state, position);
    }
  }
  g_start.resume_entry = "";
}

// --- drawing ---

void ClearStatusArea() {
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(10, 30, 630, 74);  // the three lines and the note under them
}

// A status line ends inside the status area: (630 - 10) / 8 characters from x 10.
constexpr std::size_t kStatusCharacters = 77;

// A title of blanks (or the zero bytes modules pad with) is no name.
bool Untitled(const std::string& name) {
  return name.find_first_not_of(std::string(" \0", 2)) == std::string::npos;
}

// The song's title, and the file it came from or was saved as.
std::string SongLine() {
  if (!g_song.loaded) return "No Mod File Loaded";
  std::string line = Untitled(g_song.name.str()) ? "This Mod File has No Name"
                                                 : "Current Mod File is " + g_song.name.str();
  const std::string& host = g_song.file.host_path;
  if (host.empty()) return line;
  line.erase(line.find_last_not_of(std::string(" \0", 2)) + 1);  // the title's padding
  line += "  (" + host.substr(host.rfind('/') + 1) + ")";
  return line.size() > kStatusCharacters ? line.substr(0, kStatusCharacters) : line;
}

std::string DirectoryLine() {
  static const std::string kLead = "Current Directory is ";
  std::string directory;
  dos::GetCurrentDirectory(-1, directory);
  return kLead + ShortenedInMiddle(directory, kStatusCharacters - kLead.size());
}

void DrawStatus(const MainScreenState& state) {
  ClearStatusArea();
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(10, 30, SongLine());
  gfx::OutText(10, 42, "Current Mask is " + state.mask.str());
  gfx::OutText(10, 54, DirectoryLine());
  if (!state.note.empty()) gfx::OutText(10, 66, ShortenedInMiddle(state.note, kStatusCharacters));
}

void DrawListFrame(MainScreenState& state) {
  state.rows = std::clamp(state.list.count(), 1, kListRows);
  DrawListBoxFrame(180, 140, 400, 335, 200, 150, 55);
}

void DrawPass(MainScreenState& state) {
  if (state.redraw_all) {
    state.redraw_all = false;
    state.redraw_status = state.redraw_frame = true;
    for (const Button& button : kButtons) DrawButtonLarge(button.x, button.y, button.label);
  }
  if (state.redraw_status) {
    state.redraw_status = false;
    DrawStatus(state);
  }
  if (state.redraw_frame) {
    state.redraw_frame = false;
    DrawListFrame(state);
  }
  state.paging = DrawListBox(state.list, true, 200, 150, 55, state.selected, state.top,
                             state.rows, gfx::kWhite, gfx::kLightGrey, gfx::kGreen);
  if (state.list.count() == 0) {
    gfx::SetColour(gfx::kWhite);
    gfx::OutText(255, 180, "No Files");
  }
}

void RegisterZones(MainScreenState& state) {
  HotZoneList& zones = state.zones;
  if (state.paging.pgup_shown) AddHotZone(zones, 255, 100, 317, 131, 1, kPageUp, "the page before");
  if (state.paging.pgdn_shown) AddHotZone(zones, 255, 355, 317, 386, 1, kPageDown, "the next page");
  const int last = std::min(state.top + state.rows - 1, state.list.count());
  for (int k = 0; k <= last - state.top; ++k) {
    AddHotZone(zones, 195, static_cast<uint16_t>(148 + 12 * k), 380,
               static_cast<uint16_t>(156 + 12 * k), 0, static_cast<uint8_t>(kFirstRowKey + k),
               "select; twice: load");
  }
  for (const HotZone& zone : kFixedZones) AddHotZone(zones, zone);
  AddHistoryZones(zones);
  AddPlayKeyZones(zones);
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, kKeyRenderWav,
             "write the song as WAV");
}

// --- moving in the list ---

void MoveDown(MainScreenState& state) {
  if (state.selected < state.list.count()) ++state.selected;
  if (state.selected >= state.top + kListRows) {
    state.top += kListRows;
    state.redraw_frame = true;
  }
}

void MoveUp(MainScreenState& state) {
  if (state.selected > 1) --state.selected;
  if (state.selected < state.top) {
    state.top = state.top > kListRows ? state.top - kListRows : 1;
    state.redraw_frame = true;
  }
}

// The page keys step one row less than a page, so one row stays in view.
void PageUp(MainScreenState& state) {
  state.top = state.top > 14 ? state.top - 14 : 1;
  state.selected = state.top;
  state.redraw_frame = true;
}

void PageDown(MainScreenState& state) {
  state.top += 14;
  if (state.list.count() - state.top < kListRows) state.top = state.list.count() - 14;
  state.top = std::max(state.top, 1);
  state.selected = state.top;
  state.redraw_frame = true;
}

// --- commands ---

// Loads a module and tells the user what the load had to say (why it was refused, where the
// samples went).
void LoadAndTell(MainScreenState& state, const std::string& path) {
  const LoadResult result = LoadModule(path);
  g_song.loaded = result.loaded;
  if (!result.message.empty()) MessageKey(100, 100, result.message);
  if (result.loaded && g_song.saved) state.note = result.note;
  if (!result.loaded) state.note.clear();
}

// Loads the module at the path over the song in memory; true when temporary modules were
// deleted first (the list has changed).
bool LoadOverSong(MainScreenState& state, const std::string& path) {
  StopPlayback();
  // Loading a temporary module itself must not delete it first: the song would be lost.
  const bool deleted = DeleteTemporaryModules(path);
  MouseHide();
  ClearStatusArea();
  MouseShow();
  LoadAndTell(state, path);
  // Unless the user kept the unsaved song, another song (or none) is in memory now.
  if (!g_song.loaded || g_song.saved) ClearHistory();
  state.redraw_status = true;
  return deleted;
}

void Load(MainScreenState& state) {
  const FileEntry* entry = SelectedEntry(state);
  if (entry == nullptr) return;
  const std::string name = entry->name;
  if (IsDirectory(name)) {
    if (!EnterFolder(name)) return;
    Rebuild(state);
    state.redraw_status = true;
    return;
  }
  if (LoadOverSong(state, FullPathOf(name))) Rebuild(state);
}

// A file dropped on the window: a module, or an archive the compression setup knows, loads as
// Load would (asking first for an unsaved song), and the list shows its folder; anything else
// is refused before the song in memory is touched.
void DropFile(MainScreenState& state) {
  const std::string path = TakeDroppedFileDosPath();
  if (path.empty()) return;
  if (IsDirectory(path)) {
    MessageKey(100, 100, " * A folder is no Mod File: use Path to go there * ");
    return;
  }
  if (!IsCompressedName(path) && !LooksLikeModule(path)) {
    MessageKey(24, 100, " * " + FilePart(path) + " is no Mod File.  Samples go on the Sample Manager. * ");
    return;
  }
  const bool deleted = LoadOverSong(state, path);
  if (!OpenOnSongFile(state) && deleted) Rebuild(state);
}

// The selected file to save into; empty when no file is selected (an empty list, a folder).
std::string SelectedSaveTarget(MainScreenState& state) {
  dos::Operation operation;  // one look at each folder
  const FileEntry* entry = SelectedEntry(state);
  if (entry == nullptr || IsDirectory(entry->name)) return "";
  const std::string path = FullPathOf(entry->name);
  dos::FileIdentity now;
  // The name now means another file: the file the user selected is the one saved into.
  if (!state.chosen.empty() && !(dos::IdentifyFile(path, now) && now.SameFile(state.chosen))) {
    const std::string chosen = dos::DosPathOfFile(state.chosen);
    if (!chosen.empty()) return chosen;
  }
  return path;
}

// The file to save into: the selected file, or, when no file is selected, a name the user
// types for a new file here. Empty when there is none.
std::string SaveTarget(MainScreenState& state) {
  if (std::string selected = SelectedSaveTarget(state); !selected.empty()) return selected;
  if (!g_song.loaded) return "";
  MessagePrompt(100, 50, "Enter a File Name for the Mod File");
  std::string answer = InputText(100, 100, 45);
  if (answer.empty()) return "";
  DefaultExtension(answer, "MOD");
  return FullPathOf(answer);
}

void Save(MainScreenState& state) {
  const std::string path = SaveTarget(state);
  if (path.empty()) return;
  MouseHide();
  ClearStatusArea();
  MouseShow();
  g_song.saved = false;
  if (IsCompressedName(path)) {
    SaveIntoArchive(path);  // returns when it could not pack
    NoteSave(g_song.saved);
    Rebuild(state);
    state.redraw_status = true;
    return;
  }
  // A rename at the overwrite question writes another file: that one is packed.
  dos::FileIdentity file;
  const std::string written = SequenceCheck() ? SaveModule(path, &file) : "";
  NoteSave(g_song.saved);
  if (!written.empty() && g_song.saved) {
    g_song.file = file;  // the file just written is the song's own now
    dos::DisownHost(file.host_path);  // an unpacked copy holds the user's work now
  }
  if (!written.empty() && !IsCompressedName(written) && g_song.saved) {
    HandOffCompression(written, CompressionStep::kAdd, ArchiveToPackInto(written));
  }
  dos::Operation operation;  // the list made again with one look at each folder
  Rebuild(state);
  // The song's file stays selected, so that the next S saves it again.
  if (!written.empty() && g_song.saved) SelectFile(state, g_song.file);
  state.redraw_status = true;
}

void Open(MainScreenState& state) {
  StopPlayback();
  if (DeleteTemporaryModules()) Rebuild(state);
  NewSong();
  if (g_song.saved) {  // not when the user kept the unsaved song
    ClearHistory();
    state.note.clear();
  }
  state.redraw_status = true;
}

void Path(MainScreenState& state) {
  PathPrompt();
  Rebuild(state);
  state.redraw_all = true;
}

// A mask never carries a drive or a directory; Path changes the directory.
void Mask(MainScreenState& state) {
  const Text<12> kept = state.mask;
  std::string mask = state.mask;
  MaskPrompt(mask, 12);
  state.mask = mask;
  if (mask.find_first_of(":\\") != std::string::npos) state.mask = kept;
  // Compressed modules come back with the next full rebuild.
  ClearFileList(state.list);
  AddByMask(state.list, state.mask, kSearchFiles, kTakeFiles);
  AddSubdirectories(state.list);
  state.top = 1;
  state.selected = 1;
  state.redraw_all = true;
}

void Quit(MainScreenState& state) {
  StopPlayback();
  if (g_song.loaded && !g_song.saved) {
    state.quit = AskYesNo(100, 100, " * Unsaved Mod File in Memory *  Quit Anyway (Y/N) ? ");
    return;
  }
  state.quit = true;
}

void Samples(MainScreenState& state) {
  if (!g_song.loaded) return;
  SampleManager();
  GoHome();
  Rebuild(state);
}

void Convey(MainScreenState& state) {
  StopPlayback();
  MouseHide();
  ClearStatusArea();
  MouseShow();
  const FileEntry* entry = SelectedEntry(state);
  ConveySong(entry != nullptr ? entry->name : "");
  NoteSave(false);  // the swap file was saved, if the player could not be handed the song
  state.redraw_status = true;
}

void RenderWav(MainScreenState& state) {
  RenderSongToWav();
  Rebuild(state);
}

void SelectRow(MainScreenState& state, int row, bool double_click) {
  state.selected = state.top + row;
  SelectedEntry(state);
  if (double_click) Load(state);
}

void HandleExtendedKey(MainScreenState& state, uint8_t key) {
  switch (key) {
    case kDown: MoveDown(state); break;
    case kUp: MoveUp(state); break;
    case kPageUp: PageUp(state); break;
    case kPageDown: PageDown(state); break;
    case kKeyPlaySong: PlaySong(0); break;
    case kKeyPlayPattern: PlayPattern(std::max(g_song.current_pattern, 0)); break;
    case kKeyStop: StopKey(); break;
    case kKeyRenderWav: RenderWav(state); break;
    case keys::kDroppedFile: DropFile(state); break;
    default: HandleMuteKey(key); break;
  }
}

// Only the paging labels repeat while held; every other button acts once per press.
HeldButton HeldKind(uint8_t key, const EventInfo& info) {
  const bool paging = info.extended && (key == kPageUp || key == kPageDown);
  return paging ? HeldButton::kRepeat : HeldButton::kOnce;
}

void HandleKey(MainScreenState& state, uint8_t key, const EventInfo& info) {
  if (HandleHistoryKey(key, info)) {
    state.redraw_status = true;
    return;
  }
  if (info.extended) {
    HandleExtendedKey(state, key);
    return;
  }
  if (key >= kFirstRowKey && key < kFirstRowKey + kListRows) {
    SelectRow(state, key - kFirstRowKey, info.double_click);
    return;
  }
  switch (key) {
    case 'L': Load(state); break;
    case 'S': Save(state); break;
    case 'N':
      RenameSong();
      state.redraw_status = true;
      break;
    case 'O': Open(state); break;
    case 'P': Path(state); break;
    case 'M': Mask(state); break;
    case 'Q': Quit(state); break;
    case '1': Samples(state); break;
    case '2':
      if (g_song.loaded) PatternEditor();
      break;
    case '3':
      if (g_song.loaded) SequenceEditor();
      break;
    case '4': Convey(state); break;
    case '5':
      if (g_song.loaded) RunPatternSheet(SheetPlace{});
      break;
    default: break;
  }
}

void Enter(MainScreenState& state) {
  MouseHide();
  DrawTitleBar();
  SetBusyPointer();
  MouseShow();
  // The temporary module was named relative to the directory current now; keep its full path
  // so that browsing elsewhere never deletes a file of the same name there.
  dos::Operation operation;  // the list opened with one look at each folder
  if (g_start.delete_module) g_start.load_path = dos::FullDosPath(g_start.load_path);
  state.mask = "*.MOD";
  state.note = g_start.load_note;
  InitFileList(state.list);
  if (!g_start.resume_directory.empty()) {
    ChangeDirectoryQuiet(g_start.resume_directory);
    Rebuild(state);
    Resume(state);
  } else if (!OpenOnSongFile(state)) {
    GoHome();
    Rebuild(state);
  }
  g_start.resume_directory = "";
  g_start.resume_entry = "";
  SetArrowPointer();
}

}  // namespace

void MainFileScreen() {
  MainScreenState state;
  Enter(state);
  EventInfo info;
  while (!state.quit) {
    MouseHide();
    {
      dos::Operation operation;  // the screen drawn with one look at each folder
      NoteSelection(state);
      DrawPass(state);
      RegisterZones(state);
    }
    MouseShow();
    uint8_t key = WaitEvent(state.zones, info);
    if (key == kEnter && !info.extended) key = 'L';
    FlushKeyboard();
    if (!ActNow(info, HeldKind(key, info))) {
      FreeHotZones(state.zones);
      continue;
    }
    gfx::SetColour(gfx::kWhite);
    PlaceHistoryLine(kHistoryLineY);
    BeginAction(false);
    HandleKey(state, key, info);
    EndAction();
    FreeHotZones(state.zones);
    const bool editing_key = !info.extended && (key == '1' || key == '2' || key == '3' || key == '5');
    if (editing_key && g_song.loaded) {
      DrawTitleBar();
      state.redraw_all = true;
    }
  }
  ClearFileList(state.list);
}
