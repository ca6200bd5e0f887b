// Fuzzes unpacking an archive of any name: the batch lines are built for it and run with the
// archiver replaced by one that leaves, in the folder it runs in, what the input says (nothing,
// a plain file, a link to the user's module or folder, a dangling link, a folder, a FIFO) as
// the member, in its case or upper case, and more beside it, over what the input says was
// beside the archive before. The archiver gets the archive's path and a pattern that never
// reads as an option and matches the member alone, and runs in a fresh private folder; only a
// plain file is put beside the archive, never over anything there; the private folder goes;
// every file of the user's stays as it was.
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_fs.h"
#include "platform/process.h"
#include "shell/command_interpreter.h"
#include "song/handoff.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

namespace fs = std::filesystem;

enum Kind { kNothing, kPlain, kLinkToModule, kLinkToFolder, kDangling, kFolder, kFifo, kKinds };

struct Expected {
  std::string archive;  // host path
  std::string folder;   // where the archive lies
  std::string member;   // the host name the restart loads
  Kind left = kNothing;
  bool upper = false;   // the archive holds the member in upper case
  bool ran = false;
} g_run;

// What broke is named by its line, for the report of a crash.
void Check(bool condition, int line) {
  if (condition) return;
  std::fprintf(stderr, "broken at line %d\n", line);
  std::abort();
}
#define Require(condition) Check(condition, __LINE__)

// Leaves an entry of a kind at a path, as an archiver unpacking a member of that kind would.
void Put(Kind kind, const fs::path& at, const std::string& contents) {
  std::error_code error;
  switch (kind) {
    case kNothing: break;
    case kPlain: std::ofstream(at, std::ios::binary) << contents; break;
    case kLinkToModule: fs::create_symlink("best.mod", at, error); break;
    case kLinkToFolder: fs::create_symlink("folder", at, error); break;
    case kDangling: fs::create_symlink("gone.mod", at, error); break;
    case kFolder: fs::create_directories(at / "inner", error); break;
    case kFifo: mkfifo(at.c_str(), 0644); break;
    case kKinds: break;
  }
}

// The pattern matches the member, and no name one change away from it.
bool MatchesOnly(const std::string& pattern, const std::string& member) {
  auto matches = [&](const std::string& name) { return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0; };
  if (!matches(member)) return false;
  for (std::size_t i = 0; i <= member.size(); ++i) {
    std::string inserted = member, replaced = member, removed = member;
    inserted.insert(i, "X");
    if (matches(inserted)) return false;
    if (i == member.size()) break;
    replaced[i] = UpperCaseChar(member[i]) == 'X' ? 'Y' : 'X';
    removed.erase(i, 1);
    if (matches(replaced) || matches(removed)) return false;
  }
  return true;
}

int Archiver(const std::vector<std::string>& arguments, const std::string& directory) {
  Require(arguments.size() == 2 && arguments[0] == g_run.archive);
  Require(!arguments[1].empty() && arguments[1][0] != '-');
  Require(MatchesOnly(arguments[1], g_run.member));
  const fs::path folder = directory;
  Require(folder.parent_path() == g_run.folder &&
          folder.filename().string().starts_with(".traxel-unpack-"));
  Require(fs::status(folder).permissions() == fs::perms::owner_all);
  g_run.ran = true;
  Put(g_run.left, folder / (g_run.upper ? UpperCase(g_run.member) : g_run.member), "M.K. the archive's");
  // More than the member: a file named as the user's, and a link to it.
  const std::string member = UpperCase(g_run.member);
  if (member != "BEST.MOD") std::ofstream(folder / "best.mod") << "the archive's best.mod";
  std::error_code error;
  if (member != "OTHER.MOD") fs::create_symlink("../best.mod", folder / "other.mod", error);
  return 0;
}

