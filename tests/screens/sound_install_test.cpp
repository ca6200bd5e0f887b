// Installing sound files: each file is installed into a slot, the module saved, and libxmp's
// reading (and playing) of the saved sample compared with what the conversion must give. Also
// the questions (cut, channel), the names, the refusals that leave the slot as it was, the
// list, and the export and normalise keys, which never write over a sample's file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input.h"
#include "history/history.h"
#include "screens/sample_data.h"
#include "screens/sample_install.h"
#include "screens/screens.h"
#include "song/module_files.h"
#include "tests/screens/editor_drives.h"
#include "tests/sound_files/sound_maker.h"
#include "tests/support/screen_text.h"
#include "tests/support/xmp_reader.h"

#include <xmp.h>

namespace fs = std::filesystem;
using sound_maker::SoundSpec;

namespace {

// Gives each test a song ready to save, with 31 slots and one empty pattern, on the drives of
// EditorOnDrives, where D: and E: are the folders d and e under root_. A test puts a sound file in
// E:, loads the answers with Answer or a helper built on it, then calls the install or export,
// which reads them as it asks. Saved writes the song to D: and reads a slot back. Slots count from
// 1.
class SoundInstall : public EditorOnDrives {
 protected:
  void SetUp() override {
    EditorOnDrives::SetUp();
    g_song.loaded = true;
    g_song.sample_count = 31;
    SelectPattern(0);
    AddEmptyPattern();
    g_song.order.length = 1;
  }
  std::string Host(const std::string& relative) const { return (root_ / relative).string(); }
  // Must come before the call that asks, as the questions are answered from the loaded text. A new
  // script takes the place of keys left from the last one. An ASSERT that fails here leaves this
  // helper, not the test.
  void Answer(const std::string& script) { ASSERT_TRUE(input::LoadScriptText(script)); }
  // The name question and an empty name: the title or the file's name is taken. `before`
  // answers what is asked first (the channel question).
  void InstallWithoutName(int slot, const std::string& dos_path, const std::string& before = "") {
    // The x answers the box that comes first; Enter then ends an empty name.
    Answer(before + "key x\nkey Enter\n");
    InstallSample(slot, dos_path);
  }
  // Runs what the script answers, with a picture taken of the first box it shows.
  // (x, y) is the box's corner; y 200 unless given.
  bool FirstBoxShows(const std::string& script, int x, const std::string& text,
                     const std::function<void()>& run, int y = 200) {
    const std::string shot = Host("box.png");
    // The shot stands ahead of the answers, so it catches the first box before a key closes it.
    // `script` must still answer everything that `run` asks.
    Answer("shot " + shot + "\n" + script);
    run();
    // The text starts 3 pixels to the right of the box's corner and 6 below it.
    return testing_screen::ShotShowsText(shot, x + 3, y + 6, text, gfx::kWhite);
  }
  // libxmp's reading of the saved sample: its length and loop, and its data taken from the
  // file itself (libxmp changes the bytes after a loop's end for its own playing).
  XmpSample Saved(int slot) {
    // The checks here are EXPECT because ASSERT cannot be used in a function that returns a value.
    // If the module lacks the slot, `at` throws and the test fails.
    EXPECT_EQ(SaveModule("D:\\OUT.MOD"), "D:\\OUT.MOD");
    const XmpModule module = ReadWithXmp(Host("d/out.mod"));
    EXPECT_TRUE(module.loaded);
    XmpSample sample = module.samples.at(static_cast<size_t>(slot - 1));
    std::ifstream in(Host("d/out.mod"), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // A module's sample data follows a header of 1,084 bytes and 1,024 bytes for each pattern (64
    // rows of 4 channels, 4 bytes a cell).
    size_t at = 1084 + 1024 * static_cast<size_t>(module.patterns);
    // Samples lie one after another in slot order, each in whole words: one of 1,035 bytes takes
    // up 1,034.
    for (int before = 1; before < slot; ++before) at += 2 * static_cast<size_t>(g_song.samples[before].length / 2);
    sample.data = bytes.substr(at, static_cast<size_t>(sample.length));
    return sample;
  }
  // Names the sample files in E:, so that a test can tell whether an install wrote one.
  std::vector<std::string> SampleFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "e")) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".sam") || name.ends_with(".$$$")) names.push_back(name);
    }
    return names;
  }
};

// The loop points are in words of two bytes, as in the slot; 0 and 0 stand for no loop.
struct SoundCase {
  const char* file;
  SoundSpec recipe;
  int loop_start_words, loop_end_words;  // loop_end: start + length
  const char* name;
};
// googletest finds this by its name and prints the file in a failure in place of the struct's raw
// bytes.
void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.file; }

