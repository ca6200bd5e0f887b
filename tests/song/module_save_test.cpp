// Saving: the sequence check, the overwrite dialogue with rename, the bytes written, and the
// failures that must keep the old module (a sample file that cannot be read, a read-only target).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "song/mod_format.h"
#include "song/module_files.h"
#include "song/periods.h"
#include "tests/song/song_test_support.h"
#include "tests/support/screen_text.h"
#include "tests/support/xmp_reader.h"
#include "ui/paths.h"

namespace {

// Checks saving against a temporary drive: typically a module is built in memory, put on the
// drive, loaded into the global g_song, changed there and saved, and the resulting host file is
// compared with expected bytes. Dialogue answers are queued with Answer before the call that may
// ask, and ScriptUsedUp then tells whether the questions came. A save reads sample data from files
// on the drive, so a test can make it fail by removing or shortening such a file. The editor gets
// upper-case DOS paths, while the tests read the host files under lower-case names.
class SaveTest : public SongTest {
 protected:
  // A loaded song of the module, as the main file screen leaves it before saving.
  void LoadSong(const TestModule& module) {
    // A failed ASSERT leaves just this helper, not the calling test, which then runs on with
    // whatever g_song holds.
    ASSERT_TRUE(LoadModule(PutModule("song.mod", module)));
    g_song.loaded = true;
    // Cleared so that a later saved == true can come from nothing but the save under test.
    g_song.saved = false;
  }
};

// One row builds a song of `patterns` patterns and one order entry. `go_on` is the expected return
// value; `asked` is whether the whole script must have been read.
struct CheckCase {
  int patterns;
  int highest;
  int position;  // where the highest entry stands
  const char* script;
  bool go_on;
  bool asked;
};

class SequenceChecks : public SaveTest, public testing::WithParamInterface<CheckCase> {};

TEST_P(SequenceChecks, WarnWhenOrderAndPatternsDiffer) {
  const CheckCase& c = GetParam();
  g_song.loaded = true;
  // Patterns are numbered from 0, so a count of 3 gives patterns 0 to 2 and a highest entry of 2
  // matches exactly.
  for (int i = 0; i < c.patterns; ++i) {
    SelectPattern(i);
    AddEmptyPattern();
  }
  // With a length of 1 only position 0 is played, which puts the row using position 90 past the
  // song's end.
  g_song.order.length = 1;
  g_song.order.entries[static_cast<std::size_t>(c.position)] = static_cast<uint8_t>(c.highest);
  Answer(c.script);
  EXPECT_EQ(SequenceCheck(), c.go_on);
  // When no question comes, the queued key stays unread and ScriptUsedUp is false, so this catches
  // both a missing and a needless warning.
  EXPECT_EQ(ScriptUsedUp(), c.asked);
}

// In the rows scripted with x and then y, x does not answer the question: the check waits on and y
// lets the save proceed. The first row's x must remain unread, since 3 patterns with highest entry
// 2 agree.
INSTANTIATE_TEST_SUITE_P(
    Table, SequenceChecks,
    testing::Values(CheckCase{3, 2, 0, "key x\n", true, false},
                    CheckCase{3, 4, 0, "key n\n", false, true},    // bad call
                    CheckCase{3, 4, 0, "key x\nkey y\n", true, true},
                    CheckCase{5, 2, 0, "key n\n", false, true},    // unused pattern
                    CheckCase{5, 2, 0, "key y\n", true, true},
                    CheckCase{3, 4, 90, "key n\n", false, true},   // beyond the song length
                    CheckCase{0, 0, 0, "key n\n", false, true}));  // no patterns at all

TEST_F(SaveTest, NoSongNoSave) {
  g_song.loaded = false;
  EXPECT_FALSE(SequenceCheck());
}

TEST_F(SaveTest, WritesHeaderPatternsAndSampleBytes) {
  TestModule m;
  m.name = "abc";
  m.samples = {{"  piano  ", SampleData(600, 1), 50, 10, 20, 7},
               {"drum", SampleData(64000, 2), 64, 0, 1, 3}};
  m.order[0] = 1;
  m.length = 2;
  m.restart = 127;
  LoadSong(m);
  EXPECT_EQ(g_song.name.size(), 20u);
  const Text<20> loaded_name = g_song.name;
  SaveModule("T:\\OUT.MOD");
  EXPECT_TRUE(g_song.saved);
  EXPECT_EQ(g_song.name, loaded_name);  // the padding is trimmed in the file only
  EXPECT_EQ(g_song.samples[1].name, "piano");
  EXPECT_EQ(g_song.current_pattern, -1);
  // Names and fine-tunes left alone come back as they were stored.
  EXPECT_EQ(drive_.ReadHostFile("out.mod"), ModuleBytes(m));
}

TEST_F(SaveTest, MemoryBufferHoldsTheFileBytesAndLeavesTheSongAlone) {
  TestModule m;
  m.samples = {{"piano", SampleData(600, 1), 50, 10, 20, 0}, {"drum", SampleData(64000, 2)}};
  m.order[0] = 1;
  m.length = 2;
  LoadSong(m);
  SelectPattern(1);
  std::vector<uint8_t> before(gfx::Pixels(), gfx::Pixels() + gfx::kWidth * gfx::kHeight);
  std::vector<uint8_t> bytes;
  std::string failed;
  ASSERT_TRUE(SaveModuleToMemory(bytes, failed));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), ModuleBytes(m));
  EXPECT_FALSE(g_song.saved);
  EXPECT_EQ(g_song.current_pattern, 1);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), gfx::Pixels())) << "drew progress";
  std::string here;
  dos::GetCurrentDirectory(-1, here);
  EXPECT_EQ(here, "T:\\");

  // A slot's own file the song never took its bytes from, and that cannot be read.
  g_song.samples[2].file_name = "T:\\SAMPLES\\GONE.SAM";
  EXPECT_FALSE(SaveModuleToMemory(bytes, failed));
  EXPECT_EQ(FilePart(failed), "GONE.SAM");
}

