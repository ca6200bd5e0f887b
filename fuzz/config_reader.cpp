// Fuzzes the reader of "TRAXEL.INI" over arbitrary file bytes, and the hand-off batch lines
// built from whatever it read. The check is left out: it changes directories and may end the
// program, which is its job.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pictures/pictures.h"
#include "shell/config_file.h"
#include "song/handoff.h"
#include "song/song.h"
#include "ui/paths.h"
#include "ui/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SetDefaultSettings();
  InitialiseSignatureTable();
  PictureCapacity = 0;  // a full store: INSTALL lines load nothing from disk
  ReadConfigurationText(std::string(reinterpret_cast<const char*>(data), size));
  ConveyBatchLines(PathInConfiguredDirectory(kModsDir, g_settings.swap_file_name));
  for (const Compressor& compressor : g_settings.compressors) {
    const std::string archive = "C:\\MODS\\SONG." + compressor.extension.str();
    if (IsCompressedName(archive)) CompressionBatchLines(archive, CompressionStep::kExtract);
  }
  CompressionBatchLines("C:\\SONG.MOD", CompressionStep::kAdd);
  return 0;
}
