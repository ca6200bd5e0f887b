// The editor's picture store: pictures loaded from the PICTURES directory in load order,
// numbered from 1, shared by name and never removed. Errors go to a message box on the
// graphics screen, or to row 23 of the start-up screen before it exists.
#include <algorithm>
#include <vector>

#include "pictures/pictures.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/text_screen.h"
#include "ui/dialogs.h"
#include "ui/paths.h"
#include "ui/settings.h"
#include "ui/text.h"

namespace {

struct PictureNode {
  Text<12> name;              // as requested: upper case, with its extension
  std::vector<uint8_t> data;  // the file's 486 bytes, drawn as they are
};

std::vector<PictureNode> store;

constexpr int32_t kDefaultFreeMemory = 600 * 1024;
constexpr int32_t kMemoryLeftOut = 184320;

void Report(const std::string& box_text, const std::string& startup_line) {
  if (gfx::ScreenOpen()) {
    MessageKey(100, 100, box_text);
    return;
  }
  std::string line = startup_line;
  if (line.size() < static_cast<size_t>(textscreen::kColumns)) line.resize(textscreen::kColumns, ' ');
  textscreen::GotoXY(1, 23);
  textscreen::Write(line);
}

// Index into the store for a picture number: 0 and 1 the first, past the count the last.
size_t NodeIndex(int16_t n) {
  if (n <= 1) return 0;
  return std::min(static_cast<size_t>(n), store.size()) - 1;
}

}  // namespace

int16_t PictureCount = 0;
int16_t PictureCapacity = (kDefaultFreeMemory - kMemoryLeftOut) / kPictureMemoryBytes;

void InitPictureStore() {
  machine::ReleaseMemory(static_cast<int32_t>(store.size()) * kPictureMemoryBytes);
  store.clear();
  PictureCount = 0;
}

int16_t LoadPicture(const std::string& name) {
  if (name == "*") return -1;
  // A capacity below the count (too little memory at start) means nothing more fits.
  if (PictureCount >= PictureCapacity) return -1;
  std::string requested = UpperCase(name);
  DefaultExtension(requested, "TXP");
  if (int16_t found = FindPicture(requested); found != 0) return found;

  std::string path = PathInConfiguredDirectory(kPicturesDir, requested);
  dos::FileHandle file = dos::kNoFile;
  if (dos::OpenFile(path, file) != dos::kOk) {
    std::string shown = path.substr(0, 30);
    Report("Unable to Find File " + shown, "  ERROR:  Unable to Find File " + shown);
    return -1;
  }
  int32_t size = 0;
  if (dos::FileSize(file, size) != dos::kOk || size != kPictureFileSize) {
    Report("Invalid File Format - Unable to Load File", "  Invalid File Format: " + path);
    dos::CloseFile(file);
    return -1;
  }
  // Memory the budget cannot give is treated like a full store: nothing to report.
  if (!machine::ChargeMemory(kPictureMemoryBytes)) {
    dos::CloseFile(file);
    return -1;
  }
  PictureNode node{requested, std::vector<uint8_t>(kPictureFileSize)};
  uint32_t done = 0;
  if (dos::ReadFile(file, node.data.data(), kPictureFileSize, done) != dos::kOk ||
      done != static_cast<uint32_t>(kPictureFileSize)) {
    Report("Disk Access Error - Unable to Load File", "  Disk Access Error: " + path);
    machine::ReleaseMemory(kPictureMemoryBytes);
    dos::CloseFile(file);
    return -1;
  }
  dos::CloseFile(file);
  store.push_back(std::move(node));
  PictureCount = static_cast<int16_t>(store.size());
  return PictureCount;
}

int16_t FindPicture(const std::string& name) {
  for (size_t i = 0; i < store.size(); ++i)
    if (store[i].name == name) return static_cast<int16_t>(i + 1);
  return 0;
}

void DrawPicture(int x, int y, int16_t n) {
  if (store.empty()) return;
  gfx::PutImage(x, y, store[NodeIndex(n)].data);
}

std::string PictureName(int16_t n) {
  if (n == -1) return "[None]";
  if (n > PictureCount || store.empty()) return "";
  return store[NodeIndex(n)].name;
}
