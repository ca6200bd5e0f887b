// The hand-offs to external programs: convey saves the song to the swap file, compression
// packs a saved module or unpacks an archive; each writes "TRAXCONT.BAT" and ends the editor
// so that the batch file runs the program and starts the editor again. Running the batch file
// is the command interpreter's job, not ours.
#include "song/handoff.h"

#include <algorithm>

#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/leftovers.h"
#include "platform/machine.h"
#include "platform/shared_locks.h"
#include "platform/text_screen.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/file_list.h"
#include "ui/paths.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

constexpr std::size_t kConveyLineCut = 100;
constexpr std::size_t kCompressionLineCut = 255;
// The most of a compression line the member may take: the command (cut at 79 when read) and
// the archive's path leave this much.
constexpr std::size_t kLongestMember = 90;

ContinuationRecord written_continuation;
std::string unpacked_archive;  // host path
std::string unpacked_identity;  // the member as put beside the archive, as an identity text
std::string adopted_copy;       // the DOS path of the copy held as the run's own

std::string Cut(std::string text, std::size_t limit) {
  if (text.size() > limit) text.resize(limit);
  return text;
}

std::string EchoOffLine() { return g_start.plain_start ? "Echo Off" : "@Echo Off"; }

// "TRAXEL " and the switches that shaped this run, so that the restarted editor reads the same
// configuration and writes the same batch files.
std::string RestartCommand(bool temporary) {
  return std::string("TRAXEL ") + (g_start.plain_start ? "/O " : "") + (temporary ? "/D " : "");
}

// "X:" when the path starts with a drive, empty otherwise.
std::string DriveLine(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  return "";
}

// The commands keep the case they were written in, so their placeholders match in any case.
std::size_t FindPlaceholder(const std::string& command, char letter) {
  for (std::size_t i = 0; i + 2 < command.size(); ++i) {
    if (command[i] == '(' && UpperCaseChar(command[i + 1]) == letter && command[i + 2] == ')') return i;
  }
  return std::string::npos;
}

// Both placeholders are found in the command as configured, so an archive path that happens
// to hold "(U)" is not substituted again.
std::string Substitute(const std::string& command, const std::string& compressed,
                       const std::string& uncompressed) {
  const std::size_t c = FindPlaceholder(command, 'C');
  const std::size_t u = FindPlaceholder(command, 'U');
  std::string result;
  for (std::size_t i = 0; i < command.size();) {
    if (i == c) {
      result += compressed;
      i += 3;
    } else if (i == u) {
      result += uncompressed;
      i += 3;
    } else {
      result += command[i++];
    }
  }
  return result;
}

std::string Quoted(const std::string& word) { return '"' + word + '"'; }

// The member as the archiver is asked for it: archivers take it as a pattern, so each wildcard
// and a leading '-' go into brackets, where they match only themselves ("hat[2].mod" is not
// "hat2.mod") and the '-' is never read as an option.
std::string MemberPattern(const std::string& member) {
  std::string pattern;
  for (std::size_t i = 0; i < member.size(); ++i) {
    const char c = member[i];
    const bool special = c == '*' || c == '?' || c == '[' || (i == 0 && c == '-');
    pattern += special ? std::string{'[', c, ']'} : std::string(1, c);
  }
  return pattern;
}

std::string Unquoted(const std::string& word) {
  if (word.size() >= 2 && word.front() == '"' && word.back() == '"') return word.substr(1, word.size() - 2);
  return word;
}

