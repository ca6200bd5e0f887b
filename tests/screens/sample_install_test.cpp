// Installing and wiping samples, and the sample manager's slot switching, on a temporary drive
// with dialogs answered by scripted input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "history/history.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "screens/sample_install.h"
#include "screens/screens.h"
#include "song/module_files.h"
#include "song/sample_files.h"
#include "song/song.h"
#include "tests/support/screen_text.h"
#include "ui/events.h"
#include "ui/settings.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a fresh temporary host directory mounted as DOS drive T:, default settings, empty
// tables and an open screen. A test writes host files, loads the key presses and clicks it expects
// to need, then calls InstallSample, WipeSample or SampleManager and inspects g_song, the drive,
// the leftover script or the pixels. The song, settings and screen are globals shared between
// tests, so SetUp has to put back whatever a test relies on.
class SampleTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array rather than a string constant, because mkdtemp replaces the X characters in
    // place.
    char pattern[] = "/tmp/traxel-samples-XXXXXX";
    host_ = mkdtemp(pattern);
    ASSERT_TRUE(dos::MountDrive('T', host_));
    // Drives count from zero here, so 'T' - 'A' gives 19.
    ASSERT_EQ(dos::SetCurrentDrive('T' - 'A'), dos::kOk);
    SetDefaultSettings();
    g_settings.paths[kSamplesDir] = "T:\\";
    ClearExtractFileTable();
    ResetSampleTable();
    ClearHistory();  // what another test did must not be undoable here
    // Slots are numbered from 1, and 15 is the smaller of the two counts the sample manager
    // switches between; the other is 31.
    g_song.sample_count = 15;
    ASSERT_TRUE(gfx::RegisterDriver());
    ASSERT_TRUE(gfx::OpenScreen());
    MouseAvailable = MouseDetect();
    DoubleClickCount = 200;  // room for a scripted second press during the wait
  }
  void TearDown() override {
    // The drive is unmounted first so that T: does not point at a directory that is already gone.
    dos::UnmountDrive('T');
    fs::remove_all(host_);
  }
  // Tests write lower-case host names and open them as upper-case DOS paths, so "piano.sam" here
  // is T:\PIANO.SAM to the code under test. Binary mode keeps the size exactly as asked, which the
  // length checks depend on.
  void WriteHostFile(const std::string& name, size_t bytes) {
    std::ofstream out(host_ + "/" + name, std::ios::binary);
    out << std::string(bytes, 'x');
  }
  bool HostFileExists(const std::string& name) { return fs::exists(host_ + "/" + name); }
  // Loading a script replaces what was left of the one before. The assertion sits in a helper, so
  // a failure ends this helper but not the test that called it.
  void Answer(const std::string& script) { ASSERT_TRUE(input::LoadScriptText(script)); }

  std::string host_;
};

// One file size and whether a file of that size may be installed.
struct SizeCase {
  size_t bytes;
  bool installed;
};

class InstallSizes : public SampleTest, public testing::WithParamInterface<SizeCase> {};

// The slot starts free, so there is no question about replacing a sample. When the file is
// accepted, the last "key x" stays unused in the script; when it is refused, that key answers the
// warning.
TEST_P(InstallSizes, AcceptsOneByteTo128Kb) {
  WriteHostFile("piano.sam", GetParam().bytes);
  // The name question, the typed name, and a key for the size warning when there is one.
  Answer("key x\ntext Piano\nkey Enter\nkey x\n");
  InstallSample(3, "T:\\PIANO.SAM");
  const SampleSlot& slot = g_song.samples[3];
  EXPECT_EQ(slot.allocated, GetParam().installed);
  if (GetParam().installed) {
    // The length is held in bytes and an odd size is not rounded: the one-byte file gives 1, and
    // the largest gives 131070.
    EXPECT_EQ(slot.length, static_cast<int32_t>(GetParam().bytes));
    EXPECT_EQ(slot.name, "Piano");
    EXPECT_EQ(slot.volume, 64);
    EXPECT_EQ(slot.file_name, "T:\\PIANO.SAM");
    // "*" in the extract table marks a sample that came from a file of the user's own, so a later
    // wipe has no extracted file to delete; WipeRule covers that side.
    EXPECT_EQ(g_song.extract_files[3], "*");
  }
}

