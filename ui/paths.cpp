// Helpers on DOS paths and short texts: splitting, default extensions, full paths in the
// current or a configured directory, padding, free space, reading typed numbers. The file
// system itself (current directory, deleting, free space) is the DOS layer's.
#include "ui/paths.h"

#include <algorithm>
#include <climits>

#include "platform/dos_fs.h"
#include "platform/input.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace {

// The directory limit includes the closing separator and the extension limit includes the dot, so
// ".MOD" just fits. Together the three parts make at most 79 characters.
constexpr std::size_t kMaxDirectory = 67;
constexpr std::size_t kMaxBase = 8;
constexpr std::size_t kMaxExtension = 4;

// A drive alone is enough: "C:SONG.MOD" counts as placed and gets no other directory in front.
bool HoldsDirectory(const std::string& name) { return name.find_first_of(":\\") != std::string::npos; }

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

// A folder too long for the path fields is reached through a drive of its own, never cut.
std::string Reachable(const std::string& directory) {
  // Strictly shorter, because a backslash may still be added and has to fit within the 67 too.
  if (directory.size() < kMaxDirectory) return directory;
  const std::string short_form = dos::ShortDosFolder(directory);
  // When there is no short form the long folder comes back unchanged, and the length limits of the
  // callers apply to it.
  return short_form.empty() ? directory : short_form;
}

std::string InDirectory(const std::string& directory, const std::string& name) {
  std::string result = Reachable(directory);
  // An empty directory also gets the backslash, so the name then lands in the root.
  if (result.empty() || result.back() != '\\') result += '\\';
  return Cut(result + name, kMaxPath);
}

void Append(bool clear_first, std::string& text, uint8_t count, char c) {
  if (clear_first) text.clear();
  // A text already at or over the limit gets no room; a plain subtraction would wrap round to a
  // huge unsigned count.
  const std::size_t room = text.size() < kMaxText ? kMaxText - text.size() : 0;
  text.append(std::min<std::size_t>(count, room), c);
}

}  // namespace

// "C:\MODS\SONG.MOD" gives "C:\MODS\", "SONG" and ".MOD". The directory keeps its separator and
// the extension its dot, so joining the parts gives the path back unless one was shortened.
PathParts SplitPath(const std::string& path) {
  PathParts parts;
  const std::size_t last = path.find_last_of(":\\");
  const std::size_t rest = (last == std::string::npos) ? 0 : last + 1;
  parts.directory = path.substr(0, rest);
  if (parts.directory.size() > kMaxDirectory) {
    std::string folder = parts.directory;
    // Reachable gets the folder without its closing backslash, which is put back below whether or
    // not a short form was found.
    if (folder.size() > 3 && folder.back() == '\\') folder.pop_back();
    folder = Reachable(folder);
    if (folder.back() != '\\' && folder.back() != ':') folder += '\\';
    parts.directory = Cut(folder, kMaxDirectory);
  }
  // The search starts behind the directory, so dots in folder names do not count. The first dot
  // splits: "A.B.C" has the base "A" and the extension ".B.C".
  const std::size_t dot = path.find('.', rest);
  if (dot == std::string::npos) {
    parts.base = Cut(path.substr(rest), kMaxBase);
  } else {
    parts.base = Cut(path.substr(rest, dot - rest), kMaxBase);
    parts.extension = Cut(path.substr(dot), kMaxExtension);
  }
  return parts;
}

// Takes the extension with or without its dot. A path that already has one keeps it, and "SONG."
// counts as having one, but the path is still rewritten in upper case with its parts cut to their
// limits.
void DefaultExtension(std::string& path, const std::string& extension) {
  std::string wanted = Cut(extension, kMaxExtension);
  if (!wanted.empty() && wanted[0] == '.') wanted.erase(0, 1);
  PathParts parts = SplitPath(path);
  // A path that names only a directory is left exactly as it was.
  if (parts.base.empty()) return;
  if (parts.extension.empty()) parts.extension = Cut("." + wanted, kMaxExtension);
  path = UpperCase(parts.directory + parts.base + parts.extension);
}

