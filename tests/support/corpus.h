// The real-module corpus: real MOD and CUT files from public test suites, not ours to ship,
// found when the build is configured (TRAXEL_FIXTURES_DIR, else ../shared/fixtures beside the
// checkout). Only the tests about the corpus read it; their suites are named Corpus...,
// which is how the build labels them "corpus" and the test command counts them. A test that
// only needs some module uses the demo song or builds one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace corpus {

bool Found();
std::filesystem::path Folder();  // holds mods/ and cut/; empty when not found

// The file names (no folder) in mods/ ending in ".mod", or in cut/ ending in ".cut", sorted.
// Without the corpus: one empty name, so that a test over them is there, and skips.
std::vector<std::string> Modules();
std::vector<std::string> Pictures();

// The name of a parameterized corpus test: the file name without its extension, in letters,
// digits and "_".
std::string TestName(const testing::TestParamInfo<std::string>& info);

}  // namespace corpus

#define SKIP_WITHOUT_CORPUS() \
  if (!corpus::Found()) GTEST_SKIP() << "real-module corpus not found (set TRAXEL_FIXTURES_DIR)"