// What a module stores that the editor does not change comes back byte for byte: blank padding
// and bytes after a name's end, the fine-tune and the signature. Edited names are NUL-padded.
TEST_F(SaveTest, KeepsStoredNamesFinetuneAndSignature) {
  TestModule m;
  m.name = "tune" + std::string(16, ' ');
  m.signature = "FLT4";
  m.samples = {{std::string("piano\0junk", 10), SampleData(600, 1), 50, 0, 1, 0xF8},
               {"drum" + std::string(18, ' '), SampleData(8, 2), 64, 0, 1, 0x07},
               {"bass", SampleData(4, 3), 64, 0, 1, 0x0F},
               {"\xff\xff lead", SampleData(2, 4), 64, 0, 1, 0xFF}};  // players: 0
  LoadSong(m);
  EXPECT_EQ(g_song.samples[1].finetune, -8);
  EXPECT_EQ(g_song.samples[2].finetune, 7);
  EXPECT_EQ(g_song.samples[3].finetune, -1);
  EXPECT_EQ(g_song.samples[2].name, "drum");
  g_song.samples[2].name = "snare";
  g_song.samples[4].name = "lead";  // the same name as shown: still the stored bytes
  SaveModule("T:\\OUT.MOD");
  ASSERT_TRUE(g_song.saved);
  // Fine-tune bytes come back whole, upper bits and all (0xFF must not become 0x0F).
  m.samples[1].name = "snare";
  EXPECT_EQ(drive_.ReadHostFile("out.mod"), ModuleBytes(m));

  g_song.name = "other";
  g_song.samples[1].finetune = 3;
  SaveModule("T:\\OUT2.MOD");
  ASSERT_TRUE(g_song.saved);
  m.name = "other";
  m.samples[0].finetune = 3;
  EXPECT_EQ(drive_.ReadHostFile("out2.mod"), ModuleBytes(m));
}

