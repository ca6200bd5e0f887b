// Writes the bundled demo song: a short 31-sample "M.K." module whose five instruments are
// synthesized here with integer arithmetic only, so every build writes the same bytes.
// "make_demo FILE" writes it (docs/demo/demo.mod is committed); "make_demo --check FILE" tells
// whether FILE is up to date, which a test runs after every change to the tune.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Four bars of 16 rows: row / 16 picks one of the four chords in the bass and arpeggio writers, so
// these numbers change together.
constexpr int kRows = 64;
constexpr int kTracks = 4;

// Amiga periods of octaves 1 to 3, C to B.
constexpr int kPeriods[3][12] = {
    {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453},
    {428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226},
    {214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113},
};

// Each value is the instrument's place in Module's list, counted from 1, because 0 in a Cell means
// no sample. Reordering one without the other swaps the sounds.
enum SampleNumber : uint8_t { kBass = 1, kLead = 2, kKick = 3, kSnare = 4, kHat = 5 };

// Data must have an even length: Module stores half of it as the word count but appends every
// byte, so an odd one would shift all later samples.
struct Instrument {
  const char* name;
  uint8_t volume;
  Bytes data;
  int loop_start = 0;   // bytes
  int loop_length = 2;  // bytes; one word means no loop
};

// --- synthesis ---

int8_t Clip(int value) { return static_cast<int8_t>(std::clamp(value, -128, 127)); }

// A sine-like wave from two parabolas: phase 0..period-1, result -amplitude..amplitude.
int Parabola(int phase, int period, int amplitude) {
  const int half = period / 2;
  const int p = phase % half;
  // p * (half - p) peaks at half * half / 4, hence the factor 4. With period 64 and amplitude 110,
  // phase 16 gives 4 * 110 * 16 * 16 / 1024 = 110, and phase 48 gives -110.
  const int value = 4 * amplitude * p * (half - p) / (half * half);
  return phase % period < half ? value : -value;
}

struct Noise {
  uint32_t state = 0x2545F491u;
  int Next() {
    // Unsigned arithmetic wraps modulo 2^32, which keeps the sequence identical on every platform.
    // The top byte is used because the low bits of such a generator repeat after short cycles.
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 24) & 0xFF) - 128;
  }
};

Bytes ToBytes(const std::vector<int>& samples) {
  Bytes bytes;
  for (int s : samples) bytes.push_back(static_cast<uint8_t>(Clip(s)));
  return bytes;
}

// A warm bass: sine with a touch of saw, 64 bytes a cycle, settling into a loop.
Instrument Bass() {
  std::vector<int> out;
  for (int i = 0; i < 2048; ++i) {
    // The level falls from 110 to 71 over the first 1024 bytes, then holds at 70. The loop covers
    // just that steady half, 16 whole cycles, so its end joins its start without a jump.
    const int level = i < 1024 ? 110 - 40 * i / 1024 : 70;
    const int saw = (i % 64) * 2 - 64;
    out.push_back(Parabola(i, 64, level) + saw * level / 400);
  }
  return {"Soft Bass", 64, ToBytes(out), 1024, 1024};
}

// A rounded square lead, 32 bytes a cycle, looped whole.
Instrument Lead() {
  std::array<int, 32> cycle{};
  for (int i = 0; i < 32; ++i) cycle[i] = i < 16 ? 60 : -60;
  std::vector<int> out;
  for (int i = 0; i < 256; ++i) {
    const int j = i % 32;
    // A 1-2-1 average over neighbours softens the edges: at j = 0 it is (-60 + 120 + 60) / 4 = 30,
    // while the flat parts stay at 60. Adding 31 rather than subtracting 1 keeps the index from
    // going negative.
    out.push_back((cycle[(j + 31) % 32] + 2 * cycle[j] + cycle[(j + 1) % 32]) / 4);
  }
  return {"Round Lead", 40, ToBytes(out), 0, 256};
}

// A kick: a sine whose pitch falls while it fades.
Instrument Kick() {
  std::vector<int> out;
  int phase = 0;       // 16.16 fixed point, one cycle = 64 << 16
  int step = 6 << 16;  // phase step per byte
  int level = 127;
  for (int i = 0; i < 2400; ++i) {
    out.push_back(Parabola((phase >> 16) % 64, 64, level));
    phase += step;
    // The step shrinks by 1/180 per byte, from 6 (a cycle of about 11 bytes) down to a floor of
    // one half (128 bytes). The floor keeps the tone moving until the sample ends.
    step = std::max(step - step / 180, 1 << 15);
    if (i % 64 == 63) level = level * 60 / 64;
  }
  return {"Kick", 64, ToBytes(out), 0, 2};
}

// A snare: noise over a short tone, both fading.
Instrument Snare() {
  std::vector<int> out;
  Noise noise;
  int level = 100;
  for (int i = 0; i < 2400; ++i) {
    // Noise reaches -100 and the tone -50 at the first level, so the sum can leave the signed byte
    // range; Clip in ToBytes then limits it instead of letting it wrap.
    out.push_back(noise.Next() * level / 128 + Parabola(i, 40, level / 2));
    if (i % 64 == 63) level = level * 56 / 64;
  }
  return {"Snare", 48, ToBytes(out), 0, 2};
}

