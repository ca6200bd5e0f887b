// Alt+W: the song rendered from start to end by the player into a WAV file beside the song's own
// file, written the way a save writes a module (a new file put in the target's place when
// complete), with a progress bar that Esc cancels while the window goes on answering.
#include <algorithm>
#include <bit>
#include <cstdio>
#include <vector>

#include "platform/audio.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "playback/engine.h"
#include "playback/modules.h"
#include "playback/playback.h"
#include "playback/wav_file.h"
#include "song/module_files.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/paths.h"

namespace {

constexpr std::size_t kChunkFrames = 4800;  // a tenth of a second
constexpr uint32_t kHeaderBytes = 44;
// The data size field holds 32 bits, and the RIFF size 36 bytes more.
constexpr uint64_t kMostFrames = (0xFFFFFFFFull - 36) / (2 * audio::kChannels);
constexpr int kBoxX = 150, kBoxY = 200, kBoxWidth = 340;
const char kAborted[] = "Render Aborted.  Press any Key.";

void PutLittleEndian(std::vector<uint8_t>& bytes, std::size_t at, uint32_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The 44-byte header of a PCM WAV file holding data_bytes of 16-bit stereo frames.
std::vector<uint8_t> WavHeader(uint32_t data_bytes) {
  std::vector<uint8_t> h(kHeaderBytes, 0);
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

// Renders into the open file after its header, to the song's end or as far as a WAV goes.
WavOutcome RenderInto(engine::Player& player, dos::FileHandle file,
                      const std::function<bool(double)>& keep_going) {
  const double expected = std::max(player.DurationSeconds(), 0.1) * audio::kRate;
  std::vector<int16_t> frames(2 * kChunkFrames);
  WavOutcome outcome;
  for (;;) {
    std::size_t got = player.Render(frames.data(), kChunkFrames);
    if (got == 0) break;
    if (outcome.frames + got > kMostFrames) {
      got = static_cast<std::size_t>(kMostFrames - outcome.frames);
      outcome.cut = true;
    }
    // The file is little-endian, like the machines this runs on; swap on the others.
    if constexpr (std::endian::native == std::endian::big) {
      for (int16_t& v : frames) v = static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(v)));
    }
    if (!WriteExactly(file, frames.data(), static_cast<uint32_t>(got * 4))) return outcome;
    outcome.frames += got;
    if (outcome.cut) break;
    if (!keep_going(static_cast<double>(outcome.frames) / expected)) {
      outcome.end = WavEnd::kCancelled;
      return outcome;
    }
  }
  const std::vector<uint8_t> header = WavHeader(static_cast<uint32_t>(outcome.frames * 4));
  if (dos::SeekFile(file, 0) == dos::kOk && WriteExactly(file, header.data(), kHeaderBytes)) {
    outcome.end = WavEnd::kWritten;
  }
  return outcome;
}

struct ProgressBox {
  gfx::SavedPixels under;
  int drawn = -1;
};

void OpenProgress(ProgressBox& box, const std::string& name) {
  if (!gfx::ScreenOpen()) return;
  MouseHide();
  box.under = gfx::SavePixels(kBoxX - 5, kBoxY - 5, kBoxX + kBoxWidth + 5, kBoxY + 45);
  gfx::SetFillColour(gfx::kRed);
  gfx::Bar(kBoxX - 5, kBoxY - 5, kBoxX + kBoxWidth + 5, kBoxY + 45);
  gfx::SetFillColour(gfx::kBlack);
  gfx::Bar(kBoxX, kBoxY, kBoxX + kBoxWidth, kBoxY + 40);
  gfx::SetColour(gfx::kWhite);
  const std::string hint = "  (Esc Cancels)";
  const std::size_t room = static_cast<std::size_t>((kBoxWidth - 12) / 8) - hint.size() - 10;
  gfx::OutText(kBoxX + 6, kBoxY + 6, "Rendering " + name.substr(0, room) + hint);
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
}

void CloseProgress(ProgressBox& box) {
  if (!gfx::ScreenOpen()) return;
  gfx::RestorePixels(box.under);
  MouseShow();
}

// The window's events taken (a redraw, a close request: Esc here), and whether Esc came.
bool EscPressed() {
  input::PumpEvents();
  bool esc = false;
  while (input::KeyWaiting()) {
    const uint8_t key = input::ReadKeyByte();
    if (key == 0) {
      input::ReadKeyByte();  // the scan code of a key without a character
    } else {
      esc = esc || key == kEsc;
    }
  }
  return esc;
}

std::string Length(uint64_t frames) {
  const uint64_t seconds = (frames + audio::kRate / 2) / audio::kRate;
  char text[32];
  if (seconds >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02llu:%02llu",
                  static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
  } else {
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                  static_cast<unsigned long long>(seconds % 60));
  }
  return text;
}

// "Track 2 Muted  ", "Tracks 2, 4 Muted  ", or "" when every track was heard.
std::string MutedText(uint8_t muted) {
  std::string tracks;
  int count = 0;
  for (int track = 0; track < kTracks; ++track) {
    if (((muted >> track) & 1) == 0) continue;
    tracks += (count++ > 0 ? ", " : "") + std::to_string(track + 1);
  }
  if (count == 0) return "";
  return (count == 1 ? "Track " : "Tracks ") + tracks + " Muted  ";
}

