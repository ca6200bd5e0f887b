// Every real module of the corpus, loaded, checked against libxmp as an independent
// reader, saved, and loaded again: same song, byte-identical sample data, and the saved file
// still reads the same in libxmp. Where the editor's rules and libxmp differ on purpose, the
// difference is named here for the file or the field.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "song/mod_format.h"
#include "song/module_files.h"
#include "song/periods.h"
#include "tests/song/song_test_support.h"
#include "tests/support/corpus.h"
#include "tests/support/xmp_reader.h"

namespace {

namespace fs = std::filesystem;

const std::string kFixtureFolder = (corpus::Folder() / "mods").string();

// Files the loading rules refuse, with the reason the user is told.
const std::map<std::string, std::string> kRefused = {
    // Only a 15-sample header, no patterns; libxmp refuses it too.
    {"load_st_truncated.mod", "Not a MOD module"},
};

// Files that load here in another layout than libxmp reads them.
const std::map<std::string, std::string> kOtherLayout = {};

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// libxmp keeps leading blanks and shows or drops unprintable bytes; names compare on what both
// show: the printable characters other than blank and ".".
std::string Visible(const std::string& name) {
  std::string shown;
  for (char c : name) {
    if (c > ' ' && c < 127 && c != '.') shown += c;
  }
  return shown;
}

// The effect libxmp reports for a cell: it drops effect 8 and the "continue" forms of the
// slides without a parameter, and reads effect 1 of Ultimate Soundtracker as an arpeggio.
XmpEvent ExpectedXmpEffect(int effect, int parameter, bool ultimate_soundtracker) {
  if (ultimate_soundtracker && effect == 1) return {0, 0, 0, parameter};
  if (effect == 8) return {0, 0, 0, 0};
  if (parameter == 0 && (effect == 1 || effect == 2 || effect == 0xA)) return {0, 0, 0, 0};
  if (parameter == 0 && effect == 5) return {0, 0, 3, 0};
  if (parameter == 0 && effect == 6) return {0, 0, 4, 0};
  return {0, 0, effect, parameter};
}

// libxmp's note numbers are the period table's entries moved by three octaves.
constexpr int kXmpNoteOffset = 36;

int EntryOfPeriod(uint16_t period) {
  char code = '?';
  uint8_t octave = 0;
  NoteOfPeriod(period, code, octave);
  if (code == '?') return 0;
  int semitone = 0;
  while (kNoteCodes[semitone] != code) ++semitone;
  return octave * 12 + semitone + 1;
}

std::string ExtractedData(int r) {
  const std::string& dos_path = g_song.samples[r].file_name.empty()
                                    ? g_song.extract_files[r].str()
                                    : g_song.samples[r].file_name.str();
  std::string host;
  dos::HostPath(dos_path, host);
  return ReadHostFile(host);
}

// missing: how many sample bytes the file lacks at its end (libxmp keeps what is there).
void ExpectSongMatchesXmp(const XmpModule& x, int32_t missing = 0) {
  ASSERT_TRUE(x.loaded);
  EXPECT_EQ(x.length, g_song.order.length);
  for (int i = 0; i < std::min<int>(x.length, g_song.order.length); ++i) {
    EXPECT_EQ(x.order[static_cast<std::size_t>(i)], g_song.order.entries[static_cast<std::size_t>(i)]);
  }
  ASSERT_EQ(x.patterns, g_song.pattern_count());
  ASSERT_EQ(static_cast<int>(x.samples.size()), g_song.sample_count);
  const bool fifteen = g_song.sample_count == 15;
  int32_t left_in_file = -missing;
  for (int r = 1; r <= g_song.sample_count; ++r) left_in_file += g_song.samples[r].length;
  for (int r = 1; r <= g_song.sample_count; ++r) {
    SCOPED_TRACE("sample " + std::to_string(r));
    const SampleSlot& slot = g_song.samples[r];
    const XmpSample& s = x.samples[static_cast<std::size_t>(r - 1)];
    EXPECT_EQ(Visible(s.name), Visible(slot.name));
    if (slot.length == 0) continue;
    EXPECT_EQ(s.volume, slot.volume);
    const int32_t present = std::clamp<int32_t>(left_in_file, 0, slot.length);
    left_in_file -= slot.length;
    if (present < slot.length) {
      // Cut short in the file: only the bytes that are there can agree.
      const auto compared = static_cast<std::size_t>(std::min(present, s.length));
      EXPECT_TRUE(s.data.substr(0, compared) == ExtractedData(r).substr(0, compared));
      EXPECT_EQ(ExtractedData(r).substr(static_cast<std::size_t>(present)),
                std::string(static_cast<std::size_t>(slot.length - present), '\0'));
      continue;
    }
    const bool looped = slot.loop_end - slot.loop_start > 1;
    EXPECT_EQ(s.looped, looped);
    std::string data = ExtractedData(r);
    if (fifteen && looped && slot.loop_start > 0) {
      // Soundtracker loops: libxmp takes the loop start in bytes and plays from there on.
      EXPECT_EQ(s.length, slot.length - slot.loop_start);
      EXPECT_EQ(s.loop_start, 0);
      EXPECT_EQ(s.loop_end, 2 * (slot.loop_end - slot.loop_start));
      data.erase(0, static_cast<std::size_t>(slot.loop_start));
    } else {
      EXPECT_EQ(s.length, slot.length);
      if (looped) {
        EXPECT_EQ(s.loop_start, 2 * slot.loop_start);
        EXPECT_EQ(s.loop_end, 2 * slot.loop_end);
      }
    }
    // libxmp rewrites what follows a loop's end for its own playing; the bytes up to it agree.
    const std::size_t compared = looped ? static_cast<std::size_t>(s.loop_end) : data.size();
    EXPECT_TRUE(s.data.substr(0, compared) == data.substr(0, compared)) << "sample data differs";
  }
  const bool ust = x.type.find("Ultimate") != std::string::npos;
  int differing = 0;
  for (int p = 0; p < g_song.pattern_count(); ++p) {
    for (int row = 0; row < kRows; ++row) {
      for (int track = 0; track < kTracks; ++track) {
        const NoteCell& cell = PatternAt(p)->cells[row][track];
        const XmpEvent& e = x.At(p, row, track);
        const XmpEvent effect = ExpectedXmpEffect(cell.effect, cell.parameter, ust);
        const int entry = EntryOfPeriod(cell.period);
        // Periods above the table have no note here ("?"); libxmp names them anyway.
        const bool note_ok = cell.period == 0 ? e.note == 0
                             : entry == 0     ? e.note != 0
                                              : e.note == entry + kXmpNoteOffset;
        if (!note_ok || e.sample != cell.sample || e.effect != effect.effect ||
            e.parameter != effect.parameter) {
          if (++differing <= 5) {
            ADD_FAILURE() << "pattern " << p << " row " << row << " track " << track
                          << ": period " << cell.period << " sample " << int(cell.sample)
                          << " effect " << int(cell.effect) << "/" << int(cell.parameter)
                          << " but libxmp note " << e.note << " sample " << e.sample
                          << " effect " << e.effect << "/" << e.parameter;
          }
        }
      }
    }
  }
  EXPECT_EQ(differing, 0);
}

// The song as saving writes it, for comparing a reloaded song with the one saved.
struct SongImage {
  std::string name;
  int sample_count = 0;
  std::vector<std::array<int, 5>> slots;  // length, volume, loop start, loop end, allocated
  std::vector<std::string> sample_names;
  std::vector<int> order;
  std::vector<std::array<int, 4>> cells;
  bool operator==(const SongImage&) const = default;
};

SongImage ImageOfSong() {
  SongImage image;
  image.name = TrimName(g_song.name);
  image.sample_count = g_song.sample_count;
  for (int r = 1; r <= g_song.sample_count; ++r) {
    const SampleSlot& s = g_song.samples[r];
    image.slots.push_back({s.length, s.volume, s.loop_start, s.loop_end, s.allocated});
    image.sample_names.push_back(TrimName(s.name));
  }
  image.order.assign(g_song.order.entries.begin(), g_song.order.entries.end());
  image.order.push_back(g_song.order.length);
  image.order.push_back(g_song.order.restart);
  for (const Pattern& pattern : g_song.patterns) {
    for (const auto& row : pattern.cells) {
      for (const NoteCell& c : row) image.cells.push_back({c.sample, c.period, c.effect, c.parameter});
    }
  }
  return image;
}

// Where each sample's bytes start in a module of the song in memory.
std::string SampleBytesOf(const std::string& module) {
  std::size_t at = static_cast<std::size_t>(HeaderBytes(g_song.sample_count)) +
                   static_cast<std::size_t>(g_song.pattern_count()) * kPatternBytes;
  std::size_t total = 0;
  for (int r = 1; r <= g_song.sample_count; ++r) total += static_cast<std::size_t>(g_song.samples[r].length);
  std::string bytes = module.substr(std::min(at, module.size()), total);
  bytes.resize(total, '\0');  // a module cut short: the missing bytes are loaded as silence
  return bytes;
}

int32_t MissingBytes(const std::string& module) {
  return static_cast<int32_t>(static_cast<std::size_t>(HeaderBytes(g_song.sample_count)) +
                              static_cast<std::size_t>(g_song.pattern_count()) * kPatternBytes +
                              SampleBytesOf(module).size()) -
         static_cast<int32_t>(module.size());
}

// The file a load and a save with no edit must give back: the original bytes, except that
// volumes above 64 become 64 and what lies past the last sample is gone (or, for a file cut
// short, the missing sample bytes are zeros). Fine-tune bytes come back whole.
std::string ExpectedSave(const std::string& original, int sample_count, std::size_t size) {
  std::string expected = original;
  expected.resize(size, '\0');
  for (int r = 0; r < sample_count; ++r) {
    const std::size_t header = static_cast<std::size_t>(kSongNameBytes + r * kSampleHeaderBytes);
    if (static_cast<uint8_t>(expected[header + 25]) > 64) expected[header + 25] = 64;
  }
  return expected;
}

class Fixtures : public SongTest, public testing::WithParamInterface<std::string> {};

TEST_P(Fixtures, LoadAsTheRulesSayAndRoundTrip) {
  SKIP_WITHOUT_CORPUS();
  const std::string& file = GetParam();
  const std::string original = ReadHostFile(kFixtureFolder + "/" + file);
  ASSERT_FALSE(original.empty());
  drive_.WriteHostFile("fixture.mod", original);
  const LoadResult result = LoadModule("T:\\FIXTURE.MOD");
  const bool loaded = result.loaded;

  const auto refused = kRefused.find(file);
  if (refused != kRefused.end()) {
    EXPECT_FALSE(loaded);
    EXPECT_EQ(result.message, refused->second);
    EXPECT_EQ(g_song.pattern_count(), 0);
    EXPECT_TRUE(SampleFolder().empty());
    for (int r = 1; r <= kSlots; ++r) EXPECT_TRUE(g_song.extract_files[r].empty());
    return;
  }
  ASSERT_TRUE(loaded);
  g_song.loaded = true;
  EXPECT_EQ(!result.message.empty(), MissingBytes(original) > 0) << "cut short, and said so";
  const std::string module_samples = SampleBytesOf(original);
  std::string extracted;
  for (int r = 1; r <= g_song.sample_count; ++r) {
    if (g_song.samples[r].length != 0) extracted += ExtractedData(r);
  }
  EXPECT_TRUE(extracted == module_samples) << "extracted samples differ from the module's";

  const auto other = kOtherLayout.find(file);
  if (other == kOtherLayout.end()) {
    SCOPED_TRACE("libxmp on the original");
    ExpectSongMatchesXmp(ReadWithXmp(drive_.HostPath("fixture.mod")),
                         std::max<int32_t>(0, MissingBytes(original)));
  } else {
    SCOPED_TRACE(other->second);
    EXPECT_EQ(ReadWithXmp(drive_.HostPath("fixture.mod")).samples.size(), 31u);
    EXPECT_EQ(g_song.sample_count, 15);
  }

  g_song.saved = false;
  SaveModule("T:\\SAVED.MOD");
  ASSERT_TRUE(g_song.saved);
  const SongImage before = ImageOfSong();
  const std::string saved = drive_.ReadHostFile("saved.mod");
  EXPECT_TRUE(SampleBytesOf(saved) == module_samples) << "saved sample bytes differ";
  EXPECT_EQ(saved.size(), static_cast<std::size_t>(HeaderBytes(g_song.sample_count)) +
                              g_song.pattern_count() * kPatternBytes + module_samples.size());

  EXPECT_TRUE(saved == ExpectedSave(original, g_song.sample_count, saved.size()))
      << "the saved module differs from the loaded one beyond the save rules";

  g_song.saved = true;
  ASSERT_TRUE(LoadModule("T:\\SAVED.MOD"));
  EXPECT_TRUE(ImageOfSong() == before) << "the reloaded song differs from the saved one";
  // The other layout's signature is still at its place in the saved file (it was read as
  // pattern data), so libxmp reads the saved file in that layout too.
  if (other == kOtherLayout.end()) {
    SCOPED_TRACE("libxmp on the saved module");
    ExpectSongMatchesXmp(ReadWithXmp(drive_.HostPath("saved.mod")));
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, Fixtures, testing::ValuesIn(corpus::Modules()), corpus::TestName);

TEST(CorpusFolder, HoldsModules) {
  SKIP_WITHOUT_CORPUS();
  EXPECT_GE(corpus::Modules().size(), 30u);
}

}  // namespace
