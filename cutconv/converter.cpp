// The converter's main sequence: banner, help text, the two prompts, then one conversion from
// a CUT file to a TXP file through the screen, with a one-line report and an exit code for a
// file error. Decoding is in cut_decoder.cpp; the screen and files are the platform's.
#include <array>
#include <string>

#include "cutconv/cutconv.h"
#include "pictures/pictures.h"
#include "platform/dos_fs.h"
#include "platform/graphics.h"
#include "platform/machine.h"
#include "platform/text_screen.h"

namespace {

constexpr int kLeft = 100;
constexpr int kTop = 100;
constexpr size_t kAnswerLength = 80;

// Exit codes of the file errors that are not a DOS result code of their own.
constexpr int kReadError = 100;
constexpr int kWriteError = 101;
constexpr int kInterrupted = 130;

// Code page 437 box characters.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';

void WriteBanner() {
  std::string middle = std::string(1, kVertical) + "    CUT to TXP             Ver 1.00";
  middle.resize(73, ' ');
  middle += kVertical;
  textscreen::WriteLine();
  textscreen::WriteLine();
  textscreen::WriteLine(kTopLeft + std::string(72, kHorizontal) + kTopRight);
  textscreen::WriteLine(middle);
  textscreen::WriteLine(kBottomLeft + std::string(72, kHorizontal) + kBottomRight);
  textscreen::WriteLine();
  textscreen::WriteLine();
}

void WriteHelp() {
  textscreen::WriteLine(" This program converts .CUT files to .TXP files for the Brimwork");
  textscreen::WriteLine(" VGA GUI Mod Editor / Creator Version 1.00.");
  textscreen::WriteLine();
  textscreen::WriteLine(" Simply load the program and you will be prompted for the input and");
  textscreen::WriteLine(" output file names.");
  textscreen::WriteLine();
}

// One typed line of at most 80 characters, echoed as it is typed; ends at Enter or at the
// end of piped input. Keys without a character (0 and a scan code) are skipped; Ctrl-C on a
// terminal ends the program before anything is converted.
std::string ReadAnswer() {
  std::string answer;
  for (;;) {
    uint8_t key = textscreen::ReadKey();
    if (key == '\r') break;
    if (key == 3) {
      textscreen::WriteLine();
      machine::Exit(kInterrupted);
    }
    if (key == 0) {
      textscreen::ReadKey();
    } else if (key == 8) {
      if (!answer.empty() && textscreen::IsTerminal()) textscreen::Write("\b \b");
      if (!answer.empty()) answer.pop_back();
    } else if (key >= 32 && answer.size() < kAnswerLength) {
      answer += static_cast<char>(key);
      textscreen::Write(std::string(1, static_cast<char>(key)));
    }
  }
  textscreen::WriteLine();
  return answer;
}

// A Linux user may type a host path: an absolute one is found through the drive map, a
// relative one only needs its separators turned round.
std::string DosName(std::string name) {
  if (name.find('/') == std::string::npos) return name;
  std::string dos_name;
  if (name[0] == '/' && dos::DosPathOfHost(name, dos_name)) return dos_name;
  for (char& c : name)
    if (c == '/') c = '\\';
  return name;
}

std::string Ask(const std::string& prompt, const std::string& extension) {
  textscreen::WriteLine();
  textscreen::Write(prompt);
  textscreen::SetCursorVisible(true);
  std::string name = DosName(ReadAnswer());
  textscreen::SetCursorVisible(false);
  AddDefaultExtension(name, extension);
  return name;
}

const char* DosErrorText(int code) {
  switch (code) {
    case dos::kFileNotFound: return "file not found";
    case dos::kPathNotFound: return "path not found";
    case dos::kTooManyOpenFiles: return "too many open files";
    case dos::kAccessDenied: return "access denied";
    case dos::kInvalidDrive: return "invalid drive";
    case dos::kDiskFull: return "disk full";
    default: return "disk error";
  }
}

ConvertResult Failure(int code, const std::string& what) {
  return {code, "Error " + std::to_string(code) + ": " + what};
}

// Reads a file in blocks and hands it on byte by byte.
struct BufferedFile {
  dos::FileHandle handle = dos::kNoFile;
  std::array<uint8_t, 4096> buffer{};
  uint32_t filled = 0;
  uint32_t next = 0;
  int fault = dos::kOk;

  bool Next(uint8_t& byte) {
    if (next == filled) {
      next = 0;
      filled = 0;
      fault = dos::ReadFile(handle, buffer.data(), buffer.size(), filled);
      if (fault != dos::kOk || filled == 0) return false;
    }
    byte = buffer[next++];
    return true;
  }
};

ConvertResult WriteOutput(const std::string& output, const std::vector<uint8_t>& block) {
  dos::FileHandle file = dos::kNoFile;
  if (int code = dos::CreateFile(output, file); code != dos::kOk)
    return Failure(code, std::string("cannot create ") + output + " (" + DosErrorText(code) + ")");
  uint32_t done = 0;
  int code = dos::WriteFile(file, block.data(), static_cast<uint32_t>(block.size()), done);
  int closed = dos::CloseFile(file);
  if (code != dos::kOk || done != block.size() || closed != dos::kOk)
    return Failure(kWriteError, "cannot write " + output + " (disk write error)");
  return {};
}

}  // namespace

void AddDefaultExtension(std::string& name, const std::string& extension) {
  if (name.empty() || name.back() == '\\' || name.back() == ':') return;
  std::string added = extension;
  if (!added.empty() && added[0] == '.') added.erase(0, 1);
  size_t last_separator = name.rfind('\\');
  size_t file_start = last_separator == std::string::npos ? 0 : last_separator + 1;
  if (name.find('.', file_start) != std::string::npos) return;
  name += "." + added;
}

ConvertResult ConvertCutPicture(const std::string& input, const std::string& output) {
  // The input is only read, so a read-only picture converts too.
  BufferedFile in;
  if (int code = dos::OpenFile(input, in.handle); code != dos::kOk)
    return Failure(code, std::string("cannot open ") + input + " (" + DosErrorText(code) + ")");
  bool complete = DecodeCutPicture([&in](uint8_t& byte) { return in.Next(byte); }, kLeft, kTop);
  dos::CloseFile(in.handle);
  if (!complete)
    return Failure(kReadError, in.fault == dos::kOk ? "read past the end of " + input
                                                    : "cannot read " + input + " (disk read error)");
  std::vector<uint8_t> block;
  gfx::GetImage(kLeft, kTop, kLeft + kPictureWidth - 1, kTop + kPictureHeight - 1, block);
  return WriteOutput(output, block);
}

int RunCutconv(const std::vector<std::string>& arguments) {
  // The text screen is the whole terminal: start on a clean one rather than over old output.
  if (textscreen::IsTerminal()) textscreen::ClearWindow();
  WriteBanner();
  if (!arguments.empty()) {
    WriteHelp();
    return 0;
  }
  std::string input = Ask("Input  File: ", "CUT");
  std::string output = Ask("Output File: ", "TXP");
  // The picture is decoded into the framebuffer alone: no window is needed for it.
  if (gfx::Pixels() == nullptr) {
    textscreen::WriteLine();
    textscreen::WriteLine("Graphic Driver Failure.");
    return 0;
  }
  gfx::ClearScreen();
  ConvertResult result = ConvertCutPicture(input, output);
  if (result.exit_code != 0) {
    textscreen::WriteLine(result.report);
    return result.exit_code;
  }
  WriteBanner();
  return 0;
}
