// Reading sound files through the DOS layer: lengths counted by decoding (also where the file
// states none or a wrong one), MPEG taken only by name or tag, every rate brought to the sample
// rate, levels above full scale scaled instead of clipped, the channel choice, normalising, and
// names in ASCII.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "sound_files/sound_files.h"
#include "tests/sound_files/sound_maker.h"
#include "tests/support/temp_drive.h"

namespace {

using sound::SoundKind;

class SoundFiles : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(drive_.Ready()); }
  SoundKind Decode(const std::string& name, sound::DecodedSound& sound, std::string& reason,
                   int32_t limit = 131070) {
    dos::FileHandle handle = dos::kNoFile;
    EXPECT_EQ(dos::OpenFile(drive_.Dos(name), handle), dos::kOk);
    const SoundKind kind = sound::DecodeSoundFile(handle, name, limit, sound, reason);
    dos::CloseFile(handle);
    return kind;
  }
  // Decoded and converted with the channel given.
  sound::SoundSample Convert(const std::string& name, sound::Channels channels) {
    sound::DecodedSound decoded;
    std::string reason;
    sound::SoundSample sample;
    EXPECT_EQ(Decode(name, decoded, reason), SoundKind::kSound) << reason;
    EXPECT_TRUE(sound::ConvertSound(decoded, channels, 131070, sample, reason)) << reason;
    return sample;
  }
  std::string Host(const std::string& name) { return drive_.HostPath(name); }
  TempDrive drive_;
};

using sound_maker::WriteTone;

double Hertz(const std::vector<int8_t>& data) { return sound_maker::Hertz(data, 16574); }

TEST_F(SoundFiles, LongFileKeepsTheLimitAndKnowsItsWholeLength) {
  // 400,000 frames at 44.1 kHz are 150,331 at 16,574 Hz; the loop lies past the limit.
  const sound_maker::SoundSpec recipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 400000,
                                      360000, 390000};
  ASSERT_TRUE(sound_maker::Write(Host("long.wav"), recipe));
  sound::DecodedSound decoded;
  std::string reason;
  ASSERT_EQ(Decode("LONG.WAV", decoded, reason), SoundKind::kSound);
  EXPECT_NEAR(static_cast<double>(decoded.full_length), 150331, 1);
  EXPECT_NEAR(static_cast<double>(decoded.loop_start), 135298, 1);
  EXPECT_NEAR(static_cast<double>(decoded.loop_end), 146573, 1);
  EXPECT_LT(decoded.frames.size(), 400000u);  // only what the kept part comes from
  sound::SoundSample sample;
  ASSERT_TRUE(sound::ConvertSound(decoded, sound::Channels::kMix, 131070, sample, reason));
  EXPECT_EQ(sample.data.size(), 131070u);
}

