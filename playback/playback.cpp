// The play commands of every screen, the status in the title bar, and following edits: while
// the song plays, every wait of the editor looks whether the song changed and, if so, rebuilds
// the module and hands it to the player for the next row. The audio device's fill is the
// player's Render; the screens read the position and the levels it publishes.
#include "playback/playback.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "playback/engine.h"
#include "playback/modules.h"
#include "playback/status.h"
#include "song/song.h"
#include "ui/dialogs.h"
#include "ui/widgets.h"

namespace {

// Each play command builds a module in memory and passes it to Begin, which stops earlier
// playback, loads and starts the new module, records it in session and installs Tick as the wait
// ticker. From then on the editor's waits drive Tick, which follows edits, refreshes the title bar
// text, or ends playback once the engine has finished. StopPlayback undoes this by removing the
// ticker, resetting the mode and clearing the text.
enum class Mode { kNone, kSong, kPattern, kSample };

struct Session {
  Mode mode = Mode::kNone;
  int pattern = 0;          // the looped pattern's number
  const Pattern* looped = nullptr;  // and its record, which keeps its place in memory
  std::string fingerprint;  // the song as it was last built
  std::unique_ptr<engine::Player> player;
  uint8_t muted = 0;        // kept from play to play
  bool told_unheard = false;  // an edit that could not be built was reported
};

Session session;
void (*play_watcher)() = nullptr;
std::string device_failure;          // SDL's reason, once the device could not be had
engine::Player* device_player = nullptr;  // the audio thread's while the device is open
std::vector<int16_t>* capture = nullptr;  // a test's stand-in for the device
std::size_t capture_frames = 0;

constexpr int kTickMilliseconds = 20;  // the status is drawn at most 50 times a second

void Fill(int16_t* frames, int count) {
  const std::size_t done = device_player->Render(frames, static_cast<std::size_t>(count));
  std::memset(frames + 2 * done, 0, (static_cast<std::size_t>(count) - done) * 2 * sizeof(int16_t));
}

bool Playing() { return session.player != nullptr; }

// The device, or a test's capture that takes what the device would hear first at once.
bool OpenDevice() {
  if (capture == nullptr) return audio::Open(Fill, device_failure);
  std::vector<int16_t> frames(2 * capture_frames);
  std::size_t done = 0;
  while (done < capture_frames && !session.player->Finished()) {
    done += session.player->Render(frames.data() + 2 * done,
                                   std::min<std::size_t>(1024, capture_frames - done));
  }
  capture->insert(capture->end(), frames.begin(), frames.begin() + 2 * done);
  return true;
}

bool SongOrPattern() { return session.mode == Mode::kSong || session.mode == Mode::kPattern; }

void ReportNoDevice() { MessageKey(20, 50, "No audio device: " + device_failure); }

void DrawStatus() {
  TitleBarStatus status;
  status.text = PlayPositionText();
  status.meters = Playing() && SongOrPattern();
  if (status.meters) status.levels = session.player->Levels();
  status.muted = session.muted;
  DrawTitleBarStatus(status);
}

void RedrawStatus() {
  ForgetTitleBarStatus();
  DrawStatus();
}

void WatchTitleBar() { SetTitleBarExtras(RedrawStatus); }

// The looped pattern's number now, -1 when it was deleted.
int LoopedPatternNumber() {
  int number = 0;
  for (const Pattern& pattern : g_song.patterns) {
    if (&pattern == session.looped) return number;
    ++number;
  }
  return -1;
}

void FollowEdits() {
  if (!SongOrPattern()) return;
  if (session.mode == Mode::kPattern) {
    session.pattern = LoopedPatternNumber();
    if (session.pattern < 0) {
      StopPlayback();
      return;
    }
  }
  std::string print = SongFingerprint();
  if (print == session.fingerprint) return;
  session.fingerprint = std::move(print);
  engine::Player rebuilt;
  if (!EditedPlayer(rebuilt, session.mode == Mode::kPattern ? session.pattern : -1,
                    !session.told_unheard)) {
    session.told_unheard = true;  // said once why the edit is not heard; plays what it has
    return;
  }
  session.player->Follow(rebuilt);
}

void Tick() {
  static bool ticking = false;
  if (ticking || !Playing()) return;
  ticking = true;
  if (session.player->Finished()) {
    StopPlayback();
  } else {
    FollowEdits();
    if (Playing()) {
      session.player->Collect();
      DrawStatus();
      if (play_watcher != nullptr && SongOrPattern()) play_watcher();
    }
  }
  ticking = false;
}

enum class Failure { kTell, kKeepQuiet };

void Begin(std::unique_ptr<engine::Player> player, Mode mode, Failure failure = Failure::kTell) {
  StopPlayback();
  if (mode != Mode::kSample) player->SetMutedTracks(session.muted);
  session.player = std::move(player);
  device_player = session.player.get();
  if (!OpenDevice()) {
    session.player.reset();
    device_player = nullptr;
    if (failure == Failure::kTell) ReportNoDevice();
    return;
  }
  device_failure.clear();
  session.mode = mode;
  session.told_unheard = false;
  session.fingerprint = mode == Mode::kSample ? std::string() : SongFingerprint();
  input::SetWaitTicker(Tick, kTickMilliseconds);
  WatchTitleBar();
  DrawStatus();
}

void PlaySampleData(const std::vector<uint8_t>& data, uint8_t volume, int8_t finetune,
                    uint16_t loop_start, uint16_t loop_length, uint16_t period,
                    Failure failure = Failure::kTell) {
  if (data.size() < 2) return;
  auto player = std::make_unique<engine::Player>();
  std::string error;
  if (!player->Load(SampleModule(data, volume, finetune, loop_start, loop_length, period),
                    engine::Ending::kSoundEnds, error)) {
    if (failure == Failure::kTell) MessageKey(100, 50, "Can't Play: " + error);
    return;
  }
  Begin(std::move(player), Mode::kSample, failure);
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

void SetMuted(uint8_t muted) {
  session.muted = muted;
  if (Playing() && SongOrPattern()) session.player->SetMutedTracks(muted);
  WatchTitleBar();
  DrawStatus();
}

}  // namespace

void PlaySong(int order_position) {
  if (!g_song.loaded) return;
  if (order_position < 0 || order_position >= g_song.order.length) order_position = 0;
  auto player = std::make_unique<engine::Player>();
  if (!SongPlayer(*player, order_position, true)) return;
  Begin(std::move(player), Mode::kSong);
}

void PlayPattern(int pattern) { PlayPatternFrom(pattern, 0); }

void PlayPatternFrom(int pattern, int row) {
  if (!g_song.loaded || pattern < 0 || pattern >= g_song.pattern_count()) return;
  if (row < 0 || row >= kRows) row = 0;
  auto player = std::make_unique<engine::Player>();
  if (!PatternPlayer(*player, pattern, row, true)) return;
  session.pattern = pattern;
  session.looped = PatternAt(pattern);
  Begin(std::move(player), Mode::kPattern);
}

void PlaySample(int slot, uint16_t period) { PlaySlot(slot, period, Failure::kTell); }

// Once the device could not be had, notes do not ask for it again (a failed open costs
// milliseconds); F5 to F8 do, and a success lets notes play again.
void PlayTypedNote(int slot, uint16_t period) {
  if (device_failure.empty()) PlaySlot(slot, period, Failure::kKeepQuiet);
}

void PlaySampleBytes(const std::vector<uint8_t>& bytes, uint8_t volume, int8_t finetune,
                     uint16_t period) {
  PlaySampleData(bytes, volume, finetune, 0, 1, period);
}

void PlaySampleFile(const std::string& path) {
  FileSample sample;
  if (!ReadSampleFile(path, sample)) return;
  PlaySampleData(sample.data, 64, 0, sample.loop_start_words, sample.loop_length_words,
                 sample.period);
}

void StopPlayback() {
  if (!Playing()) return;
  audio::Close();
  device_player = nullptr;
  session.player.reset();
  input::SetWaitTicker(nullptr, 0);
  session.mode = Mode::kNone;
  DrawStatus();
}

void StopKey() {
  if (Playing()) {
    StopPlayback();
    return;
  }
  if (device_failure.empty()) audio::DriverWorks(device_failure);
  if (!device_failure.empty()) ReportNoDevice();
}

void AddPlayKeyZones(HotZoneList& zones) {
  const struct {
    uint8_t key;
    const char* help;
  } plays[] = {{kKeyPlaySong, "play the song"}, {kKeyPlayPattern, "loop this pattern"},
               {kKeyPlaySample, "play the sample"}, {kKeyStop, "stop playing"}};
  for (const auto& play : plays) {
    AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1, play.key, play.help);
  }
  for (uint8_t first : {keys::kCtrl1, keys::kCtrlShift1}) {
    for (int track = 0; track < kTracks; ++track) {
      AddHotZone(zones, kOffScreen, kOffScreen, kOffScreen, kOffScreen, 1,
                 static_cast<uint8_t>(first + track),
                 first == keys::kCtrl1 ? "mute a track (again)" : "solo a track (again)");
    }
  }
}

