// Golden pictures of the screen, kept as text so that a difference shows in a diff.
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/graphics.h"

namespace testing_screen {

namespace fs = std::filesystem;

// Both corners are included; a row of colours 0 0 0 15 15 becomes "0:3 15:2".
std::string PictureRuns(int x1, int y1, int x2, int y2) {
  std::ostringstream out;
  for (int y = y1; y <= y2; ++y) {
    int x = x1;
    while (x <= x2) {
      const uint8_t colour = gfx::GetPixel(x, y);
      int run = 0;
      // The bound is tested first, so nothing past x2 is read; the first pixel matches itself, so
      // the outer loop moves on.
      while (x <= x2 && gfx::GetPixel(x, y) == colour) {
        ++x;
        ++run;
      }
      // As a uint8_t the colour would print as a character, not a number.
      out << int(colour) << ':' << run << (x <= x2 ? " " : "");
    }
    out << '\n';
  }
  return out.str();
}

void ExpectGolden(const std::string& folder, const std::string& name, const std::string& actual) {
  const fs::path path = fs::path(TRAXEL_SOURCE_DIR) / "tests" / folder / "golden" / name;
  // Only the variable's presence counts, so even "0" rewrites the file, and nothing is compared.
  if (std::getenv("TRAXEL_UPDATE_GOLDEN") != nullptr) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << actual;
    gfx::WritePng((fs::path(TRAXEL_BINARY_DIR) / (name + ".png")).string());  // to look at
    return;
  }
  std::ifstream in(path);
  // A fatal failure leaves this function only; the calling test goes on.
  ASSERT_TRUE(in) << "missing golden picture " << path;
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() != actual) {
    const fs::path written = fs::path(TRAXEL_BINARY_DIR) / name;
    std::ofstream(written) << actual;
    ADD_FAILURE() << name << " differs from its golden picture; the drawing is in " << written;
  }
}

}  // namespace testing_screen
