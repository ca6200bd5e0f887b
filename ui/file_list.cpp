// The file screens' shared list of directory entries and what goes with it: filling it by
// directory searches, the paged list box, the column form of a name, the silent directory test
// and change, the mask and path prompts, and the delete routine that explains its failures.
// The screens keep their own top and selected positions and clear the list area themselves.
#include "ui/file_list.h"

#include <algorithm>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/paths.h"
#include "ui/text.h"
#include "ui/widgets.h"

namespace {

// Positions and the count are 16-bit: entries past this are not taken.
constexpr int kMaxEntries = 65535;
// AddByMask cuts a mask to this length before it searches, so the tail of a longer one is dropped
// without a message.
constexpr std::size_t kMaskLength = 79;

// The directory bit alone decides the kind: an entry without it counts as a file, whatever its
// other attributes. Both kinds may be set together, and then every entry passes.
bool Taken(uint8_t attribute, uint8_t kinds) {
  const bool directory = (attribute & dos::kDirectory) != 0;
  return directory ? (kinds & kTakeDirectories) != 0 : (kinds & kTakeFiles) != 0;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// A number wider than the column is returned whole, so it pushes the text to the right instead of
// losing digits.
std::string RightAligned(long value, std::size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

// Counts from 0 for A, so "C:\MODS" gives 2. A name without a colon in second place gives -1,
// which callers must test before they use the result as a drive.
int DriveOfName(const std::string& name) {
  if (name.size() > 1 && name[1] == ':') return UpperCaseChar(name[0]) - 'A';
  return -1;
}

// Shows a question, reads the answer and wipes both text lines again. clear_x2 must lie past the
// end of the question: 48 characters of 8 pixels from x 110 end at 494, so MaskPrompt passes 500.
// The pointer stays hidden until the wipe is done.
void Prompt(const char* question, int input_x, uint16_t max_length, int clear_x2,
            std::string& answer) {
  DrawTitleBar();
  MouseHide();
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(110, 40, question);
  gfx::OutText(230, 60, "Press [Esc] to Abort");
  answer = InputText(input_x, 160, max_length);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(110, 40, clear_x2, 70);
  MouseShow();
}

// A message box at (100,100) must end inside the screen: a long path is shown by its end.
std::string FittedMessage(const std::string& before, const std::string& path,
                          const std::string& after) {
  // 531 pixels make 66 whole characters. With " * Can't Find " (14) and " * " (3) there is room
  // for 49, so a path of 60 shows "..." and its last 46.
  constexpr std::size_t kMaxCharacters = (639 - 8 - 100) / 8;
  // The subtraction is unsigned: the two fixed texts must leave at least the three characters of
  // the dots, or the room wraps round to a huge number.
  const std::size_t room = kMaxCharacters - before.size() - after.size();
  if (path.size() <= room) return before + path + after;
  return before + "..." + path.substr(path.size() - (room - 3)) + after;
}

}  // namespace

void InitFileList(FileList& list) {
  list.entries.clear();
  list.current = -1;
}

void ClearFileList(FileList& list) {
  list.entries.clear();
  // Clearing alone keeps the storage for the next fill, as InitFileList does; this asks for the
  // memory back.
  list.entries.shrink_to_fit();
  list.current = -1;
}

// Appends to what the list holds, so several masks can fill one list; call InitFileList first for
// a fresh one. Nothing is sorted and no duplicates are removed. The current entry becomes the last
// one added and stays as it was when nothing matched.
void AddByMask(FileList& list, const std::string& mask, uint8_t search_attributes,
               uint8_t kinds) {
  dos::SearchRecord record;
  const std::string pattern = mask.substr(0, kMaskLength);
  // Only a search for directories alone takes the folder search; with both kinds wanted the
  // general one runs and Taken does the sorting out.
  int result = kinds == kTakeDirectories ? dos::FindFirstFolder(pattern, search_attributes, record)
                                         : dos::FindFirst(pattern, search_attributes, record);
  // Any result but kOk ends the loop, so a search that fails looks the same as one that finds
  // nothing.
  while (result == dos::kOk && list.count() < kMaxEntries) {
    if (Taken(record.attribute, kinds)) {
      list.entries.push_back(FileEntry{record.attribute, record.time, record.size,
                                       record.name.substr(0, 12), record.device, record.inode});
      list.current = list.count() - 1;
    }
    result = dos::FindNext(record);
  }
}

// Turns a 1-based position into the 0-based index and pulls it into range: with 5 entries,
// position 0 selects index 0 and position 9 selects index 4.
void SetPosition(FileList& list, uint16_t position) {
  if (list.entries.empty()) {
    list.current = -1;
    return;
  }
  list.current = std::clamp(static_cast<int>(position), 1, list.count()) - 1;
}

void DrawListBoxFrame(int x1, int y1, int x2, int y2, int x, int y, int label_offset) {
  const int label_x = x + label_offset;
  // The same place DrawListBox computes from its rows argument, here fixed at 15 rows: y + 205. A
  // list drawn with another row count would leave its " PgDn " label outside the wiped area.
  const int pgdn_y = y + 25 + 12 * 15;
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(x1, y1, x2, y2);
  gfx::Bar(label_x, y - 50, label_x + 62, y - 19);
  gfx::Bar(label_x, pgdn_y, label_x + 62, pgdn_y + 31);
  DrawFrame(x1, y1, x2, y2, 1, 7, 3);
}

ListBoxFlags DrawListBox(const FileList& list, bool show_size, int x, int y, int label_offset,
                         int selected, int top, int rows, uint8_t file_colour,
                         uint8_t directory_colour, uint8_t selected_colour) {
  ListBoxFlags flags;
  if (list.entries.empty()) return flags;
  // With 40 entries and 15 rows, top 16 ends at 30 and shows both labels; top 31 ends at 40 and
  // shows only " PgUp ".
  const int last = std::min(top + rows - 1, list.count());
  if (top > 1) {
    DrawButtonMedium(x + label_offset, y - 50, " PgUp ");
    flags.pgup_shown = true;
  }
  if (last < list.count()) {
    DrawButtonMedium(x + label_offset, y + 25 + 12 * rows, " PgDn ");
    flags.pgdn_shown = true;
  }
  // A top below 1 must not index before the first entry; the row's height on the screen is still
  // counted from top.
  for (int i = std::max(top, 1); i <= last; ++i) {
    const FileEntry& entry = list.entries[i - 1];
    const bool directory = (entry.attributes & dos::kDirectory) != 0;
    const int row_y = y + 12 * (i - top);
    // The selection colour wins over the directory colour.
    gfx::SetColour(i == selected ? selected_colour
                                 : directory ? directory_colour : file_colour);
    gfx::OutText(x, row_y, DisplayForm(entry.name));
    // 96 pixels are the 12 characters of the display form, so the size begins right behind the
    // name.
    if (show_size && !directory) gfx::OutText(x + 96, row_y, RightAligned(entry.size, 10));
  }
  return flags;
}

// Pads base and extension into fixed columns: "README.TXT" becomes "README  .TXT", and a name
// without an extension gets a blank in place of the dot. A directory part is kept in front and
// makes the result longer than 12.
std::string DisplayForm(const std::string& name) {
  // SplitPath would take these dots for an extension and move them behind eight blanks.
  if (name == ".") return Padded(".", 12);
  if (name == "..") return Padded("..", 12);
  const PathParts parts = SplitPath(name);
  const std::string extension = parts.extension.empty() ? "" : parts.extension.substr(1);
  return parts.directory + Padded(parts.base, 8) + (parts.extension.empty() ? " " : ".") +
         Padded(extension, 3);
}

bool IsDirectory(const std::string& name) {
  return !name.empty() && dos::DirectoryExists(name);
}

void ChangeDirectoryQuiet(const std::string& path) {
  std::string target = path;
  // "C:\MODS\" loses its last backslash, but "C:\" and a lone "\" keep it, since there it means
  // the root.
  if (target.size() > 1 && target.back() == '\\' && target[target.size() - 2] != ':') {
    target.pop_back();
  }
  const int drive = DriveOfName(target);
  if (target.size() == 2 && drive >= 0) {  // a bare "D:" only makes that drive current
    std::string ignored;
    // The directory text is not needed; the call only tests that the drive answers before it is
    // made current.
    if (dos::GetCurrentDirectory(drive, ignored) == dos::kOk) dos::SetCurrentDrive(drive);
    return;
  }
  // The directory is changed first, so a failure leaves the current drive alone.
  if (dos::ChangeDirectory(target) == dos::kOk && drive >= 0) dos::SetCurrentDrive(drive);
}

bool EnterFolder(const std::string& path) {
  std::string everything = path;
  // After a colon no backslash is added: "D:*.*" searches that drive's current directory, while
  // "D:\*.*" would search its root.
  if (!everything.empty() && everything.back() != '\\' && everything.back() != ':') {
    everything += '\\';
  }
  everything += "*.*";
  dos::SearchRecord record;
  const int result = dos::FindFirst(everything, kSearchFiles | kSearchDirectories, record);
  // Both tests are needed: the search also fails this way for a folder that does not exist. That
  // case goes on to the quiet change and still returns true, so true does not prove that the
  // directory changed.
  if (result == dos::kPathNotFound && IsDirectory(path)) {
    MessageKey(100, 100, FittedMessage(" * Can't Read Folder ", path, " * "));
    return false;
  }
  ChangeDirectoryQuiet(path);
  return true;
}

void MaskPrompt(std::string& mask, int max_length) {
  std::string answer;
  // Centres the field on column 38: a length of 40 starts at column 18, which is x 144.
  const int x = (38 - max_length / 2) * 8;
  Prompt("Specify the file mask, including path if needed.", x,
         static_cast<uint16_t>(max_length), 500, answer);
  // An empty answer keeps the old mask.
  if (!answer.empty()) mask = UpperCase(answer);
}

void PathPrompt() {
  std::string answer;
  Prompt("Specify the path name, drive letter included if needed.", 130, 40, 580, answer);
  // The result can be dropped because EnterFolder has already shown its message.
  if (!answer.empty()) EnterFolder(UpperCase(answer));
}

void DeleteFileReported(const std::string& path) {
  const std::string target = path.substr(0, kMaxPath);
  dos::SearchRecord record;
  // The search comes first so that a missing file and a refused delete get different messages. A
  // directory of that name counts as not found and is never passed to the delete.
  const bool found = dos::FindFirst(target, dos::kArchive, record) == dos::kOk &&
                     (record.attribute & dos::kDirectory) == 0;
  if (!found) {
    MessageKey(100, 100, FittedMessage(" * Can't Find ", target, " * "));
    return;
  }
  if (dos::DeleteFile(target) != dos::kOk) {
    MessageKey(100, 100, FittedMessage(" * Can't Delete ", target, " * "));
  }
}