const fs::path& Root() {
  static const fs::path root = [] {
    const fs::path folder = fs::temp_directory_path() / "traxel-fuzz-archive-member";
    fs::create_directories(folder / "bin");
    fs::create_directories(folder / "home");
    std::ofstream(folder / "bin" / "archiver") << "#!/bin/sh\n";
    chmod((folder / "bin" / "archiver").c_str(), 0755);
    setenv("PATH", (folder / "bin").c_str(), 1);
    std::freopen("/dev/null", "w", stdout);
    dos::InitDrives("");
    for (char letter = 'A'; letter <= 'Z'; ++letter) dos::UnmountDrive(letter);
    dos::MountDrive('M', (folder / "mods").string());
    dos::MountDrive('Z', (folder / "home").string());
    SetDefaultSettings();
    g_settings.paths[kProgramDir] = "Z:\\";
    Compressor zip;
    zip.extension = "ZIP";
    zip.extract_command = "archiver (C) (U)";
    g_settings.compressors = {zip};
    process::ReplaceRunner([](const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& directory) {
      Require(program == (Root() / "bin" / "archiver").string());
      return Archiver(arguments, directory);
    });
    return folder;
  }();
  return root;
}

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// The input: what the archiver leaves (its top bit: in upper case), what was beside the archive
// before (its top bit: ".ZIP" for ".zip"), then the archive's name without its extension.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3 || size > 200) return 0;
  const std::string base(reinterpret_cast<const char*>(data) + 2, size - 2);
  if (base.find_first_of(std::string("/\0", 2)) != std::string::npos) return 0;
  const fs::path mods = Root() / "mods";
  std::error_code error;
  fs::remove_all(mods, error);
  fs::create_directories(mods / "folder" / "inner");
  std::ofstream(mods / "best.mod") << "the user's module";
  const fs::path archive = mods / (base + ((data[1] & 0x80) != 0 ? ".ZIP" : ".zip"));
  if (!std::ofstream(archive, std::ios::binary).write("PK", 2)) return 0;
  std::string dos_path;
  if (!dos::DosPathOfHost(archive.string(), dos_path)) return 0;
  dos::SetCurrentDrive('M' - 'A');
  dos::ChangeDirectory("M:\\");
  const std::string full = UpperCase(dos::FullDosPath(dos_path));
  if (!IsCompressedName(full)) return 0;  // its DOS name is loaded as a module, not unpacked
  UnpackFolder unpack;
  Require(MakeUnpackFolder(full, unpack));
  const std::vector<std::string> lines =
      CompressionBatchLines(full, CompressionStep::kExtract, "", unpack.dos_path);
  Require(!lines.empty());

  // The member the restart loads, which is put beside the archive.
  std::string restart = lines.back().substr(lines.back().find("/L:") + 3);
  if (restart.size() >= 2 && restart.front() == '"') restart = restart.substr(1, restart.size() - 2);
  const std::string member = restart.substr(restart.rfind('\\') + 1);
  const fs::path beside = mods / member;
  g_run = {archive.string(), mods.string(), member, static_cast<Kind>(data[0] % kKinds),
           (data[0] & 0x80) != 0};
  const Kind before = static_cast<Kind>((data[1] & 0x7F) % kKinds);
  if (fs::symlink_status(beside).type() == fs::file_type::not_found) Put(before, beside, "mine");
  const bool taken = fs::symlink_status(beside).type() != fs::file_type::not_found;
  const std::string taken_as = taken && fs::is_regular_file(fs::symlink_status(beside)) ? Contents(beside) : "";

  const UnpackTarget target = BeforeUnpacking(restart, archive.string(), unpack.host_path);
  std::string batch;
  for (const std::string& line : lines) batch += line + "\r\n";
  Require(RunBatch(batch).restart && g_run.ran);
  const std::string note = RefuseUnpacked(target);

  Require(note.empty() == (g_run.left == kPlain && !taken));
  if (note.empty()) Require(Contents(beside) == "M.K. the archive's");
  if (g_run.left != kPlain && g_run.left != kNothing) Require(note.find("is not a plain file") != std::string::npos);
  if (taken) {
    Require(fs::symlink_status(beside).type() != fs::file_type::not_found);
    Require(taken_as.empty() || Contents(beside) == taken_as);
  }
  Require(!fs::exists(fs::symlink_status(unpack.host_path)));
  Require(Contents(mods / "best.mod") == "the user's module");
  Require(fs::is_directory(mods / "folder" / "inner"));
  return 0;
}