// The member an archive holds: its host base name with ".mod" (".MOD" when the archive's
// extension is upper case). The 8.3 base stands in for a host name that a batch word cannot
// hold, that would name another directory, or that a DOS path would read as a wildcard.
std::string UnpackedMemberName(const std::string& archive_dos_path, const std::string& short_base) {
  std::string host;
  if (!dos::HostPath(archive_dos_path, host)) return short_base + ".MOD";
  const std::string name = host.substr(host.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  const std::string base = name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  const bool lower = !extension.empty() && extension != UpperCase(extension);
  const bool unfit = base.empty() || base.find_first_of("\\\":/*?") != std::string::npos ||
                     std::any_of(base.begin(), base.end(), [](unsigned char c) { return c < ' '; });
  // "song.MOD.zip" holds "song.MOD" itself.
  const bool named_as_module = base.size() > 4 && UpperCase(base.substr(base.size() - 4)) == ".MOD";
  if (!unfit && named_as_module) return base;
  return (unfit ? short_base : base) + (lower ? ".mod" : ".MOD");
}

bool WriteContinuationBatch(const std::vector<std::string>& lines, dos::FileHandle file,
                            std::string& contents) {
  for (const std::string& line : lines) contents += line + "\r\n";
  uint32_t done = 0;
  const bool written = dos::WriteFile(file, contents.data(), static_cast<uint32_t>(contents.size()),
                                      done) == dos::kOk &&
                       done == contents.size();
  const bool closed = dos::CloseFile(file) == dos::kOk;
  return written && closed;
}

// Creates the batch file and writes the lines; false when the file could not be created
// (created stays false) or a write or the close failed.
bool WriteBatch(const std::vector<std::string>& lines, bool& created) {
  const std::string path = ContinuationBatchFilePath();
  dos::FileHandle file = dos::kNoFile;
  created = dos::CreateFile(path, file) == dos::kOk;
  if (!created) return false;
  std::string contents;
  if (!WriteContinuationBatch(lines, file, contents)) return false;
  written_continuation = {dos::FullDosPath(path), contents, "", "", "", ""};
  return true;
}

[[noreturn]] void EndForHandOff() {
  // The restarted editor is this process again: its start must not take the copy for a leftover.
  if (!adopted_copy.empty()) dos::Disown(adopted_copy);
  if (gfx::ScreenOpen()) gfx::CloseScreen();
  ChangeDirectoryQuiet(g_settings.paths[kProgramDir]);
  machine::Exit(0);
}

// The current drive and the current directories of it and of one other drive, put back later.
struct SavedPlace {
  int drive = 0;
  std::string directory;
  std::string other_directory;
};

SavedPlace SavePlace(const std::string& other) {
  SavedPlace place;
  place.drive = dos::CurrentDrive();
  dos::GetCurrentDirectory(-1, place.directory);
  if (other.size() >= 2 && other[1] == ':') {
    dos::GetCurrentDirectory(UpperCaseChar(other[0]) - 'A', place.other_directory);
  }
  return place;
}

void RestorePlace(const SavedPlace& place) {
  if (!place.other_directory.empty()) dos::ChangeDirectory(place.other_directory);
  dos::ChangeDirectory(place.directory);
  dos::SetCurrentDrive(place.drive);
}

// The batch file takes a relative MODS path from the program directory (it changes there
// first), so the swap file is saved there too; otherwise the player and the restarted editor
// would look for it in another directory than the one it was saved in.
std::string FullFromProgramDirectory(const std::string& path) {
  const std::string& program = g_settings.paths[kProgramDir];
  const SavedPlace place = SavePlace(program);
  ChangeDirectoryQuiet(program);
  const std::string full = dos::FullDosPath(path);
  RestorePlace(place);
  return full;
}

// The MODS path joined with the swap file name, whole: a cut name would save one file and hand
// the player another.
std::string SwapFileTarget() {
  std::string target = g_settings.paths[kModsDir].str();
  if (target.empty() || target.back() != '\\') target += '\\';
  return target + g_settings.swap_file_name.str();
}

bool SamePath(const std::string& a, const std::string& b) {
  return UpperCase(dos::FullDosPath(a)) == UpperCase(dos::FullDosPath(b));
}

void SayRefused(const std::string& text) {
  if (gfx::ScreenOpen()) {
    MessageKey(100, 100, text);
  } else {
    textscreen::WriteLine(text);
  }
}

// The host folder a file is (or would be) in; empty when its drive is not there.
std::string HostFolderOf(const std::string& dos_path) {
  std::string host;
  if (!dos::HostPath(dos_path, host)) return "";
  return host.substr(0, std::max<std::size_t>(host.find_last_of('/'), 1));
}

// Editors that share the program directory share the batch file, and editors that share the
// swap file's folder share the swap file, whatever their program directories: one hand-off at
// a time in each. False, after telling the user, when another editor's is running.
bool TakeHandOff(const std::string& swap_file = "") {
  std::string program;
  if (dos::HostPath(g_settings.paths[kProgramDir], program) && !sharedlock::TakeFolder(program)) {
    SayRefused(" * Another Editor is Handing Off a Song *  Try Again Later. ");
    return false;
  }
  if (swap_file.empty() || sharedlock::TakeFolder(HostFolderOf(swap_file))) return true;
  sharedlock::ReleaseFolders();
  SayRefused(" * " + g_settings.swap_file_name.str() + " in Use by Another Editor *  Try Again Later. ");
  return false;
}

}  // namespace

