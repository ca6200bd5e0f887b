/*
 * Lists the corpus files that parameterized suites run over and turns each into a legal test name.
 * The folder is fixed at compile time by TRAXEL_FIXTURES, and an empty list becomes one empty
 * name, which TestName maps to "not_found".
 */
#include "tests/support/corpus.h"

#include <algorithm>
#include <cctype>

namespace corpus {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> FilesEndingIn(const char* folder, const char* extension) {
  std::vector<std::string> names;
  std::error_code error;
  if (Found()) {
    // With the error code, a folder that cannot be opened gives an empty range instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(Folder() / folder, error)) {
      if (entry.path().extension() == extension) names.push_back(entry.path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  if (names.empty()) names.push_back("");
  return names;
}

}  // namespace

bool Found() { return std::string(TRAXEL_FIXTURES).size() > 0; }

std::filesystem::path Folder() { return TRAXEL_FIXTURES; }

std::vector<std::string> Modules() { return FilesEndingIn("mods", ".mod"); }

std::vector<std::string> Pictures() { return FilesEndingIn("cut", ".cut"); }

std::string TestName(const testing::TestParamInfo<std::string>& info) {
  if (info.param.empty()) return "not_found";
  std::string name = fs::path(info.param).stem().string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace corpus
