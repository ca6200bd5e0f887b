// Reading sound files through the DOS layer: the length a long file converts to is known
// although only the limit is kept, and a sound file without sound is refused.
#include <gtest/gtest.h>

#include "sound_files/sound_files.h"
#include "tests/sound_files/sound_maker.h"
#include "tests/support/temp_drive.h"

namespace {

sound::SoundKind Read(const TempDrive& drive, const std::string& name, int32_t limit,
                      sound::SoundSample& sound, std::string& reason) {
  dos::FileHandle handle = dos::kNoFile;
  EXPECT_EQ(dos::OpenFile(drive.Dos(name), handle), dos::kOk);
  const sound::SoundKind kind = sound::ReadSoundFile(handle, limit, sound, reason);
  dos::CloseFile(handle);
  return kind;
}

TEST(SoundFiles, LongFileKeepsTheLimitAndKnowsItsWholeLength) {
  TempDrive drive;
  ASSERT_TRUE(drive.Ready());
  // 400,000 frames at 44.1 kHz are 150,331 at 16,574 Hz; the loop lies past the limit.
  const sound_maker::SoundSpec recipe{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 1, 400000,
                                    360000, 390000};
  ASSERT_TRUE(sound_maker::Write(drive.HostPath("long.wav"), recipe));
  sound::SoundSample sound;
  std::string reason;
  ASSERT_EQ(Read(drive, "LONG.WAV", 131070, sound, reason), sound::SoundKind::kSound);
  EXPECT_EQ(sound.data.size(), 131070u);
  EXPECT_NEAR(static_cast<double>(sound.full_length), 150331, 1);
  EXPECT_NEAR(static_cast<double>(sound.loop_start), 135298, 1);
  EXPECT_NEAR(static_cast<double>(sound.loop_end), 146573, 1);
}

TEST(SoundFiles, FileWithoutSoundIsDamagedWithAReason) {
  TempDrive drive;
  ASSERT_TRUE(drive.Ready());
  ASSERT_TRUE(sound_maker::Write(drive.HostPath("empty.wav"),
                                 {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 0}));
  sound::SoundSample sound;
  std::string reason;
  EXPECT_EQ(Read(drive, "EMPTY.WAV", 131070, sound, reason), sound::SoundKind::kDamaged);
  EXPECT_FALSE(reason.empty());
}

}  // namespace