bool HandleMuteKey(uint8_t key) {
  const uint8_t all = (1 << kTracks) - 1;
  if (key >= keys::kCtrl1 && key < keys::kCtrl1 + kTracks) {
    SetMuted(static_cast<uint8_t>(session.muted ^ (1 << (key - keys::kCtrl1))));
    return true;
  }
  if (key >= keys::kCtrlShift1 && key < keys::kCtrlShift1 + kTracks) {
    const uint8_t others = static_cast<uint8_t>(all & ~(1 << (key - keys::kCtrlShift1)));
    SetMuted(session.muted == others ? 0 : others);
    return true;
  }
  return false;
}

PlayPosition CurrentPlayPosition() {
  if (!Playing() || !SongOrPattern()) return PlayPosition{};
  PlayPosition at = session.player->Position();
  if (session.mode == Mode::kPattern) {
    at.order = -1;
    at.pattern = session.pattern;  // its number now, also before a rebuilt loop takes over
  }
  return at;
}

uint8_t MutedTracks() { return session.muted; }

void SetPlayWatcher(void (*watcher)()) { play_watcher = watcher; }

namespace engine {

void CaptureInsteadOfDevice(std::vector<int16_t>* frames, std::size_t most_frames) {
  StopPlayback();
  capture = frames;
  capture_frames = most_frames;
}

}  // namespace engine

std::string PlayPositionText() {
  const PlayPosition at = CurrentPlayPosition();
  return at.pattern < 0 ? "" : PositionText(at);
}
