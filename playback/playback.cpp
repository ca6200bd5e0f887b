// The play commands of every screen, the play position in the title bar, and following edits:
// while the song plays, every wait of the editor looks whether the song changed and, if so,
// rebuilds the module and hands it to the player for the next row.
#include "playback/playback.h"

#include <cstdio>
#include <vector>

#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "playback/engine.h"
#include "playback/modules.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

namespace {

enum class Mode { kNone, kSong, kPattern, kSample };

struct Session {
  Mode mode = Mode::kNone;
  int pattern = 0;          // the looped pattern
  std::string fingerprint;  // the song as it was last built
  std::string shown;        // the position text on the screen
};

Session session;
void (*play_watcher)() = nullptr;
std::string device_failure;  // SDL's reason, once the device could not be had

constexpr int kTickMilliseconds = 40;
// The free part of the title bar: right of the version, left of " Quit".
constexpr int kPositionX = 336;
constexpr int kPositionEndX = 568;

void ReportNoDevice() { MessageKey(100, 50, "No audio device: " + device_failure); }

// Draws in the title bar without disturbing the colours of whatever screen is waiting.
void DrawPositionText(const std::string& text) {
  if (!gfx::ScreenOpen() || text == session.shown) return;
  const uint8_t colour = gfx::DrawingColour();
  const uint8_t fill = gfx::FillColour();
  gfx::SetFillColour(gfx::kBlue);
  gfx::Bar(kPositionX, 2, kPositionEndX, 14);
  if (!text.empty()) DrawShadowText(kPositionX, 4, text);
  gfx::SetColour(colour);
  gfx::SetFillColour(fill);
  session.shown = text;
}

void FollowEdits() {
  if (session.mode != Mode::kSong && session.mode != Mode::kPattern) return;
  std::string print = SongFingerprint();
  if (print == session.fingerprint) return;
  session.fingerprint = std::move(print);
  std::vector<uint8_t> bytes;
  if (!BuildSongModule(bytes, false)) return;  // keeps playing what it has
  if (session.mode == Mode::kPattern) LoopOnePattern(bytes, session.pattern);
  std::string error;
  openmpt_module* module = engine::Load(bytes, engine::Ending::kSongEnd, error);
  if (module == nullptr) return;
  if (session.mode == Mode::kPattern) openmpt_module_set_repeat_count(module, -1);
  engine::Replace(module);
}

void Tick() {
  static bool ticking = false;
  if (ticking || !engine::Running()) return;
  ticking = true;
  if (engine::Finished()) {
    StopPlayback();
  } else {
    FollowEdits();
    DrawPositionText(PlayPositionText());
    if (play_watcher != nullptr && session.mode != Mode::kSample) play_watcher();
  }
  ticking = false;
}

enum class Failure { kTell, kKeepQuiet };

void Begin(const std::vector<uint8_t>& bytes, Mode mode, engine::Ending ending, int order,
           int row = 0, Failure failure = Failure::kTell) {
  StopPlayback();
  std::string error;
  openmpt_module* module = engine::Load(bytes, ending, error);
  if (module == nullptr) {
    if (failure == Failure::kTell) MessageKey(100, 50, "Can't Play: " + error);
    return;
  }
  if (order > 0 || row > 0) openmpt_module_set_position_order_row(module, order, row);
  if (!engine::Start(module, ending, device_failure)) {
    if (failure == Failure::kTell) ReportNoDevice();
    return;
  }
  device_failure.clear();
  session.mode = mode;
  session.fingerprint = mode == Mode::kSample ? std::string() : SongFingerprint();
  input::SetWaitTicker(Tick, kTickMilliseconds);
  DrawPositionText(PlayPositionText());
}

void PlaySampleData(const std::vector<uint8_t>& data, uint8_t volume, int8_t finetune,
                    uint16_t loop_start, uint16_t loop_length, uint16_t period,
                    Failure failure = Failure::kTell) {
  if (data.size() < 2) return;
  Begin(SampleModule(data, volume, finetune, loop_start, loop_length, period), Mode::kSample,
        engine::Ending::kSoundEnds, 0, 0, failure);
}

void PlaySlot(int slot, uint16_t period, Failure failure) {
  if (slot < 1 || slot > g_song.sample_count) return;
  const SampleSlot& s = g_song.samples[slot];
  if (s.length < 2) return;
  std::vector<uint8_t> data;
  if (!ReadSlotSample(slot, data)) {
    if (failure == Failure::kTell) {
      MessageKey(50, 50, " * Can't Read the Sample of Slot " + std::to_string(slot) +
                             " * Can't Play.  Press any Key.");
    }
    return;
  }
  PlaySampleData(data, s.volume, s.finetune, static_cast<uint16_t>(s.loop_start),
                 static_cast<uint16_t>(s.loop_end - s.loop_start), period, failure);
}

}  // namespace

