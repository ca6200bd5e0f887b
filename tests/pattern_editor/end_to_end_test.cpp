// A module as songs come through the pattern editor: load it, change a note, an effect and a
// volume on the screen, insert and delete a pattern, save, and check the saved file's bytes:
// exactly those changes and nothing else.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <xmp.h>

#include "editor_test_support.h"
#include "song/module_files.h"
#include "song/periods.h"
#include "tests/support/module_bytes.h"

namespace {

namespace fs = std::filesystem;

using editor_test::RunEditor;

constexpr std::size_t kPatternData = 1084;  // header, order list and signature come first
constexpr std::size_t kPatternBytes = 1024;

std::vector<uint8_t> ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What libxmp, an independent reader, makes of a module: each cell and each sample's volume.
struct XmpView {
  bool loaded = false;
  int patterns = 0;
  std::vector<xmp_event> events;  // pattern, row, track
  std::vector<int> volumes;       // per instrument
  const xmp_event& At(int pattern, int row, int track) const {
    return events[static_cast<std::size_t>((pattern * kRows + row) * kTracks + track)];
  }
};

XmpView ReadWithXmp(const fs::path& path) {
  XmpView view;
  xmp_context context = xmp_create_context();
  if (xmp_load_module(context, const_cast<char*>(path.c_str())) == 0) {
    xmp_module_info info;
    xmp_get_module_info(context, &info);
    const xmp_module& m = *info.mod;
    view.loaded = true;
    view.patterns = m.pat;
    for (int p = 0; p < m.pat; ++p)
      for (int row = 0; row < kRows; ++row)
        for (int track = 0; track < kTracks; ++track)
          view.events.push_back(m.xxt[m.xxp[p]->index[track]]->event[row]);
    for (int i = 0; i < m.ins; ++i)
      view.volumes.push_back(m.xxi[i].nsm > 0 ? m.xxi[i].sub[0].vol : -1);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return view;
}

bool SameEvent(const xmp_event& a, const xmp_event& b) {
  return a.note == b.note && a.ins == b.ins && a.fxt == b.fxt && a.fxp == b.fxp &&
         a.f2t == b.f2t && a.f2p == b.f2p && a.vol == b.vol;
}

// Fourteen patterns of notes from the period table, samples of odd lengths with fine-tunes,
// volumes below 64, loops, and names with leading blanks; row 0, track 1 of pattern 0 plays
// sample 3 at period 508 (A in octave 1).
std::string SongOfFourteenPatterns() {
  static constexpr uint16_t kNotes[] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                                        428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226};
  TestModule m;
  m.name = "between 2 waters";
  for (int r = 1; r <= 6; ++r) {
    m.samples.push_back({" part " + std::to_string(r), SampleData(900 + 322 * r, r),
                         static_cast<uint8_t>(40 + 4 * r), static_cast<uint16_t>(r % 2 ? 0 : 20 * r),
                         static_cast<uint16_t>(r % 2 ? 1 : 100), static_cast<uint8_t>((r * 5) % 16)});
  }
  m.length = 14;
  for (uint8_t p = 0; p < 14; ++p) {
    m.order[p] = p;
    std::string pattern;
    for (int row = 0; row < 64; ++row) {
      for (int track = 0; track < 4; ++track) {
        const int k = p * 7 + row * 3 + track * 5;
        pattern += row % 2 ? Cell(0, 0, 0, 0)
                           : Cell(static_cast<uint8_t>((k + 2) % 6 + 1), kNotes[(k + 9) % 24],
                                  static_cast<uint8_t>(k % 3 ? 0 : 0xA), static_cast<uint8_t>(k % 16));
      }
    }
    m.pattern_bytes.push_back(pattern);
  }
  return ModuleBytes(m);
}

class EndToEnd : public testing::Test {
 protected:
  TempDrive drive_;
  fs::path directory_ = drive_.Host();
};

TEST_F(EndToEnd, SavedModuleHoldsExactlyTheEdits) {
  g_settings.notes_at_load = false;
  ASSERT_TRUE(editor_test::LoadModuleFile("between2.mod", SongOfFourteenPatterns(), drive_));
  const std::vector<uint8_t> original = ReadHostFile(directory_ / "between2.mod");
  ASSERT_EQ(g_song.pattern_count(), 14);
  ASSERT_EQ(g_song.patterns.front().cells[0][0].sample, 3);
  ASSERT_EQ(g_song.patterns.front().cells[0][0].period, 508);  // A in octave 1

  RunEditor(
      "key Alt+T\ntext D#\nkey Enter\n"           // D sharp in the same octave: period 720
      "key Alt+E\ntext 12\nkey Enter\n"
      "key Alt+R\ntext 33\nkey Enter\n"
      "drag 467 400 467 385 3\n"                  // sample 3's volume to 32
      "key Ins\nkey ;\nkey Del\nkey y");
  EXPECT_EQ(g_editor.pattern_number, 0);
  EXPECT_FALSE(g_song.saved);
  EXPECT_EQ(g_song.pattern_count(), 14);
  ASSERT_TRUE(SequenceCheck());
  SaveModule("T:\\SAVED.MOD");
  ASSERT_TRUE(g_song.saved);

  const std::vector<uint8_t> saved = ReadHostFile(directory_ / "saved.mod");
  ASSERT_EQ(saved.size(), original.size());
  // Row 0, track 1 of pattern 0: sample 3, period 720 (0x2D0), effect 12, parameter 33.
  EXPECT_EQ(saved[kPatternData + 0], 0x02);
  EXPECT_EQ(saved[kPatternData + 1], 0xD0);
  EXPECT_EQ(saved[kPatternData + 2], 0x3C);
  EXPECT_EQ(saved[kPatternData + 3], 33);
  constexpr std::size_t kVolumeOfSample3 = 20 + 30 * 2 + 25;
  EXPECT_EQ(saved[kVolumeOfSample3], 32);
  // Names, fine-tunes and the signature come back as they were stored: every byte but the
  // edited ones is the original's.
  std::size_t differences = 0;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    const bool edited = i == kVolumeOfSample3 || (i >= kPatternData && i < kPatternData + 4);
    if (!edited && saved[i] != original[i]) {
      ++differences;
      ADD_FAILURE() << "byte " << i << ": " << int(original[i]) << " became " << int(saved[i]);
    }
  }
  EXPECT_EQ(differences, 0u);
  EXPECT_GT(original.size(), kPatternData + 14 * kPatternBytes);