bool MakeUnpackFolder(const std::string& archive_dos_path, UnpackFolder& folder) {
  const std::string beside = HostFolderOf(archive_dos_path);
  // The run's own before it is made: a kill while the archiver runs leaves nothing for good.
  folder.host_path = beside.empty() ? "" : leftovers::MakeOwnedFolder(beside);
  if (folder.host_path.empty()) return false;
  if (dos::DosPathOfHost(folder.host_path, folder.dos_path)) {
    folder.dos_path = dos::ShortDosFolder(folder.dos_path);
  }
  if (!folder.dos_path.empty() && dos::DirectoryExists(folder.dos_path)) return true;
  leftovers::RemoveOwnedFolder(folder.host_path);
  folder = UnpackFolder{};
  return false;
}

namespace {

// Where the song is at home, for the restarted editor: the folder and entry the user had, the
// unsaved state, and a temporary copy that Save still writes and packs.
std::string ResumeText(bool was_saved, const std::string& selected_entry,
                       const std::string& swap_file) {
  std::string text;
  if (g_song.loaded && !was_saved) text += "unsaved\n";
  std::string directory;
  dos::GetCurrentDirectory(-1, directory);
  text += "directory=" + directory + "\n";
  if (!selected_entry.empty()) text += "select=" + selected_entry + "\n";
  std::string kept = g_start.kept_module.str();
  if (g_start.delete_module && !SamePath(g_start.load_path, swap_file)) kept = g_start.load_path.str();
  if (!kept.empty()) text += "kept=" + dos::FullDosPath(kept) + "\n";
  // The song comes back from the swap file, but its own file stays the one Save writes.
  if (!g_song.file.empty()) text += "file=" + dos::IdentityText(g_song.file) + "\n";
  text += ArchiveResumeLine(unpacked_archive);
  if (!unpacked_identity.empty()) text += "unpacked=" + unpacked_identity + "\n";
  return text;
}

bool DeleteUnlessInUse(const std::string& path) {
  // Another editor's hand-off may be playing the swap file or about to load it.
  if (!IsSwapFileName(UpperCase(path))) {
    DeleteFileReported(path);
    return true;
  }
  const std::string folder = HostFolderOf(path);
  const bool held = sharedlock::HoldsFolder(folder);
  if (!held && !sharedlock::TakeFolder(folder)) return false;
  DeleteFileReported(path);
  if (!held) sharedlock::ReleaseFolder(folder);
  return true;
}

}  // namespace

int FindCompressor(const std::string& extension) {
  const auto& list = g_settings.compressors;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].extension == extension) {
      g_settings.current_compressor = static_cast<int>(i) + 1;
      return g_settings.current_compressor;
    }
  }
  return 0;
}

void SelectCompressor(int n) {
  const int count = static_cast<int>(g_settings.compressors.size());
  if (count == 0) return;
  g_settings.current_compressor = (n < 1 || n > count) ? count : n;
}

