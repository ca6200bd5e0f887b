// The start-up status screen, the configuration report and the switch to graphics. The box is
// drawn with positioned writes so that, with output to a pipe, only the report's lines and the
// messages reach standard output.
#include "shell/startup_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pictures/pictures.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "platform/text_screen.h"
#include "song/handoff.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/settings.h"

namespace {

// In bytes, like the value below. ReportMemory ends start-up when the largest free block is
// smaller than the first, and takes the second off the free memory before counting how many
// pictures fit. With exactly 200000 bytes free, (200000 - 184320) / 512 gives room for 30.
constexpr int32_t kSmallestBlock = 200000;
constexpr int32_t kMemoryLeftOut = 184320;

constexpr uint8_t kBlack = 0, kBlue = 1, kLightGrey = 7, kWhite = 15;

// Code page 437 frame characters.
const std::string kTopLeft = "\xC9", kTopRight = "\xBB", kBottomLeft = "\xC8", kBottomRight = "\xBC";
const std::string kHorizontal = "\xCD", kVertical = "\xBA";

std::string Repeat(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

// One row of the box, 51 columns wide: the text is padded, or cut, to 49 between the two vertical
// bars. The top line matches this with 20 + 9 + 20 characters between its corners.
std::string BoxBody(const std::string& text) {
  std::string inner = text;
  inner.resize(49, ' ');
  return kVertical + inner + kVertical;
}

// The order of these lines fixes where the fields go. The box starts at screen row 5, so index 2
// (Memory Total) is row 7, index 6 (Picture) row 11 and index 9 (Computer Speed) row 14. The
// writers below use those rows as plain numbers, so adding or moving a line means changing them
// too.
std::vector<std::string> BoxLines() {
  const std::string empty = BoxBody("");
  return {kTopLeft + Repeat(kHorizontal, 20) + " Loading " + Repeat(kHorizontal, 20) + kTopRight,
          empty,
          BoxBody("  Memory Total           kb"),
          BoxBody("  Memory Free            kb"),
          BoxBody("  Mouse"),
          empty,
          BoxBody("  Picture"),
          BoxBody("  Total Pictures    0"),
          empty,
          BoxBody("  Computer Speed"),
          empty,
          empty,
          kBottomLeft + Repeat(kHorizontal, 49) + kBottomRight};
}

// The width is a minimum: 7 in width 3 becomes "  7", while 12345 keeps its five digits and takes
// more columns.
std::string RightAligned(long number, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*ld", width, number);
  return text;
}

// Writes in whatever colours are current; WriteField sets its own and leaves them set afterwards.
void WriteAt(int column, int row, const std::string& text) {
  textscreen::GotoXY(column, row);
  textscreen::Write(text);
}

void WriteField(int column, int row, const std::string& text) {
  textscreen::TextColour(kWhite);
  textscreen::TextBackground(kLightGrey);
  WriteAt(column, row, text);
}

// Rounds down to whole kilobytes: 600000 bytes show as "585".
std::string Kilobytes(int32_t bytes) { return RightAligned(bytes / 1024, 3); }

// A line at column 1 of row 23, padded to 80 columns.
void WriteErrorLine(const std::string& text) {
  std::string line = text;
  // Shorter text is padded so that it wipes the rest of the row; longer text is not cut.
  if (line.size() < 80) line.resize(80, ' ');
  textscreen::GotoXY(1, 23);
  // Written as a line so that it also reaches a pipe: the program ends right after it.
  textscreen::WriteLine(line);
}

std::string OnOff(bool on) { return on ? "On." : "Off."; }

// A label with a pointer to the Settings member it reports, so the value is read from g_settings
// when the report is printed.
struct SettingLine {
  const char* label;
  bool Settings::*field;
};

// The labels are padded on the left to 38 characters, so the "On." and "Off." values line up in
// one column. The volume and convey file lines in ReportSettings keep the same width.
constexpr SettingLine kSettingLines[] = {
    {"Sample Name to File Name UpperCase is ", &Settings::sample_upcase},
    {"             Display Extra Buttons is ", &Settings::extra_buttons},
    {"              Display Sample Sizes is ", &Settings::sample_size},
    {"        Delete Unused Sample Names is ", &Settings::delete_sample_name},
    {"          Compress Mods After Save is ", &Settings::compress_mods},
    {"   Swap Mod File Overwrite Warning is ", &Settings::swap_mod_warn},
    {"Samples of Size 0 Treated as Inactive ", &Settings::inactive_zero},
    {"         Delete ST from File Names is ", &Settings::delete_st},
    {"        Delete All Temporary Files is ", &Settings::delete_all_temps},
    {"  Delete Mod After (De)compression is ", &Settings::delete_compressed_mods},
    {" Calculate Notes / Octaves at Load is ", &Settings::notes_at_load},
    {" Automatically go to Mod Directory is ", &Settings::goto_mod_dir},
    {"                  The Mouse Option is ", &Settings::mouse},
    {"             Wait on Status Screen is ", &Settings::wait_on_status},
};

void ReportSettings() {
  textscreen::WriteLine();
  textscreen::WriteLine("Brimwork Mod Editor / Creator.                          Current INI Setup");
  textscreen::WriteLine();
  for (const SettingLine& line : kSettingLines) {
    // What a save really does: it packs whenever a system has an add command.
    const bool on = line.field == &Settings::compress_mods ? PacksAfterSave() : g_settings.*line.field;
    textscreen::WriteLine(line.label + OnOff(on));
  }
  textscreen::WriteLine("             Default Sample Volume is " +
                        std::to_string(g_settings.default_sample_volume) + ".");
  textscreen::WriteLine();
  textscreen::WriteLine("                   Mod Convey File is " + g_settings.swap_file_name.str() + ".");
  textscreen::WriteLine();
}

void ReportCompressors() {
  textscreen::WriteLine("The following compression systems are recognised:");
  textscreen::WriteLine();
  for (const Compressor& compressor : g_settings.compressors) {
    textscreen::WriteLine(std::string(39, ' ') + compressor.extension.str());
    textscreen::WriteLine("  Extract: " + compressor.extract_command.str());
    textscreen::WriteLine("      Add: " + compressor.add_command.str());
    textscreen::WriteLine();
  }
  // Refused extensions are held apart from the compressor list and have no commands to show, so
  // they get a reason instead.
  for (const Text<3>& extension : g_settings.refused_compressors) {
    textscreen::WriteLine(std::string(39, ' ') + extension.str());
    textscreen::WriteLine("  Refused: the editor's own modules have this extension.");
    textscreen::WriteLine();
  }
}

void ReportPathsAndPictures() {
  textscreen::WriteLine("Convey " + RightAligned(1, 2) + ": " + g_settings.convey.label.str() +
                        " Path is " + g_settings.convey.command.str() + ".");
  textscreen::WriteLine();
  textscreen::WriteLine("The 31 Sample Mods will have a Mod signature of " +
                        g_signatures[g_settings.best_signature].str());
  textscreen::WriteLine();
  textscreen::WriteLine("Program Path is " + g_settings.paths[kProgramDir].str());
  textscreen::WriteLine("Picture Path is " + g_settings.paths[kPicturesDir].str());
  textscreen::WriteLine("Sample  Path is " + g_settings.paths[kSamplesDir].str());
  textscreen::WriteLine("Mod     Path is " + g_settings.paths[kModsDir].str());
  textscreen::WriteLine();
  char kilobytes[32];
  // A picture counts as 512 bytes, hence half a kilobyte each: 33 pictures give "  16.5". The
  // padding of the number supplies the gap after "using".
  std::snprintf(kilobytes, sizeof kilobytes, "%6.1f", PictureCount * 0.5);
  textscreen::WriteLine(std::to_string(PictureCount) + " pictures were loaded, using" + kilobytes + " kb.");
  textscreen::WriteLine();
}

void ReportSamplesAndSignatures() {
  if (g_settings.sample_map.empty()) {
    textscreen::WriteLine("No Sample Name to File Name Definitions Found.");
  }
  for (const SampleMapEntry& entry : g_settings.sample_map) {
    textscreen::WriteLine(entry.sample_name.str() + "  ->  " + entry.file_name.str());
  }
  textscreen::WriteLine();
  // The signature table is used from index 1 to 100, and its empty slots are skipped.
  for (int i = 1; i <= 100; ++i) {
    if (g_signatures[i].empty()) continue;
    textscreen::WriteLine("31 Sample Mod File Signature is \"" + g_signatures[i].str() + "\".");
    textscreen::WriteLine();
  }
}

}  // namespace

// Higher counts mean a faster machine. 1999 is "Slow", 2000 to 3499 "Medium" and 3500 "Fast"; 1 or
// less is taken as no usable measurement.
std::string SpeedClass(int32_t double_click_count) {
  if (double_click_count <= 1) return "Unknown";
  if (double_click_count < 2000) return "Slow";
  if (double_click_count < 3500) return "Medium";
  return "Fast";
}

// Fills both memory fields and sets PictureCapacity. On false the capacity has not been set, and
// the caller must end the run.
bool ReportMemory() {
  if (machine::LargestFreeBlock() < kSmallestBlock) {
    // The trailing blanks matter: nine characters from column 36 also cover the "kb" printed at
    // columns 41 and 42.
    WriteAt(36, 7, "Split    ");
    return false;
  }
  const int32_t free_bytes = machine::MemoryFree();
  WriteAt(36, 7, Kilobytes(free_bytes));
  WriteAt(36, 8, Kilobytes(free_bytes));
  // With 600000 bytes free, 415680 remain, which makes 811 pictures of 512 bytes. The result has
  // to fit in 16 bits, so free_bytes must stay below 16961536.
  PictureCapacity = static_cast<int16_t>((free_bytes - kMemoryLeftOut) / 512);
  WriteAt(50, 12, "(" + std::to_string(PictureCapacity) + ")");
  return true;
}

void ReportSpeed() {
  textscreen::GotoXY(36, 14);
  // Must come before the field is written, because SpeedClass judges DoubleClickCount as the
  // calibration leaves it.
  CalibrateDoubleClick(25);
  WriteField(36, 14, SpeedClass(DoubleClickCount));
}

// Draws from back to front: blue background, title bar, box, shadow, then the measured values on
// top. It does not return when memory is too fragmented.
void ShowStartupScreen() {
  textscreen::TextBackground(kBlue);
  textscreen::ClearWindow();
  textscreen::TextColour(kBlack);
  textscreen::TextBackground(kWhite);
  std::string title = std::string("   Brimwork Mod Editor / Creator     Ver ") + kVersionText;
  title.resize(80, ' ');
  WriteAt(1, 1, title);

  textscreen::TextColour(kWhite);
  textscreen::TextBackground(kLightGrey);
  // Inside this window the box lines count from column 1, row 1. It is 53 by 15 for a box of 51 by
  // 13, so the drawing stays clear of the right and bottom edges.
  textscreen::Window(15, 5, 67, 19);
  const std::vector<std::string> lines = BoxLines();
  for (std::size_t i = 0; i < lines.size(); ++i) WriteAt(1, static_cast<int>(i) + 1, lines[i]);
  // Back to the full screen, since the fields written from here on are placed by screen
  // coordinates.
  textscreen::Window(1, 1, 80, 25);

  textscreen::TextBackground(kBlack);
  // The box's shadow: a black strip under it, one row down and two columns in, then two black
  // columns along its right side from row 6 to 18.
  WriteAt(17, 18, std::string(50, ' '));
  for (int row = 6; row <= 18; ++row) WriteAt(66, row, "  ");

  textscreen::TextBackground(kLightGrey);
  textscreen::GotoXY(1, 22);
  if (!ReportMemory()) {
    // Told twice, on the text screen and in a window, because a start from the desktop has no
    // terminal to show the first.
    WriteErrorLine("  Error:  Memory not in Contiguous Blocks");
    ShowFailureInWindow("Error:  Memory not in Contiguous Blocks");
    machine::Exit(1);
  }
  ReportSpeed();
}

void ShowLoadingPicture(const std::string& name) {
  // Cut or padded to exactly 12 columns, so a short name wipes a longer one before it.
  // ClearPictureField blanks the same width.
  std::string shown = name.substr(0, 12);
  shown.resize(12, ' ');
  WriteField(36, 11, shown);
}

void ShowPicturesLoaded() {
  // Replaces the free memory figure from ReportMemory with what is left now, and the "0" drawn in
  // the box with the real count.
  WriteField(36, 8, Kilobytes(machine::MemoryFree()));
  WriteField(36, 12, std::to_string(PictureCount));
}

void ClearPictureField() { WriteField(36, 11, std::string(12, ' ')); }

void ShowFreeDisk(int32_t free_bytes) {
  // Goes on the Memory Total row, just behind its "kb": 2048000 bytes add " + 2000 kb".
  WriteField(44, 7, " + " + std::to_string(free_bytes / 1024) + " kb");
}

void ShowMouseField(const std::string& text) { WriteField(36, 9, text); }

// Row 16 is the empty line above the box's bottom border. Callers pass 49 characters, which fills
// it from bar to bar. The text is shown even when no key is waited for.
void WaitOnStatus(const std::string& text) {
  textscreen::TextColour(kWhite);
  textscreen::TextBackground(kBlue);
  WriteAt(16, 16, text);
  // Only a screen someone can see, or a script that answers it, is held up: with the output
  // going to a file, "traxel /I > report.txt" must not wait for a blind key press.
  if (!textscreen::WaitsForKeys() && !input::ScriptActive()) return;
  // A 0 announces an extended key, such as an arrow, whose second code follows. That code is taken
  // too, or the next read would mistake it for a new key press. KeyWaiting keeps a lone 0 from
  // blocking.
  if (textscreen::ReadKey() == 0 && textscreen::KeyWaiting()) textscreen::ReadKey();
}

void ShowConfigReport() {
  ReportSettings();
  PressAnyKey();
  ReportCompressors();
  PressAnyKey();
  ReportPathsAndPictures();
  PressAnyKey();
  ReportSamplesAndSignatures();
}

// Shows a start-up error in a graphics window for a run without a terminal. With a terminal, with
// headless video, or when no screen can be opened it returns quietly, so callers must also write
// the text themselves and end the run.
void ShowFailureInWindow(const std::string& text) {
  const char* video = std::getenv("TRAXEL_VIDEO");
  if (process::HasTerminal() || (video != nullptr && std::strcmp(video, "headless") == 0)) return;
  if (!gfx::RegisterDriver() || !gfx::OpenScreen()) return;
  MouseRestart();
  SetArrowPointer();
  MouseShow();
  // Eight pixels a character, with one blank on either side: a text of 39 characters is 328 wide.
  // The box is centred on that, but starts no further left than 8 when the text is too wide.
  const int width = 8 * static_cast<int>(text.size() + 2);
  MessageKey(std::max(8, (gfx::kWidth - width) / 2), 200, " " + text + " ");
  gfx::CloseScreen();
}

// A screen that cannot be had ends the run as a failure (exit code 1): nothing was edited, and
// a caller must not take the run for a success.
void StartGraphics() {
  // The screen is opened only once the driver is registered; a failure of either leads to the
  // error below.
  if (gfx::RegisterDriver() && gfx::OpenScreen()) return;
  // Below the status box, where the other start-up errors go.
  textscreen::GotoXY(1, 22);
  // Steps down to row 23, the row WriteErrorLine uses.
  textscreen::WriteLine();
  textscreen::WriteLine("Graphic Driver Failure.");
  // A module named on the command line was already loaded: its sample files go with it.
  DeleteExtractFiles(g_settings.delete_all_temps);
  machine::Exit(1);
}