struct SignatureCase {
  const char* loaded;  // signature of the loaded 31-sample module; empty: a new 15-sample song
  int made;            // sample count set before the save
  const char* written;
};

class SignatureKept : public SaveTest, public testing::WithParamInterface<SignatureCase> {};

TEST_P(SignatureKept, OnSave) {
  const SignatureCase& c = GetParam();
  // Registers the one signature in the table that gets this extra step; the other rows load
  // without it.
  AddSignature("M&K!");
  if (*c.loaded == '\0') {
    NewSong();
  } else {
    TestModule m;
    m.signature = c.loaded;
    LoadSong(m);
  }
  // Set after loading, so the save decides on the signature from the count in g_song and from what
  // the loaded module carried.
  g_song.sample_count = static_cast<uint8_t>(c.made);
  SaveModule("T:\\OUT.MOD");
  ASSERT_TRUE(g_song.saved);
  const std::string bytes = drive_.ReadHostFile("out.mod");
  // Stops a short file here; substr would throw if 1080 lay beyond the end.
  ASSERT_GE(bytes.size(), 1084u);
  // The signature follows the 20-byte title, 31 sample records of 30 bytes, and 130 bytes of
  // length, restart and order: 20 + 930 + 130 = 1080.
  EXPECT_EQ(bytes.substr(1080, 4), c.written);
}

INSTANTIATE_TEST_SUITE_P(Table, SignatureKept,
                         testing::Values(SignatureCase{"FLT4", 31, "FLT4"},
                                         SignatureCase{"M&K!", 31, "M&K!"},
                                         SignatureCase{"M.K.", 31, "M.K."},
                                         SignatureCase{"BRWK", 31, "BRWK"},
                                         SignatureCase{"", 31, "M.K."}));

// A 15-sample module stores no signature, so there is none to keep when the count becomes 31, and
// the save has to supply "M.K.".
TEST_F(SaveTest, FifteenSampleModuleMade31GetsTheFirstSignature) {
  TestModule m;
  m.sample_count = 15;
  LoadSong(m);
  g_song.sample_count = 31;
  SaveModule("T:\\OUT.MOD");
  ASSERT_TRUE(g_song.saved);
  EXPECT_EQ(drive_.ReadHostFile("out.mod").substr(1080, 4), "M.K.");
}

// Blanking a name at load counts as a change. If the save took it for untouched, the stored "  old
// name  " would come back into the file.
TEST_F(SaveTest, NameBlankedAtLoadIsWrittenWithNuls) {
  g_settings.delete_sample_name = true;
  TestModule m;
  m.samples = {{"piano", SampleData(4), 64, 0, 1, 0}, {"  old  name  ", "", 0, 0, 0, 0}};
  LoadSong(m);
  SaveModule("T:\\OUT.MOD");
  ASSERT_TRUE(g_song.saved);
  // Skips the 20-byte title and the first sample's 30-byte record to reach the second sample's
  // 22-byte name field.
  EXPECT_EQ(drive_.ReadHostFile("out.mod").substr(20 + 30, 22), std::string(22, '\0'));
  SaveModule("T:\\OUT2.MOD");  // and again after the name was trimmed
  EXPECT_EQ(drive_.ReadHostFile("out2.mod").substr(20 + 30, 22), std::string(22, '\0'));
}