std::string HostFileName(const std::string& host_path) {
  return host_path.substr(host_path.rfind('/') + 1);
}

// The song's own file gives the name; a song that has none yet asks for one. "" for none.
std::string WavTarget() {
  if (!g_song.file.empty()) return WavPathBeside(g_song.file.host_path);
  MessagePrompt(100, 50, "Enter a File Name for the WAV File");
  std::string answer = InputText(100, 100, 45);
  if (answer.empty()) return "";
  DefaultExtension(answer, "WAV");
  std::string host;
  if (answer.find_first_of("*?") != std::string::npos ||
      !dos::HostPath(PathInCurrentDirectory(answer), host)) {
    MessageKey(50, 50, " * Can't Write " + answer + " * " + kAborted);
    return "";
  }
  return host;
}

// A folder of that name or a file that cannot be replaced is said at once; an existing file
// is replaced only when the user says so.
bool TargetAccepted(const std::string& target, const std::string& name) {
  std::string dos_path;
  uint8_t attribute = 0;
  int32_t size = 0;
  const bool listed = dos::DosPathOfHost(target, dos_path) &&
                      dos::GetAttributes(dos_path, attribute, size) == dos::kOk;
  if (listed && (attribute & dos::kDirectory) != 0) {
    MessageKey(50, 50, " * " + name + " is a Folder * " + kAborted);
    return false;
  }
  if (listed && (attribute & dos::kReadOnly) != 0) {
    MessageKey(50, 50, " * " + name + " is Read-Only * " + kAborted);
    return false;
  }
  dos::FileIdentity file;
  if (!listed && !dos::IdentifyHostFile(target, file)) return true;
  return AskYesNo(100, 50, "* WARNING *   " + name + " exists.  Overwrite  (Y/N)  ?");
}

void Report(const WavOutcome& outcome, const std::string& name, uint8_t muted) {
  switch (outcome.end) {
    case WavEnd::kWritten:
      MessageKey(20, 50, " " + name + " Written  (" + Length(outcome.frames) +
                             (outcome.cut ? ", the Most a WAV File Holds" : "") + ")  " +
                             MutedText(muted) + "Press any Key. ");
      break;
    case WavEnd::kCancelled: MessageKey(100, 50, " Render Cancelled.  Press any Key. "); break;
    case WavEnd::kDiskError:
      MessageKey(20, 50, " * Disk Error Writing " + name + " * " + kAborted);
      break;
  }
}

}  // namespace

WavOutcome WriteWavFile(engine::Player& player, const std::string& host_target,
                        const std::function<bool(double)>& keep_going) {
  dos::FileHandle file = dos::kNoFile;
  if (dos::CreateHostReplacement(host_target, file) != dos::kOk) return WavOutcome{};
  const std::vector<uint8_t> blank = WavHeader(0);
  WavOutcome outcome;
  if (WriteExactly(file, blank.data(), kHeaderBytes)) outcome = RenderInto(player, file, keep_going);
  const bool keep = outcome.end == WavEnd::kWritten;
  if (dos::FinishReplacement(file, keep) != dos::kOk && keep) outcome.end = WavEnd::kDiskError;
  return outcome;
}

std::string WavPathBeside(const std::string& module_host_path) {
  const std::size_t slash = module_host_path.rfind('/') + 1;
  const std::size_t dot = module_host_path.rfind('.');
  const bool has_extension = dot != std::string::npos && dot > slash;
  const std::string base = module_host_path.substr(0, has_extension ? dot : std::string::npos);
  const std::string extension = has_extension ? module_host_path.substr(dot + 1) : "";
  const bool upper = !extension.empty() && std::none_of(extension.begin(), extension.end(),
                                                         [](char c) { return c >= 'a' && c <= 'z'; });
  return base + (upper ? ".WAV" : ".wav");
}

void RenderSongToWav() {
  StopPlayback();
  if (!g_song.loaded) return;
  const std::string target = WavTarget();
  if (target.empty()) return;
  const std::string name = HostFileName(target);
  if (SongsDiskGone(target)) {
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    std::string shown;
    MessageKey(50, 50, " * Disk Gone from " + (dos::DosPathOfHost(folder, shown) ? shown : folder) +
                           " * " + kAborted);
    return;
  }
  if (!TargetAccepted(target, name)) return;
  engine::Player player;
  if (!SongPlayer(player, 0, true)) return;
  const uint8_t muted = MutedTracks();
  player.SetMutedTracks(muted);  // what is heard
  ProgressBox box;
  OpenProgress(box, name);
  input::SetCloseKey(kEsc);  // closing the window cancels the render
  const WavOutcome outcome = WriteWavFile(player, target, [&box](double part) {
    ShowProgress(box, part);
    return !EscPressed();
  });
  input::SetCloseKey('Q');
  CloseProgress(box);
  Report(outcome, name, muted);
}
