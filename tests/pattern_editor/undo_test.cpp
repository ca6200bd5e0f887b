// Undo and redo in the pattern editor: the editor goes to the cell an undo changed, and an undo
// that takes out the pattern shown leaves a pattern that exists on the screen.
#include <gtest/gtest.h>

#include "editor_test_support.h"
#include "history/history.h"

namespace {

using editor_test::Cell;
using editor_test::MakeSong;
using editor_test::RunEditor;

TEST(PatternEditorUndo, GoesToTheCellItChanged) {
  MakeSong(3);
  ClearHistory();
  // Pattern 2, track 3 scrolled to row 2: effect 7; then track 3 back to row 0, and back to
  // pattern 0, track 1.
  RunEditor(
      "key ;\nkey ;\nclick 117 275\nclick 117 275\nkey Alt+E\ntext 7\nkey Enter\n"
      "click 117 255\nclick 117 255\nkey L\nkey L\nkey 1\nkey Ctrl+Z\n");
  EXPECT_EQ(Cell(2, 2, 3).effect, 0);
  EXPECT_EQ(g_editor.pattern_number, 2);
  EXPECT_EQ(g_editor.current_track, 3);
  EXPECT_EQ(RowOf(3), 2);
  RunEditor("key Ctrl+Y\n");
  EXPECT_EQ(Cell(2, 2, 3).effect, 7);
}

TEST(PatternEditorUndo, UndoingAnInsertShowsAPatternThatIsThere) {
  MakeSong(2);
  ClearHistory();
  RunEditor("key ;\nkey Ins\nkey ;\nkey Ctrl+Z\n");  // inserted 2 after 1, shown, undone
  EXPECT_EQ(g_song.pattern_count(), 2);
  EXPECT_EQ(g_editor.pattern_number, 1);
  EXPECT_EQ(HistoryLine(), "Undo: pattern 2 taken out again");
}

}  // namespace
