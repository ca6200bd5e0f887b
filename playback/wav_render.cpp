// The song rendered from start to end into a WAV file: the same module and library settings as
// playing, written through a temporary file beside the target so a failure keeps an old file,
// with a progress bar in a box of the editor's own kind.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/audio.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "playback/engine.h"
#include "playback/modules.h"
#include "playback/playback.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/paths.h"

namespace {

constexpr int kChunkFrames = 4800;                     // a tenth of a second
constexpr int kBoxX = 150, kBoxY = 200, kBoxWidth = 340;
const char kAborted[] = "Render Aborted.  Press any Key.";

void PutLittleEndian(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 44-byte header of a PCM WAV file holding data_bytes of 16-bit stereo frames.
std::vector<uint8_t> WavHeader(uint32_t data_bytes) {
  std::vector<uint8_t> h(44, 0);
  std::copy_n("RIFF", 4, h.begin());
  PutLittleEndian(h, 4, 36 + data_bytes, 4);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  PutLittleEndian(h, 16, 16, 4);                                // format chunk size
  PutLittleEndian(h, 20, 1, 2);                                 // PCM
  PutLittleEndian(h, 22, audio::kChannels, 2);
  PutLittleEndian(h, 24, audio::kRate, 4);
  PutLittleEndian(h, 28, audio::kRate * audio::kChannels * 2, 4);  // bytes a second
  PutLittleEndian(h, 32, audio::kChannels * 2, 2);              // bytes a frame
  PutLittleEndian(h, 34, 16, 2);                                // bits a sample
  std::copy_n("data", 4, h.begin() + 36);
  PutLittleEndian(h, 40, data_bytes, 4);
  return h;
}

bool WriteExactly(dos::FileHandle file, const void* bytes, uint32_t count) {
  uint32_t done = 0;
  return dos::WriteFile(file, bytes, count, done) == dos::kOk && done == count;
}

struct ProgressBox {
  std::vector<uint8_t> under;
  int drawn = -1;
};

void OpenProgress(ProgressBox& box, const std::string& name) {
  if (!gfx::ScreenOpen()) return;
  MouseHide();
  gfx::GetImage(kBoxX - 5, kBoxY - 5, kBoxX + kBoxWidth + 5, kBoxY + 45, box.under);
  gfx::SetFillColour(gfx::kRed);
  gfx::Bar(kBoxX - 5, kBoxY - 5, kBoxX + kBoxWidth + 5, kBoxY + 45);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(kBoxX, kBoxY, kBoxX + kBoxWidth, kBoxY + 40);
  gfx::SetColour(gfx::kWhite);
  gfx::OutText(kBoxX + 6, kBoxY + 6, "Rendering " + name);
  gfx::Rectangle(kBoxX + 6, kBoxY + 20, kBoxX + kBoxWidth - 6, kBoxY + 33);
}

void ShowProgress(ProgressBox& box, double part) {
  if (!gfx::ScreenOpen()) return;
  const int inner = kBoxWidth - 16;
  const int width = static_cast<int>(std::clamp(part, 0.0, 1.0) * inner);
  if (width == box.drawn) return;
  box.drawn = width;
  if (width > 0) {
    gfx::SetFillColour(gfx::kLightGreen);
    gfx::Bar(kBoxX + 8, kBoxY + 22, kBoxX + 8 + width, kBoxY + 31);
  }
  gfx::Present();
}

void CloseProgress(ProgressBox& box) {
  if (!gfx::ScreenOpen()) return;
  gfx::PutImage(kBoxX - 5, kBoxY - 5, box.under);
  MouseShow();
}

std::string Minutes(uint64_t frames) {
  const uint64_t seconds = (frames + audio::kRate / 2) / audio::kRate;
  char text[24];
  std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return text;
}

// Renders into the open file after its header; the frames written, or -1 on a write fault.
int64_t RenderFrames(engine::Player& player, dos::FileHandle file, ProgressBox& box) {
  const double seconds = std::max(player.DurationSeconds(), 0.1);
  std::vector<int16_t> frames(2 * kChunkFrames);
  uint64_t written = 0;
  for (;;) {
    const std::size_t got = player.Render(frames.data(), kChunkFrames);
    if (got == 0) return static_cast<int64_t>(written);
    // The file is little-endian, like the machines this runs on; swap on the others.
    if constexpr (std::endian::native == std::endian::big) {
      for (int16_t& v : frames) v = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(v)));
    }
    if (!WriteExactly(file, frames.data(), static_cast<uint32_t>(got * 4))) return -1;
    written += got;
    ShowProgress(box, static_cast<double>(written) / (seconds * audio::kRate));
  }
}

bool WriteWav(engine::Player& player, const std::string& target, uint64_t& frames) {
  const std::string directory = target.substr(0, target.find_last_of("\\:") + 1);
  const std::string temporary = directory + UnusedTemporaryName(directory, "TX");
  dos::FileHandle file = dos::kNoFile;
  if (dos::CreateFile(temporary, file) != dos::kOk) return false;
  ProgressBox box;
  OpenProgress(box, FilePart(target));
  const std::vector<uint8_t> blank = WavHeader(0);
  bool ok = WriteExactly(file, blank.data(), 44);
  const int64_t rendered = ok ? RenderFrames(player, file, box) : -1;
  ok = rendered >= 0;
  if (ok) {
    frames = static_cast<uint64_t>(rendered);
    const std::vector<uint8_t> header = WavHeader(static_cast<uint32_t>(frames * 4));
    ok = dos::SeekFile(file, 0) == dos::kOk && WriteExactly(file, header.data(), 44);
  }
  ok = dos::CloseFile(file) == dos::kOk && ok;
  ok = ok && dos::RenameFile(temporary, target) == dos::kOk;
  CloseProgress(box);
  if (!ok) dos::DeleteFile(temporary);
  return ok;
}

bool Exists(const std::string& path) {
  dos::SearchRecord record;
  return dos::FindFirst(path, dos::kAnyFile, record) == dos::kOk;
}

// A target the layer would refuse to replace: a directory or a read-only file.
bool Refused(const std::string& path) {
  dos::SearchRecord record;
  if (dos::FindFirst(path, dos::kAnyFile, record) != dos::kOk) return false;
  return (record.attribute & (dos::kReadOnly | dos::kDirectory)) != 0;
}

}  // namespace

void RenderSongToWav(const std::string& path) {
  StopPlayback();
  if (!g_song.loaded) return;
  const std::string target = dos::FullDosPath(path);
  const std::string name = FilePart(target);
  if (Exists(target) &&
      !AskYesNo(100, 50, "* WARNING *   " + name + " exists.  Overwrite  (Y/N)  ?")) {
    return;
  }
  engine::Player player;
  if (!SongPlayer(player, 0, true)) return;
  uint64_t frames = 0;
  const bool written = !Refused(target) && WriteWav(player, target, frames);
  if (!written) {
    MessageKey(50, 50, " * Disk Error Writing " + name + " * " + kAborted);
    return;
  }
  MessageKey(100, 50, " " + name + " Written  (" + Minutes(frames) + ")  Press any Key. ");
}