// Every note of the three usual octaves, entered as the editor enters notes, gives a module
// that another reader accepts in both layouts (a 15-sample module is recognised by its
// periods) and reads as the same notes.
TEST_F(SaveTest, EnteredNotesLoadInAnotherReader) {
  for (int count : {15, 31}) {
    SCOPED_TRACE(count);
    g_song.saved = true;
    NewSong();
    g_song.sample_count = static_cast<uint8_t>(count);
    // The sample is set up by hand: its data goes into a file on the drive, and the slot refers to
    // that file by path and length.
    drive_.WriteHostFile("samples/tone.sam", SampleData(64));
    g_song.samples[1].length = 64;
    g_song.samples[1].volume = 64;
    g_song.samples[1].allocated = true;
    g_song.samples[1].name = "tone";
    g_song.samples[1].file_name = "T:\\SAMPLES\\TONE.SAM";
    // One note per row, moving one track on each time. For i = 13 the cell is in row 13, with note
    // code 1 of the twelve and octave 1 + 13 / 12 = 2.
    for (int i = 0; i < 36; ++i) {
      NoteCell& cell = PatternAt(0)->cells[i][i % kTracks];
      cell.note = static_cast<uint8_t>(kNoteCodes[i % 12]);
      cell.octave = static_cast<uint8_t>(1 + i / 12);
      cell.period = PeriodOfNote(static_cast<char>(cell.note), cell.octave);
      cell.sample = 1;
    }
    const std::string file = "notes" + std::to_string(count) + ".mod";
    SaveModule("T:\\" + UpperCase(file));
    ASSERT_TRUE(g_song.saved);
    // Reading with libxmp instead of LoadModule keeps a mistake shared by the editor's own writer
    // and reader from cancelling out.
    const XmpModule x = ReadWithXmp(drive_.HostPath(file));
    ASSERT_TRUE(x.loaded);
    EXPECT_EQ(static_cast<int>(x.samples.size()), count);
    const std::string bytes = drive_.ReadHostFile(file);
    const int standard[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    for (int i = 0; i < 36; ++i) {
      // Cells take four bytes each and are stored row by row, so row i, track t starts (i *
      // kTracks + t) * 4 bytes after the header, whose size depends on the sample count.
      const auto at = static_cast<std::size_t>(HeaderBytes(count) + (i * kTracks + i % kTracks) * 4);
      // The low four bits of the first byte are the period's upper bits. For 856 the bytes hold 3
      // and 88: 3 * 256 + 88 = 856.
      const int period = (bytes[at] & 0x0F) * 256 + static_cast<uint8_t>(bytes[at + 1]);
      EXPECT_EQ(period, standard[i]) << i;
      EXPECT_EQ(x.At(0, i, i % kTracks).note, 13 + i + 36) << i;  // libxmp's note numbers
    }
  }
}

struct StoredOrderCase {
  const char* name;
  int length;
  std::vector<std::pair<int, int>> entries;  // position, pattern
  int patterns;
  std::vector<std::pair<int, int>> changed;  // what the stored order holds differently
};

class StoredOrders : public testing::TestWithParam<StoredOrderCase> {};

// The expected order is the one in memory with just the `changed` entries laid over it, so any
// other altered position fails too.
TEST_P(StoredOrders, NameTheLastPatternPastTheLength) {
  const StoredOrderCase& c = GetParam();
  OrderList order;
  order.length = static_cast<uint8_t>(c.length);
  for (auto [position, pattern] : c.entries) order.entries[position] = static_cast<uint8_t>(pattern);
  std::array<uint8_t, kOrderPositions> expected = order.entries;
  for (auto [position, pattern] : c.changed) expected[position] = static_cast<uint8_t>(pattern);
  EXPECT_EQ(StoredOrderEntries(order, c.patterns), expected);
}

// Readers take the pattern count from the highest order entry, so an unnamed last pattern is put
// into a position past the length, searched from the end: 127, or 126 if 127 is taken. With both
// taken at length 126, 127 is replaced. At length 128 nothing lies past the end, and in BadCall
// entry 5 already exceeds the last pattern, so both stay unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, StoredOrders,
    testing::Values(StoredOrderCase{"AllUsed", 2, {{0, 1}, {1, 2}}, 3, {}},
                    StoredOrderCase{"Unused", 1, {}, 3, {{127, 2}}},
                    StoredOrderCase{"LastPositionTaken", 1, {{127, 1}}, 3, {{126, 2}}},
                    StoredOrderCase{"OnlyTheLengthPositionFree", 127, {{0, 1}}, 5, {{127, 4}}},
                    StoredOrderCase{"NoFreePosition", 126, {{0, 1}, {126, 1}, {127, 1}}, 4,
                                    {{127, 3}}},
                    StoredOrderCase{"LengthOf128", 128, {{5, 1}}, 4, {}},
                    StoredOrderCase{"BadCall", 1, {{0, 5}}, 2, {}}),
    [](const auto& info) { return std::string(info.param.name); });