namespace {

// Packing uses the first system that has an add command; 0 when none has.
int PackingCompressor() {
  const auto& list = g_settings.compressors;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (!list[i].add_command.empty()) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace

bool PacksAfterSave() { return PackingCompressor() != 0; }

bool IsCompressedName(const std::string& path) {
  std::string extension = SplitPath(UpperCase(path)).extension;
  if (extension.empty()) return false;
  extension.erase(0, 1);
  for (const Compressor& compressor : g_settings.compressors) {
    if (compressor.extension == extension) return true;
  }
  return false;
}

std::vector<std::string> ConveyBatchLines(const std::string& target) {
  std::string command = g_settings.convey.command;
  if (const std::size_t star = command.find('*'); star != std::string::npos) {
    command.replace(star, 1, g_settings.swap_file_name.str());
  }
  const std::string& program = g_settings.paths[kProgramDir];
  const std::string& mods = g_settings.paths[kModsDir];
  std::vector<std::string> lines = {EchoOffLine()};
  // CD does not change the drive: without this line a MODS path on another drive than the
  // program directory's would leave the player in the wrong directory.
  if (const std::string drive = DriveLine(mods); !drive.empty()) lines.push_back(drive);
  lines.push_back("CD " + mods);
  lines.push_back(Cut(command, kConveyLineCut));
  if (const std::string drive = DriveLine(program); !drive.empty()) lines.push_back(drive);
  lines.push_back("CD " + program);
  const std::string restart = RestartCommand(g_start.delete_module) + "/L:" + target;
  lines.push_back(Cut(restart, kConveyLineCut));
  return lines;
}

std::vector<std::string> CompressionBatchLines(const std::string& module_path, CompressionStep step,
                                               const std::string& archive_path,
                                               const std::string& unpack_folder) {
  const PathParts parts = SplitPath(module_path);
  std::string extension = parts.extension.empty() ? "" : parts.extension.substr(1);
  const bool extract = step == CompressionStep::kExtract;
  const bool into_archive = !extract && !archive_path.empty();
  if (into_archive) {
    const std::string archive_extension = SplitPath(UpperCase(archive_path)).extension;
    if (archive_extension.size() < 2 || FindCompressor(archive_extension.substr(1)) == 0) return {};
  } else if (extract ? FindCompressor(extension) == 0 : !PacksAfterSave()) {
    return {};
  } else if (!extract) {
    SelectCompressor(PackingCompressor());
  }
  const Compressor& system = g_settings.compressors[g_settings.current_compressor - 1];
  // A system without the command for this step would run nothing and restart on the module
  // as a temporary copy, which the editor then deletes.
  if ((extract ? system.extract_command : system.add_command).empty()) return {};

  // A packed module keeps its own extension: the archiver and the restart must name the file
  // that was saved. An unpacked archive is expected to hold its own name with ".mod", as the
  // user's files have it ("My Song (v2).zip" holds "My Song (v2).mod").
  std::string module_name =
      extract ? UnpackedMemberName(module_path, parts.base)
              : parts.base + (parts.extension.empty() ? ".MOD" : parts.extension);
  // A line that a cut would end inside the member would unpack and load another name.
  if (extract && MemberPattern(module_name).size() > kLongestMember) {
    module_name = parts.base + (module_name.ends_with(".mod") ? ".mod" : ".MOD");
  }
  const std::string archive = extract        ? module_path
                              : into_archive ? UpperCase(archive_path)
                                             : parts.directory + parts.base + "." + system.extension.str();

  std::string directory = parts.directory;
  std::string separator;
  if (directory.size() > 3 && directory.back() == '\\') {
    directory.pop_back();
    separator = "\\";
  }
  const std::string& program = g_settings.paths[kProgramDir];
  const std::string& run_in = extract && !unpack_folder.empty() ? unpack_folder : directory;
  std::vector<std::string> lines = {EchoOffLine()};
  if (const std::string drive = DriveLine(run_in); !drive.empty()) lines.push_back(drive);
  lines.push_back("CD " + run_in);
  // The member is quoted: one word, blanks and all, that the interpreter passes as written
  // (never turned into the path of a file of that name beside the archive).
  lines.push_back(Substitute(extract ? system.extract_command : system.add_command, archive,
                             extract ? Quoted(MemberPattern(module_name)) : module_name));
  if (const std::string drive = DriveLine(program); !drive.empty()) lines.push_back(drive);
  lines.push_back("CD " + program);
  // The module is a temporary copy: an unpacked one is never put over a file of the user's.
  const std::string restart_module = directory + separator + module_name;
  lines.push_back(RestartCommand(true) + "/L:" + (extract ? Quoted(restart_module) : restart_module));
  for (std::string& line : lines) line = Cut(line, kCompressionLineCut);
  return lines;
}

void ConveySong(const std::string& selected_entry) {
  const std::string target = SwapFileTarget();
  const std::string full_target = target.size() > kMaxPath ? target : FullFromProgramDirectory(target);
  if (full_target.size() > kMaxPath) {
    MessageKey(100, 100, " * Mod Path too Long for the Swap File * ");
    return;
  }
  if (!TakeHandOff(full_target)) return;
  const bool was_saved = g_song.saved;
  g_song.saved = false;
  if (SequenceCheck()) SaveModule(full_target);
  bool created = true;
  if (!g_song.saved || !WriteBatch(ConveyBatchLines(target), created)) {
    if (!created) MessageKey(100, 100, " Unable to write to disk.");
    // No hand-off: the user's own file is as it was, whatever the swap file got.
    g_song.saved = was_saved;
    sharedlock::ReleaseFolders();
    return;
  }
  written_continuation.resume = ResumeText(was_saved, selected_entry, full_target);
  DeleteExtractFiles(g_settings.delete_all_temps);
  // The song now lives in the swap file, the new temporary copy when the old one was. The
  // old copy is kept: it is the module that Save writes and packs into its archive, and it
  // goes when the restarted editor is done with the song.
  EndForHandOff();
}

void SaveIntoArchive(const std::string& archive_path) {
  const PathParts parts = SplitPath(UpperCase(archive_path));
  const std::string module = parts.directory + parts.base + ".MOD";
  g_song.saved = false;
  const std::string written = SequenceCheck() ? SaveModule(module) : "";
  if (written.empty() || !g_song.saved || IsCompressedName(written)) return;
  HandOffCompression(written, CompressionStep::kAdd, archive_path);
}

void SetUnpackedArchive(const std::string& host_path) { unpacked_archive = host_path; }

void TakeUnpackedCopy(const std::string& identity_text, const std::string& copy_dos_path) {
  unpacked_identity = identity_text;
  adopted_copy.clear();
  dos::FileIdentity unpacked, now;
  if (!dos::IdentityFromText(identity_text, unpacked) || !dos::IdentifyFile(copy_dos_path, now) ||
      !now.Unchanged(unpacked))
    return;  // a save has written the user's work into it
  if (dos::Adopt(copy_dos_path)) adopted_copy = copy_dos_path;
}

std::string UnpackedResumeLine(const std::string& member_host) {
  dos::FileIdentity member;
  if (!dos::IdentifyHostFile(member_host, member)) return "";
  const std::string text = dos::IdentityText(member);
  return text.find('\n') == std::string::npos ? "unpacked=" + text + "\n" : "";
}

std::string ArchiveToPackInto(const std::string& module_path) {
  const bool temporary = (g_start.delete_module && SamePath(module_path, g_start.load_path)) ||
                         (!g_start.kept_module.empty() && SamePath(module_path, g_start.kept_module));
  std::string dos_path;
  if (unpacked_archive.empty() || !temporary || !dos::DosPathOfHost(unpacked_archive, dos_path)) return "";
  return dos_path;
}

std::string ArchiveResumeLine(const std::string& archive_host) {
  if (archive_host.empty() || archive_host.find('\n') != std::string::npos) return "";
  return "archive=" + archive_host + "\n";
}

bool DeleteTemporaryModules(const std::string& keep) {
  const std::string keep_full = keep.empty() ? "" : UpperCase(dos::FullDosPath(keep));
  auto is_kept = [&](const std::string& path) {
    return !keep_full.empty() && UpperCase(dos::FullDosPath(path)) == keep_full;
  };
  bool deleted = false;
  bool keep_is_temporary = false;
  if (g_start.delete_module) {
    if (is_kept(g_start.load_path)) {
      keep_is_temporary = true;
    } else {
      deleted = DeleteUnlessInUse(g_start.load_path) || deleted;
    }
    g_start.delete_module = false;
  }
  if (!g_start.kept_module.empty()) {
    if (is_kept(g_start.kept_module)) {
      keep_is_temporary = true;
    } else {
      DeleteFileReported(g_start.kept_module);
      deleted = true;
    }
    g_start.kept_module = "";
  }
  if (keep_is_temporary) {
    g_start.delete_module = true;
    g_start.load_path = keep_full;
  }
  return deleted;
}

bool HandOffCompression(const std::string& module_path, CompressionStep step,
                        const std::string& archive_path, std::string* refusal) {
  const auto refuse = [refusal](const std::string& text) {
    if (refusal != nullptr) *refusal = text;
    else SayRefused(text);
    sharedlock::ReleaseFolders();
    return false;
  };
  if (g_settings.compressors.empty()) return true;
  // Lines that change directory need the full path, also when start-up was given a bare name.
  const std::string path = UpperCase(dos::FullDosPath(module_path));
  if (CompressionBatchLines(path, step, archive_path).empty()) return true;
  if (!TakeHandOff()) return false;
  UnpackFolder unpack;
  if (step == CompressionStep::kExtract && !MakeUnpackFolder(path, unpack)) {
    // A read-only folder (a CD, a share): the archive is never taken for a module.
    const std::string name = path.substr(path.find_last_of("\\:") + 1);
    return refuse(" * Can't Unpack " + name + ": Unable to Write in " +
                  path.substr(0, path.size() - name.size()) + " * No Mod Loaded. ");
  }
  const std::vector<std::string> lines = CompressionBatchLines(path, step, archive_path, unpack.dos_path);
  bool created = false;
  if (!WriteBatch(lines, created)) {
    if (!unpack.host_path.empty()) leftovers::RemoveOwnedFolder(unpack.host_path);
    return refuse(" Unable to write to disk.");
  }
  if (step == CompressionStep::kExtract) {
    const std::string& restart = lines.back();
    written_continuation.unpacked_module = Unquoted(restart.substr(restart.find("/L:") + 3));
    written_continuation.archive = path;
    written_continuation.unpack_folder = unpack.host_path;
  } else if (std::string host; !archive_path.empty() && dos::HostPath(archive_path, host)) {
    written_continuation.resume = ArchiveResumeLine(host);  // the next save packs there again
  }
  DeleteExtractFiles(g_settings.delete_all_temps);
  // The module just saved is the song now; older temporary copies go.
  if (step == CompressionStep::kAdd) DeleteTemporaryModules(path);

  if (gfx::ScreenOpen()) gfx::CloseScreen();
  textscreen::TextColour(15);
  textscreen::TextBackground(1);
  // Leaving the graphics mode puts the cursor home, as the PC's mode switch did; a hand-off
  // from the start-up screen starts there too.
  textscreen::GotoXY(1, 1);
  for (int i = 0; i < 5; ++i) textscreen::WriteLine(std::string(79, ' '));
  textscreen::GotoXY(1, 2);
  textscreen::WriteLine(step == CompressionStep::kAdd
                            ? "                              Compressing File"
                            : "                             Decompressing File");
  textscreen::WriteLine();
  textscreen::WriteLine("                                Please Wait");
  textscreen::WriteLine();
  textscreen::WriteLine();
  EndForHandOff();
}

const ContinuationRecord& WrittenContinuation() { return written_continuation; }