// A closed hi-hat: differenced noise (the high end only), fading fast.
Instrument Hat() {
  std::vector<int> out;
  Noise noise;
  // A seed of its own keeps the hat from repeating the snare's noise.
  noise.state = 0x9E3779B9u;
  int previous = 0;
  int level = 90;
  for (int i = 0; i < 800; ++i) {
    const int n = noise.Next();
    out.push_back((n - previous) * level / 200);
    previous = n;
    if (i % 32 == 31) level = level * 52 / 64;
  }
  return {"Closed Hat", 32, ToBytes(out), 0, 2};
}

// --- the tune ---

struct Cell {
  uint8_t sample = 0;
  int period = 0;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

using Pattern = std::array<std::array<Cell, kTracks>, kRows>;

// "A-2", "C#3"; "---" for no note.
int PeriodOf(const std::string& note) {
  static const std::string kNames = "C-C#D-D#E-F-F#G-G#A-A#B-";
  if (note == "---") return 0;
  // Names are two characters wide, so half the position is the semitone: "A-" is found at 18,
  // giving 9, and "A-2" becomes kPeriods[1][9] = 254. The octave digit must be 1 to 3, as it is
  // used as an index unchecked.
  const int semitone = static_cast<int>(kNames.find(note.substr(0, 2))) / 2;
  return kPeriods[note[2] - '1'][semitone];
}

struct Chord {
  const char* root;       // bass note, octave 1 or 2
  const char* tones[4];   // arpeggio, octave 2 and 3
};

constexpr Chord kAm = {"A-1", {"A-2", "C-3", "E-3", "A-3"}};
constexpr Chord kF = {"F-1", {"F-2", "A-2", "C-3", "F-3"}};
constexpr Chord kC = {"C-2", {"C-3", "E-3", "G-3", "C-3"}};
constexpr Chord kG = {"G-1", {"G-2", "B-2", "D-3", "G-3"}};

// The root passed in must be in octave 1 or 2, since the period table ends at octave 3.
std::string OctaveUp(const std::string& note) {
  return note.substr(0, 2) + static_cast<char>(note[2] + 1);
}

void PutNote(Pattern& pattern, int row, int track, uint8_t sample, const std::string& note,
             uint8_t effect = 0, uint8_t parameter = 0) {
  pattern[row][track] = Cell{sample, PeriodOf(note), effect, parameter};
}

void AddBass(Pattern& pattern, const Chord (&bars)[4]) {
  for (int row = 0; row < kRows; row += 2) {
    const Chord& chord = bars[row / 16];
    const std::string root = chord.root;
    PutNote(pattern, row, 0, kBass, row % 4 == 0 ? root : OctaveUp(root));
  }
}

void AddDrums(Pattern& pattern, bool fill) {
  for (int row = 0; row < kRows; ++row) {
    const int beat = row % 16;
    if (beat == 0 || beat == 8 || beat == 10) PutNote(pattern, row, 2, kKick, "C-2");
    if (beat == 4 || beat == 12) PutNote(pattern, row, 2, kSnare, "C-2");
    // A track 3 cell that already holds a sample is left alone.
    if (row % 2 == 0 && pattern[row][3].sample == 0) {
      PutNote(pattern, row, 3, kHat, "C-3", 0xC, row % 4 == 0 ? 0x30 : 0x18);
    }
  }
  if (!fill) return;
  // A snare roll into the next pattern, louder on every step.
  for (int row = 56; row < kRows; row += 2) {
    // Effect 0xC sets the volume: 32, 40, 48 and 56 on rows 56 to 62. PutNote replaces the whole
    // cell, so the kicks on rows 56 and 58 and the snare on row 60 give way to the roll.
    const auto volume = static_cast<uint8_t>(0x20 + 4 * (row - 56));
    PutNote(pattern, row, 2, kSnare, "C-2", 0xC, volume);
  }
}

void AddArpeggio(Pattern& pattern, const Chord (&bars)[4]) {
  // Eight steps of two rows fill one bar, running up the chord and back: for kAm A-2, C-3, E-3,
  // A-3, E-3, C-3, A-2, C-3.
  constexpr int kOrder[8] = {0, 1, 2, 3, 2, 1, 0, 1};
  for (int row = 0; row < kRows; row += 2) {
    PutNote(pattern, row, 1, kLead, bars[row / 16].tones[kOrder[(row / 2) % 8]]);
  }
}

// A melody of 32 steps of two rows each.
void AddMelody(Pattern& pattern, const char* const (&steps)[32]) {
  for (int i = 0; i < 32; ++i) {
    // A rest writes nothing, so the note before it keeps sounding.
    if (std::string(steps[i]) != "---") PutNote(pattern, 2 * i, 1, kLead, steps[i]);
  }
}

constexpr Chord kVerse[4] = {kAm, kF, kC, kG};
constexpr Chord kEnding[4] = {kF, kG, kAm, kAm};

constexpr const char* kTheme[32] = {
    "E-3", "---", "C-3", "---", "A-2", "---", "C-3", "D-3",
    "C-3", "---", "A-2", "---", "F-2", "---", "A-2", "C-3",
    "G-2", "---", "E-3", "---", "D-3", "---", "C-3", "---",
    "B-2", "---", "D-3", "---", "G-3", "---", "---", "---",
};
constexpr const char* kCadence[32] = {
    "A-2", "---", "C-3", "---", "F-3", "---", "E-3", "---",
    "D-3", "---", "B-2", "---", "G-2", "---", "B-2", "---",
    "C-3", "---", "B-2", "---", "A-2", "---", "---", "---",
    "E-3", "---", "---", "---", "A-3", "---", "---", "---",
};

std::vector<Pattern> Patterns() {
  std::vector<Pattern> patterns(4);
  AddBass(patterns[0], kVerse);
  AddDrums(patterns[0], false);
  // This replaces the hat already on row 0, including its 0xC volume, so that hit plays at the
  // instrument's own 32. Pattern 0 opens the song, so the speed holds from the start.
  PutNote(patterns[0], 0, 3, kHat, "C-3", 0xF, 6);  // speed 6: four rows a beat

  AddBass(patterns[1], kVerse);
  AddDrums(patterns[1], false);
  AddArpeggio(patterns[1], kVerse);

  AddBass(patterns[2], kVerse);
  AddDrums(patterns[2], true);
  AddMelody(patterns[2], kTheme);

  AddBass(patterns[3], kEnding);
  AddDrums(patterns[3], false);
  AddMelody(patterns[3], kCadence);
  return patterns;
}

// --- the file ---

void PutText(Bytes& out, const std::string& text, std::size_t width) {
  // Longer text is cut and shorter text padded with zeros, as each field has a fixed width and the
  // file stores no offsets.
  for (std::size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? text[i] : 0);
}

// Words are stored high byte first: 1024 becomes 0x04, 0x00.
void PutWord(Bytes& out, int value) {
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
  out.push_back(static_cast<uint8_t>(value & 0xFF));
}

Bytes Module() {
  const std::vector<Instrument> instruments = {Bass(), Lead(), Kick(), Snare(), Hat()};
  Bytes out;
  PutText(out, "Traxel Demo", 20);
  for (int slot = 0; slot < 31; ++slot) {
    if (slot < static_cast<int>(instruments.size())) {
      const Instrument& instrument = instruments[slot];
      PutText(out, instrument.name, 22);
      PutWord(out, static_cast<int>(instrument.data.size()) / 2);
      out.push_back(0);  // fine-tune
      out.push_back(instrument.volume);
      PutWord(out, instrument.loop_start / 2);
      PutWord(out, instrument.loop_length / 2);
    } else {
      PutText(out, "", 22);
      PutWord(out, 0);
      out.push_back(0);
      out.push_back(0);
      PutWord(out, 0);
      PutWord(out, 1);
    }
  }
  // Players take the number of stored patterns from the highest entry, so it must stay one less
  // than the size of what Patterns returns.
  constexpr uint8_t kOrder[] = {0, 1, 2, 1, 2, 3};
  out.push_back(static_cast<uint8_t>(std::size(kOrder)));
  out.push_back(127);  // restart byte
  for (std::size_t i = 0; i < 128; ++i) out.push_back(i < std::size(kOrder) ? kOrder[i] : 0);
  PutText(out, "M.K.", 4);
  for (const Pattern& pattern : Patterns()) {
    for (const auto& row : pattern) {
      for (const Cell& cell : row) {
        // The sample number is split around the 12-bit period. A hat on C-3 (sample 5, period 214,
        // effect 0xC, parameter 0x30) becomes 00 D6 5C 30.
        out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F)));
        out.push_back(static_cast<uint8_t>(cell.period & 0xFF));
        out.push_back(static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | cell.effect));
        out.push_back(cell.parameter);
      }
    }
  }
  // Sample data follows in the order of the headers, because a player locates each one by adding
  // up the lengths before it.
  for (const Instrument& instrument : instruments) {
    out.insert(out.end(), instrument.data.begin(), instrument.data.end());
  }
  return out;
}

bool ReadFile(const std::string& path, Bytes& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a failure that shows only then still reaches the returned
  // state; a failed open is reported the same way.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 3 && first == "--check") {
    Bytes existing;
    if (!ReadFile(argv[2], existing)) {
      std::fprintf(stderr, "make_demo: cannot read %s\n", argv[2]);
      return 1;
    }
    if (existing != Module()) {
      std::fprintf(stderr, "make_demo: %s differs from what the generator writes\n", argv[2]);
      return 1;
    }
    return 0;
  }
  // Rejecting a leading dash keeps "--check" without a file from creating a file of that name.
  if (argc != 2 || first.empty() || first[0] == '-') {
    std::fprintf(stderr, "usage: make_demo FILE | make_demo --check FILE\n");
    return 2;
  }
  if (!WriteFile(first, Module())) {
    std::fprintf(stderr, "make_demo: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
