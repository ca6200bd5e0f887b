// A second editor for tests of what two editors do to each other: a forked copy of the test
// process that runs its steps one at a time, each when the test says so, and ends when the test
// lets it go (at the end of its scope), so what the last step holds is held until then. Its
// locks and open files are a process's of their own, as another editor's are.
//   OtherEditor other({[] { return LoadModule(path).loaded; }, [] { DropTheSong(); return true; }});
//   ASSERT_TRUE(other.Step());   // the other editor has loaded
//   ...                          // this one does its part meanwhile
//   ASSERT_TRUE(other.Step());   // the other editor has dropped its song
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <vector>

class OtherEditor {
 public:
  explicit OtherEditor(std::vector<std::function<bool()>> steps) {
    if (pipe(go_) != 0 || pipe(done_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) {
      close(go_[0]);
      close(done_[1]);
      return;
    }
    close(go_[1]);
    close(done_[0]);
    for (const auto& step : steps) {
      char byte = 0;
      if (read(go_[0], &byte, 1) != 1) break;
      byte = step() ? '1' : '0';
      if (write(done_[1], &byte, 1) != 1) break;
    }
    char byte = 0;
    while (read(go_[0], &byte, 1) > 0) {
    }
    _exit(0);  // the copy ends without running the test program's end
  }
  ~OtherEditor() {
    if (pid_ <= 0) return;
    close(go_[1]);
    close(done_[0]);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  OtherEditor(const OtherEditor&) = delete;
  OtherEditor& operator=(const OtherEditor&) = delete;

  // Runs the next step in the other process and waits for it; false when it failed (or the
  // process is gone).
  bool Step() {
    char byte = 'g';
    if (pid_ <= 0 || write(go_[1], &byte, 1) != 1 || read(done_[0], &byte, 1) != 1) return false;
    return byte == '1';
  }

 private:
  pid_t pid_ = -1;
  int go_[2] = {-1, -1};
  int done_[2] = {-1, -1};
};
