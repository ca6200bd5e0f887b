// Installing sound files: each file is installed into a slot, the module saved, and libxmp's
// reading of the saved sample compared with what the conversion must give. Also the refusals
// (damaged files, too long and not cut) that leave the slot as it was, and the WAV out key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/input.h"
#include "screens/sample_install.h"
#include "song/module_files.h"
#include "tests/screens/editor_drives.h"
#include "tests/sound_files/sound_maker.h"
#include "tests/support/xmp_reader.h"

namespace fs = std::filesystem;
using sound_maker::SoundSpec;

namespace {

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
  void Answer(const std::string& script) { ASSERT_TRUE(input::LoadScriptText(script)); }
  // The name question and an empty name: the title or the file's name is taken.
  void InstallWithoutName(int slot, const std::string& dos_path) {
    Answer("key x\nkey Enter\n");
    InstallSample(slot, dos_path);
  }
  // libxmp's reading of the saved sample: its length and loop, and its data taken from the
  // file itself (libxmp changes the bytes after a loop's end for its own playing).
  XmpSample Saved(int slot) {
    EXPECT_EQ(SaveModule("D:\\OUT.MOD"), "D:\\OUT.MOD");
    const XmpModule module = ReadWithXmp(Host("d/out.mod"));
    EXPECT_TRUE(module.loaded);
    XmpSample sample = module.samples.at(static_cast<size_t>(slot - 1));
    std::ifstream in(Host("d/out.mod"), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    size_t at = 1084 + 1024 * static_cast<size_t>(module.patterns);
    for (int before = 1; before < slot; ++before) at += 2 * static_cast<size_t>(g_song.samples[before].length / 2);
    sample.data = bytes.substr(at, static_cast<size_t>(sample.length));
    return sample;
  }
  std::vector<std::string> SampleFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_ / "e")) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".sam") || name.ends_with(".$$$")) names.push_back(name);
    }
    return names;
  }
};

struct SoundCase {
  const char* file;
  SoundSpec recipe;
  bool resampled;
  int loop_start_words, loop_end_words;  // loop_end: start + length
  const char* name;
};
void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.file; }

class SoundFiles : public SoundInstall, public testing::WithParamInterface<SoundCase> {};

