// Golden pictures: a part of the screen as text (one line per pixel row, runs of
// "colour:count") compared with the file checked in under tests/<folder>/golden.
// TRAXEL_UPDATE_GOLDEN=1 rewrites the golden pictures after a deliberate change.
#pragma once

#include <string>

namespace testing_screen {

std::string PictureRuns(int x1, int y1, int x2, int y2);
// Fails the test when the picture differs, writing it into the build folder to look at.
void ExpectGolden(const std::string& folder, const std::string& name, const std::string& actual);

}  // namespace testing_screen