// 131,070 bytes (65,535 words) is the most a module's sample header can hold.
INSTANTIATE_TEST_SUITE_P(Table, InstallSizes,
                         testing::Values(SizeCase{131070, true}, SizeCase{131071, false},
                                         SizeCase{131072, false}, SizeCase{0, false},
                                         SizeCase{1, true}));

// One reason for refusal combined with the state of the slot. The name becomes the suffix of the
// test's name, mapped says whether the file is listed in the sample map, and allocated_before says
// whether a sample is there to be replaced.
struct RefusedCase {
  const char* name;
  int bytes;  // -1: no such file
  bool mapped;
  bool allocated_before;
};

class RefusedInstalls : public SampleTest, public testing::WithParamInterface<RefusedCase> {};

// A refused file changes nothing: not the length, not a typed name, not the old sample.
TEST_P(RefusedInstalls, LeaveTheSlotAsItWas) {
  const RefusedCase& c = GetParam();
  if (c.bytes >= 0) WriteHostFile("new.sam", static_cast<size_t>(c.bytes));
  // A map entry supplies the name, so the name question is skipped and the script below must leave
  // out its three lines.
  if (c.mapped) g_settings.sample_map.push_back({"Mapped", "NEW.SAM", 4});
  WriteHostFile("old.$$$", 10);
  SampleSlot& slot = g_song.samples[3];
  slot.allocated = c.allocated_before;
  slot.length = c.allocated_before ? 10 : 0;
  // These values differ from what a completed install leaves, such as volume 64 and finetune 0, so
  // a field that was overwritten too early shows up in the comparisons.
  slot.name = "old";
  // The explicit count of 8 takes the bytes past the first NUL, which a plain C string would lose.
  // With the 14 NULs added the field is 22 bytes long, and the leftover bytes after the name must
  // survive a refusal too.
  slot.stored_name = std::string("old\0\0junk", 8) + std::string(14, '\0');
  slot.finetune = -3;
  slot.volume = 20;
  slot.loop_start = 1;
  slot.loop_end = 4;
  slot.picture = 2;
  g_song.extract_files[3] = "T:\\OLD.$$$";
  // A copy, since slot is a reference into g_song and would otherwise be compared with itself.
  const SampleSlot before = slot;
  // "Already Active" when allocated, the name question and name when not mapped, the warning.
  Answer(std::string(c.allocated_before ? "key y\n" : "") +
         (c.mapped ? "" : "key x\ntext Typed\nkey Enter\n") + "key x\n");
  InstallSample(3, "T:\\NEW.SAM");
  // An empty remainder shows that the expected questions and the warning took their keys. For
  // "TooBigMapped" the script is just "key y" and "key x"; for "EmptyNamed" it is the same with
  // the three name lines between them.
  EXPECT_TRUE(input::RemainingScript().empty()) << "a message was not shown";
  EXPECT_EQ(slot.allocated, before.allocated);
  EXPECT_EQ(slot.length, before.length);
  EXPECT_EQ(slot.name, before.name);
  EXPECT_EQ(slot.stored_name, before.stored_name);
  EXPECT_EQ(slot.file_name, before.file_name);
  EXPECT_EQ(slot.finetune, before.finetune);
  EXPECT_EQ(slot.volume, before.volume);
  EXPECT_EQ(slot.loop_start, before.loop_start);
  EXPECT_EQ(slot.loop_end, before.loop_end);
  EXPECT_EQ(slot.picture, before.picture);
  EXPECT_EQ(g_song.extract_files[3], "T:\\OLD.$$$");
  // A wipe would have deleted this extracted file, so its presence shows that the old sample was
  // not wiped before the new file was refused.
  EXPECT_TRUE(HostFileExists("old.$$$"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInstalls,
    testing::Values(RefusedCase{"TooBigNamed", 131072, false, false},
                    RefusedCase{"EmptyNamed", 0, false, true},
                    RefusedCase{"MissingNamed", -1, false, true},
                    RefusedCase{"TooBigMapped", 131071, true, true},
                    RefusedCase{"EmptyMapped", 0, true, false},
                    RefusedCase{"MissingMapped", -1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The typed name equals the old one on purpose. The old stored form is "old" padded with 19 spaces
// to 22 bytes, and it must be dropped even though the text has not changed.
TEST_F(SampleTest, InstalledSampleHasNoFinetuneAndItsOwnName) {
  WriteHostFile("a.sam", 10);
  SampleSlot& slot = g_song.samples[2];
  slot.allocated = true;
  slot.length = 4;
  slot.name = "old";
  slot.stored_name = std::string("old") + std::string(19, ' ');
  slot.finetune = 5;
  Answer("key y\nkey x\ntext old\nkey Enter\n");
  InstallSample(2, "T:\\A.SAM");
  EXPECT_EQ(slot.length, 10);
  EXPECT_EQ(slot.finetune, 0);
  EXPECT_TRUE(slot.stored_name.empty());  // saved padded with NULs, even as the same text
}

// The name is asked for before the missing file is reported, so the script holds a typed name as
// well as a key for the warning. The extract entry must be empty, not the "*" that a completed
// install leaves.
TEST_F(SampleTest, MissingFileIsRefusedAndClearsTheExtractEntry) {
  Answer("key x\ntext Piano\nkey Enter\nkey x\n");
  InstallSample(2, "T:\\NOSUCH.SAM");
  EXPECT_FALSE(g_song.samples[2].allocated);
  EXPECT_TRUE(g_song.extract_files[2].empty());
}

// The map entry holds a bare file name, and the match ignores both the directory and the case:
// "t:\drum.sam" finds "DRUM.SAM".
TEST_F(SampleTest, MappedFileTakesNameAndPictureWithoutAQuestion) {
  WriteHostFile("drum.sam", 100);
  g_settings.sample_map.push_back({"Big Drum", "DRUM.SAM", 4});
  Answer("");  // no question may be asked
  InstallSample(1, "t:\\drum.sam");
  EXPECT_TRUE(g_song.samples[1].allocated);
  EXPECT_EQ(g_song.samples[1].name, "Big Drum");
  EXPECT_EQ(g_song.samples[1].picture, 4);
  EXPECT_EQ(g_song.samples[1].length, 100);
}

TEST_F(SampleTest, MappedFileThatCannotBeUsedIsRefusedWithoutANameQuestion) {
  g_settings.sample_map.push_back({"Big Drum", "DRUM.SAM", 4});
  g_song.extract_files[1] = "T:\\OLD.$$$";
  Answer("key x\nkey Q\n");  // the warning takes one key; a name question would take more
  InstallSample(1, "T:\\DRUM.SAM");
  EXPECT_FALSE(g_song.samples[1].allocated);
  EXPECT_EQ(g_song.extract_files[1], "T:\\OLD.$$$");  // a refused install changes nothing
  // Exactly one key was taken, the one for the warning. The same must hold below for a file that
  // exists but is empty.
  EXPECT_EQ(input::RemainingScript(), "key Q\n");
  WriteHostFile("drum.sam", 0);
  Answer("key x\nkey Q\n");
  InstallSample(1, "T:\\DRUM.SAM");
  EXPECT_FALSE(g_song.samples[1].allocated);
  EXPECT_EQ(input::RemainingScript(), "key Q\n");
}

// The answer "n" must stop the install before the old sample is touched: the name stays "First"
// and the length stays 10, not the 20 of the second file.
TEST_F(SampleTest, DecliningToReplaceKeepsTheOldSample) {
  WriteHostFile("a.sam", 10);
  WriteHostFile("b.sam", 20);
  Answer("key x\ntext First\nkey Enter\n");
  InstallSample(5, "T:\\A.SAM");
  Answer("key n\n");
  InstallSample(5, "T:\\B.SAM");
  EXPECT_TRUE(g_song.samples[5].allocated);
  EXPECT_EQ(g_song.samples[5].name, "First");
  EXPECT_EQ(g_song.samples[5].length, 10);
}

// A cancel changes nothing, as a refused file changes nothing: an allocated slot keeps its sample.
TEST_F(SampleTest, EscAtTheNameQuestionLeavesTheSlotAsItWas) {
  WriteHostFile("a.sam", 10);
  Answer("key x\ntext First\nkey Enter\n");
  InstallSample(5, "T:\\A.SAM");
  const SampleSlot installed = g_song.samples[5];
  Answer("key y\nkey Esc\n");
  InstallSample(5, "T:\\A.SAM");
  EXPECT_TRUE(g_song.samples[5] == installed);
  const SampleSlot free_slot = g_song.samples[6];
  Answer("key Esc\n");
  InstallSample(6, "T:\\A.SAM");
  EXPECT_TRUE(g_song.samples[6] == free_slot);
}

TEST_F(SampleTest, TypedNameFindsItsPictureAndKeepsItOtherwise) {
  WriteHostFile("a.sam", 10);
  // The entry's file name does not match A.SAM, so the name is still asked for and the picture can
  // be found through the typed name alone.
  g_settings.sample_map.push_back({"PIANO", "OTHER.SAM", 7});
  g_song.samples[6].picture = 2;
  Answer("key x\ntext Flute\nkey Enter\n");
  InstallSample(6, "T:\\A.SAM");
  EXPECT_EQ(g_song.samples[6].picture, 2);
  // Freeing the slot keeps the "Already Active" question away, so the next script can begin with
  // the name question.
  WipeSample(6);
  Answer("key x\ntext ST-01:PIANO\nkey Enter\n");
  InstallSample(6, "T:\\A.SAM");
  EXPECT_EQ(g_song.samples[6].picture, 7);
  EXPECT_EQ(g_song.samples[6].name, "ST-01:PIANO");  // the slot keeps the name as typed
}

// A typed sample name and the name its picture is looked up under, with the delete_st setting on
// or off.
struct LookupCase {
  bool delete_st;
  const char* typed;
  const char* looked_up;
};

class PictureLookup : public testing::TestWithParam<LookupCase> {};

// The lookup is called directly, without the drive or the screen. The defaults are loaded first
// because they would otherwise overwrite the delete_st value under test.
TEST_P(PictureLookup, DropsStPrefixes) {
  SetDefaultSettings();
  g_settings.delete_st = GetParam().delete_st;
  EXPECT_EQ(PictureLookupName(GetParam().typed), GetParam().looked_up);
}

// The prefix matches in either case and the rest keeps its own: "st:piano" gives "piano". "ST"
// with two digits loses exactly four characters, so "ST01:PIANO" keeps its colon. "STRING" has
// neither a colon nor digits after "ST" and stays whole, as does "ST:AB". With the setting off
// nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    Table, PictureLookup,
    testing::Values(LookupCase{true, "ST-01:PIANO", "PIANO"}, LookupCase{true, "ST:PIANO", "PIANO"},
                    LookupCase{true, "st:piano", "piano"}, LookupCase{true, "ST01PIANO", "PIANO"},
                    LookupCase{true, "ST01:PIANO", ":PIANO"}, LookupCase{true, "ST:AB", "ST:AB"},
                    LookupCase{true, "STRING", "STRING"}, LookupCase{false, "ST:PIANO", "ST:PIANO"}));

// The slot's entry in the extract table, the delete_all_temps setting, and whether the file named
// by that entry must be gone after the wipe.
struct WipeCase {
  const char* extract;
  bool delete_all;
  bool deleted;
};

class WipeRule : public SampleTest, public testing::WithParamInterface<WipeCase> {};

// The slot's own file and its extract entry name different files, so the test can tell which of
// the two a wipe deletes. Whatever happens to the file, the slot must end up free with both names
// cleared.
TEST_P(WipeRule, DeletesOnlyExtractFilesByTheRule) {
  WriteHostFile("x.$$$", 4);
  WriteHostFile("x.sam", 4);
  WriteHostFile("own.sam", 4);
  g_settings.delete_all_temps = GetParam().delete_all;
  SampleSlot& slot = g_song.samples[4];
  slot.allocated = true;
  slot.file_name = "T:\\OWN.SAM";
  g_song.extract_files[4] = GetParam().extract;
  WipeSample(4);
  EXPECT_FALSE(slot.allocated);
  EXPECT_TRUE(slot.file_name.empty());
  EXPECT_TRUE(g_song.extract_files[4].empty());
  EXPECT_TRUE(HostFileExists("own.sam"));  // the user's own file is never deleted
  // For "*" and the empty entry neither block below runs, as those entries name no file to look
  // for.
  const std::string extract = GetParam().extract;
  if (extract == "T:\\X.$$$") {
    EXPECT_EQ(!HostFileExists("x.$$$"), GetParam().deleted);
  }
  if (extract == "T:\\X.SAM") {
    EXPECT_EQ(!HostFileExists("x.sam"), GetParam().deleted);
  }
}

// A .$$$ file is deleted under either setting, while another extension needs delete_all_temps.
INSTANTIATE_TEST_SUITE_P(Table, WipeRule,
                         testing::Values(WipeCase{"T:\\X.$$$", false, true},
                                         WipeCase{"T:\\X.$$$", true, true},
                                         WipeCase{"T:\\X.SAM", false, false},
                                         WipeCase{"T:\\X.SAM", true, true},
                                         WipeCase{"*", true, false}, WipeCase{"", true, false}));

TEST_F(SampleTest, WipeKeepsAFileAnotherSlotUses) {
  // Without this setting PIANO.SAM would be kept because of its extension, and the check on slot 4
  // would prove nothing.
  g_settings.delete_all_temps = true;
  WriteHostFile("x.$$$", 4);
  WriteHostFile("piano.sam", 4);
  for (int r : {1, 2, 3}) {
    g_song.samples[r].allocated = true;
    g_song.samples[r].length = 4;
  }
  g_song.extract_files[1] = "T:\\X.$$$";
  g_song.extract_files[2] = "T:\\X.$$$";
  g_song.extract_files[3] = "T:\\PIANO.SAM";
  // Slot 4 is not allocated and has no extract entry; its file name alone is enough to keep the
  // file on the disk.
  g_song.samples[4].file_name = "T:\\PIANO.SAM";  // locked onto the same file
  WipeSample(1);
  EXPECT_TRUE(HostFileExists("x.$$$"));
  WipeSample(3);
  EXPECT_TRUE(HostFileExists("piano.sam"));
  // Slot 1 gave up its entry when it was wiped, so nothing else refers to X.$$$ by now and the
  // file goes.
  WipeSample(2);  // the last slot to use it
  EXPECT_FALSE(HostFileExists("x.$$$"));
}

// Another program deletes a sample's file while the song is loaded; a wipe and its undo bring
// the sample back as the song had it, and the song still saves.
TEST_F(SampleTest, AnUndoBringsBackASampleWhoseFileAnotherProgramDeleted) {
  WriteHostFile("piano.sam", 600);
  g_song.samples[1].allocated = true;
  g_song.samples[1].length = 600;
  g_song.extract_files[1] = "T:\\PIANO.SAM";
  HoldSample(1);  // as a load takes the bytes it writes out
  g_song.loaded = true;
  BeginAction(false);
  EndAction();
  fs::remove(host_ + "/piano.sam");
  BeginAction(false);
  WipeSample(1);
  EndAction();
  ASSERT_TRUE(Undo());
  std::vector<uint8_t> module;
  std::string failed;
  ASSERT_TRUE(SaveModuleToMemory(module, failed)) << failed;
  EXPECT_EQ(std::string(module.end() - 600, module.end()), std::string(600, 'x'));
  DeleteExtractFiles(true);
  g_song.loaded = false;
}

// --- the screen ---

void AllocateSlots(int first, int last) {
  // Both ends are included, so AllocateSlots(15, 15) fills one slot. No files are written; the
  // slots just look occupied to the screen.
  for (int i = first; i <= last; ++i) {
    g_song.samples[i].allocated = true;
    g_song.samples[i].name = "S" + std::to_string(i);
    g_song.samples[i].length = 2;
  }
}

// The first run goes up to 31 and back to 15, which is possible because slots 16 to 31 are free.
// The second run stops after "More" to show that the larger count outlasts the screen and marks
// the song as unsaved.
TEST_F(SampleTest, MoreWhenFifteenAllocatedThenLessWhileTheUpperSlotsAreFree) {
  AllocateSlots(1, 15);
  Answer("key M\nkey L\nkey Q\n");
  SampleManager();
  EXPECT_EQ(g_song.sample_count, 15);
  Answer("key M\nkey Q\n");
  SampleManager();
  EXPECT_EQ(g_song.sample_count, 31);
  EXPECT_FALSE(g_song.saved);
}

// " More" turns into " Less" under the held button: it acts once per press all the same.
TEST_F(SampleTest, HeldMoreActsOnce) {
  AllocateSlots(1, 15);
  Answer("hold 180 400 3\nkey Q\n");
  SampleManager();
  EXPECT_EQ(g_song.sample_count, 31);
}

// Going down to 15 would cut off slot 20, so "L" must do nothing. "M" has nothing to add at 31
// either.
TEST_F(SampleTest, NoLessWhileAnUpperSlotIsAllocated) {
  g_song.sample_count = 31;
  AllocateSlots(20, 20);
  Answer("key L\nkey M\nkey Q\n");
  SampleManager();
  EXPECT_EQ(g_song.sample_count, 31);
}

TEST_F(SampleTest, LessMovesTheSelectedSlotToFifteen) {
  g_song.sample_count = 31;
  AllocateSlots(15, 15);
  std::string script = "key Tab\n";
  // The manager opens with slot 1 selected and the focus on the file list. Tab moves the focus to
  // the slots, and 24 steps down reach slot 25, which no longer exists once the count is 15. The
  // rename then shows where the selection went.
  for (int i = 1; i < 25; ++i) script += "key Down\n";
  script += "key L\nkey N\ntext Renamed\nkey Enter\nkey Q\n";
  Answer(script);
  SampleManager();
  EXPECT_EQ(g_song.sample_count, 15);
  EXPECT_EQ(g_song.samples[15].name, "Renamed");
}

// The renames reveal which slot is selected. Up at slot 1 must not wrap round, and 20 steps down,
// where 14 would do, must stop at slot 15.
TEST_F(SampleTest, SlotFocusStopsAtTheEnds) {
  AllocateSlots(1, 1);
  AllocateSlots(15, 15);
  std::string script = "key Tab\nkey Up\nkey N\ntext One\nkey Enter\n";
  for (int i = 0; i < 20; ++i) script += "key Down\n";
  script += "key N\ntext Last\nkey Enter\nkey Q\n";
  Answer(script);
  SampleManager();
  EXPECT_EQ(g_song.samples[1].name, "One");
  EXPECT_EQ(g_song.samples[15].name, "Last");
}

// A bare name gets the .SAM extension and the current directory, so PIANO becomes T:\PIANO.SAM.
// The second attempt, on slot 2, names the same existing file but with a drive and a backslash, so
// it is the path that gets it refused.
TEST_F(SampleTest, FilePromptInstallsByNameAndRefusesPaths) {
  WriteHostFile("piano.sam", 30);
  Answer("key F\ntext PIANO\nkey Enter\nkey x\ntext Keys\nkey Enter\n"
         "key Tab\nkey Down\nkey F\ntext T:\\PIANO\nkey Enter\nkey Q\n");
  SampleManager();
  EXPECT_TRUE(g_song.samples[1].allocated);
  EXPECT_EQ(g_song.samples[1].file_name, "T:\\PIANO.SAM");
  EXPECT_EQ(g_song.samples[1].name, "Keys");
  EXPECT_FALSE(g_song.samples[2].allocated);
}

TEST_F(SampleTest, ClickSelectsAFileAndADoubleClickOnASlotInstallsIt) {
  WriteHostFile("piano.sam", 30);
  // First list row, then a double click on slot row 3.
  Answer("click 30 141\ndclick 300 80\nkey x\ntext Keys\nkey Enter\nkey Q\n");
  SampleManager();
  EXPECT_TRUE(g_song.samples[3].allocated);
  EXPECT_FALSE(g_song.samples[1].allocated);
}

TEST_F(SampleTest, WipeAsksAndOnlyYesWipes) {
  AllocateSlots(1, 1);
  Answer("key W\nkey n\nkey Q\n");
  SampleManager();
  EXPECT_TRUE(g_song.samples[1].allocated);
  Answer("key W\nkey y\nkey Q\n");
  SampleManager();
  EXPECT_FALSE(g_song.samples[1].allocated);
}

TEST_F(SampleTest, WipeOnAFreeSlotAsksNothing) {
  // A question would take the first "key Q" as its answer and leave nothing over.
  Answer("key W\nkey Q\nkey Q\n");
  SampleManager();
  EXPECT_NE(input::RemainingScript(), "");
}

TEST_F(SampleTest, MaskListsOnlyItsFilesAndEnterGoesIntoADirectory) {
  WriteHostFile("piano.sam", 30);
  WriteHostFile("drum.wav", 40);
  fs::create_directory(host_ + "/kit");
  WriteHostFile("kit/snare.sam", 50);
  // *.WAV: the first entry is the WAV file, installed with Enter.
  Answer("key F\ntext *.WAV\nkey Enter\nkey Enter\nkey x\ntext Drum\nkey Enter\nkey Q\n");
  SampleManager();
  EXPECT_EQ(g_song.samples[1].file_name, "T:\\DRUM.WAV");
  EXPECT_EQ(g_song.samples[1].length, 40);
  // The default list holds the sample and the sound file, the directory after them; a double
  // click on its row enters it.
  Answer("key Tab\nkey Down\nkey Tab\nclick 30 165\ndclick 30 165\n"
         "key Enter\nkey x\ntext Snare\nkey Enter\nkey Q\n");
  SampleManager();
  EXPECT_EQ(g_song.samples[2].file_name, "T:\\KIT\\SNARE.SAM");
  EXPECT_EQ(g_song.samples[2].length, 50);
}

TEST_F(SampleTest, PagingAndScrollingTheListWhateverTheFocus) {
  // The leading zero makes the order by name match the numbers. Each file's number is also its
  // size.
  for (int i = 1; i <= 20; ++i) WriteHostFile((i < 10 ? "f0" : "f") + std::to_string(i) + ".sam", i);
  std::string fifteen_down;
  for (int i = 0; i < 15; ++i) fifteen_down += "key Down\n";
  const std::string name = "key x\ntext S\nkey Enter\n";
  // PgDn from the top of 20 entries shows the last 15: the selection is the sixth entry.
  // With the focus on the slots PgUp still pages the list; 15 steps down scroll it by 15.
  Answer("key PgDn\nkey Enter\n" + name + "key Tab\nkey Down\nkey PgUp\nkey Enter\n" + name +
         "key Down\nkey Tab\n" + fifteen_down + "key Enter\n" + name + "key Q\n");
  SampleManager();
  EXPECT_EQ(g_song.samples[1].file_name, "T:\\F06.SAM");
  EXPECT_EQ(g_song.samples[2].file_name, "T:\\F01.SAM");
  EXPECT_EQ(g_song.samples[3].file_name, "T:\\F16.SAM");
  EXPECT_TRUE(testing_screen::TextShown(20, 140, "F16     .SAM", gfx::kGreen));  // first row
  EXPECT_TRUE(testing_screen::TextShown(20, 152, "F17     .SAM", gfx::kWhite));
}

using testing_screen::AreaIs;
using testing_screen::TextShown;

// Every entry of a big folder can be reached: the last of 300 files and the folder after them.
TEST_F(SampleTest, TheListHoldsEveryEntryOfABigFolder) {
  // Three digits keep the files in order from s001 to s300, with the directory as entry 301. The
  // last page starts at 301 - 15 + 1 = 287, and the 14 steps down after paging land on 301. If the
  // list were cut short, Enter would land on a file instead of entering SUB.
  for (int i = 1; i <= 300; ++i) {
    const std::string number = std::to_string(i);
    WriteHostFile("s" + std::string(3 - number.size(), '0') + number + ".sam", 1);
  }
  fs::create_directories(host_ + "/sub");
  std::string script = "hold 60 360 25\n";  // " PgDn" held: it repeats
  for (int i = 0; i < 14; ++i) script += "key Down\n";
  Answer(script + "key Enter\nkey Q\n");
  SampleManager();
  EXPECT_TRUE(TextShown(20, 140, ".           ", gfx::kGreen));  // inside SUB
  EXPECT_TRUE(TextShown(20, 152, "..          ", gfx::kLightGrey));
}

// Both ways of installing are tried on the empty list: Enter for the selected slot 1 and a double
// click on the row of slot 3.
TEST_F(SampleTest, AnEmptyListShowsNoFilesAndInstallsNothing) {
  // A name question would take the first "key Q" and leave nothing over.
  Answer("key Enter\ndclick 300 80\nkey Q\nkey Q\n");
  SampleManager();
  EXPECT_NE(input::RemainingScript(), "");
  EXPECT_FALSE(g_song.samples[1].allocated);
  EXPECT_FALSE(g_song.samples[3].allocated);
  EXPECT_TRUE(TextShown(36, 170, "No Files", gfx::kWhite));
}

// Run once with the sample_size setting off and once with it on.
class SlotRows : public SampleTest, public testing::WithParamInterface<bool> {};

TEST_P(SlotRows, ShowFileLengthAndNameCutBySampleSize) {
  g_settings.sample_size = GetParam();
  SampleSlot& own = g_song.samples[2];
  own.allocated = true;
  own.file_name = "T:\\PIANO.SAM";
  own.length = 1234;
  own.name = "ABCDEFGHIJKLMNOPQRSTUV";
  g_song.samples[1].allocated = true;
  g_song.samples[1].length = 8;
  g_song.samples[1].name = "Ex";
  g_song.extract_files[1] = "T:\\SMP01.$$$";  // no file name: the extract file is shown
  Answer("key Q\n");
  SampleManager();
  const auto row_y = [](int slot) { return 44 + 12 * slot; };
  // With the length column shown, the 22-letter name is cut to 18 letters; without it the whole
  // name fits. The length is right-aligned in 7 characters.
  const std::string two = GetParam() ? "  2.  PIANO   .SAM   1234 ABCDEFGHIJKLMNOPQR"
                                     : "  2.  PIANO   .SAM ABCDEFGHIJKLMNOPQRSTUV";
  EXPECT_TRUE(TextShown(250, row_y(2), two, gfx::kWhite));
  // Characters are 8 pixels wide, so the longer row of 44 characters ends at 250 + 352 = 602. From
  // there to 612 must be black, which shows that no cut letters spill over.
  EXPECT_TRUE(AreaIs(250 + 8 * static_cast<int>(two.size()), row_y(2), 612, row_y(2) + 7,
                     gfx::kBlack));
  const std::string one = GetParam() ? "  1.  SMP01   .$$$      8 Ex" : "  1.  SMP01   .$$$ Ex";
  EXPECT_TRUE(TextShown(250, row_y(1), one, gfx::kCyan));  // the selected slot
  EXPECT_TRUE(TextShown(250, row_y(3), "  3.  Not Allocated", gfx::kWhite));
  EXPECT_TRUE(TextShown(250, row_y(15), " 15.  Not Allocated", gfx::kWhite));
  // The song has 15 slots, so the place of a sixteenth row stays blank.
  EXPECT_TRUE(AreaIs(250, row_y(16), 612, row_y(16) + 7, gfx::kBlack));
}

INSTANTIATE_TEST_SUITE_P(SampleSize, SlotRows, testing::Bool());

TEST_F(SampleTest, MoreOrLessButtonIsDrawnOnlyWhenItWorks) {
  // The pixels are read when the lambda is called, so each check sees what the latest run of the
  // manager left on the screen.
  const auto button_area_black = [] { return AreaIs(154, 381, 215, 426, gfx::kBlack); };
  // Slot 15 is still free, so there is no need for more slots and no button.
  AllocateSlots(1, 14);
  Answer("key Q\n");
  SampleManager();
  EXPECT_TRUE(button_area_black());
  AllocateSlots(15, 15);
  Answer("key Q\n");
  SampleManager();
  EXPECT_FALSE(button_area_black());  // " More"
  g_song.sample_count = 31;
  AllocateSlots(16, 16);
  Answer("key Q\n");
  SampleManager();
  EXPECT_TRUE(button_area_black());  // neither: slot 16 is in use
}

}  // namespace
