// The file screens' shared pieces: a list of directory entries built by directory searches,
// the paged list box, the 12-character display form, the directory test and change that never
// report errors, the mask and path prompts, and the delete routine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct FileEntry {
  uint8_t attributes = 0;
  uint32_t time_stamp = 0;
  int32_t size = 0;
  std::string name;  // 8.3, upper case, at most 12
  uint64_t device = 0, inode = 0;  // the host file the search found
};

struct FileList {
  std::vector<FileEntry> entries;  // in the order added
  int current = -1;                // index of the current entry, -1 for none
  int count() const { return static_cast<int>(entries.size()); }
};

enum FileKinds : uint8_t { kTakeFiles = 0x01, kTakeDirectories = 0x10 };
// The search attributes the file screens use: files (read-only + directory + archive) and
// subdirectories.
constexpr uint8_t kSearchFiles = 49;
constexpr uint8_t kSearchDirectories = 16;

struct ListBoxFlags {
  bool pgup_shown = false;
  bool pgdn_shown = false;
};

void InitFileList(FileList& list);
void ClearFileList(FileList& list);
void AddByMask(FileList& list, const std::string& mask, uint8_t search_attributes, uint8_t kinds);
void SetPosition(FileList& list, uint16_t position);  // 1-based
// Clears a list box's frame (x1, y1)-(x2, y2) and the places of its " PgUp " and " PgDn "
// labels (the list at x, y with 15 rows), then draws the frame again: what a screen does when
// the list or its top row changes.
void DrawListBoxFrame(int x1, int y1, int x2, int y2, int x, int y, int label_offset);
// Positions are 1-based; show_size draws the size column at x + 96.
ListBoxFlags DrawListBox(const FileList& list, bool show_size, int x, int y, int label_offset,
                         int selected, int top, int rows, uint8_t file_colour,
                         uint8_t directory_colour, uint8_t selected_colour);
std::string DisplayForm(const std::string& name);
bool IsDirectory(const std::string& name);
void ChangeDirectoryQuiet(const std::string& path);
// Changes into a folder the user chose (an entry, a typed path). A folder that cannot be listed
// is not entered: a message says so and the result is false. Other failures are ignored, as by
// ChangeDirectoryQuiet.
bool EnterFolder(const std::string& path);
void MaskPrompt(std::string& mask, int max_length);
void PathPrompt();
void DeleteFileReported(const std::string& path);
