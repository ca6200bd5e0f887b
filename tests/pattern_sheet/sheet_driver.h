// Runs the pattern sheet headless on a script from a place, for the sheet's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "pattern_sheet/pattern_sheet.h"
#include "platform/input.h"
#include "tests/pattern_editor/editor_test_support.h"
#include "ui/events.h"

// A trailing Esc leaves the sheet; the place it left from comes back.
inline SheetPlace RunSheet(const std::string& script, SheetPlace start = {}) {
  editor_test::OpenScreen();
  EXPECT_TRUE(input::LoadScriptText(script + "\nkey Esc\n"));
  input::FlushKeyboard();
  MouseAvailable = MouseDetect();
  const SheetPlace left = RunPatternSheet(start);
  EXPECT_EQ(input::RemainingScript(), "");
  return left;
}
