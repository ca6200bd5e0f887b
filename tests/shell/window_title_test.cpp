// The window's title names the song's own file and marks it while unsaved.
#include <gtest/gtest.h>

#include "shell/startup.h"
#include "song/song.h"

namespace {

TEST(WindowTitle, NamesTheSongsFileAndMarksItUnsaved) {
  const struct {
    bool loaded, saved;
    const char* file;
    const char* title;
  } cases[] = {
      {false, true, "", "TRAXEL"},
      {false, false, "/home/me/old.mod", "TRAXEL"},  // a failed load leaves no song
      {true, true, "/home/me/mods/My Song.mod", "TRAXEL - My Song.mod"},
      {true, false, "/home/me/mods/My Song.mod", "TRAXEL - *My Song.mod"},
      {true, true, "", "TRAXEL - new song"},
      {true, false, "", "TRAXEL - *new song"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    g_song.loaded = c.loaded;
    g_song.saved = c.saved;
    g_song.file.host_path = c.file;
    EXPECT_EQ(WindowTitleText(), c.title);
  }
  g_song.loaded = false;
  g_song.file.host_path.clear();
}

}  // namespace