TEST_P(SoundFiles, ConvertToEightBitMonoAtTheSampleRateAndSaveWithTheirLoop) {
  const SoundCase& c = GetParam();
  ASSERT_TRUE(sound_maker::Write(Host("e/") + c.file, c.recipe));
  if (std::string(c.file).ends_with(".svx")) {
    ASSERT_TRUE(sound_maker::SetSvxRepeat(Host("e/") + c.file, 600, 400));
  }
  if (std::string(c.file).ends_with(".aif")) {
    ASSERT_TRUE(sound_maker::AddAiffLoop(Host("e/") + c.file, 400, 1600));
  }
  InstallWithoutName(4, "E:\\" + std::string(c.file));
  const SampleSlot& slot = g_song.samples[4];
  ASSERT_TRUE(slot.allocated);
  EXPECT_EQ(slot.name, c.name);
  EXPECT_EQ(slot.loop_start, c.loop_start_words);
  EXPECT_EQ(slot.loop_end, c.loop_end_words);

  const std::vector<int> expected = c.resampled ? sound_maker::ExpectedResampled(c.recipe)
                                                : sound_maker::ExpectedKept(c.recipe);
  EXPECT_LE(std::abs(slot.length - static_cast<int>(expected.size())), 1);
  const XmpSample saved = Saved(4);
  EXPECT_EQ(saved.length, slot.length / 2 * 2);
  ASSERT_EQ(saved.data.size(), static_cast<size_t>(saved.length));
  int worst = 0;
  for (size_t i = 0; i < saved.data.size() && i < expected.size(); ++i) {
    worst = std::max(worst, std::abs(static_cast<int8_t>(saved.data[i]) - expected[i]));
  }
  EXPECT_LE(worst, 1);
  EXPECT_EQ(saved.looped, c.loop_end_words > c.loop_start_words);
  if (saved.looped) {
    EXPECT_EQ(saved.loop_start, 2 * c.loop_start_words);
    EXPECT_EQ(saved.loop_end, 2 * c.loop_end_words);
  }
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

INSTANTIATE_TEST_SUITE_P(
    Table, SoundFiles,
    testing::Values(
        // 22,050 frames at 44.1 kHz become 8,287; the loop 4,410..13,230 becomes 1,657..4,972.
        SoundCase{"stereo.wav", {kWav16, 44100, 2, 22050, 4410, 13230, "Grand Piano"}, true,
                  828, 2486, "Grand Piano"},
        SoundCase{"mono8k.wav", {SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 3001}, false, 0, 0,
                  "MONO8K"},
        SoundCase{"deep.aif", {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 11025, 1, 2000}, false, 200,
                  800, "DEEP"},
        SoundCase{"tone.flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 16574, 1, 2000}, false, 0, 0,
                  "TONE"},
        // libsndfile names an 8SVX file after itself in its NAME chunk.
        SoundCase{"drum.svx", {SF_FORMAT_SVX | SF_FORMAT_PCM_S8, 8000, 1, 1000}, false, 300,
                  500, "drum.svx"}),
    [](const testing::TestParamInfo<SoundCase>& info) {
      std::string name = info.param.file;
      return name.substr(0, name.find('.'));
    });

TEST_F(SoundInstall, OggVorbisIsDecodedAndResampled) {
  const SoundSpec recipe{SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 11025};
  ASSERT_TRUE(sound_maker::Write(Host("e/tone.ogg"), recipe));
  InstallWithoutName(1, "E:\\TONE.OGG");
  ASSERT_TRUE(g_song.samples[1].allocated);
  const std::vector<int> expected = sound_maker::ExpectedResampled(recipe);
  EXPECT_LE(std::abs(g_song.samples[1].length - static_cast<int>(expected.size())), 1);
  const XmpSample saved = Saved(1);
  // A lossy codec: close to the tone, not exact; away from the ends, where it fades in and out.
  int worst = 0;
  for (size_t i = 200; i + 200 < expected.size(); ++i) {
    worst = std::max(worst, std::abs(static_cast<int8_t>(saved.data.at(i)) - expected[i]));
  }
  EXPECT_LE(worst, 3);
}

TEST_F(SoundInstall, ConvertedSampleIsAnOrdinarySampleFileThatWipingDeletes) {
  ASSERT_TRUE(sound_maker::Write(Host("e/piano.wav"), {kWav16, 8000, 1, 500}));
  g_settings.delete_all_temps = true;
  InstallWithoutName(2, "E:\\PIANO.WAV");
  EXPECT_EQ(g_song.extract_files[2], "E:\\PIANO.SAM");
  EXPECT_TRUE(g_song.samples[2].file_name.empty());
  EXPECT_EQ(fs::file_size(root_ / "e" / "piano.sam"), 500u);
  // A second one does not overwrite the first sample file.
  InstallWithoutName(3, "E:\\PIANO.WAV");
  EXPECT_NE(g_song.extract_files[3], "E:\\PIANO.SAM");
  EXPECT_EQ(SampleFiles().size(), 2u);
  WipeSample(2);
  EXPECT_FALSE(fs::exists(root_ / "e" / "piano.sam"));
  EXPECT_TRUE(fs::exists(root_ / "e" / "piano.wav"));
}

TEST_F(SoundInstall, RawFilesWithASoundNameAreInstalledAsBefore) {
  // The second looks like MPEG frames, which libsndfile probes and turns down.
  std::string frames;
  while (frames.size() < 4000) frames += std::string("\xFF\xFB\x90\x00", 4);
  for (const std::string& bytes : {std::string("only raw sample bytes here"), frames}) {
    std::ofstream(root_ / "e" / "fake.wav", std::ios::binary) << bytes;
    Answer("key x\ntext Fake\nkey Enter\n");
    InstallSample(6, "E:\\FAKE.WAV");
    ASSERT_TRUE(g_song.samples[6].allocated);
    EXPECT_EQ(g_song.samples[6].length, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(g_song.samples[6].file_name, "E:\\FAKE.WAV");
    EXPECT_EQ(g_song.extract_files[6], "*");
    WipeSample(6);
  }
}

TEST_F(SoundInstall, DamagedSoundFileIsRefusedAndTheSlotStaysAsItWas) {
  ASSERT_TRUE(sound_maker::Write(Host("e/old.wav"), {kWav16, 8000, 1, 500}));
  InstallWithoutName(5, "E:\\OLD.WAV");
  ASSERT_TRUE(g_song.samples[5].allocated);
  const std::string whole = [&] {
    std::ifstream in(root_ / "e" / "old.wav", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  for (const size_t cut : {20u, 44u}) {  // inside the format chunk; before the data chunk
    std::ofstream(root_ / "e" / "cut.wav", std::ios::binary) << whole.substr(0, cut);
    Answer("key y\nkey x\nkey Q\n");  // replace it: yes; the message takes one key
    InstallSample(5, "E:\\CUT.WAV");
    EXPECT_EQ(input::RemainingScript(), "key Q\n");
    EXPECT_TRUE(g_song.samples[5].allocated);
    EXPECT_EQ(g_song.samples[5].name, "OLD");
    EXPECT_EQ(g_song.samples[5].length, 500);
    EXPECT_EQ(SampleFiles().size(), 1u);  // nothing written
  }
}

TEST_F(SoundInstall, TooLongAfterConversionIsCutOnYesAndLeftOnNo) {
  const SoundSpec recipe{SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 16574, 1, 150000, 100000, 149000};
  ASSERT_TRUE(sound_maker::Write(Host("e/long.wav"), recipe));
  Answer("key x\nkey n\n");  // any other key is asked again
  InstallSample(7, "E:\\LONG.WAV");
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

TEST_F(SoundInstall, WavOutWritesTheSlotBesideTheModulesAndAsksBeforeReplacing) {
  const SoundSpec recipe{SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 8000, 1, 3000, 1000, 2000};
  ASSERT_TRUE(sound_maker::Write(Host("e/loop.wav"), recipe));
  Answer("key x\ntext Soft Bass!\nkey Enter\n");
  InstallSample(9, "E:\\LOOP.WAV");
  Answer("key x\n");  // the message that says where it went
  WriteSampleWav(9);
  SF_INFO info{};
  SNDFILE* file = sf_open(Host("d/softbass.wav").c_str(), SFM_READ, &info);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(info.samplerate, 16574);
  EXPECT_EQ(info.channels, 1);
  EXPECT_EQ(info.frames, 3000);
  std::vector<short> frames(3000);
  EXPECT_EQ(sf_readf_short(file, frames.data(), 3000), 3000);
  SF_INSTRUMENT instrument{};
  ASSERT_EQ(sf_command(file, SFC_GET_INSTRUMENT, &instrument, sizeof instrument), SF_TRUE);
  sf_close(file);
  const std::vector<int> expected = sound_maker::ExpectedKept(recipe);
  for (size_t i = 0; i < frames.size(); ++i) ASSERT_EQ(frames[i] / 256, expected[i]) << i;
  EXPECT_EQ(instrument.loop_count, 1);
  EXPECT_EQ(instrument.loops[0].start, 1000u);
  EXPECT_EQ(instrument.loops[0].end, 2000u);

  std::ofstream(root_ / "d" / "softbass.wav", std::ios::binary) << "keep me";
  Answer("key x\nkey n\n");
  WriteSampleWav(9);
  EXPECT_EQ(fs::file_size(root_ / "d" / "softbass.wav"), 7u);
  Answer("key y\nkey x\n");
  WriteSampleWav(9);
  EXPECT_GT(fs::file_size(root_ / "d" / "softbass.wav"), 3000u);
}

}  // namespace
