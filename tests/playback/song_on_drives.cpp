/*
 * Builds small module files in memory, puts one on the test's D: drive for the editor to load, and
 * renders audio for comparison. A test chains the builder's calls, hands the resulting bytes to
 * LoadSong, then compares a player's output with the library's own render of the same bytes. Both
 * renders return interleaved stereo cut to the frames really delivered, so their sizes show where
 * each one ended.
 */
#include "tests/playback/song_on_drives.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "playback/engine.h"
#include "song/module_files.h"
#include "song/song.h"

namespace playback_test {

namespace {

// Title 20 bytes, 31 sample records of 30, order count, restart byte, 128 order entries and the
// 4-byte tag: 20 + 930 + 2 + 128 + 4.
constexpr std::size_t kHeaderBytes = 1084;
// 64 rows of 4 tracks at 4 bytes a cell.
constexpr std::size_t kPatternBytes = 1024;

// High byte first, as the module format stores its words.
void Put16(std::string& bytes, std::size_t at, int value) {
  bytes[at] = static_cast<char>(value >> 8);
  bytes[at + 1] = static_cast<char>(value & 0xFF);
}

}  // namespace

// Patterns start zeroed, so every cell is empty; until Order is called, the patterns play once
// each in number order.
ModuleBytes::ModuleBytes(int patterns)
    : header_(kHeaderBytes + kPatternBytes * static_cast<std::size_t>(patterns), '\0') {
  std::copy_n("playback test", 13, header_.begin());
  header_[951] = 127;
  std::copy_n("M.K.", 4, header_.begin() + 1080);
  std::vector<int> order;
  for (int k = 0; k < patterns; ++k) order.push_back(k);
  Order(order);
}

// Sample data is appended in call order while the format finds it by slot order, so call this once
// per slot, lowest slot first. Lengths are stored in words: 2000 bytes become 1000.
ModuleBytes& ModuleBytes::Sample(int slot, int length_bytes, int half_period, int amplitude,
                                 bool looped) {
  const std::size_t at = 20 + 30 * static_cast<std::size_t>(slot - 1);
  header_[at] = static_cast<char>('a' + slot - 1);
  Put16(header_, at + 22, length_bytes / 2);
  header_[at + 25] = 64;
  Put16(header_, at + 26, 0);
  // A loop length of one word means the sample does not loop.
  Put16(header_, at + 28, looped ? length_bytes / 2 : 1);
  for (int i = 0; i < length_bytes; ++i) {
    samples_ += static_cast<char>((i / half_period) % 2 ? amplitude : -amplitude);
  }
  return *this;
}

// Replaces the whole order; at most 128 entries fit before the tag.
ModuleBytes& ModuleBytes::Order(const std::vector<int>& patterns) {
  header_[950] = static_cast<char>(patterns.size());
  std::fill(header_.begin() + 952, header_.begin() + 1080, '\0');
  for (std::size_t k = 0; k < patterns.size(); ++k) header_[952 + k] = static_cast<char>(patterns[k]);
  return *this;
}

// Overwrites all four bytes of the cell. Sample 1, period 428 (0x1AC), effect 0xF with parameter 4
// gives 01 AC 1F 04: the sample number is split between the high nibbles of bytes 0 and 2.
ModuleBytes& ModuleBytes::Cell(int pattern, int row, int track, int sample, int period,
                               int effect, int parameter) {
  const std::size_t at = kHeaderBytes + kPatternBytes * static_cast<std::size_t>(pattern) +
                         16 * static_cast<std::size_t>(row) + 4 * static_cast<std::size_t>(track);
  header_[at] = static_cast<char>((sample & 0xF0) | (period >> 8));
  header_[at + 1] = static_cast<char>(period & 0xFF);
  header_[at + 2] = static_cast<char>(((sample & 0x0F) << 4) | effect);
  header_[at + 3] = static_cast<char>(parameter);
  return *this;
}

std::string ModuleBytes::bytes() const { return header_ + samples_; }

Frames LibraryRender(const std::string& module_bytes, std::size_t most_frames) {
  openmpt_module* module = openmpt_module_create_from_memory2(
      module_bytes.data(), module_bytes.size(), openmpt_log_func_silent, nullptr, nullptr, nullptr,
      nullptr, nullptr, nullptr);
  EXPECT_NE(module, nullptr);
  if (module == nullptr) return {};
  // Dither noise would blur a comparison that allows a difference of only 1.
  openmpt_module_ctl_set_integer(module, "dither", 0);
  Frames frames(2 * most_frames);
  std::size_t done = 0;
  while (done < most_frames) {
    const std::size_t got = openmpt_module_read_interleaved_stereo(
        module, kRate, std::min<std::size_t>(4096, most_frames - done), frames.data() + 2 * done);
    if (got == 0) break;
    done += got;
  }
  openmpt_module_destroy(module);
  frames.resize(2 * done);
  return frames;
}

Frames PlayerRender(engine::Player& player, std::size_t most_frames, std::size_t piece) {
  Frames frames(2 * most_frames);
  std::size_t done = 0;
  while (done < most_frames) {
    const std::size_t got =
        player.Render(frames.data() + 2 * done, std::min(piece, most_frames - done));
    done += got;
    if (got == 0) break;
  }
  frames.resize(2 * done);
  return frames;
}

// Both renders must hold count frames past their starts; the samples widen to int before
// subtracting, so the difference cannot overflow.
int MostApart(const Frames& a, std::size_t a_start, const Frames& b, std::size_t b_start,
              std::size_t count) {
  int most = 0;
  for (std::size_t k = 0; k < 2 * count; ++k) {
    most = std::max(most, std::abs(a[2 * a_start + k] - b[2 * b_start + k]));
  }
  return most;
}

double Rms(const Frames& frames, int channel) {
  double sum = 0;
  for (std::size_t k = static_cast<std::size_t>(channel); k < frames.size(); k += 2) {
    sum += static_cast<double>(frames[k]) * frames[k];
  }
  return frames.empty() ? 0 : std::sqrt(sum / static_cast<double>(FrameCount(frames)));
}

std::string ReadHost(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The temporary stream closes at the end of its statement, so the file is complete before it is
// loaded.
void SongOnDrives::LoadSong(const std::string& bytes) {
  std::ofstream(root_ / "d" / "song.mod", std::ios::binary) << bytes;
  ASSERT_TRUE(LoadModule("D:\\SONG.MOD"));
  g_song.loaded = true;
}

std::string SongOnDrives::Saved() {
  std::vector<uint8_t> bytes;
  std::string failed;
  EXPECT_TRUE(SaveModuleToMemory(bytes, failed));
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace playback_test