class SoundFiles : public SoundInstall, public testing::WithParamInterface<SoundCase> {};

TEST_P(SoundFiles, ConvertToEightBitMonoAtTheSampleRateAndSaveWithTheirLoop) {
  const SoundCase& c = GetParam();
  ASSERT_TRUE(sound_maker::Write(Host("e/") + c.file, c.recipe));
  if (std::string(c.file).ends_with(".svx")) {
    // The repeat part is set in the finished file, from frame 600 for 400 frames.
    ASSERT_TRUE(sound_maker::SetSvxRepeat(Host("e/") + c.file, 600, 400));
  }
  if (std::string(c.file).ends_with(".aif")) {
    // Here the two numbers are the start and the end of the loop, not a start and a length.
    ASSERT_TRUE(sound_maker::AddAiffLoop(Host("e/") + c.file, 400, 1600));
  }
  // The stereo file brings the channel question, which M answers with the mix; a mono file asks
  // for the name at once.
  InstallWithoutName(4, "E:\\" + std::string(c.file), c.recipe.channels == 2 ? "key M\n" : "");
  const SampleSlot& slot = g_song.samples[4];
  ASSERT_TRUE(slot.allocated);
  EXPECT_EQ(slot.name, c.name);
  EXPECT_EQ(slot.loop_start, c.loop_start_words);
  EXPECT_EQ(slot.loop_end, c.loop_end_words);

  // A file already at 16,574 Hz is compared with its own values, the others with a resampled tone.
  const std::vector<int> expected = c.recipe.rate != 16574 ? sound_maker::ExpectedResampled(c.recipe)
                                                           : sound_maker::ExpectedKept(c.recipe);
  EXPECT_LE(std::abs(slot.length - static_cast<int>(expected.size())), 1);
  const XmpSample saved = Saved(4);
  // The module counts in words, so the last byte of an odd length is lost.
  EXPECT_EQ(saved.length, slot.length / 2 * 2);
  ASSERT_EQ(saved.data.size(), static_cast<size_t>(saved.length));
  // Away from the end, where a tone cut off mid-wave rings in the converter; an 8-bit source
  // brings its own rounding.
  int worst = 0;
  // Written as i + 16 < size because the sizes are unsigned: size - 16 would wrap round to a huge
  // number for a very short sample. The second condition keeps `expected` in range if it is a
  // frame shorter.
  for (size_t i = 0; i + 16 < saved.data.size() && i < expected.size(); ++i) {
    // The cast gives the bytes their sign whatever the platform makes of plain char.
    worst = std::max(worst, std::abs(static_cast<int8_t>(saved.data[i]) - expected[i]));
  }
  EXPECT_LE(worst, sound_maker::BitsOf(c.recipe.format) == 8 ? 2 : 1);
  EXPECT_EQ(saved.looped, c.loop_end_words > c.loop_start_words);
  if (saved.looped) {
    // Back from words to bytes: 828 and 2,486 become 1,656 and 4,972.
    EXPECT_EQ(saved.loop_start, 2 * c.loop_start_words);
    EXPECT_EQ(saved.loop_end, 2 * c.loop_end_words);
  }
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// The loop points in the rows are byte positions halved and rounded down: 1,657 to 828, 601 to
// 300, 1,243 to 621. The rows for mono8k, deep and tone have no title and expect the file's name
// without its ending.
INSTANTIATE_TEST_SUITE_P(
    Table, SoundFiles,
    testing::Values(
        // Every rate is brought to 16,574 Hz, the loop with it: 22,050 frames at 44.1 kHz
        // become 8,287, the loop 4,410..13,230 becomes 1,657..4,972.
        SoundCase{"stereo.wav", {kWav16, 44100, 2, 22050, 4410, 13230, "Grand Piano"}, 828, 2486,
                  "Grand Piano"},
        SoundCase{"mono8k.wav", {kWav16, 8000, 1, 3001}, 0, 0, "mono8k"},
        // Markers 400..1600 at 11,025 Hz: bytes 601..2405.
        SoundCase{"deep.aif", {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 11025, 1, 2000}, 300, 1202,
                  "deep"},
        SoundCase{"tone.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16574, 1, 2000}, 0, 0, "tone"},
        // libsndfile names an 8SVX file after itself in its NAME chunk. The repeat part
        // 600..1000 at 8 kHz: bytes 1243 to the end, 2071.
        SoundCase{"drum.svx", {SF_FORMAT_SVX | SF_FORMAT_PCM_S8, 8000, 1, 1000}, 621, 1035,
                  "drum.svx"}),
    [](const testing::TestParamInfo<SoundCase>& info) {
      // The ending is taken off because a dot is not allowed in a test's name.
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

TEST_F(SoundInstall, OggVorbisIsDecodedAndResampled) {
  // 11,025 frames at 22,050 Hz are half a second, about 8,287 at the sample rate.
  const SoundSpec recipe{SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 11025};
  ASSERT_TRUE(sound_maker::Write(Host("e/tone.ogg"), recipe));
  InstallWithoutName(1, "E:\\TONE.OGG");
  ASSERT_TRUE(g_song.samples[1].allocated);
  const std::vector<int> expected = sound_maker::ExpectedResampled(recipe);
  EXPECT_LE(std::abs(g_song.samples[1].length - static_cast<int>(expected.size())), 1);
  const XmpSample saved = Saved(1);
  // A lossy codec: close to the tone, not exact; away from the ends, where it fades in and out.
  int worst = 0;
  // 200 frames are left out at each end. Should the saved sample be too short, `at` throws in
  // place of reading past it.
  for (size_t i = 200; i + 200 < expected.size(); ++i) {
    worst = std::max(worst, std::abs(static_cast<int8_t>(saved.data.at(i)) - expected[i]));
  }
  EXPECT_LE(worst, 3);
}

TEST_F(SoundInstall, ConvertedSampleIsAnOrdinarySampleFileThatWipingDeletes) {
  ASSERT_TRUE(sound_maker::Write(Host("e/piano.wav"), {kWav16, 8000, 1, 500}));
  // With this set, wiping a slot also deletes the sample file that the install made.
  g_settings.delete_all_temps = true;
  InstallWithoutName(2, "E:\\PIANO.WAV");
  // A converted sample is recorded in extract_files and leaves file_name empty. A raw file used in
  // place, as in the next test, has its path in file_name and a * in extract_files.
  EXPECT_EQ(g_song.extract_files[2], "E:\\PIANO.SAM");
  EXPECT_TRUE(g_song.samples[2].file_name.empty());
  EXPECT_EQ(fs::file_size(root_ / "e" / "piano.sam"), 1035u);  // 500 frames at 8 kHz
  // A second one does not overwrite the first sample file.
  InstallWithoutName(3, "E:\\PIANO.WAV");
  // PIANO.SAM belongs to slot 2 by now, so slot 3 gets another name and both files exist.
  EXPECT_NE(g_song.extract_files[3], "E:\\PIANO.SAM");
  EXPECT_EQ(SampleFiles().size(), 2u);
  // Wiping takes the converted file; the WAV it came from stays.
  WipeSample(2);
  EXPECT_FALSE(fs::exists(root_ / "e" / "piano.sam"));
  EXPECT_TRUE(fs::exists(root_ / "e" / "piano.wav"));
}

TEST_F(SoundInstall, RawFilesWithASoundNameAreInstalledAsBefore) {
  // The second looks like MPEG frames, which libsndfile probes and turns down.
  std::string frames;
  while (frames.size() < 4000) frames += std::string("\xFF\xFB\x90\x00", 4);
  // Neither content is a sound that libsndfile will open, so the bytes are taken as they are and
  // the length is the size of the file.
  for (const std::string& bytes : {std::string("only raw sample bytes here"), frames}) {
    std::ofstream(root_ / "e" / "fake.wav", std::ios::binary) << bytes;
    Answer("key x\ntext Fake\nkey Enter\n");
    InstallSample(6, "E:\\FAKE.WAV");
    ASSERT_TRUE(g_song.samples[6].allocated);
    EXPECT_EQ(g_song.samples[6].length, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(g_song.samples[6].file_name, "E:\\FAKE.WAV");
    EXPECT_EQ(g_song.extract_files[6], "*");
    // Empties the slot for the second round; a used slot would first ask whether to replace it.
    WipeSample(6);
  }
}

TEST_F(SoundInstall, DamagedSoundFileIsRefusedAndTheSlotStaysAsItWas) {
  ASSERT_TRUE(sound_maker::Write(Host("e/old.wav"), {kWav16, 8000, 1, 500}));
  InstallWithoutName(5, "E:\\OLD.WAV");
  ASSERT_TRUE(g_song.samples[5].allocated);
  // A complete WAV file is read back to be cut short below.
  const std::string whole = [&] {
    std::ifstream in(root_ / "e" / "old.wav", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // Both pieces still begin as a WAV file does, so they are refused as damaged and not taken as
  // raw bytes.
  for (const size_t cut : {20u, 44u}) {  // inside the format chunk; before the data chunk
    std::ofstream(root_ / "e" / "cut.wav", std::ios::binary) << whole.substr(0, cut);
    Answer("key y\nkey x\nkey Q\n");  // replace it: yes; the message takes one key
    InstallSample(5, "E:\\CUT.WAV");
    // The Q left over shows that one key closed the message and that no name was asked for.
    EXPECT_EQ(input::RemainingScript(), "key Q\n");
    EXPECT_TRUE(g_song.samples[5].allocated);
    EXPECT_EQ(g_song.samples[5].name, "old");
    EXPECT_EQ(g_song.samples[5].length, 1035);
    EXPECT_EQ(SampleFiles().size(), 1u);  // nothing written
  }
}

TEST_F(SoundInstall, TooLongAfterConversionIsCutOnYesAndLeftOnNo) {
  // 150,000 bytes are over the 131,070 a slot can hold (65,535 words). The rate is 16,574 already,
  // so the numbers stay as written: the loop start 100,000 becomes word 50,000, and the end
  // 149,000, word 74,500, is pulled back to 65,535.
  const SoundSpec recipe{SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 16574, 1, 150000, 100000, 149000};
  ASSERT_TRUE(sound_maker::Write(Host("e/long.wav"), recipe));
  Answer("key x\nkey n\n");  // any other key is asked again
  InstallSample(7, "E:\\LONG.WAV");
  // A no leaves neither a sample in the slot nor a file in E:.
  EXPECT_FALSE(g_song.samples[7].allocated);
  EXPECT_TRUE(SampleFiles().empty());
  Answer("key y\nkey x\nkey Enter\n");
  InstallSample(7, "E:\\LONG.WAV");
  ASSERT_TRUE(g_song.samples[7].allocated);
  EXPECT_EQ(g_song.samples[7].length, 131070);
  EXPECT_EQ(g_song.samples[7].loop_start, 50000);
  EXPECT_EQ(g_song.samples[7].loop_end, 65535);  // the loop is cut with the sample
  const XmpSample saved = Saved(7);
  EXPECT_EQ(saved.length, 131070);
}

// --- lengths, pitch and level ---

TEST_F(SoundInstall, CutQuestionNamesTheLengthOfAFlacThatStatesNone) {
  // 480,000 frames at 48 kHz are ten seconds, which is 165,740 bytes at the sample rate.
  ASSERT_TRUE(sound_maker::WriteTone(Host("e/stream.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
                                     48000, 480000, 440, 0.5));
  // Without a length in the header, the number in the question has to come from the sound itself.
  ASSERT_TRUE(sound_maker::ForgetFlacLength(Host("e/stream.flac")));
  EXPECT_TRUE(FirstBoxShows("key y\nkey x\nkey Enter\n", 100,
                            "Sample is 165740 bytes, max 131070.  Cut it (Y/N) ?",
                            [] { InstallSample(1, "E:\\STREAM~1.FLA"); }));
  EXPECT_EQ(g_song.samples[1].length, 131070);
}

TEST_F(SoundInstall, UntaggedMp3InstallsAtItsLength) {
  // Whether MP3 can be written depends on how libsndfile was built, so the test is skipped, not
  // failed, where it cannot.
  if (!sound_maker::WriteTone(Host("e/tone.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III,
                              44100, 44100, 440, 0.5)) {
    GTEST_SKIP() << "this machine's libsndfile writes no MP3, so there is no file to install";
  }
  InstallWithoutName(1, "E:\\TONE.MP3");
  ASSERT_TRUE(g_song.samples[1].allocated);
  // An MP3 codec works in frames of 1,152 samples, so the length can differ a little at the ends.
  // One such frame comes to 432 bytes here.
  EXPECT_NEAR(g_song.samples[1].length, 16574, 1152 * 16574 / 44100);  // one MPEG frame
  EXPECT_EQ(g_song.extract_files[1], "E:\\TONE.SAM");
}

// An 8 kHz sine of 440 Hz at C-3 in the saved module, as libxmp plays it: 440 Hz, where a kept
// rate played it 12.6 semitones sharp.
TEST_F(SoundInstall, EightKilohertzSinePlaysAtItsPitchAtC3) {
  ASSERT_TRUE(sound_maker::WriteTone(Host("e/sine.wav"), kWav16, 8000, 8000, 440, 0.5));
  InstallWithoutName(1, "E:\\SINE.WAV");
  ASSERT_TRUE(g_song.samples[1].allocated);
  // The note is given both by letter and octave and by period, and the two must agree: 214 is C-3.
  // At that period a sample plays at about 16,574 Hz, the rate the install converts to.
  NoteCell& cell = CurrentPattern()->cells[0][0];
  cell.note = 'C';
  cell.octave = 3;
  cell.period = 214;
  cell.sample = 1;
  ASSERT_EQ(SaveModule("D:\\OUT.MOD"), "D:\\OUT.MOD");
  xmp_context player = xmp_create_context();
  ASSERT_EQ(xmp_load_module(player, Host("d/out.mod").c_str()), 0);
  ASSERT_EQ(xmp_start_player(player, 44100, XMP_FORMAT_MONO), 0);
  // One second of sound was installed, so half a second of playing does not reach its end.
  std::vector<int16_t> sound(22050);  // half a second
  // The size is given in bytes, two for each mono frame.
  xmp_play_buffer(player, sound.data(), static_cast<int>(sound.size() * 2), 0);
  xmp_end_player(player);
  xmp_release_module(player);
  xmp_free_context(player);
  // The first 2,000 frames, about 45 ms, keep the start of the note out of the measurement.
  EXPECT_NEAR(sound_maker::Hertz(std::vector<int16_t>(sound.begin() + 2000, sound.end()), 44100),
              440, 1);
}

TEST_F(SoundInstall, SoundAboveFullScaleIsScaledWithAWord) {
  // A float file can hold values beyond 1.0. A peak of 2.0 has to be halved to fit, and halving is
  // -6.0 dB.
  ASSERT_TRUE(sound_maker::WriteTone(Host("e/hot.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 16574,
                                     2000, 440, 2.0));
  // The first x closes this message, the second the name box.
  EXPECT_TRUE(FirstBoxShows("key x\nkey x\nkey Enter\n", 60,
                            "The sound goes above full scale: scaled by -6.0 dB to fit.",
                            [] { InstallSample(1, "E:\\HOT.WAV"); }));
  EXPECT_TRUE(g_song.samples[1].allocated);
}

// --- the channel question ---

struct SidesCase {
  const char* label;
  // What the tone is multiplied by on each channel; -1 turns it upside down.
  std::vector<double> sides;
  int box_x;
  const char* first_box;
  const char* answer;     // to the channel question
  int peak;               // of the installed sample; -1: not installed
};
void PrintTo(const SidesCase& c, std::ostream* out) { *out << c.label; }

class Sides : public SoundInstall, public testing::WithParamInterface<SidesCase> {};

TEST_P(Sides, StereoWithSidesThatDifferAsksWhichToTake) {
  const SidesCase& c = GetParam();
  ASSERT_TRUE(sound_maker::WriteTone(Host("e/sides.wav"), kWav16, 16574, 2000, 440, 0.75, c.sides));
  EXPECT_TRUE(FirstBoxShows(std::string(c.answer) + "key x\nkey Enter\n", c.box_x, c.first_box,
                            [] { InstallSample(1, "E:\\SIDES.WAV"); }));
  ASSERT_EQ(g_song.samples[1].allocated, c.peak >= 0);
  // Esc ended the install, so there is no sample file to measure.
  if (c.peak < 0) return;
  std::ifstream in(root_ / "e" / "sides.sam", std::ios::binary);
  const std::string data(std::istreambuf_iterator<char>(in), {});
  int peak = 0;
  // Cast to a signed byte first, then to int, so that -128 counts as 128.
  for (char v : data) peak = std::max(peak, std::abs(static_cast<int>(static_cast<int8_t>(v))));
  EXPECT_NEAR(peak, c.peak, 1);
}

// The two texts tell which box came first: the channel question, or the name question at once when
// the sides are the same.
constexpr const char* kChannelQuestion = "L)eft, R)ight or M)ix ?";
constexpr const char* kNameQuestion = "Press [Esc] to Cancel";

// 0.75 of full scale is 96 in 8 bits. The left side alone keeps 96, a mix with the silent right
// side halves it to 48, and the right side alone gives 0. Enter counts as mix. Opposed sides add
// up to nothing, so that row takes the left.
INSTANTIATE_TEST_SUITE_P(
    Table, Sides,
    testing::Values(
        SidesCase{"left_only_left", {1, 0}, 100, kChannelQuestion, "key l\n", 96},
        SidesCase{"left_only_mix_by_enter", {1, 0}, 100, kChannelQuestion, "key Enter\n", 48},
        SidesCase{"left_only_right", {1, 0}, 100, kChannelQuestion, "key r\n", 0},
        SidesCase{"left_only_esc", {1, 0}, 100, kChannelQuestion, "key Esc\n", -1},
        SidesCase{"other_keys_ask_again", {1, 0}, 100, kChannelQuestion, "key q\nkey m\n", 48},
        SidesCase{"opposed_says_so_first", {1, -1}, 100,
                  "The two sides cancel out: their mix is near silence.", "key x\nkey L\n", 96},
        SidesCase{"same_sides_asks_nothing", {1, 1}, 50, kNameQuestion, "", 96}),
    [](const testing::TestParamInfo<SidesCase>& info) { return std::string(info.param.label); });

// --- names ---

struct NameCase {
  // The long name on disk, in UTF-8.
  const char* host_file;
  const char* title;
  const char* name;
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.host_file; }

class Names : public SoundInstall, public testing::WithParamInterface<NameCase> {};

TEST_P(Names, EmptyAnswerTakesTheTitleElseTheLongFileNameInAscii) {
  const NameCase& c = GetParam();
  ASSERT_TRUE(sound_maker::WriteTone(Host("e/") + c.host_file, kWav16, 16574, 500, 440, 0.5, {1},
                                     c.title));
  std::string dos_path;
  // The install is given a DOS path, which shortens a long name, yet the sample's name must come
  // from the long one.
  ASSERT_TRUE(dos::DosPathOfHost(Host("e/") + c.host_file, dos_path));
  InstallWithoutName(1, dos_path);
  ASSERT_TRUE(g_song.samples[1].allocated);
  EXPECT_EQ(g_song.samples[1].name, c.name);
}

// Names are cut to the 22 characters a module has for them, and the umlauts become plain letters.
// The first title is split in two because the b and e after the escape would be read as more hex
// digits.
INSTANTIATE_TEST_SUITE_P(
    Table, Names,
    testing::Values(
        NameCase{"b.wav", "\xC3\x9C" "ber Bass", "Uber Bass"},
        NameCase{"Grand Piano.wav", "", "Grand Piano"},
        NameCase{"\xC3\x84rger im Bass.wav", "", "Arger im Bass"},
        NameCase{"A very long name for one sample.wav", "", "A very long name for o"}));

// --- the list ---

TEST_F(SoundInstall, TheListShowsSampleAndSoundFilesByDefault) {
  for (const char* name : {"a.sam", "b.wav", "c.aiff", "d.flac", "e.ogg", "f.mp3", "g.8svx",
                           "h.iff", "notes.txt", "song.mod"}) {
    // Each stream is a temporary, closed at the end of the statement, so the file is on disk
    // before the list is read. The content is a single letter: the list goes by the ending.
    std::ofstream(root_ / "e" / name) << "x";
  }
  Answer("key Q\n");
  SampleManager();
  const char* const rows[] = {"A       .SAM", "B       .WAV", "C~1     .AIF", "D~1     .FLA",
                              "E       .OGG", "F       .MP3", "G~1     .8SV", "H       .IFF"};
  // Rows are 12 pixels apart, and the first is green, being the selected one. A four-letter ending
  // is cut to three and the name gets ~1.
  for (int row = 0; row < 8; ++row) {
    EXPECT_TRUE(testing_screen::TextShown(20, 140 + 12 * row, rows[row],
                                          row == 0 ? gfx::kGreen : gfx::kWhite)) << rows[row];
  }
  // The ninth row is where the text file would come next in the alphabet.
  EXPECT_FALSE(testing_screen::TextShown(20, 140 + 12 * 8, "NOTES   .TXT", gfx::kWhite));
}

// --- export ---

class Export : public SoundInstall {
 protected:
  // Puts a converted sample named kick in slot 4, with its source KICK.WAV and its KICK.SAM both
  // in E:, where the exports go too. That is what brings the names into conflict. The base SetUp
  // has to run first, as the install needs its drives and song.
  void SetUp() override {
    SoundInstall::SetUp();
    g_settings.paths[kModsDir] = "E:\\";  // the WAV files go beside the sound files
    ASSERT_TRUE(sound_maker::Write(Host("e/kick.wav"),
                                   {SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 2, 4410}));
    InstallWithoutName(4, "E:\\KICK.WAV", "key M\n");
    ASSERT_EQ(g_song.samples[4].name, "kick");
    source_ = Bytes("kick.wav");
  }
  // Reads a whole file from E:; one that cannot be opened gives an empty string.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(root_ / "e" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string source_;
};

TEST_F(Export, BesideItsSourceGoesToTheNextFreeNameAndTheSourceStaysByteForByte) {
  // KICK.WAV is the source, so the offer moves on to KICK-2. Enter takes it and x closes the
  // message that follows.
  EXPECT_TRUE(FirstBoxShows("key Enter\nkey x\n", 100, "Export as KICK-2.WAV",
                            [] { WriteSampleWav(4); }, 50));
  EXPECT_EQ(Bytes("kick.wav"), source_);
  SF_INFO info{};
  SNDFILE* file = sf_open(Host("e/kick-2.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.samplerate, 16574);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.frames, g_song.samples[4].length);
  std::vector<short> frames(static_cast<size_t>(info.frames));
  EXPECT_EQ(sf_readf_short(file, frames.data(), info.frames), info.frames);
  sf_close(file);
  const std::string sample = Bytes("kick.sam");
  ASSERT_EQ(sample.size(), frames.size());
  for (size_t i = 0; i < frames.size(); ++i) {
    // An exported frame is the 8-bit value times 256, so dividing gives the byte back.
    ASSERT_EQ(frames[i] / 256, static_cast<int8_t>(sample[i])) << i;
  }
  // The next export offers the next name.
  Answer("key Enter\nkey x\n");
  WriteSampleWav(4);
  EXPECT_TRUE(fs::exists(root_ / "e" / "kick-3.wav"));
  // Installed again, an export gives the very sample back.
  InstallWithoutName(5, "E:\\KICK-2.WAV");
  std::string again;
  ASSERT_TRUE(dos::HostPath(g_song.extract_files[5].str(), again));
  std::ifstream in(again, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), sample);
}

struct RefusalCase {
  const char* label;
  // Prepares the drive with what stands in the way, such as a folder or a read-only file; the
  // other rows need nothing beyond what SetUp left.
  std::function<void(const fs::path&)> make;  // in E:
  const char* typed;
  const char* refusal;
  const char* written;  // the free name offered after it
};
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.label; }

class Refusals : public Export, public testing::WithParamInterface<RefusalCase> {};

// A name that may not be written is refused before any question; a free name is offered again
// (Enter then takes it).
TEST_P(Refusals, AreMadeBeforeAnyQuestionAndAFreeNameIsOffered) {
  const RefusalCase& c = GetParam();
  c.make(root_ / "e");
  const std::string shot = Host("refusal.png");
  // Enter gives the typed name, the shot catches the refusal and x closes it. The next Enter takes
  // the offered name and the last x closes the final message. Q is left over, which shows that
  // nothing else was asked.
  Answer(std::string("text ") + c.typed + "\nkey Enter\nshot " + shot +
         "\nkey x\nkey Enter\nkey x\nkey Q\n");
  WriteSampleWav(4);
  EXPECT_EQ(input::RemainingScript(), "key Q\n");
  EXPECT_TRUE(testing_screen::ShotShowsText(shot, 103, 206, c.refusal, gfx::kWhite)) << c.refusal;
  EXPECT_EQ(Bytes("kick.wav"), source_);
  EXPECT_TRUE(fs::exists(root_ / "e" / c.written));
}

// In the first two rows slot 4 itself uses the file: KICK.WAV as its source, KICK.SAM as its
// sample data. A name typed without an ending gets .WAV, which does not help CON, since DOS takes
// a device name with an ending for the device too.
INSTANTIATE_TEST_SUITE_P(
    Table, Refusals,
    testing::Values(
        RefusalCase{"source", [](const fs::path&) {}, "KICK", "KICK.WAV holds a sample of the song",
                    "kick-2.wav"},
        RefusalCase{"slot_file", [](const fs::path&) {}, "KICK.SAM",
                    "KICK.SAM holds a sample of the song", "kick-2.wav"},
        RefusalCase{"folder", [](const fs::path& e) { fs::create_directory(e / "loud.wav"); },
                    "LOUD", "LOUD.WAV is a folder.", "loud-2.wav"},
        RefusalCase{"read_only",
                    [](const fs::path& e) {
                      std::ofstream(e / "mine.wav") << "mine";
                      // Takes away the right to write, after the stream above has closed the file.
                      fs::permissions(e / "mine.wav", fs::perms::owner_read | fs::perms::group_read);
                    },
                    "MINE", "MINE.WAV is read-only.", "mine-2.wav"},
        RefusalCase{"device", [](const fs::path&) {}, "CON", "CON.WAV is the name of a device.",
                    "con-2.wav"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.label); });

TEST_F(Export, AnOrdinaryFileIsReplacedOnlyAfterYes) {
  std::ofstream(root_ / "e" / "other.wav") << "keep me";
  // After n the export goes on asking, and Esc leaves it.
  Answer("text OTHER\nkey Enter\nkey n\nkey Esc\n");
  WriteSampleWav(4);
  EXPECT_EQ(Bytes("other.wav"), "keep me");
  Answer("text OTHER\nkey Enter\nkey y\nkey x\n");
  WriteSampleWav(4);
  // The seven bytes have given way to a WAV file of about 1,657 frames.
  EXPECT_GT(Bytes("other.wav").size(), 1000u);
}

TEST_F(Export, ASampleNamedAfterADeviceIsOfferedAFreeName) {
  // The offer starts from the sample's name, so CON is passed over and Enter takes CON-2.
  g_song.samples[4].name = "CON";
  Answer("key Enter\nkey x\n");
  WriteSampleWav(4);
  EXPECT_TRUE(fs::exists(root_ / "e" / "con-2.wav"));
}

TEST_F(SoundInstall, ExportAndNormaliseOnAnEmptySlotSaySo) {
  // One key closes the message, and nothing more is asked.
  EXPECT_TRUE(FirstBoxShows("key x\n", 100, "Slot 4 is empty", [] { WriteSampleWav(4); }));
  EXPECT_TRUE(FirstBoxShows("key x\n", 100, "Slot 4 is empty", [] { NormaliseSample(4); }));
}

// --- normalise ---

TEST_F(SoundInstall, AltNNormalisesIntoANewFileAndUndoTakesItBack) {
  // The length is given because the first byte is zero, which would otherwise end the string at
  // once.
  const std::string quiet = std::string("\x00\x08\x10\xF0\xFC", 5);
  std::ofstream(root_ / "e" / "quiet.sam", std::ios::binary) << quiet;
  SampleSlot& slot = g_song.samples[1];
  // The slot is filled by hand with a raw file used in place, so that file_name holds something
  // for the undo to bring back.
  slot.allocated = true;
  slot.name = "Quiet";
  slot.length = 5;
  slot.file_name = "E:\\QUIET.SAM";
  // Leaves the normalising as the one step that Ctrl+Z below can take back.
  ClearHistory();
  Answer("key Alt+N\nkey x\nkey Q\n");
  SampleManager();
  EXPECT_TRUE(slot.file_name.empty());
  std::string host;
  ASSERT_TRUE(dos::HostPath(g_song.extract_files[1].str(), host));
  std::ifstream in(host, std::ios::binary);
  // The loudest value is 16 in either direction, so 16 becomes 127 (7F), 8 becomes 63.5 and rounds
  // to 64 (40), -16 becomes -127 (81), and -4 becomes -31.75 and rounds to -32 (E0).
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            std::string("\x00\x40\x7F\x81\xE0", 5));  // 127 / 16 times
  std::ifstream kept(root_ / "e" / "quiet.sam", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), quiet);
  // The history outlives the manager: a new run can undo what the last one did. `slot` is a
  // reference, so it shows the restored values.
  Answer("key Ctrl+Z\nkey Q\n");
  SampleManager();
  EXPECT_EQ(slot.file_name, "E:\\QUIET.SAM");
  EXPECT_EQ(g_song.extract_files[1], "");
}

}  // namespace

namespace {

// A file dropped on the sample manager's window installs into the selected slot; a module
// dropped there is refused and the slot stays empty.
TEST_F(SoundInstall, DroppedFilesInstallIntoTheSelectedSlot) {
  fs::create_directories(root_ / "d" / "sounds");
  ASSERT_TRUE(sound_maker::Write(Host("d/sounds/Kick Drum.wav"), SoundSpec{}));
  // The y value is 54 for the first slot's row, two rows of 12 further down, and 4 more to land
  // inside the row: 82. The x and Enter after the drop answer the name question with an empty
  // name.
  Answer("click 300 " + std::to_string(54 + 12 * 2 + 4) + "\n"  // slot 3
         "drop " + Host("d/sounds/Kick Drum.wav") + "\nkey x\nkey Enter\n"
         "key Q\n");
  // This script clicks, so the mouse is detected before the manager starts.
  MouseAvailable = MouseDetect();
  SampleManager();
  EXPECT_EQ(input::RemainingScript(), "");
  EXPECT_TRUE(g_song.samples[3].allocated);
  EXPECT_GT(g_song.samples[3].length, 0);

  const fs::path demo = fs::path(TRAXEL_SOURCE_DIR) / "docs" / "demo" / "demo.mod";
  // The refusal takes one key, and Q then leaves; no name is asked for, as it is after a drop that
  // installs.
  Answer("drop " + demo.string() + "\nkey x\nkey Q\n");
  SampleManager();
  EXPECT_EQ(input::RemainingScript(), "");
  EXPECT_FALSE(g_song.samples[1].allocated) << "a module was installed as a sample";
}

}  // namespace
