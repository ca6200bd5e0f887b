// Reading "TRAXEL.INI": section lines, then "key=value" lines handled by the current section,
// with keys and values upper-cased except where case matters (sample names with SAMPLEUPCASE
// off, signatures, and the commands that run on the case-sensitive host). Blanks around "="
// are kept, so "MOUSE = N" names another key.
#include "shell/config_file.h"

#include <algorithm>

#include "pictures/pictures.h"
#include "platform/dos_fs.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "shell/startup_screen.h"
#include "song/song.h"
#include "ui/paths.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

enum class Section { kNone, kConvey, kPictures, kPaths, kSamples, kSignatures, kSystem, kCompression };

struct SectionName {
  const char* name;
  Section section;
};

constexpr SectionName kSections[] = {
    {"[CONVEY]", Section::kConvey},         {"[PICTURES]", Section::kPictures},
    {"[PATHS]", Section::kPaths},           {"[SAMPLES]", Section::kSamples},
    {"[SIGNATURES]", Section::kSignatures}, {"[SYSTEM]", Section::kSystem},
    {"[COMPRESSION]", Section::kCompression},
};

struct Switch {
  const char* key;
  bool Settings::*field;
};

constexpr Switch kSwitches[] = {
    {"SAMPLEUPCASE", &Settings::sample_upcase},
    {"EXTRABUTTONS", &Settings::extra_buttons},
    {"MOUSE", &Settings::mouse},
    {"WAITONSTATUS", &Settings::wait_on_status},
    {"SAMPLESIZE", &Settings::sample_size},
    {"DELETESAMPLENAME", &Settings::delete_sample_name},
    {"INACTIVEZERO", &Settings::inactive_zero},
    {"SWAPMODWARN", &Settings::swap_mod_warn},
    {"DELETEST", &Settings::delete_st},
    {"DELETEALLTEMPS", &Settings::delete_all_temps},
    {"DELETECOMPRESSEDMODS", &Settings::delete_compressed_mods},
    {"COMPRESSMODS", &Settings::compress_mods},
    {"NOTESATLOAD", &Settings::notes_at_load},
    {"GOTOMODDIR", &Settings::goto_mod_dir},
};

constexpr const char* kPathKeys[4] = {"PROGRAM", "PICTURES", "SAMPLES", "MODS"};

constexpr std::size_t kMaxLine = 255;

// One line split at its first "=", in both forms.
struct Entry {
  std::string key;          // upper-cased
  std::string value;        // upper-cased
  std::string raw_key;      // as read
  std::string raw_value;    // as read
};

void HandleSystem(const Entry& entry) {
  for (const Switch& item : kSwitches) {
    if (entry.key != item.key) continue;
    if (entry.value == "Y") g_settings.*item.field = true;
    if (entry.value == "N") g_settings.*item.field = false;
    return;
  }
  const long number = ReadWholeNumber(entry.value);
  if (entry.key == "BESTSIGNATURE" && number >= 1 && number <= 100) {
    g_settings.best_signature = static_cast<uint8_t>(number);
  } else if (entry.key == "DEFAULTSAMPLEVOLUME" && number >= 0 && number <= 64) {
    g_settings.default_sample_volume = static_cast<uint8_t>(number);
  }
}

void HandlePaths(const Entry& entry) {
  for (int i = 0; i < 4; ++i) {
    // A folder too deep for the path field gets a drive of its own rather than a cut path.
    if (entry.key == kPathKeys[i])
      g_settings.paths[i] = entry.value.size() > kMaxPath ? dos::ShortDosFolder(entry.value) : entry.value;
  }
}

void HandleConvey(const Entry& entry) {
  if (entry.key == "*" && entry.value.size() <= 12) g_settings.swap_file_name = entry.value;
  if (entry.key == "1P" && entry.raw_value.size() <= 79) g_settings.convey.command = entry.raw_value;
  if (entry.key == "1N") g_settings.convey.label = entry.value;
}

void HandlePictures(const Entry& entry) {
  if (entry.key != "INSTALL") return;
  ShowLoadingPicture(entry.value);
  LoadPicture(entry.value);
  ShowPicturesLoaded();
}

