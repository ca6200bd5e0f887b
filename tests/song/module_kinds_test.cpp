// Which files load and which are refused, with the reason the user is told: the four-track
// signatures of the modules in the wild, modules of more tracks, signatures the table lacks,
// files without a signature that are no module; a 100-pattern "M!K!" module that libxmp and
// libopenmpt read back as saved; a read-only samples folder.
#include <gtest/gtest.h>

#include <libopenmpt/libopenmpt.h>

#include <cstdlib>
#include <filesystem>

#include "song/mod_format.h"
#include "song/module_files.h"
#include "tests/song/song_test_support.h"
#include "tests/support/xmp_reader.h"

namespace {

namespace fs = std::filesystem;

// Order entry 1 makes the pattern count two, so these modules hold 2048 pattern bytes and 600
// sample bytes behind their header. The sizes in the table below rest on this.
TestModule OneSample(const std::string& signature) {
  TestModule m;
  m.signature = signature;
  m.samples = {{"piano", SampleData(600, 1)}};
  m.order[0] = 1;
  return m;
}

// A module whose patterns hold eight tracks: twice the pattern bytes four tracks would take.
std::string EightTrackBytes(const std::string& signature) {
  const TestModule m = OneSample(signature);
  std::string bytes = ModuleBytes(m);
  // Two patterns of four tracks take 2048 bytes, so the same amount again, put in right behind the
  // header, gives the size of two eight-track patterns while the header stays as it was.
  bytes.insert(static_cast<std::size_t>(HeaderBytes(31)), 2 * kPatternBytes, '\0');
  return bytes;
}

// This layout has no signature. The file is 600 header bytes, 2048 of patterns and 600 of sample
// data, 3248 in all, which the cut and surplus cases count from.
std::string FifteenSampleBytes() {
  TestModule m = OneSample("");
  m.sample_count = 15;
  return ModuleBytes(m);
}

// A sample_count of 0 means the module is refused and problem holds the reason; an accepted module
// leaves problem empty.
struct KindCase {
  const char* name;
  std::string bytes;
  int sample_count;
  const char* problem;
};

class ModuleKinds : public testing::TestWithParam<KindCase> {
 protected:
  // The signature table is global, so each case starts from the default entries whatever an
  // earlier test added.
  void SetUp() override { InitialiseSignatureTable(); }
};

TEST_P(ModuleKinds, ProbeCountsOrRefusesWithTheReason) {
  const KindCase& c = GetParam();
  std::string problem;
  const auto* head = reinterpret_cast<const uint8_t*>(c.bytes.data());
  // The probe gets at most the 1084 bytes of a 31-sample header, plus the size of the whole file.
  // It must therefore judge the patterns and samples by size, and a shorter file must not be read
  // past its end.
  const std::size_t head_bytes = std::min<std::size_t>(c.bytes.size(), 1084);
  EXPECT_EQ(ProbeSampleCount(head, head_bytes, static_cast<int64_t>(c.bytes.size()), problem),
            c.sample_count);
  EXPECT_EQ(problem, c.problem);
}

std::string Signed(const std::string& signature) { return ModuleBytes(OneSample(signature)); }

// Without a signature the size decides. Cut to 2658 bytes, the 15-sample file still has its 2648
// bytes of header and patterns and loads; cut to 2100 it does not. A surplus of 100 bytes is let
// through, one of 5000 is refused. A signature that names another track count is refused with that
// count, and an unknown one is quoted back to the user.
INSTANTIATE_TEST_SUITE_P(
    Table, ModuleKinds,
    testing::Values(
        KindCase{"MK", Signed("M.K."), 31, ""},
        KindCase{"MKbang", Signed("M!K!"), 31, ""},
        KindCase{"MandK", Signed("M&K!"), 31, ""},
        KindCase{"FLT4", Signed("FLT4"), 31, ""},
        KindCase{"FourCHN", Signed("4CHN"), 31, ""},
        KindCase{"BRWK", Signed("BRWK"), 31, ""},
        // Four tracks by its size, eight by the signature's own count.
        KindCase{"MKOfEightTracks", EightTrackBytes("M.K."), 0,
                 "8-channel modules are not supported"},
        KindCase{"EightCHN", EightTrackBytes("8CHN"), 0, "8-channel modules are not supported"},
        KindCase{"SixCHN", Signed("6CHN"), 0, "6-channel modules are not supported"},
        KindCase{"TenCH", Signed("10CH"), 0, "10-channel modules are not supported"},
        KindCase{"FLT8", Signed("FLT8"), 0, "8-channel modules are not supported"},
        KindCase{"CD81", Signed("CD81"), 0, "8-channel modules are not supported"},
        KindCase{"OKTA", Signed("OKTA"), 0, "8-channel modules are not supported"},
        KindCase{"TDZ6", Signed("TDZ6"), 0, "6-channel modules are not supported"},
        KindCase{"Unknown", Signed("XYZW"), 0,
                 "Unknown signature XYZW: add it under [SIGNATURES] if the module has four tracks"},
        KindCase{"LowerCase", Signed("m.k."), 0,
                 "Unknown signature m.k.: add it under [SIGNATURES] if the module has four tracks"},
        KindCase{"Fifteen", FifteenSampleBytes(), 15, ""},
        KindCase{"FifteenWithAFewSurplusBytes", FifteenSampleBytes() + std::string(100, 'x'), 15,
                 ""},
        KindCase{"FifteenCutInItsSamples", FifteenSampleBytes().substr(0, 600 + 2048 + 10), 15,
                 ""},
        KindCase{"FifteenCutInItsPatterns", FifteenSampleBytes().substr(0, 600 + 1500), 0,
                 "Not a MOD module"},
        KindCase{"FifteenWithFarTooMuch", FifteenSampleBytes() + std::string(5000, 'x'), 0,
                 "Not a MOD module"},
        KindCase{"TextFile", std::string(3000, 'a') + "\n", 0, "Not a MOD module"},
        KindCase{"Empty", "", 0, "Not a MOD module"},
        KindCase{"MultiTracker", "MTM" + std::string(4000, '\x40'), 0,
                 "Not a MOD module (MultiTracker)"},
        KindCase{"OctaMED", "MMD1" + std::string(4000, '\x40'), 0,
                 "Not a MOD module (OctaMED)"}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

using MoreThan64Patterns = SongTest;

// "M!K!" marks a module of more than 64 patterns: all 100 load, and the saved file is what
// the other readers make of it too.
TEST_F(MoreThan64Patterns, LoadAndSaveAndReadBackByLibxmpAndLibopenmpt) {
  TestModule m = OneSample("M!K!");
  m.length = 100;
  // Entry i names pattern i, so the highest entry is 99 and the file needs 100 patterns.
  for (int i = 0; i < 100; ++i) m.order[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
  const std::string original = ModuleBytes(m);
  drive_.WriteHostFile("big.mod", original);
  ASSERT_TRUE(LoadModule("T:\\BIG.MOD"));
  g_song.loaded = true;
  EXPECT_EQ(g_song.pattern_count(), 100);
  // The test modules carry the pattern number as the parameter of their cells, so 99 here shows
  // that the last pattern was read from its own place.
  EXPECT_EQ(PatternAt(99)->cells[0][0].parameter, 99);
  EXPECT_FALSE(SaveModule("T:\\SAVED.MOD").empty());
  const std::string saved = drive_.ReadHostFile("saved.mod");
  // Compared inside EXPECT_TRUE so that a failure prints two sizes instead of some 100 KB of
  // binary data.
  EXPECT_TRUE(saved == original) << "saved " << saved.size() << " bytes of " << original.size();

  const XmpModule x = ReadWithXmp(drive_.HostPath("saved.mod"));
  ASSERT_TRUE(x.loaded);
  EXPECT_EQ(x.patterns, 100);
  EXPECT_EQ(x.length, 100);
  EXPECT_EQ(x.At(99, 0, 0).parameter, 99);

  // The handle belongs to the caller and must be destroyed below. The silent log function keeps
  // the library from printing, and no error details are asked for since a null handle already
  // tells of failure.
  openmpt_module* module = openmpt_module_create_from_memory2(
      saved.data(), saved.size(), openmpt_log_func_silent, nullptr, nullptr, nullptr, nullptr,
      nullptr, nullptr);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(openmpt_module_get_num_patterns(module), 100);
  EXPECT_EQ(openmpt_module_get_num_orders(module), 100);
  EXPECT_EQ(openmpt_module_get_num_channels(module), 4);
  EXPECT_EQ(openmpt_module_get_order_pattern(module, 99), 99);
  openmpt_module_destroy(module);
}

// Under this signature 63 is the highest pattern an order entry may name. Entry 64 refuses the
// module, although the same number loads under "M!K!" above.
TEST_F(MoreThan64Patterns, AnMKModuleStillStopsAt64) {
  TestModule m = OneSample("M.K.");
  m.order[5] = 64;
  EXPECT_EQ(LoadModule(PutModule("song.mod", m)).message,
            "Not a MOD module: its order list names pattern 64");
}

// An installed demo, a folder on a read-only disk: the samples go into the editor's own
// folder under the user's cache, the status lines say so, and the song saves elsewhere.
class ReadOnlySamplesFolder : public SongTest {
 protected:
  void SetUp() override {
    SongTest::SetUp();
    cache_ = drive_.HostPath("cache");
    const char* kept = std::getenv("XDG_CACHE_HOME");
    // Copied before setenv, which may invalidate the pointer getenv returned. had_cache_ keeps an
    // unset variable apart from one set to an empty string.
    kept_cache_ = kept != nullptr ? kept : "";
    had_cache_ = kept != nullptr;
    // Points the cache into the test's own drive, so that the fallback folder never lands in the
    // real cache of whoever runs the test.
    setenv("XDG_CACHE_HOME", cache_.c_str(), 1);
    // The owner may still list and enter the folder but not create files in it, which is what
    // makes the loader look for another place.
    fs::permissions(drive_.HostPath("samples"), fs::perms::owner_read | fs::perms::owner_exec |
                                                    fs::perms::group_read | fs::perms::others_read);
  }
  void TearDown() override {
    SongTest::TearDown();
    // Gives back the write permission, without which entries could not be removed from the folder.
    fs::permissions(drive_.HostPath("samples"), fs::perms::owner_all);
    // The environment outlives the test, so a variable that was unset before has to be unset
    // again, not left empty.
    if (had_cache_) setenv("XDG_CACHE_HOME", kept_cache_.c_str(), 1);
    else unsetenv("XDG_CACHE_HOME");
  }
  std::string cache_, kept_cache_;
  bool had_cache_ = false;
};

TEST_F(ReadOnlySamplesFolder, TakesTheCacheFolderAndSaysSo) {
  const TestModule m = OneSample("M.K.");
  const LoadResult result = LoadModule(PutModule("demo.mod", m));
  ASSERT_TRUE(result.loaded) << result.message;
  g_song.loaded = true;
  // The load succeeds, so the fallback is told in note; message is the field that carries
  // refusals.
  EXPECT_EQ(result.note, "T:\\SAMPLES is read-only: samples kept in " + cache_ + "/traxel/samples");
  EXPECT_TRUE(fs::is_empty(drive_.HostPath("samples")));
  std::string host;
  // The extract file is still named by a DOS path although its folder lies outside T:\SAMPLES, so
  // it is resolved to the host before the folders are compared.
  ASSERT_TRUE(dos::HostPath(g_song.extract_files[1], host));
  EXPECT_EQ(fs::path(host).parent_path(), fs::path(cache_ + "/traxel/samples"));
  EXPECT_FALSE(SaveModule("T:\\COPY.MOD").empty());
  // The save has to fetch the sample bytes from the cache folder, so equal files show that the
  // fallback works in both directions.
  EXPECT_TRUE(drive_.ReadHostFile("copy.mod") == ModuleBytes(m));
}

}  // namespace