struct PatternCountCase {
  const char* name;
  int patterns;  // in the song
  int length;
  int highest;   // in position 0
  int stored;    // patterns in the file
};

class SavedPatternCounts : public SaveTest, public testing::WithParamInterface<PatternCountCase> {};

// Whatever the sequence check let through, another reader finds the samples intact and this
// editor reads back the song's patterns (empty ones for those the order list names in vain).
TEST_P(SavedPatternCounts, KeepTheSamplesInPlace) {
  const PatternCountCase& c = GetParam();
  TestModule m;
  m.samples = {{"piano", SampleData(600, 1), 64, 0, 1, 0}, {"drum", SampleData(300, 2), 64, 0, 1, 0}};
  m.order[0] = static_cast<uint8_t>(std::min(c.highest, c.patterns - 1));
  LoadSong(m);
  while (g_song.pattern_count() < c.patterns) {
    SelectPattern(g_song.pattern_count() - 1);
    AddEmptyPattern();
    CurrentPattern()->cells[0][0].period = 428;
    SelectPattern(g_song.pattern_count() - 1);
    CurrentPattern()->cells[1][1].parameter = static_cast<uint8_t>(g_song.pattern_count());
  }
  g_song.order.entries[0] = static_cast<uint8_t>(c.highest);
  g_song.order.length = static_cast<uint8_t>(c.length);
  std::vector<Pattern> before(g_song.patterns.begin(), g_song.patterns.end());
  const OrderList order = g_song.order;
  SaveModule("T:\\OUT.MOD");
  ASSERT_TRUE(g_song.saved);
  EXPECT_TRUE(g_song.order == order) << "the entry that keeps unused patterns is in the file only";

  const XmpModule x = ReadWithXmp(drive_.HostPath("out.mod"));
  ASSERT_TRUE(x.loaded);
  EXPECT_EQ(x.patterns, c.stored);
  ASSERT_EQ(x.samples.size(), 31u);
  EXPECT_TRUE(x.samples[0].data == SampleData(600, 1)) << "piano corrupted";
  EXPECT_TRUE(x.samples[1].data == SampleData(300, 2)) << "drum corrupted";
  EXPECT_EQ(drive_.ReadHostFile("out.mod").size(), 1084u + 1024u * c.stored + 900u);

  ASSERT_TRUE(LoadModule("T:\\OUT.MOD"));
  ASSERT_EQ(g_song.pattern_count(), c.stored);
  const auto bytes_of = [](const Pattern& pattern) {
    std::vector<uint8_t> bytes(kPatternBytes);
    EncodePattern(pattern, bytes.data());
    return bytes;
  };
  for (int p = 0; p < c.stored; ++p) {
    EXPECT_TRUE(bytes_of(*PatternAt(p)) == bytes_of(p < c.patterns ? before[p] : Pattern{}))
        << "pattern " << p;
  }
}