void HandleSamples(const Entry& entry) {
  const bool upper = g_settings.sample_upcase;
  const std::string& key = upper ? entry.key : entry.raw_key;
  const std::string& value = upper ? entry.value : entry.raw_value;
  SampleMapEntry sample;
  sample.sample_name = key;
  std::string file_name = value;
  if (const std::size_t comma = value.find(','); comma != std::string::npos) {
    file_name = value.substr(0, comma);
    const long number = ReadWholeNumber(value.substr(comma + 1));
    // A 16-bit field: numbers above 32767 wrap, as the stored word would.
    if (number >= 1 && number <= 65535) sample.picture = static_cast<int16_t>(static_cast<uint16_t>(number));
  }
  DefaultExtension(file_name, "SAM");
  sample.file_name = UpperCase(file_name);
  g_settings.sample_map.push_back(sample);
}

// "=ABCD" or "=65,66,67,68": into the first free entry, or over entry 100 when all are used.
void HandleSignature(const std::string& line) {
  if (line.empty() || line[0] != '=') return;
  const std::string text = line.substr(1);
  if (text.size() < 4) return;
  int entry = 100;
  for (int i = 1; i <= 99; ++i) {
    if (g_signatures[i].empty()) {
      entry = i;
      break;
    }
  }
  if (text.size() == 4) {
    g_signatures[entry] = text;
    return;
  }
  std::string characters = g_signatures[entry].str();
  characters.resize(4, '\0');
  std::size_t start = 0;
  for (int item = 0; item < 4 && start <= text.size(); ++item) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const long code = ReadWholeNumber(text.substr(start, comma - start));
    if (code >= 0 && code <= 255) characters[item] = static_cast<char>(code);
    start = comma + 1;
  }
  g_signatures[entry] = characters;
}

void HandleCompression(const Entry& entry) {
  // An empty extension would claim every file without one.
  if (entry.key.size() < 2 || entry.key.size() > 4) return;
  const char kind = entry.key[0];
  if (kind != 'X' && kind != 'A') return;
  const std::string extension = entry.key.substr(1);
  Compressor* found = nullptr;
  for (Compressor& compressor : g_settings.compressors) {
    if (compressor.extension == extension) {
      found = &compressor;
      break;
    }
  }
  if (found == nullptr) {
    g_settings.compressors.push_back({});
    found = &g_settings.compressors.back();
    found->extension = extension;
  }
  (kind == 'X' ? found->extract_command : found->add_command) = entry.raw_value;
}

void HandleLine(const std::string& line, Section& section) {
  const std::string upper = UpperCase(line);
  for (const SectionName& name : kSections) {
    if (upper == name.name) section = name.section;
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string::npos) return;
  const Entry entry{upper.substr(0, equals), upper.substr(equals + 1), line.substr(0, equals),
                    line.substr(equals + 1)};
  switch (section) {
    case Section::kNone: break;
    case Section::kSystem: HandleSystem(entry); break;
    case Section::kPaths: HandlePaths(entry); break;
    case Section::kConvey: HandleConvey(entry); break;
    case Section::kPictures: HandlePictures(entry); break;
    case Section::kSamples: HandleSamples(entry); break;
    case Section::kSignatures: HandleSignature(line); break;
    case Section::kCompression: HandleCompression(entry); break;
  }
}

[[noreturn]] void FailSetup(const std::string& reason) {
  textscreen::ClearWindow();
  textscreen::WriteLine("INI Setup Failure:");
  textscreen::WriteLine();
  textscreen::WriteLine(std::string(21, ' ') + reason);
  ShowFailureInWindow("INI Setup Failure:  " + reason);
  machine::Exit(1);
}

}  // namespace

void ReadConfigurationText(const std::string& contents) {
  // Ctrl-Z ends a DOS text file.
  const std::size_t limit = std::min(contents.find('\x1a'), contents.size());
  Section section = Section::kNone;
  std::size_t position = 0;
  while (position < limit) {
    std::size_t end = contents.find('\n', position);
    if (end == std::string::npos || end > limit) end = limit;
    std::string line = contents.substr(position, end - position);
    position = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxLine) line.resize(kMaxLine);
    HandleLine(line, section);
  }
}

