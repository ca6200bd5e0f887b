// The configuration the editor runs with: the switches, paths and lists read from
// "TRAXEL.INI" (the shell fills them), and the command-line flags of this run. One global
// instance of each; every room reads them, only start-up and the configuration reader write.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/text.h"

struct ConveyEntry {
  Text<8> label = "Mod Play";
  Text<79> command = "C:\\MP *";
};

struct Compressor {
  Text<79> extract_command;
  Text<79> add_command;
  Text<3> extension;
};

struct SampleMapEntry {
  Text<22> sample_name;
  Text<79> file_name;
  int16_t picture = -1;
};

// Indices of the four configured directories.
enum ConfiguredDirectory : int { kProgramDir = 0, kPicturesDir = 1, kSamplesDir = 2, kModsDir = 3 };

struct Settings {
  bool sample_upcase = true;         // SAMPLEUPCASE
  bool extra_buttons = true;         // EXTRABUTTONS
  bool mouse = true;                 // MOUSE
  bool wait_on_status = true;        // WAITONSTATUS
  bool sample_size = true;           // SAMPLESIZE
  bool delete_sample_name = false;   // DELETESAMPLENAME
  bool inactive_zero = true;         // INACTIVEZERO
  bool swap_mod_warn = true;         // SWAPMODWARN
  bool delete_st = true;             // DELETEST
  bool delete_all_temps = true;      // DELETEALLTEMPS
  bool delete_compressed_mods = false;  // DELETECOMPRESSEDMODS
  bool compress_mods = false;        // COMPRESSMODS
  bool notes_at_load = false;        // NOTESATLOAD
  bool goto_mod_dir = true;          // GOTOMODDIR
  uint8_t best_signature = 1;        // BESTSIGNATURE, 1..100
  uint8_t default_sample_volume = 64;  // DEFAULTSAMPLEVOLUME, 0..64

  Text<79> paths[4] = {".", ".", ".", "."};  // PROGRAM, PICTURES, SAMPLES, MODS
  Text<79> swap_file_name = "SWAPFILE.MOD";
  ConveyEntry convey;
  std::vector<Compressor> compressors;
  std::vector<Text<3>> refused_compressors;  // extensions refused because modules have them
  int current_compressor = 0;  // 1-based position in compressors, 0 for none
  std::vector<SampleMapEntry> sample_map;
};

// What the command line asked for in this run.
struct StartFlags {
  bool plain_start = false;    // "/O"
  bool delete_module = false;  // "/D": the module file is a temporary copy
  bool info = false;           // "/I": print the configuration report and end
  bool load = false;           // "/L:" given
  Text<79> load_path;          // the module named after "/L:"
  Text<79> start_directory;    // the current directory when the program started
  // Across a convey: a temporary copy kept for Save (an unpacked archive's module; deleted
  // when the temporary module is), and the folder and entry the main screen showed.
  Text<79> kept_module;
  Text<79> resume_directory;
  Text<12> resume_entry;
  // A line about the start-up load for the main screen's status lines (where the samples went).
  std::string load_note;
};

extern Settings g_settings;
extern StartFlags g_start;

// Restores every setting to its default (the PROGRAM path is set by start-up afterwards).
void SetDefaultSettings();