// With length 128 there is no spare position to name pattern 3, so just the two patterns up to the
// highest entry are stored. BadCall goes the other way: entry 4 makes 2 patterns grow to 5.
INSTANTIATE_TEST_SUITE_P(
    Table, SavedPatternCounts,
    testing::Values(PatternCountCase{"Matching", 3, 1, 2, 3},
                    PatternCountCase{"UnusedAfterIns", 3, 1, 0, 3},
                    PatternCountCase{"UnusedWithAllPositionsPlayed", 4, 128, 1, 2},
                    PatternCountCase{"BadCall", 2, 1, 4, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveTest, SongLengthOf128SaysUnusedPatternsAreNotSaved) {
  LoadSong(TestModule{});
  AddEmptyPattern();
  g_song.order.length = 128;
  // The picture lies beside the drive's folder, not in it, so the test removes it itself.
  const std::string shot = drive_.Host() + "-unused.png";
  // The shot must come before the key, while the question is still on screen.
  Answer("shot " + shot + "\nkey n\n");
  EXPECT_FALSE(SequenceCheck());
  EXPECT_TRUE(testing_screen::ShotShowsText(
      shot, 103, 106, " ! Unused Patterns Not Saved - Save Anyway ? (Y/N) ! ", gfx::kWhite));
  std::filesystem::remove(shot);
}

TEST_F(SaveTest, OddLengthIsWrittenAsWholeWords) {
  NewSong();
  drive_.WriteHostFile("samples/odd.sam", SampleData(601));
  g_song.samples[1].length = 601;
  g_song.samples[1].file_name = "T:\\SAMPLES\\ODD.SAM";
  g_song.samples[1].allocated = false;  // written all the same
  g_song.samples[2].length = 4;
  g_song.samples[2].file_name = "ODD.SAM";  // found in the samples directory
  SaveModule("T:\\ODD.MOD");
  ASSERT_TRUE(g_song.saved);
  const std::string bytes = drive_.ReadHostFile("odd.mod");
  ASSERT_EQ(bytes.size(), 600u + 1024u + 600u + 4u);  // 15 samples: no signature
  EXPECT_EQ(static_cast<uint8_t>(bytes[20 + 22]), 300 >> 8);
  EXPECT_EQ(static_cast<uint8_t>(bytes[20 + 23]), 300 & 0xFF);
  EXPECT_EQ(bytes.substr(1624, 600), SampleData(601).substr(0, 600));
  EXPECT_EQ(bytes.substr(2224), SampleData(4));
  EXPECT_EQ(g_song.samples[1].length, 601);  // evened in the file only
}

// An existing file of another name would bring up the overwrite question; this name is exempt.
TEST_F(SaveTest, SwapFileIsOverwrittenWithoutAQuestion) {
  LoadSong(TestModule{});
  drive_.WriteHostFile("swapfile.mod", "old");
  Answer("");  // any question would end the script
  SaveModule("T:\\SWAPFILE.MOD");
  EXPECT_TRUE(g_song.saved);
  EXPECT_NE(drive_.ReadHostFile("swapfile.mod"), "old");
}

struct OverwriteCase {
  const char* script;
  bool saved;
  const char* written_as;  // host file holding the module afterwards, or empty
};

class Overwrites : public SaveTest, public testing::WithParamInterface<OverwriteCase> {};

TEST_P(Overwrites, AskBeforeReplacingAFile) {
  LoadSong(TestModule{});
  drive_.WriteHostFile("old.mod", "old");
  Answer(GetParam().script);
  SaveModule("T:\\OLD.MOD");
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_EQ(g_song.saved, GetParam().saved);
  const std::string written = GetParam().written_as;
  // Checks both directions: old.mod must have changed if it was the chosen target, and must still
  // read "old" in every other row.
  EXPECT_EQ(drive_.ReadHostFile("old.mod") == "old", written != "old.mod");
  if (!written.empty()) {
    EXPECT_EQ(drive_.ReadHostFile(written).size(), 1084u + 1024u);
  }
  // Nothing else is left behind: no temporary file.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(drive_.Host())) {
    files += entry.is_regular_file();
  }
  // song.mod from LoadSong and old.mod make two regular files, and a rename to new.mod adds a
  // third. The samples folder is not counted.
  EXPECT_EQ(files, written == "new.mod" ? 3 : 2);
}

// Row three declines, renames and types "new", and the extension is added to give new.mod. Leaving
// the rename with Esc saves nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Overwrites,
    testing::Values(OverwriteCase{"key x\nkey y\n", true, "old.mod"},
                    OverwriteCase{"key x\nkey n\nkey a\nkey x\n", false, ""},
                    OverwriteCase{"key x\nkey n\nkey r\ntext new\nkey Enter\n", true, "new.mod"},
                    OverwriteCase{"key x\nkey n\nkey r\nkey Esc\nkey x\n", false, ""},
                    // Renamed onto another existing file: asked again.
                    OverwriteCase{"key x\nkey n\nkey r\ntext song.mod\nkey Enter\nkey x\nkey y\n",
                                  true, "song.mod"}));

