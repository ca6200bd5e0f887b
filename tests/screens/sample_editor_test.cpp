// The sample editor through the sample manager, headless with a script: each operation's
// bytes and loop as the slot's new sample file, compared with the operation done here; undo
// and redo of each; the user's file left byte for byte; refusals; the picture of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "history/history.h"
#include "platform/input.h"
#include "sample_editor/wave_edits.h"
#include "screens/screens.h"
#include "song/song.h"
#include "tests/screens/editor_drives.h"
#include "tests/support/golden.h"
#include "ui/events.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<int8_t>;

// A sine of 10 bytes a turn, its loudness rising and falling once over the sample.
Bytes SineBytes(int size) {
  Bytes bytes(size);
  for (int k = 0; k < size; ++k) {
    const double envelope = std::sin(3.14159265 * k / size);
    bytes[k] = static_cast<int8_t>(std::lround(100 * envelope * std::sin(k * 0.628)));
  }
  return bytes;
}

std::string Repeat(const std::string& line, int times) {
  std::string lines;
  for (int i = 0; i < times; ++i) lines += line;
  return lines;
}

class SampleEditorScreen : public EditorOnDrives {
 protected:
  // Slot 1 holds the user's file WAVE.SAM, looped over bytes 8..39.
  void SetUp() override {
    EditorOnDrives::SetUp();
    Install(SineBytes(64), 4, 20);
  }

  void Install(const Bytes& bytes, int32_t loop_start_words, int32_t loop_end_words) {
    original_ = bytes;
    WriteUserFile(bytes);
    SampleSlot& slot = g_song.samples[1];
    slot.allocated = true;
    slot.name = "Wave";
    slot.picture = 7;
    slot.volume = 64;
    slot.length = static_cast<int32_t>(bytes.size());
    slot.file_name = "E:\\WAVE.SAM";
    slot.loop_start = loop_start_words;
    slot.loop_end = loop_end_words;
    ClearHistory();
  }