void StripLastComponent(std::string& path) {
  // Keeps a root such as "C:\" from being taken apart.
  if (path.size() < 4) return;
  while (path.size() > 1 && path.back() != '\\') path.pop_back();
  path.pop_back();
  // Without a backslash the whole name is used up: "SONGS" becomes ".", the current directory.
  if (path.empty()) path.push_back('.');
}

std::string FilePart(const std::string& path) {
  const PathParts parts = SplitPath(path);
  return parts.base + parts.extension;
}

std::string PathInConfiguredDirectory(int index, const std::string& name) {
  // A name that brings its own directory wins over the configured one, and an index outside 0 to 3
  // leaves the name as it is.
  if (HoldsDirectory(name) || index < 0 || index > 3) return Cut(name, kMaxPath);
  return InDirectory(g_settings.paths[index].str(), name);
}

std::string PathInCurrentDirectory(const std::string& name) {
  if (HoldsDirectory(name)) return Cut(name, kMaxPath);
  std::string directory;
  dos::GetCurrentDirectory(-1, directory);
  return InDirectory(directory, name);
}

std::string PathInDirectory(const std::string& directory, const std::string& name) {
  return HoldsDirectory(name) ? Cut(name, kMaxPath) : InDirectory(directory, name);
}

std::string ContinuationBatchFilePath() { return PathInConfiguredDirectory(kProgramDir, "TRAXCONT.BAT"); }

// The result is ignored, so it does no harm to call this when there is no such file.
void DeleteContinuationBatchFile() { dos::DeleteFile(ContinuationBatchFilePath()); }

// Only the name is compared, so the folder does not matter, but case does: the path must be
// spelled as in the settings.
bool IsSwapFileName(const std::string& path) { return FilePart(path) == g_settings.swap_file_name.str(); }

int32_t FreeSpace(int index) {
  const std::string directory = (index >= 0 && index <= 3) ? g_settings.paths[index].str() : "";
  if (directory.size() >= 2 && directory[1] == ':') {
    const char letter = UpperCaseChar(directory[0]);
    // -1 reports a drive that is not a letter, before the DOS layer is asked.
    if (letter < 'A' || letter > 'Z') return -1;
  }
  // The folder's own file system: below C:, the samples may sit on another disk than the root.
  return dos::FreeSpaceAt(directory);
}

void AppendSpaces(bool clear_first, std::string& text, uint8_t count) { Append(clear_first, text, count, ' '); }

void AppendCharacters(bool clear_first, std::string& text, uint8_t count, char c) {
  Append(clear_first, text, count, c);
}

// Reads a signed decimal number with blanks around it. Anything else, such as "12 3" or "4x",
// gives 0, so a caller cannot tell bad text from a typed zero.
long ReadWholeNumber(const std::string& text) {
  std::size_t i = text.find_first_not_of(' ');
  // For a blank text the search finds nothing and the sum wraps to 0; the next line returns before
  // it is used.
  const std::size_t end = text.find_last_not_of(' ') + 1;
  if (i == std::string::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  // A sign with nothing behind it is no number.
  if (i == end) return 0;
  long value = 0;
  bool overflow = false;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    const int digit = text[i] - '0';
    // Tested before multiplying, since overflow of a signed long is undefined. The loop goes on
    // after an overflow so that a later character that is no digit still gives 0.
    if (value > (LONG_MAX - digit) / 10) overflow = true;
    if (!overflow) value = value * 10 + digit;
  }
  // Too many digits for any field: a value so far out of range that every caller ignores it.
  if (overflow) return negative ? LONG_MIN : LONG_MAX;
  return negative ? -value : value;
}

// Turns the dropped file's host path into a short DOS path. An empty result means that nothing was
// dropped or that no drive reaches the file; in the second case the user has already been told, so
// callers need no message of their own.
std::string TakeDroppedFileDosPath() {
  const std::string host = input::TakeDroppedFile();
  if (host.empty()) return "";
  std::string dos_path;
  if (!dos::DosPathOfHost(host, dos_path)) {
    MessageKey(100, 100, " * The dropped file is on no drive of the editor * ");
    return "";
  }
  return dos::ShortDosPath(dos_path);
}