// A streamed FLAC states no length (its total-samples field is 0); the length is counted.
TEST_F(SoundFiles, FlacWithoutALengthIsCountedByDecoding) {
  ASSERT_TRUE(WriteTone(Host("stream.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 480000,
                        440, 0.5));
  ASSERT_TRUE(sound_maker::ForgetFlacLength(Host("stream.flac")));
  sound::DecodedSound decoded;
  std::string reason;
  ASSERT_EQ(Decode("STREAM~1.FLA", decoded, reason), SoundKind::kSound) << reason;
  EXPECT_EQ(decoded.full_length, 165740);  // 480,000 frames at 48 kHz
}

// The same MPEG bytes are a sound file by the name *.MP3 or an ID3 tag, raw bytes otherwise.
TEST_F(SoundFiles, MpegIsASoundFileByItsNameOrItsTag) {
  if (!WriteTone(Host("tone.mp3"), SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 44100,
                 440, 0.5)) {
    GTEST_SKIP() << "this machine's libsndfile writes no MP3, so there is no file to read";
  }
  std::ifstream in(Host("tone.mp3"), std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  ASSERT_NE(bytes.compare(0, 3, "ID3"), 0);  // untagged
  std::ofstream(Host("tone.raw"), std::ios::binary) << bytes;
  // An ID3v2.3 tag of 21 bytes: one TIT2 frame, the title in Latin-1.
  std::ofstream(Host("tagged.raw"), std::ios::binary)
      << std::string("ID3\3\0\0\0\0\0\x15", 10)
      << std::string("TIT2\0\0\0\x0b\0\0\0\xDC" "ber Bass", 21) << bytes;
  sound::DecodedSound decoded;
  std::string reason;
  ASSERT_EQ(Decode("TONE.MP3", decoded, reason), SoundKind::kSound) << reason;
  EXPECT_NEAR(static_cast<double>(decoded.full_length), 16574, 1152 * 16574 / 44100);
  EXPECT_EQ(Decode("TONE.RAW", decoded, reason), SoundKind::kNotSound);
  EXPECT_EQ(Decode("TAGGED.RAW", decoded, reason), SoundKind::kSound);
  EXPECT_EQ(decoded.title, "Uber Bass");
}

class Rates : public SoundFiles, public testing::WithParamInterface<int> {};

// Every rate, below the sample rate too, comes out at 16,574 Hz: the tone keeps its pitch.
TEST_P(Rates, EveryRatePlaysAtItsPitch) {
  const int rate = GetParam();
  ASSERT_TRUE(WriteTone(Host("tone.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, rate, rate / 2, 440,
                        0.5));
  const sound::SoundSample sample = Convert("TONE.WAV", sound::Channels::kMix);
  EXPECT_NEAR(static_cast<double>(sample.data.size()), 16574 / 2.0, 2);
  EXPECT_NEAR(Hertz(sample.data), 440, 0.5);
  EXPECT_EQ(sample.gain_db, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Rates, testing::Values(8000, 11025, 16574, 22050, 96000));

TEST_F(SoundFiles, RatesTheConverterCannotReachAndEmptyFilesAreRefusedPlainly) {
  ASSERT_TRUE(WriteTone(Host("low.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 50, 100, 5, 0.5));
  ASSERT_TRUE(sound_maker::Write(Host("empty.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0}));
  sound::DecodedSound decoded;
  std::string reason;
  EXPECT_EQ(Decode("LOW.WAV", decoded, reason), SoundKind::kDamaged);
  EXPECT_EQ(reason, "the rate is out of range");
  EXPECT_EQ(Decode("EMPTY.WAV", decoded, reason), SoundKind::kDamaged);
  EXPECT_EQ(reason, "the file holds no sound");
}

// Cut inside their headers: libsndfile refuses them, and the reason says where reading stopped.
TEST_F(SoundFiles, DamagedFilesAreRefusedInPlainWords) {
  ASSERT_TRUE(sound_maker::Write(Host("whole.ogg"), {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 22050, 1, 11025}));
  ASSERT_TRUE(sound_maker::Write(Host("whole.wav"), {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 500}));
  for (const auto& [whole, cut] : {std::pair{"whole.ogg", 300}, std::pair{"whole.wav", 20}}) {
    std::ifstream in(Host(whole), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::ofstream(Host("cut.snd"), std::ios::binary) << bytes.substr(0, static_cast<size_t>(cut));
    sound::DecodedSound decoded;
    std::string reason;
    EXPECT_EQ(Decode("CUT.SND", decoded, reason), SoundKind::kDamaged) << whole;
    EXPECT_EQ(reason, "the file is damaged at byte " + std::to_string(cut)) << whole;
  }
}

// An 8SVX file whose last chunk states a length reaching to the end of the 32-bit range: the
// chunk walk stops at the end of the file and the sound, its repeat part and name still come in.
TEST_F(SoundFiles, SvxChunkLengthPastTheFileIsStepPastSafely) {
  ASSERT_TRUE(WriteTone(Host("bad.svx"), SF_FORMAT_SVX | SF_FORMAT_PCM_S8, 16574, 64, 440, 0.5));
  ASSERT_TRUE(sound_maker::SetSvxRepeat(Host("bad.svx"), 16, 32));
  std::ifstream in(Host("bad.svx"), std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  in.close();
  const auto at = static_cast<uint32_t>(bytes.size());
  for (const uint32_t length : {0x7FFFFFFFu - at - 9, 0x7FFFFFFFu - at - 8, 0xFFFFFFFFu}) {
    SCOPED_TRACE(length);
    std::string chunk = "JUNK";
    for (int shift = 24; shift >= 0; shift -= 8) chunk += static_cast<char>(length >> shift);
    std::ofstream(Host("bad.svx"), std::ios::binary) << bytes + chunk;
    sound::DecodedSound decoded;
    std::string reason;
    ASSERT_EQ(Decode("BAD.SVX", decoded, reason), SoundKind::kSound) << reason;
    EXPECT_EQ(decoded.loop_start, 16);
    EXPECT_EQ(decoded.loop_end, 48);
    EXPECT_EQ(decoded.title, "bad.svx");  // the NAME chunk libsndfile writes
  }
}

// +6 dBFS in a float file: scaled by -6 dB to a whole sine, where clipping cut its tops flat.
TEST_F(SoundFiles, FloatAboveFullScaleIsScaledToFitNotClipped) {
  ASSERT_TRUE(WriteTone(Host("hot.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 16574, 16574, 440,
                        2.0));
  const sound::SoundSample sample = Convert("HOT.WAV", sound::Channels::kMix);
  EXPECT_NEAR(sample.gain_db, -6.02, 0.01);
  int at_limits = 0, worst = 0;
  for (size_t i = 0; i < sample.data.size(); ++i) {
    const double expected = std::clamp(std::nearbyint(128 * std::sin(2 * M_PI * 440 * i / 16574.0)), -128.0, 127.0);
    worst = std::max(worst, static_cast<int>(std::fabs(sample.data[i] - expected)));
    at_limits += sample.data[i] == 127 || sample.data[i] == -128;
  }
  EXPECT_LE(worst, 1);
  EXPECT_LT(at_limits, static_cast<int>(sample.data.size()) / 5);  // clipped: 66 %
}

struct SidesCase {
  const char* label;
  std::vector<double> sides;
  bool differ, cancels;
  sound::Channels channels;
  double level;  // the peak of the result, of full scale
};
void PrintTo(const SidesCase& c, std::ostream* out) { *out << c.label; }

class Sides : public SoundFiles, public testing::WithParamInterface<SidesCase> {};

TEST_P(Sides, ChannelsAreComparedAndTheChosenOneTaken) {
  const SidesCase& c = GetParam();
  ASSERT_TRUE(WriteTone(Host("sides.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 16574, 4000, 440,
                        0.8, c.sides));
  sound::DecodedSound decoded;
  std::string reason;
  ASSERT_EQ(Decode("SIDES.WAV", decoded, reason), SoundKind::kSound);
  const sound::ChannelLevels levels = sound::CompareChannels(decoded);
  EXPECT_EQ(levels.differ, c.differ);
  EXPECT_EQ(levels.mix_cancels, c.cancels);
  const sound::SoundSample sample = Convert("SIDES.WAV", c.channels);
  int peak = 0;
  for (int8_t v : sample.data) peak = std::max(peak, std::abs(static_cast<int>(v)));
  EXPECT_NEAR(peak / 128.0, c.level, 0.01);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Sides,
    testing::Values(SidesCase{"same", {1, 1}, false, false, sound::Channels::kMix, 0.8},
                    SidesCase{"left_only_mixed", {1, 0}, true, false, sound::Channels::kMix, 0.4},
                    SidesCase{"left_only_left", {1, 0}, true, false, sound::Channels::kLeft, 0.8},
                    SidesCase{"left_only_right", {1, 0}, true, false, sound::Channels::kRight, 0},
                    SidesCase{"opposed_mixed", {1, -1}, true, true, sound::Channels::kMix, 0},
                    SidesCase{"opposed_right", {1, -1}, true, true, sound::Channels::kRight, 0.8}),
    [](const testing::TestParamInfo<SidesCase>& info) { return std::string(info.param.label); });

TEST(Normalise, ScalesThePeakToFullScale) {
  std::vector<int8_t> quiet = {0, 16, 32, -20, -8};
  double gain_db = 0;
  ASSERT_TRUE(sound::Normalise(quiet, gain_db));
  EXPECT_EQ(quiet, (std::vector<int8_t>{0, 64, 127, -79, -32}));  // 127 / 32 times
  EXPECT_NEAR(gain_db, 11.97, 0.01);
  std::vector<int8_t> low = {0, 10, -64};  // the negative side limits: 128 / 64
  ASSERT_TRUE(sound::Normalise(low, gain_db));
  EXPECT_EQ(low, (std::vector<int8_t>{0, 20, -128}));
  std::vector<int8_t> full = {0, 127, -3};
  std::vector<int8_t> silent = {0, 0};
  EXPECT_FALSE(sound::Normalise(full, gain_db));
  EXPECT_FALSE(sound::Normalise(silent, gain_db));
}

TEST(AsciiText, LettersBecomeTheirNearestAsciiAndTheRestGoes) {
  const std::pair<std::string, std::string> cases[] = {
      {"\xC3\x9C" "ber Bass", "Uber Bass"},      // UTF-8 Ü
      {"\xDC" "ber", "Uber"},                    // Latin-1 Ü
      {"Stra\xC3\x9F" "e", "Strasse"},
      {"U\xCC\x88" "ber", "Uber"},               // U and a combining diaeresis
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "Lodz"},  // Łódź
      {"Rock \xE2\x80\x99n\xE2\x80\x99 Roll \xE2\x80\x93 Take 2", "Rock 'n' Roll - Take 2"},
      {"\xE6\x97\xA5\xE6\x9C\xAC Drum", "Drum"},  // no letters near
      {"  tab\there\x7F  ", "tabhere"},
  };
  for (const auto& [text, ascii] : cases) EXPECT_EQ(sound::AsciiText(text), ascii) << text;
}

}  // namespace