void PlaySong(int order_position) {
  std::vector<uint8_t> bytes;
  if (!g_song.loaded || !BuildSongModule(bytes, true)) return;
  if (order_position < 0 || order_position >= g_song.order.length) order_position = 0;
  Begin(bytes, Mode::kSong, engine::Ending::kSongEnd, order_position);
}

void PlayPattern(int pattern) { PlayPatternFrom(pattern, 0); }

void PlayPatternFrom(int pattern, int row) {
  std::vector<uint8_t> bytes;
  if (!g_song.loaded || pattern < 0 || pattern >= g_song.pattern_count()) return;
  if (row < 0 || row >= kRows) row = 0;
  if (!BuildSongModule(bytes, true)) return;
  LoopOnePattern(bytes, pattern);
  session.pattern = pattern;
  Begin(bytes, Mode::kPattern, engine::Ending::kLoopForever, 0, row);
  session.pattern = pattern;
}

void PlaySample(int slot, uint16_t period) { PlaySlot(slot, period, Failure::kTell); }

void PlayTypedNote(int slot, uint16_t period) { PlaySlot(slot, period, Failure::kKeepQuiet); }

void PlaySampleFile(const std::string& path) {
  FileSample sample;
  if (!ReadSampleFile(path, sample)) return;
  PlaySampleData(sample.data, 64, 0, sample.loop_start_words, sample.loop_length_words,
                 sample.period);
}

void StopPlayback() {
  if (!engine::Running()) return;
  engine::Stop();
  input::SetWaitTicker(nullptr, 0);
  session.mode = Mode::kNone;
  DrawPositionText("");
}

void StopKey() {
  if (engine::Running()) {
    StopPlayback();
    return;
  }
  if (device_failure.empty()) audio::DriverWorks(device_failure);
  if (!device_failure.empty()) ReportNoDevice();
}

void AddPlayKeyZones(HotZoneList& zones) {
  for (uint8_t key : {kKeyPlaySong, kKeyPlayPattern, kKeyPlaySample, kKeyStop}) {
    AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, key);
  }
}

PlayPosition CurrentPlayPosition() {
  if (!engine::Running() || (session.mode != Mode::kSong && session.mode != Mode::kPattern)) {
    return {};
  }
  const engine::Position at = engine::Current();
  return {at.order, at.pattern, at.row};
}

void SetPlayWatcher(void (*watcher)()) { play_watcher = watcher; }

std::string PlayPositionText() {
  if (!engine::Running() || session.mode == Mode::kSample || session.mode == Mode::kNone) {
    return "";
  }
  const engine::Position at = engine::Current();
  char text[40];
  if (session.mode == Mode::kPattern) {
    std::snprintf(text, sizeof text, "Loop  Pat %02d  Row %02d", at.pattern, at.row);
  } else {
    std::snprintf(text, sizeof text, "Pos %03d  Pat %02d  Row %02d", at.order, at.pattern, at.row);
  }
  return text;
}