// A slot whose own file cannot be read, and whose bytes the song never took (a file named for
// it that was never there).
TEST_F(SaveTest, UnreadableSampleFileKeepsTheOldModule) {
  TestModule m;
  m.samples = {{"piano", SampleData(600), 64, 0, 1, 0}, {"drum", SampleData(100), 64, 0, 1, 0}};
  LoadSong(m);
  drive_.WriteHostFile("old.mod", "old module");
  g_song.samples[2].file_name = "T:\\SAMPLES\\GONE.SAM";
  const std::string shot = drive_.Host() + "-box.png";
  Answer("key x\nkey y\nshot " + shot + "\nkey x\n");  // overwrite, then the failure message
  SaveModule("T:\\OLD.MOD");
  EXPECT_TRUE(ScriptUsedUp()) << "no failure message";
  EXPECT_TRUE(testing_screen::ShotShowsText(
      shot, 53, 56, " * Can't Read Sample GONE.SAM * Save Aborted.  Press any Key.", gfx::kWhite));
  std::filesystem::remove(shot);
  EXPECT_FALSE(g_song.saved);
  EXPECT_EQ(drive_.ReadHostFile("old.mod"), "old module");
  std::vector<std::string> left;  // no temporary module beside the old one
  for (const auto& entry : std::filesystem::directory_iterator(drive_.Host())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"old.mod", "samples", "song.mod"}));
  std::string here;
  dos::GetCurrentDirectory(-1, here);
  EXPECT_EQ(here, "T:\\");
}

TEST_F(SaveTest, ShortSampleFileIsNotPaddedIntoTheModule) {
  TestModule m;
  m.samples = {{"piano", SampleData(600), 64, 0, 1, 0}};
  LoadSong(m);
  drive_.WriteHostFile("samples/short.sam", SampleData(300));
  g_song.samples[1].file_name = "T:\\SAMPLES\\SHORT.SAM";  // a file the slot now names
  Answer("key x\n");
  SaveModule("T:\\NEW.MOD");
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_FALSE(g_song.saved);
  EXPECT_FALSE(drive_.HostFileExists("new.mod"));
}

TEST_F(SaveTest, ReadOnlyTargetIsRefused) {
  LoadSong(TestModule{});
  drive_.WriteHostFile("keep.mod", "keep");
  std::filesystem::permissions(drive_.HostPath("keep.mod"), std::filesystem::perms::owner_read);
  // One key is enough: the refusal comes without an overwrite question before it.
  Answer("key x\n");  // "Disk Error * Save Aborted.  Press any Key."
  SaveModule("T:\\KEEP.MOD");
  EXPECT_TRUE(ScriptUsedUp());
  EXPECT_FALSE(g_song.saved);
  EXPECT_EQ(drive_.ReadHostFile("keep.mod"), "keep");
}

// A target that names a folder is taken as a change of directory, so the song stays unsaved and
// the current directory moves there.
TEST_F(SaveTest, DirectoryBecomesCurrentAndNothingIsSaved) {
  LoadSong(TestModule{});
  drive_.MakeHostDirectory("mods");
  SaveModule("T:\\MODS");
  std::string here;
  dos::GetCurrentDirectory(-1, here);
  EXPECT_EQ(here, "T:\\MODS");
  EXPECT_FALSE(g_song.saved);
}

}  // namespace