bool MakeCurrent(const std::string& path) {
  std::string target = path;
  if (target.size() > 1 && target.back() == '\\' && target[target.size() - 2] != ':') target.pop_back();
  if (target.empty()) return false;
  int drive = -1;
  if (target.size() >= 2 && target[1] == ':') {
    const char letter = UpperCaseChar(target[0]);
    if (letter < 'A' || letter > 'Z') return false;
    drive = letter - 'A';
    std::string ignored;
    if (dos::GetCurrentDirectory(drive, ignored) != dos::kOk) return false;
  }
  if (!(drive >= 0 && target.size() == 2) && dos::ChangeDirectory(target) != dos::kOk) return false;
  if (drive >= 0) dos::SetCurrentDrive(drive);
  return true;
}

// The PROGRAM path is the editor's own folder (~/.config/traxel by default), not where the
// user is: the other paths chain from the directory the editor started in, so that "." still
// means it, as it does without a configuration file.
std::string CheckConfiguration() {
  const int drive = dos::CurrentDrive();
  std::string directory;
  dos::GetCurrentDirectory(-1, directory);
  bool bad_path = !MakeCurrent(g_settings.paths[kProgramDir]);
  dos::ChangeDirectory(directory);
  dos::SetCurrentDrive(drive);
  for (int i = kPicturesDir; i <= kModsDir; ++i) {
    if (!MakeCurrent(g_settings.paths[i])) bad_path = true;
  }
  std::string reason = bad_path ? "Bad [Path] Setup." : "";
  if (g_signatures[g_settings.best_signature].empty()) reason = "Bad Best Signature.";
  return reason;
}

// The editor restarts on "NAME.MOD" after unpacking and on the swap file after a convey; a
// compression system for either extension would unpack them again and again.
void RefuseModuleExtensions() {
  const std::string swap_extension = SplitPath(UpperCase(g_settings.swap_file_name)).extension;
  auto& list = g_settings.compressors;
  for (auto it = list.begin(); it != list.end();) {
    const std::string extension = "." + it->extension.str();
    if (extension == ".MOD" || extension == swap_extension) {
      g_settings.refused_compressors.push_back(it->extension);
      it = list.erase(it);
    } else {
      ++it;
    }
  }
}

void ReadConfiguration() {
  std::string contents;
  const std::string path = PathInConfiguredDirectory(kProgramDir, "TRAXEL.INI");
  if (dos::ReadWholeFile(path, contents) != dos::kOk) return;
  ReadConfigurationText(contents);
  RefuseModuleExtensions();
  const std::string reason = CheckConfiguration();
  if (!reason.empty()) FailSetup(reason);
}

// Relative paths chain as the check takes them: PROGRAM from the start directory, then
// PICTURES from there, SAMPLES from PICTURES and MODS from SAMPLES. A full form too long to
// keep is refused rather than cut.
void ResolveConfiguredPaths() {
  const int drive = dos::CurrentDrive();
  std::string current;
  dos::GetCurrentDirectory(-1, current);
  const std::string start = g_start.start_directory.empty() ? current : g_start.start_directory.str();
  std::string full[4];
  bool too_long = false;
  for (int i = kProgramDir; i <= kModsDir; ++i) {
    if (i == kProgramDir || i == kPicturesDir) MakeCurrent(start);
    full[i] = g_settings.paths[i].str();
    if (!MakeCurrent(full[i])) continue;
    std::string directory;
    if (dos::GetCurrentDirectory(-1, directory) != dos::kOk) continue;
    directory = dos::ShortDosFolder(directory);  // a deep folder gets a drive of its own
    if (directory.empty() || directory.size() > kMaxPath) too_long = true;
    else full[i] = directory;
  }
  MakeCurrent(current);
  dos::SetCurrentDrive(drive);
  if (too_long) FailSetup("Bad [Path] Setup.");
  for (int i = kProgramDir; i <= kModsDir; ++i) g_settings.paths[i] = full[i];
}

void FreeConfigurationLists() {
  g_settings.sample_map.clear();
  g_settings.compressors.clear();
  g_settings.refused_compressors.clear();
  g_settings.current_compressor = 0;
}
