// The sample manager: the sample directory on the left, the song's slots on the right.
// Installing a file into a slot and wiping a slot are done by sample_install, exporting and
// normalising by sample_data; this screen only browses, selects and switches the song between
// 15 and 31 slots.
#include <algorithm>
#include <string>

#include "history/history.h"
#include "platform/graphics.h"
#include "platform/keys.h"
#include "playback/playback.h"
#include "sample_editor/sample_editor.h"
#include "screens/sample_data.h"
#include "screens/sample_install.h"
#include "screens/screens.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/file_list.h"
#include "ui/paths.h"
#include "ui/repeat.h"
#include "ui/settings.h"
#include "ui/widgets.h"

namespace {

// The page height. The paging and cursor code below writes it out as 15, and as 14 for a page step
// that keeps one row in view, so those numbers must change together with this one. It also bounds
// the key codes of the list rows, 200 to 214.
constexpr int kListRows = 15;
// An extended code: 49 is also the character '1', so only the extended flag of the event tells the
// two keys apart.
constexpr uint8_t kKeyNormalise = 49;  // Alt+N

// The list without a mask of the user's: sample files and the sound files the editor reads, by
// their 8.3 forms (x.aiff is X~1.AIF, x.flac X~1.FLA, x.8svx X~1.8SV).
constexpr const char* kSampleExtensions[] = {".SAM", ".WAV", ".AIF", ".FLA", ".OGG",
                                             ".MP3", ".8SV", ".IFF"};

enum class Focus { kList, kSlots };

// What one visit to the screen keeps between events. Handlers change fields and raise redraw
// flags, which DrawPass acts on before the next wait. top and selected count rows from 1, while
// list.current is an index from 0 that SetPosition brings into line with selected.
struct SampleManagerState {
  std::string mask;  // empty: sample and sound files
  FileList list;
  int top = 1;
  int selected = 1;
  int rows = 1;
  // The row highlighted when the list was last drawn; DrawPass draws the list only when this
  // differs from selected. It starts unequal to selected, and DrawListFrame sets it to 0, which is
  // no row, to force a drawing.
  int last_drawn = 2;
  int slot = 1;
  Focus focus = Focus::kList;
  bool slot_redraw = true;
  // Raised together with slot_redraw when only the highlight moved: the rows are written again in
  // their colours without clearing the panel. It must stay false when a row's text or the number
  // of rows changes.
  bool slots_only = false;
  bool list_frame = true;
  bool quit = false;
  ListBoxFlags paging;
  // The More and Less buttons depend on this and the next field, so code that allocates or frees a
  // slot has to raise slot_redraw for the buttons to follow.
  int allocated = 0;         // allocated slots among 1..slot count, at the last slot redraw
  bool upper_in_use = false;  // any of slots 16..31 allocated, at the last slot redraw
  HotZoneList zones;
};

bool IsSampleOrSoundFile(const FileEntry& entry) {
  // The comparison is exact, so it relies on an extension in upper case with its dot, as in
  // ".WAV".
  const std::string extension = SplitPath(entry.name).extension;
  return std::find(std::begin(kSampleExtensions), std::end(kSampleExtensions), extension) !=
         std::end(kSampleExtensions);
}

// Lists the current directory afresh and goes back to the first row. Pointers from CurrentEntry
// are invalid afterwards.
void Rebuild(SampleManagerState& state) {
  ClearFileList(state.list);
  AddByMask(state.list, state.mask.empty() ? "*.*" : state.mask, kSearchFiles, kTakeFiles);
  // The filter has to run before the directories are added, as it would drop those without a sound
  // file's extension.
  if (state.mask.empty()) {
    std::erase_if(state.list.entries, [](const FileEntry& e) { return !IsSampleOrSoundFile(e); });
    // Erasing from the vector leaves current as it was, possibly past the end; it becomes the last
    // file left, or -1 when none is.
    state.list.current = state.list.count() - 1;
  }
  // Directories get their own search with "*.*", so a mask such as "*.WAV" never hides the folders
  // the user may want to enter.
  AddByMask(state.list, "*.*", kSearchDirectories, kTakeDirectories);
  state.top = 1;
  state.selected = 1;
  state.list_frame = true;
}

// Null when the list is empty or current lies outside it. The pointer goes into the list's vector
// and lasts only until the list is next changed.
const FileEntry* CurrentEntry(const SampleManagerState& state) {
  if (state.list.current < 0 || state.list.current >= state.list.count()) return nullptr;
  return &state.list.entries[state.list.current];
}

// --- drawing ---

std::string RightAligned(long value, size_t width) {
  std::string text = std::to_string(value);
  // A value wider than the field is kept whole and pushes the rest of the row to the right.
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string SlotRowText(int number) {
  const SampleSlot& slot = g_song.samples[number];
  std::string text = RightAligned(number, 3) + ".  ";
  if (!slot.allocated) return text + "Not Allocated";
  // A slot without a file name of its own shows the name of its extract file.
  const std::string& file =
      slot.file_name.empty() ? g_song.extract_files[number].str() : slot.file_name.str();
  text += DisplayForm(FilePart(file)) + " ";
  if (g_settings.sample_size) text += RightAligned(slot.length, 6) + " ";
  // The size column takes 7 characters, so the name is cut to 18 instead of 22 when it is on.
  return text + slot.name.str().substr(0, g_settings.sample_size ? 18 : 22);
}

void CountSlots(SampleManagerState& state) {
  state.allocated = 0;
  state.upper_in_use = false;
  for (int number = 1; number <= g_song.sample_count; ++number) {
    if (g_song.samples[number].allocated) ++state.allocated;
  }
  // Looks at the upper slots even while the song has only 15, unlike the count above, which stops
  // at sample_count.
  for (int number = 16; number <= kSlots; ++number) {
    if (g_song.samples[number].allocated) state.upper_in_use = true;
  }
}

void DrawSlotPanel(SampleManagerState& state) {
  CountSlots(state);
  DrawButtonLarge(153, 100, " Path");
  DrawButtonLarge(153, 170, " File");
  DrawButtonLarge(153, 240, " Wipe");
  DrawButtonLarge(153, 310, " Name");
  DrawButtonLarge(153, 30, " Export");
  if (!state.slots_only) {
    gfx::SetColour(gfx::kBlue);
    gfx::Rectangle(235, 40, 615, 450);
    gfx::SetFillColour(gfx::kBlack);
    gfx::Bar(240, 43, 612, 447);
  }
  for (int number = 1; number <= g_song.sample_count; ++number) {
    gfx::SetColour(number == state.slot ? gfx::kCyan : gfx::kWhite);
    // Slot 1 is at y 56 and slot 31 at y 416, inside the area cleared above. The click zones in
    // RegisterZones use the same step of 12 and must move with these rows.
    gfx::OutText(250, 44 + 12 * number, SlotRowText(number));
  }
  state.slots_only = false;
}

void DrawListFrame(SampleManagerState& state) {
  state.last_drawn = 0;
  // At least one row, so that an empty list still has a box for "No Files".
  state.rows = std::clamp(state.list.count(), 1, kListRows);
  DrawListBoxFrame(0, 130, 132, 325, 20, 140, 15);
}

void DrawList(SampleManagerState& state) {
  // The flags say which paging labels were drawn; RegisterZones makes only those clickable, so
  // they are kept until the next drawing.
  state.paging = DrawListBox(state.list, false, 20, 140, 15, state.selected, state.top,
                             state.rows, gfx::kWhite, gfx::kLightGrey, gfx::kGreen);
  if (state.list.count() == 0) {
    gfx::SetColour(gfx::kWhite);
    gfx::OutText(36, 170, "No Files");
  }
  state.last_drawn = state.selected;
}

bool MoreShown(const SampleManagerState& state) {
  // Offered only once the 15 slots are full.
  return state.allocated == 15 && g_song.sample_count == 15;
}
bool LessShown(const SampleManagerState& state) {
  // Offered only while slots 16 to 31 are empty, so that going back to 15 hides no sample.
  return g_song.sample_count == 31 && !state.upper_in_use;
}

// --- zones ---

void AddKeyOnly(HotZoneList& zones, uint8_t extended, uint8_t key, const char* help) {
  // Coordinates off the screen leave nothing to click, while the key and its help text still work.
  AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, extended, key, help);
}

// Builds the zones anew for each wait, after DrawPass, because they depend on what was just drawn:
// the paging labels, the rows in view and the slot counts. The main loop frees them after the
// event.
void RegisterZones(SampleManagerState& state) {
  HotZoneList& zones = state.zones;
  if (state.paging.pgup_shown) AddHotZone(zones, 35, 90, 97, 121, 1, kPageUp, "the page before");
  if (state.paging.pgdn_shown) AddHotZone(zones, 35, 345, 97, 376, 1, kPageDown, "the next page");
  AddHotZone(zones, 154, 101, 217, 144, 0, 'P', "change drive, folder");
  AddHotZone(zones, 154, 171, 217, 214, 0, 'F', "a file name or mask");
  AddHotZone(zones, 154, 241, 217, 284, 0, 'W', "wipe the slot");
  AddHotZone(zones, 154, 311, 217, 354, 0, 'N', "name the sample");
  AddHotZone(zones, 577, 1, 635, 15, 0, 'Q', "back to main screen");
  AddHotZone(zones, 154, 31, 217, 74, 0, 'E', "export it as WAV");
  AddKeyOnly(zones, 0, kKeySampleEditor, "edit the sample");
  AddKeyOnly(zones, 1, kDown, "select the next");
  AddKeyOnly(zones, 1, kUp, "select the one before");
  AddKeyOnly(zones, 0, kEnter, "install the selected");
  AddKeyOnly(zones, 0, kTab, "list or slots");
  AddKeyOnly(zones, 1, kKeyNormalise, "normalise the sample");
  AddKeyOnly(zones, 1, keys::kDroppedFile, "install a dropped file");
  AddHistoryZones(zones);
  AddPlayKeyZones(zones);
  gfx::SetFillColour(gfx::kBlack);
  // Clears the place shared by More and Less, since neither may apply any longer.
  gfx::Bar(154, 381, 215, 426);
  if (MoreShown(state)) {
    DrawButtonLarge(153, 380, " More");
    AddHotZone(zones, 154, 381, 217, 426, 0, 'M', "31 sample slots");
  } else if (LessShown(state)) {
    DrawButtonLarge(153, 380, " Less");
    AddHotZone(zones, 154, 381, 217, 426, 0, 'L', "15 sample slots");
  }
  // The last row in view that has an entry: with top 31, 15 rows and 40 entries it is 40, giving
  // ten zones with keys 200 to 209. An empty list gives 0 and so no zones.
  const int last = std::min(state.top + state.rows - 1, state.list.count());
  for (int k = 0; k <= last - state.top; ++k) {
    AddHotZone(zones, 15, 139 + 12 * k, 120, 147 + 12 * k, 0, static_cast<uint8_t>(200 + k),
               "select a file");
  }
  for (int j = 1; j <= g_song.sample_count; ++j) {
    // Slots use keys from 131 up to 161, clear of the list rows that start at 200. HandleKey
    // undoes both offsets.
    AddHotZone(zones, 245, 54 + 12 * (j - 1), 550, 62 + 12 * (j - 1), 0,
               static_cast<uint8_t>(130 + j), "slot; twice: install");
  }
}

// --- actions ---

void PageUp(SampleManagerState& state) {
  // A step of 14 keeps the old top row in view as the last one: from 29 to 15.
  state.top = state.top > 14 ? state.top - 14 : 1;
  state.selected = state.top;
  state.list_frame = true;
}

void PageDown(SampleManagerState& state) {
  state.top += 14;
  // Keeps the last page full. With 40 entries, top 29 would leave 12 rows, so it becomes 26 and
  // shows 26 to 40; a list shorter than a page stays at 1.
  if (state.list.count() - state.top < 15) state.top = std::max(1, state.list.count() - 14);
  state.selected = state.top;
  state.list_frame = true;
}

void MoveDown(SampleManagerState& state) {
  if (state.focus == Focus::kSlots) {
    if (state.slot < g_song.sample_count) ++state.slot;
    state.slot_redraw = state.slots_only = true;
    return;
  }
  if (state.selected < state.list.count()) ++state.selected;
  // Leaving the page at the bottom turns a whole page without overlap: with top 1, row 16 becomes
  // the new top.
  if (state.selected >= state.top + 15) {
    state.top += 15;
    state.list_frame = true;
  }
}

void MoveUp(SampleManagerState& state) {
  if (state.focus == Focus::kSlots) {
    if (state.slot > 1) --state.slot;
    state.slot_redraw = state.slots_only = true;
    return;
  }
  if (state.selected > 1) --state.selected;
  if (state.selected < state.top) {
    // After paging, top need not be a multiple of 15 plus 1: from top 26, row 25 gives top 11 and
    // is its last row, while from top 12 the step stops at 1.
    state.top = state.top > 15 ? state.top - 15 : 1;
    state.list_frame = true;
  }
}

void EnterDirectory(SampleManagerState& state, const std::string& name) {
  // The name may be a reference into the list, which Rebuild clears, so it must not be used after
  // that call. If the folder cannot be entered, the list stays as it is.
  if (EnterFolder(name)) Rebuild(state);
}

void InstallOrEnter(SampleManagerState& state) {
  // The main loop has already set the list's position to selected, so this is the highlighted
  // entry.
  const FileEntry* entry = CurrentEntry(state);
  if (entry == nullptr) return;
  if (IsDirectory(entry->name)) {
    EnterDirectory(state, entry->name);
    return;
  }
  InstallSample(state.slot, PathInCurrentDirectory(entry->name));
  state.slot_redraw = true;
}

void SelectListRow(SampleManagerState& state, int row, bool double_click) {
  state.selected = state.top + row;
  // The main loop set the position for the old selection; without this the entry below would be
  // the previous row's.
  SetPosition(state.list, static_cast<uint16_t>(state.selected));
  const FileEntry* entry = CurrentEntry(state);
  if (double_click && entry != nullptr && IsDirectory(entry->name)) {
    EnterDirectory(state, entry->name);
  }
}

void SelectSlotRow(SampleManagerState& state, int slot, bool double_click) {
  state.slot = slot;
  const FileEntry* entry = CurrentEntry(state);
  // A double click installs the file highlighted in the list. With a folder highlighted or no
  // entry, it only selects the slot, like a single click.
  if (double_click && entry != nullptr && !IsDirectory(entry->name)) {
    InstallSample(slot, PathInCurrentDirectory(entry->name));
  } else {
    state.slots_only = true;
  }
  state.slot_redraw = true;
}

void Wipe(SampleManagerState& state) {
  if (!g_song.samples[state.slot].allocated) return;
  if (AnswerKey(100, 100, "Wipe from Memory (Y/N) ?") == 'Y') {
    WipeSample(state.slot);
    state.slot_redraw = true;
  }
}

void Rename(SampleManagerState& state) {
  SampleSlot& slot = g_song.samples[state.slot];
  if (!slot.allocated) return;
  MessagePrompt(100, 100, "Specify the New Sample Name");
  const std::string answer = InputText(100, 100, 22);
  // An empty answer keeps the old name, so a name cannot be blanked here.
  if (!answer.empty()) {
    slot.name = answer;
    state.slot_redraw = true;
  }
}

void File(SampleManagerState& state) {
  // The prompt edits the mask in place, so the old one is kept for answers that turn out not to be
  // masks.
  const std::string saved_mask = state.mask;
  MaskPrompt(state.mask, 12);
  // A path is refused and the list left alone; changing folder is the Path button's work.
  if (state.mask.find_first_of(":\\") != std::string::npos) {
    // An empty answer or one with wildcards, like "*.WAV", becomes the new mask. A plain name like
    // KICK is a file to install, with SAM as its default extension, and the old mask returns.
    state.mask = saved_mask;
  } else if (state.mask.empty() || state.mask.find_first_of("*?") != std::string::npos) {
    Rebuild(state);
  } else {
    std::string name = state.mask;
    DefaultExtension(name, "SAM");
    InstallSample(state.slot, PathInCurrentDirectory(name));
    state.mask = saved_mask;
  }
  state.slot_redraw = true;
  state.list_frame = true;
}

// A file dropped on the window installs into the selected slot, as Enter on it in the list
// would; a folder or a module is refused with the reason.
void DropFile(SampleManagerState& state) {
  const std::string path = TakeDroppedFileDosPath();
  if (path.empty()) return;
  if (IsDirectory(path)) {
    MessageKey(100, 100, " * A folder is no sample: use Path to go there * ");
  } else if (LooksLikeModule(path)) {
    MessageKey(60, 100, " * " + FilePart(path) + " is a Mod File: load it on the main screen * ");
  } else {
    // The path is already complete, so the current directory is not put in front as it is for list
    // entries.
    InstallSample(state.slot, path);
    state.slot_redraw = true;
  }
}

// V: the sample editor on the selected slot; its edits become new sample files of the song's.
void EditSample(SampleManagerState& state) {
  if (!g_song.samples[state.slot].allocated) {
    MessageKey(100, 200, "Slot " + std::to_string(state.slot) + " is empty");
  } else {
    // The editor gets its file access through these three functions: reading a slot's data,
    // writing a new sample file and making that file the slot's sample.
    const SampleFiles files{ReadSampleData, WriteNewSampleFile, ReplaceSampleFile};
    SampleEditor(state.slot, files);
    MouseHide();
    // The editor used the whole screen, so everything is drawn again: the title bar here, the list
    // and the slots through their flags.
    gfx::ClearScreen();
    DrawTitleBar();
    state.list_frame = true;
  }
  state.slot_redraw = true;
}

// F7: the file selected in the list while the list has the focus, else the selected slot.
void PlaySelectedSample(const SampleManagerState& state) {
  const FileEntry* entry = CurrentEntry(state);
  // A folder or an empty list falls through to the selected slot, even with the focus on the list.
  if (state.focus == Focus::kList && entry != nullptr && !IsDirectory(entry->name)) {
    PlaySampleFile(PathInCurrentDirectory(entry->name));
  } else {
    PlaySample(state.slot, 0);
  }
}

void HandleExtendedKey(SampleManagerState& state, uint8_t key) {
  switch (key) {
    case kKeyPlaySong: PlaySong(0); break;
    // current_pattern can be negative; pattern 0 is played then.
    case kKeyPlayPattern: PlayPattern(std::max(g_song.current_pattern, 0)); break;
    case kKeyPlaySample: PlaySelectedSample(state); break;
    case kKeyStop: StopKey(); break;
    case kDown: MoveDown(state); break;
    case kUp: MoveUp(state); break;
    case kPageUp: PageUp(state); break;
    case kPageDown: PageDown(state); break;
    case kKeyNormalise:
      NormaliseSample(state.slot);
      state.slot_redraw = true;
      break;
    case keys::kDroppedFile: DropFile(state); break;
    default: HandleMuteKey(key); break;
  }
}

// Only the paging labels repeat while held; every other button acts once per press.
HeldButton HeldKind(uint8_t key, const EventInfo& info) {
  const bool paging = info.extended && (key == kPageUp || key == kPageDown);
  return paging ? HeldButton::kRepeat : HeldButton::kOnce;
}

// Order matters here: history keys first, then extended keys, then the row and slot ranges, and
// plain characters last. An extended code can equal a character's, so it must not reach the later
// tests.
void HandleKey(SampleManagerState& state, uint8_t key, const EventInfo& info) {
  if (HandleHistoryKey(key, info)) {
    // Undo or redo may change the number of slots: with slot 20 selected and the song back at 15,
    // the selection moves to 15.
    state.slot = std::min(state.slot, static_cast<int>(g_song.sample_count));
    state.slot_redraw = true;
    return;
  }
  if (info.extended) {
    HandleExtendedKey(state, key);
    return;
  }
  if (key >= 200 && key < 200 + kListRows) {
    SelectListRow(state, key - 200, info.double_click);
    return;
  }
  if (key >= 131 && key <= 130 + kSlots) {
    SelectSlotRow(state, key - 130, info.double_click);
    return;
  }
  switch (key) {
    case kTab:
      state.focus = state.focus == Focus::kList ? Focus::kSlots : Focus::kList;
      break;
    case kEnter: InstallOrEnter(state); break;
    case 'W': Wipe(state); break;
    case 'N': Rename(state); break;
    case 'F': File(state); break;
    case 'E': WriteSampleWav(state.slot); break;
    case kKeySampleEditor: EditSample(state); break;
    case 'M':
      g_song.sample_count = 31;
      state.slot_redraw = true;
      break;
    case 'L':
      g_song.sample_count = 15;
      // Slots above 15 are no longer shown, so the selection must not stay on one.
      state.slot = std::min(state.slot, 15);
      state.slot_redraw = true;
      break;
    case 'P':
      PathPrompt();
      Rebuild(state);
      state.slot_redraw = true;
      break;
    case 'Q': state.quit = true; break;
    default: break;
  }
}

// Draws only what the flags ask for and clears each flag. The frame has to come before the list,
// since DrawListFrame resets last_drawn and so makes the list follow in the same pass.
void DrawPass(SampleManagerState& state) {
  if (state.slot_redraw) {
    state.slot_redraw = false;
    DrawSlotPanel(state);
  }
  if (state.list_frame) {
    state.list_frame = false;
    DrawListFrame(state);
  }
  if (state.selected != state.last_drawn) DrawList(state);
}

void Enter(SampleManagerState& state) {
  StopPlayback();
  // Opening the screen already marks the song as unsaved, whether or not anything is changed.
  g_song.saved = false;
  MouseHide();
  DrawTitleBar();
  SetBusyPointer();
  MouseShow();
  // Must come before Rebuild, which lists the current directory; list entries are later installed
  // from that directory too.
  ChangeDirectoryQuiet(SamplesFolder());
  InitFileList(state.list);
  Rebuild(state);
  MouseHide();
  SetArrowPointer();
}

}  // namespace

// Runs until Quit. The pointer is shown only while waiting for an event and hidden while anything
// is drawn.
void SampleManager() {
  SampleManagerState state;
  Enter(state);
  EventInfo info;
  while (!state.quit) {
    DrawPass(state);
    RegisterZones(state);
    MouseShow();
    const uint8_t key = WaitEvent(state.zones, info);
    FlushKeyboard();
    // An event that is not to act now still has to free the zones, because the next pass registers
    // them again.
    if (!ActNow(info, HeldKind(key, info))) {
      MouseHide();
      FreeHotZones(state.zones);
      continue;
    }
    MouseHide();
    // Arrow and paging keys change only selected, so the list's own position is brought up to date
    // before a handler reads it.
    SetPosition(state.list, static_cast<uint16_t>(state.selected));
    PlaceHistoryLine(kFootOfScreen);
    // Edits made by one key lie between this call and EndAction. The handlers must return normally
    // so that the pair stays matched.
    BeginAction(info.held);
    HandleKey(state, key, info);
    EndAction();
    FreeHotZones(state.zones);
  }
  ClearFileList(state.list);
  StopPlayback();
  MouseShow();
}
