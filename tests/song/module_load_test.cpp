// Loading modules built in the test: header fields, the pattern count rule, notes at load,
// the chunked sample copy, locked samples, the unsaved-song question and every failure path
// with its clean-up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/text_screen.h"
#include "song/module_files.h"
#include "tests/song/song_test_support.h"
#include "tests/support/screen_text.h"
#include "ui/file_list.h"

namespace {

// Load writes the module to the drive and keeps just the loaded flag; tests that need the message
// call LoadModule themselves. Extracted reads the file the loader wrote for a slot, found through
// the DOS path kept in extract_files.
class LoadTest : public SongTest {
 protected:
  bool Load(const TestModule& module) { return LoadModule(PutModule("song.mod", module)).loaded; }
  std::string Extracted(int r) const {
    std::string host;
    dos::HostPath(g_song.extract_files[r], host);
    return ReadHost(host);
  }
  // A file that cannot be opened reads as an empty string, so a missing extract file shows up as a
  // mismatch with the expected bytes.
  static std::string ReadHost(const std::string& host) {
    std::ifstream in(host, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// The odd values are there to be corrected at load: volume 200 lies above the maximum of 64, one
// name has a disk prefix and the other has blanks around it. The samples take 600 + 2 bytes, a sum
// the cut cases below rely on.
TestModule TwoSamples() {
  TestModule m;
  m.samples = {{"ST-01:Piano", SampleData(600, 1), 200, 10, 20, 5},
               {"  drum  ", SampleData(2, 2), 40, 0, 1, 0}};
  return m;
}

TEST_F(LoadTest, HeaderFieldsAndSamplesAreRead) {
  TestModule m = TwoSamples();
  m.length = 3;
  m.restart = 99;
  m.order[0] = 1;
  m.order[1] = 0;
  m.order[2] = 1;
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(g_song.sample_count, 31);
  EXPECT_EQ(g_song.name.size(), 20u);  // the NUL padding stays until the next save
  EXPECT_EQ(g_song.name, Padded("test song", 20));
  EXPECT_EQ(g_song.order.length, 3);
  EXPECT_EQ(g_song.order.restart, 99);
  EXPECT_EQ(g_song.order.entries[2], 1);
  // The highest order entry is 1, so there are two patterns; the current one is what the first
  // order position names.
  EXPECT_EQ(g_song.pattern_count(), 2);
  EXPECT_EQ(g_song.current_pattern, 1);
  EXPECT_TRUE(g_song.saved);
  const SampleSlot& piano = g_song.samples[1];
  EXPECT_EQ(piano.name, "ST-01:Piano");
  EXPECT_EQ(piano.length, 600);
  EXPECT_EQ(piano.volume, 64);  // 200 is read as 64
  EXPECT_EQ(piano.loop_start, 10);
  // The file stores start and length of the loop, the slot start and end: 10 + 20.
  EXPECT_EQ(piano.loop_end, 30);
  EXPECT_TRUE(piano.allocated);
  // file_name stays empty for a sample that was extracted; it is set when the sample is locked to
  // a file of the user's. The bytes are in the extract file, not in memory.
  EXPECT_TRUE(piano.file_name.empty());
  EXPECT_EQ(piano.data, nullptr);
  // The file name is made from the part behind the colon, so the "ST-01" prefix does not reach it.
  EXPECT_EQ(g_song.extract_files[1], "T:\\SAMPLES\\PIANO.SAM");
  EXPECT_EQ(Extracted(1), SampleData(600, 1));
  EXPECT_EQ(g_song.samples[2].name, "drum");
  EXPECT_EQ(g_song.extract_files[2], "T:\\SAMPLES\\DRUM.SAM");
  EXPECT_EQ(Extracted(2), SampleData(2, 2));
  EXPECT_FALSE(g_song.samples[3].allocated);  // INACTIVEZERO is on by default
  EXPECT_TRUE(g_song.extract_files[3].empty());
  // The last row and last track of the last pattern: a reader that stopped early or lost its place
  // would miss this cell.
  const NoteCell& cell = PatternAt(1)->cells[63][3];
  EXPECT_EQ(cell.sample, 2);
  EXPECT_EQ(cell.period, 429);
  EXPECT_EQ(cell.effect, 0xC);
  EXPECT_EQ(cell.parameter, 1);
  EXPECT_EQ(cell.note, '?');  // NOTESATLOAD is off by default
}

TEST_F(LoadTest, PatternCountFollowsEveryOrderEntryNotTheLength) {
  TestModule m;
  m.length = 1;
  // Position 100 lies far behind the song's length of 1, yet its entry 11 still makes the count
  // 12. Otherwise the sample data would be looked for where patterns still lie.
  m.order[100] = 11;
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(g_song.pattern_count(), 12);
  EXPECT_EQ(PatternAt(11)->cells[0][0].parameter, 11);
}

TEST_F(LoadTest, FifteenSampleModuleWithoutSignature) {
  TestModule m;
  m.sample_count = 15;
  m.samples = {{"one", SampleData(8), 64, 0, 1, 0}};
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(g_song.sample_count, 15);
  EXPECT_EQ(Extracted(1), SampleData(8));
}


// A note of '?' with octave 0 stands for a cell that was given no name.
struct NotesCase {
  bool notes_at_load;
  uint8_t sample;
  uint16_t period;
  char note;
  int octave;
};

class NotesAtLoad : public LoadTest, public testing::WithParamInterface<NotesCase> {};

TEST_P(NotesAtLoad, NamesOnlyCellsWithASample) {
  const NotesCase& c = GetParam();
  g_settings.notes_at_load = c.notes_at_load;
  TestModule m;
  std::string bytes = ModuleBytes(m);
  // Offset 1084 is the first cell of pattern 0, right behind the 31-sample header. Patching the
  // finished bytes lets each case choose its own sample and period.
  bytes.replace(1084, 4, Cell(c.sample, c.period, 0, 0));
  drive_.WriteHostFile("song.mod", bytes);
  ASSERT_TRUE(LoadModule("T:\\SONG.MOD"));
  EXPECT_EQ(PatternAt(0)->cells[0][0].note, c.note);
  EXPECT_EQ(PatternAt(0)->cells[0][0].octave, c.octave);
}

// Period 856 becomes C of octave 1, but not without a sample number or with the setting off.
// Period 0 beside a sample comes out as B of octave 9, while 2000 finds no note.
INSTANTIATE_TEST_SUITE_P(Table, NotesAtLoad,
                         testing::Values(NotesCase{false, 1, 856, '?', 0},
                                         NotesCase{true, 1, 856, 'C', 1},
                                         NotesCase{true, 0, 856, '?', 0},
                                         NotesCase{true, 3, 0, 'B', 9},
                                         NotesCase{true, 3, 2000, '?', 0}));

class ChunkedSamples : public LoadTest, public testing::WithParamInterface<int> {};

TEST_P(ChunkedSamples, ArriveWhole) {
  TestModule m;
  m.samples = {{"big", SampleData(GetParam(), 3), 64, 0, 1, 0},
               {"after", SampleData(10, 4), 64, 0, 1, 0}};
  ASSERT_TRUE(Load(m));
  // The file stores lengths in words, so an odd size would lose its last byte; the sizes in the
  // table are even and pass unchanged.
  EXPECT_EQ(Extracted(1), SampleData(GetParam() & ~1, 3));
  // The second sample shows that the file position was right after the last chunk of the first.
  EXPECT_EQ(Extracted(2), SampleData(10, 4));
}

// The copy goes in chunks of 64000 bytes: one word less, exactly one, one word more, and exactly
// two. 131070 is the longest sample a 16-bit word count can state, 65535 * 2.
INSTANTIATE_TEST_SUITE_P(Sizes, ChunkedSamples, testing::Values(63998, 64000, 64002, 128000, 131070));

// With delete_sample_name on, the name of an empty slot becomes 22 NULs; with inactive_zero off,
// the slot stays allocated. In neither case is there data to write, so no extract file is named.
TEST_F(LoadTest, ZeroLengthSlotSettings) {
  g_settings.delete_sample_name = true;
  g_settings.inactive_zero = false;
  TestModule m;
  m.samples = {{"empty", "", 64, 0, 0, 0}};
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(g_song.samples[1].name, std::string(22, '\0'));
  EXPECT_TRUE(g_song.samples[1].allocated);
  EXPECT_TRUE(g_song.extract_files[1].empty());
}

TEST_F(LoadTest, LockedSampleIsSkippedAndNotWritten) {
  g_settings.sample_map.push_back({"PIANO", "PIANO.SAM", -1});
  // The user's file has the length of the module's sample but other bytes, so an overwrite would
  // show.
  drive_.WriteHostFile("samples/piano.sam", std::string(600, 'p'));
  ASSERT_TRUE(Load(TwoSamples()));
  EXPECT_EQ(g_song.samples[1].file_name, "T:\\SAMPLES\\PIANO.SAM");
  // An empty entry means that the song does not own the file, so dropping the song must not delete
  // it.
  EXPECT_TRUE(g_song.extract_files[1].empty());
  EXPECT_EQ(drive_.ReadHostFile("samples/piano.sam"), std::string(600, 'p'));
  EXPECT_EQ(Extracted(2), SampleData(2, 2));  // the file position moved past the locked bytes
}

// The map's file does not exist yet: the first sample of that name is written into it, and
// the second, of the same length, must not take the first one's file for its own.
TEST_F(LoadTest, SamplesOfOneNameKeepTheirOwnData) {
  g_settings.sample_map.push_back({"PIANO", "PIANO.SAM", -1});
  TestModule m;
  m.samples = {{"PIANO", SampleData(600, 1), 64, 0, 1, 0}, {"PIANO", SampleData(600, 2), 64, 0, 1, 0}};
  ASSERT_TRUE(Load(m));
  EXPECT_EQ(g_song.extract_files[1], "T:\\SAMPLES\\PIANO.SAM");
  EXPECT_TRUE(g_song.samples[2].file_name.empty()) << "locked onto the first sample's file";
  EXPECT_EQ(Extracted(1), SampleData(600, 1));
  EXPECT_EQ(Extracted(2), SampleData(600, 2));
  g_song.loaded = true;
  SaveModule("T:\\OUT.MOD");
  ASSERT_TRUE(g_song.saved);
  // The save joins the samples in slot order, so equal bytes show that neither sample was written
  // with the other's data.
  EXPECT_EQ(drive_.ReadHostFile("out.mod"), ModuleBytes(m));
}

TEST_F(LoadTest, AnotherLoadDeletesTheOldExtractFiles) {
  ASSERT_TRUE(Load(TwoSamples()));
  g_song.loaded = true;
  EXPECT_TRUE(drive_.HostFileExists("samples/piano.sam"));
  TestModule m;
  m.samples = {{"new", SampleData(4), 64, 0, 1, 0}};
  ASSERT_TRUE(Load(m));
  // Both files of the first song are gone, and the folder holds just the sample of the second.
  EXPECT_EQ(SampleFolder(), std::vector<std::string>{"new.sam"});
}

TEST_F(LoadTest, UnsavedSongStaysUnlessTheAnswerIsY) {
  ASSERT_TRUE(Load(TwoSamples()));
  g_song.loaded = true;
  g_song.saved = false;
  Answer("key x\nkey n\n");
  TestModule other;
  other.name = "other";
  // Answering n still counts as loaded, because the old song stays in place. The unchanged name,
  // files and unsaved flag tell the two outcomes apart.
  EXPECT_TRUE(LoadModule(PutModule("other.mod", other)));
  EXPECT_EQ(g_song.name, Padded("test song", 20));
  EXPECT_FALSE(g_song.saved);
  EXPECT_EQ(g_song.extract_files[1], "T:\\SAMPLES\\PIANO.SAM");
  EXPECT_TRUE(drive_.HostFileExists("samples/piano.sam"));
  Answer("key x\nkey y\n");
  EXPECT_TRUE(LoadModule("T:\\OTHER.MOD"));
  EXPECT_EQ(g_song.name, Padded("other", 20));
}

// A failed read leaves no song, no sample files and the order list as far as it was read.
void ExpectCleanFailure(const std::vector<std::string>& sample_folder) {
  EXPECT_FALSE(g_song.loaded);
  EXPECT_EQ(g_song.pattern_count(), 0);
  EXPECT_EQ(g_song.sample_count, 31);
  for (int r = 1; r <= kSlots; ++r) {
    EXPECT_TRUE(g_song.extract_files[r].empty());
    EXPECT_EQ(g_song.samples[r].length, 0);
  }
  // The streamed text is evaluated on failure alone, so front() is not called on an empty vector.
  EXPECT_TRUE(sample_folder.empty()) << sample_folder.front();
}

struct BrokenCase {
  const char* name;
  const char* reason;
  int cut_bytes;        // removed from the end, or
  int order_64_at = -1;  // an order entry of 64 at this position, or
  int song_length = 1;
};

class BrokenModules : public LoadTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenModules, FailWithTheCleanUp) {
  const BrokenCase& c = GetParam();
  TestModule m = TwoSamples();
  // Longer than one 64000-byte chunk. The three samples now take 600 + 2 + 70000 = 70602 bytes,
  // the figure the cuts in the tables start from.
  m.samples.push_back({"large", SampleData(70000, 5), 64, 0, 1, 0});
  m.order[0] = 1;
  m.length = static_cast<uint8_t>(c.song_length);
  std::string bytes = ModuleBytes(m);
  // 20 name bytes, 31 headers of 30, length and restart put the first order entry at 952; position
  // 127 is thus byte 1079, the last one before the signature. It is patched after the file is
  // built, which keeps the file at two patterns.
  if (c.order_64_at >= 0) bytes[20 + 31 * 30 + 2 + c.order_64_at] = 64;
  bytes.resize(bytes.size() - static_cast<std::size_t>(c.cut_bytes));
  drive_.WriteHostFile("broken.mod", bytes);
  // LoadModule must report the failure by its result, even when the flag still says that a song is
  // loaded.
  g_song.loaded = true;  // as the caller would keep it from an earlier song
  g_song.saved = true;
  const LoadResult result = LoadModule("T:\\BROKEN.MOD");
  EXPECT_FALSE(result.loaded);
  EXPECT_EQ(result.message, c.reason);
  g_song.loaded = false;  // the caller stores the result
  ExpectCleanFailure(SampleFolder());
  // A refused module must leave the current drive and directory where they were.
  EXPECT_EQ(dos::CurrentDrive(), 'T' - 'A');
  std::string here;
  dos::GetCurrentDirectory(-1, here);
  EXPECT_EQ(here, "T:\\");
}

// The whole file is 1084 + 2048 + 70602 = 73734 bytes. The first cut leaves 984, less than a
// header; the second ends 10 bytes before the patterns do, the third a single byte before. A
// length of 129 exceeds the 128 order positions.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenModules,
    testing::Values(
        // Too short to hold its signature: what is there is no 15-sample module either.
        BrokenCase{"header", "Not a MOD module", 2 * 1024 + 70602 + 100},
        BrokenCase{"pattern", "Cut short in its patterns", 70602 + 10},
        BrokenCase{"no sample data", "Cut short in its patterns", 70602 + 1},
        BrokenCase{"order 64", "Not a MOD module: its order list names pattern 64", 0, 127},
        BrokenCase{"length 129", "Not a MOD module", 0, -1, 129}),
    [](const testing::TestParamInfo<BrokenCase>& info) {
      std::string name = info.param.name;
      // Test names may not contain blanks, so "order 64" becomes order_64.
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

struct CutCase {
  const char* name;
  int cut_bytes;  // removed from the end of the sample data
  bool locked_piano = false;
};

class CutShortModules : public LoadTest, public testing::WithParamInterface<CutCase> {};

// A module whose sample data runs past the end of the file loads: what is missing is silence,
// and one message says how much.
TEST_P(CutShortModules, LoadWithSilenceAndSaySo) {
  const CutCase& c = GetParam();
  if (c.locked_piano) {
    g_settings.sample_map.push_back({"PIANO", "PIANO.SAM", -1});
    // With this file in place the piano is locked to it, and the loader has to step over the
    // module's own piano bytes even where they are missing.
    drive_.WriteHostFile("samples/piano.sam", std::string(600, 'p'));
  }
  TestModule m = TwoSamples();
  m.samples.push_back({"large", SampleData(70000, 5), 64, 0, 1, 0});
  std::string bytes = ModuleBytes(m);
  bytes.resize(bytes.size() - static_cast<std::size_t>(c.cut_bytes));
  drive_.WriteHostFile("cut.mod", bytes);
  const LoadResult result = LoadModule("T:\\CUT.MOD");
  ASSERT_TRUE(result.loaded);
  EXPECT_EQ(result.message,
            "Sample data cut short: " + std::to_string(c.cut_bytes) + " bytes missing");
  std::string all;
  for (const TestSample& sample : m.samples) all += sample.data;
  // The tail is replaced by as many NULs, so the offsets hold: piano at 0, drum at 600, large at
  // 602.
  all.replace(all.size() - static_cast<std::size_t>(c.cut_bytes),
              static_cast<std::size_t>(c.cut_bytes), static_cast<std::size_t>(c.cut_bytes), '\0');
  // A locked piano keeps the user's 600 bytes whole, although part of the module's copy is
  // missing.
  EXPECT_EQ(c.locked_piano ? drive_.ReadHostFile("samples/piano.sam") : Extracted(1),
            c.locked_piano ? std::string(600, 'p') : all.substr(0, 600));
  EXPECT_EQ(Extracted(2), all.substr(600, 2));
  EXPECT_TRUE(Extracted(3) == all.substr(602)) << "large sample";
  // The slot keeps the length the header states; the extract file is filled up to it with silence.
  EXPECT_EQ(g_song.samples[3].length, 70000);
}

// IntoTheSecondChunk removes 6001 bytes and leaves 63999 of the large sample, one short of its
// first chunk. ThreeSamples leaves 300, half the piano. AllSampleData cuts exactly where the
// patterns end; one byte more and the module is refused, as above. PastALockedSample leaves 100
// bytes, and its missing count includes the locked piano's 500.
INSTANTIATE_TEST_SUITE_P(
    Table, CutShortModules,
    testing::Values(CutCase{"OneByte", 1}, CutCase{"IntoTheSecondChunk", 70000 - 64000 + 1},
                    CutCase{"ThreeSamples", 70602 - 300}, CutCase{"AllSampleData", 70602},
                    CutCase{"PastALockedSample", 70602 - 100, true}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

TEST_F(LoadTest, FailureKeepsTheNameAndOrderListAsRead) {
  TestModule m;
  m.order[0] = 2;
  m.length = 7;
  std::string bytes = ModuleBytes(m);
  // Order entry 2 calls for three patterns. The header is whole, so name and order list are read
  // before the load fails.
  bytes.resize(1084 + 1024);  // one of three patterns
  drive_.WriteHostFile("broken.mod", bytes);
  EXPECT_FALSE(LoadModule("T:\\BROKEN.MOD"));
  EXPECT_EQ(g_song.name, Padded("test song", 20));
  EXPECT_EQ(g_song.order.length, 7);
  EXPECT_EQ(g_song.order.entries[0], 2);
}

TEST_F(LoadTest, ADirectoryBecomesCurrentAndAMissingFileIsReported) {
  drive_.MakeHostDirectory("mods");
  Answer("");  // a directory asks nothing
  EXPECT_FALSE(LoadModule("T:\\MODS"));
  std::string here;
  dos::GetCurrentDirectory(-1, here);
  EXPECT_EQ(here, "T:\\MODS");
  // Nothing was read, so the count is 0 here, unlike the 31 that a failed read leaves behind.
  EXPECT_EQ(g_song.sample_count, 0);
  EXPECT_EQ(LoadModule("T:\\MISSING.MOD").message, "Cannot open MISSING.MOD");
}

// A module the user may read but not write loads, and stays as it was.
TEST_F(LoadTest, ReadOnlyModuleLoadsAndStaysAsItWas) {
  const std::string bytes = ModuleBytes(TwoSamples());
  drive_.WriteHostFile("locked.mod", bytes);
  std::filesystem::permissions(drive_.HostPath("locked.mod"), std::filesystem::perms::owner_read);
  EXPECT_TRUE(LoadModule("T:\\LOCKED.MOD"));
  EXPECT_EQ(drive_.ReadHostFile("locked.mod"), bytes);
}

TEST_F(LoadTest, SamplesDriveWithoutRoomRefusesTheModule) {
  g_settings.paths[kSamplesDir] = "Q:\\SAMPLES";  // no such drive: no free space at all
  // The room is checked before samples are written, and the refusal is the same as for a drive
  // that is merely too small.
  EXPECT_EQ(LoadModule(PutModule("song.mod", TwoSamples())).message,
            " * Unable to Load Mod File * Out of Disk Space * ");
  EXPECT_TRUE(SampleFolder().empty());
}

}  // namespace