  // libxmp sees the same: the one cell and the one volume changed, nothing else.
  const XmpView before = ReadWithXmp(directory_ / "between2.mod");
  const XmpView after = ReadWithXmp(directory_ / "saved.mod");
  ASSERT_TRUE(before.loaded);
  ASSERT_TRUE(after.loaded);
  ASSERT_EQ(after.patterns, before.patterns);
  const xmp_event& edited = after.At(0, 0, 0);
  EXPECT_EQ(edited.note, before.At(0, 0, 0).note - 6);  // A down to D sharp
  EXPECT_EQ(edited.ins, 3);
  EXPECT_EQ(edited.fxt, 12);
  EXPECT_EQ(edited.fxp, 33);
  for (std::size_t i = 1; i < after.events.size(); ++i) {
    EXPECT_TRUE(SameEvent(after.events[i], before.events[i])) << "cell " << i;
  }
  ASSERT_EQ(after.volumes.size(), before.volumes.size());
  for (std::size_t i = 0; i < after.volumes.size(); ++i) {
    EXPECT_EQ(after.volumes[i], i == 2 ? 32 : before.volumes[i]) << "sample " << i + 1;
  }

  // And the editor reads back what it wrote.
  ASSERT_TRUE(LoadModule("T:\\SAVED.MOD"));  // the song was saved: nothing to ask
  const NoteCell& cell = g_song.patterns.front().cells[0][0];
  EXPECT_EQ(cell.period, 720);
  EXPECT_EQ(cell.effect, 12);
  EXPECT_EQ(cell.parameter, 33);
  EXPECT_EQ(g_song.samples[3].volume, 32);
}

}  // namespace