  void WriteUserFile(const Bytes& bytes) {
    std::ofstream(root_ / "e" / "wave.sam", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // The sample manager with the editor opened on slot 1, the keys typed there, then back.
  void Edit(const std::string& keys) {
    ASSERT_TRUE(input::LoadScriptText("key V\n" + keys + "key Esc\nkey Q\n"));
    MouseAvailable = MouseDetect();
    SampleManager();
    EXPECT_EQ(input::RemainingScript(), "");
  }

  static Bytes SlotBytes() {
    const SampleSlot& slot = g_song.samples[1];
    const std::string source =
        slot.file_name.empty() ? g_song.extract_files[1].str() : slot.file_name.str();
    std::string host;
    EXPECT_TRUE(dos::HostPath(source, host)) << source;
    std::ifstream in(host, std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    return Bytes(all.begin(), all.begin() + std::min<size_t>(all.size(), slot.length));
  }

  Bytes UserFile() const {
    std::ifstream in(root_ / "e" / "wave.sam", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), {}};
    return Bytes(all.begin(), all.end());
  }

  // The slot as a wave, loop in bytes.
  static void ExpectSlot(const wave::Wave& expected) {
    const SampleSlot& slot = g_song.samples[1];
    EXPECT_EQ(SlotBytes(), expected.bytes);
    EXPECT_EQ(slot.length, expected.Size());
    if (expected.Looped()) {
      EXPECT_EQ(2 * slot.loop_start, expected.loop_start);
      EXPECT_EQ(2 * slot.loop_end, expected.loop_end);
    } else {
      EXPECT_LE(slot.loop_end - slot.loop_start, 1);
    }
  }

  Bytes original_;
};

struct EditCase {
  const char* what;
  std::string keys;
  std::function<void(wave::Wave&)> operation;
};

// Shift+Right steps one byte while the whole 64-byte sample is shown.
std::string Select(int bytes) { return Repeat("key Shift+Right\n", bytes); }

TEST_F(SampleEditorScreen, EachOperationIsTheSlotsNewSampleAndOneUndoStep) {
  Bytes clip;
  const std::vector<EditCase> cases = {
      {"reverse all", "key R\n", [](wave::Wave& w) { wave::Reverse(w, {}); }},
      {"cut the start", Select(8) + "key Ctrl+X\n",
       [&](wave::Wave& w) { wave::Cut(w, {0, 8}, clip); }},
      {"copy and paste", Select(4) + "key Ctrl+C\nkey Ctrl+V\n",
       [](wave::Wave& w) { wave::Paste(w, 4, Bytes(w.bytes.begin(), w.bytes.begin() + 4)); }},
      {"silence", Select(6) + "key Del\n", [](wave::Wave& w) { wave::Silence(w, {0, 6}); }},
      {"crop", Select(30) + "key C\n", [](wave::Wave& w) { wave::Crop(w, {0, 30}); }},
      {"normalise", "key N\n", [](wave::Wave& w) { wave::Normalise(w, {}); }},
      {"fade in", Select(20) + "key I\n", [](wave::Wave& w) { wave::FadeIn(w, {0, 20}); }},
      {"fade out", "key Ctrl+A\nkey O\n", [](wave::Wave& w) { wave::FadeOut(w, {}); }},
      {"1 dB up", "key U\n", [](wave::Wave& w) { wave::Volume(w, {}, wave::Step::kUp); }},
      {"1 dB down", "key D\n", [](wave::Wave& w) { wave::Volume(w, {}, wave::Step::kDown); }},
      {"halve rate", "key H\n", [](wave::Wave& w) { wave::HalveRate(w, {}); }},
      {"double rate", "key 2\n", [](wave::Wave& w) { wave::DoubleRate(w, {}); }},
      {"loop the selection", Select(13) + "key L\n",
       [](wave::Wave& w) { wave::LoopSelection(w, {0, 13}); }},
      {"no loop", "key K\n", [](wave::Wave& w) { wave::ClearLoop(w); }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    const wave::Wave before{original_, 8, 40};
    wave::Wave after = before;
    c.operation(after);
    Edit(c.keys);
    ExpectSlot(after);
    EXPECT_EQ(g_song.samples[1].name, "Wave");
    EXPECT_EQ(g_song.samples[1].picture, 7);
    EXPECT_FALSE(g_song.saved);
    EXPECT_EQ(UndoableSteps(), 1);
    EXPECT_EQ(UserFile(), original_);
    Edit("key Ctrl+Z\n");
    ExpectSlot(before);
    EXPECT_EQ(g_song.samples[1].file_name, "E:\\WAVE.SAM");
    Edit("key Ctrl+Y\n");
    ExpectSlot(after);
    EXPECT_EQ(UserFile(), original_);
  }
}

TEST_F(SampleEditorScreen, StepsPastTheLimitOrIntoClippingAreRefusedAndChangeNothing) {
  const struct {
    const char* what;
    Bytes bytes;
    const char* key;
  } cases[] = {
      {"double past 131,070 bytes", Bytes(70000, 5), "key 2\n"},
      {"louder at full scale", Bytes{127, -128, 0, 0}, "key U\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    Install(c.bytes, 0, 1);
    Edit(std::string(c.key) + "key x\n");  // the refusal's box
    EXPECT_EQ(g_song.samples[1].file_name, "E:\\WAVE.SAM");
    EXPECT_EQ(g_song.samples[1].length, static_cast<int32_t>(c.bytes.size()));
    EXPECT_EQ(UndoableSteps(), 0);
  }
}

TEST_F(SampleEditorScreen, DraggingALoopMarkerMovesTheLoopInOneStep) {
  // The loop end (byte 40) is at x 10 + 40 * 620 / 64 = 397; dragged to byte 52 (x 517).
  Edit("drag 397 150 517 150 8\n");
  EXPECT_EQ(g_song.samples[1].loop_start, 4);
  EXPECT_EQ(g_song.samples[1].loop_end, 26);
  EXPECT_EQ(UndoableSteps(), 1);
  EXPECT_EQ(UserFile(), original_);
}

TEST_F(SampleEditorScreen, AnEmptySlotOpensNothing) {
  g_song.samples[1] = SampleSlot{};
  ASSERT_TRUE(input::LoadScriptText("key V\nkey x\nkey Q\n"));
  MouseAvailable = MouseDetect();
  SampleManager();
  EXPECT_EQ(input::RemainingScript(), "");
}

// The screen as the editor waits for its last key, below the title bar (which names the version).
std::string last_picture;
void TakePictureBeforeEsc() {
  if (input::RemainingScript() == "key Esc\nkey Q\n") {
    last_picture = testing_screen::PictureRuns(0, 20, 639, 479);
  }
}

TEST_F(SampleEditorScreen, ALoopedSampleWithASelectionAsDrawn) {
  Install(SineBytes(4000), 500, 1500);
  ASSERT_TRUE(input::LoadScriptText("key V\ndrag 100 150 250 150 6\nkey Esc\nkey Q\n"));
  MouseAvailable = MouseDetect();
  last_picture.clear();
  input::SetWaitHook(TakePictureBeforeEsc);
  SampleManager();
  input::SetWaitHook(nullptr);
  EXPECT_EQ(input::RemainingScript(), "");
  testing_screen::ExpectGolden("screens", "sample_editor.txt", last_picture);
}

// The wheel zooms around the pointer: in and out again gives the whole sample back, and in at two
// places gives two views.
TEST_F(SampleEditorScreen, TheWheelZoomsWhereThePointerIs) {
  Install(SineBytes(4000), 500, 1500);
  const auto picture_after = [&](const std::string& keys) {
    EXPECT_TRUE(input::LoadScriptText("key V\n" + keys + "key Esc\nkey Q\n"));
    MouseAvailable = MouseDetect();
    last_picture.clear();
    input::SetWaitHook(TakePictureBeforeEsc);
    SampleManager();
    input::SetWaitHook(nullptr);
    EXPECT_EQ(input::RemainingScript(), "");
    return last_picture;
  };
  const std::string whole = picture_after("move 300 150\n");
  const std::string in_left = picture_after("move 100 150\nkey WheelUp\n");
  const std::string in_right = picture_after("move 500 150\nkey WheelUp\n");
  EXPECT_NE(in_left, whole);
  EXPECT_NE(in_right, whole);
  EXPECT_NE(in_left, in_right);
  EXPECT_EQ(picture_after("move 300 150\nkey WheelUp\nkey WheelDown\n"), whole);
  EXPECT_EQ(UndoableSteps(), 0);
}

}  // namespace
