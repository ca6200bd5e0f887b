// Reading the command line. Switches are whole arguments rather than substrings of the whole
// line: a host path such as /home/me/Downloads/x.mod holds "/D" and "/O", and "/D" would
// delete the user's module at exit.
#include "shell/command_line.h"

#include "platform/dos_fs.h"
#include "platform/process.h"
#include "ui/dialogs.h"
#include "ui/text.h"

namespace {

// Reached from "/L:", from a bare name and from what follows "--", so the first one wins across
// all three forms: "A.MOD /L:B.MOD" keeps A.MOD. The test is on the flag and not on the text, so a
// lone "/L:" takes the place with an empty name and later names are ignored.
void TakeModule(CommandLine& command_line, const std::string& module) {
  if (command_line.load) return;  // the first one named is loaded, as on DOS
  command_line.load = true;
  command_line.module = module;
}

}  // namespace

// Looks at the elements from the first one on, so the list must not hold the program's own name:
// it would be taken as the module.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command_line;
  bool options_ended = false;  // after "--" every argument is a module, even "-x" or "/I"
  for (const std::string& argument : arguments) {
    // Only for comparing: module names and the error text come from the argument as typed, because
    // host file names depend on case.
    const std::string upper = UpperCase(argument);
    if (options_ended) {
      // Nothing is stripped here, so "/L:X" after "--" names a module called "/L:X".
      if (!argument.empty()) TakeModule(command_line, argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (upper == "/O") {
      command_line.plain_start = true;
    } else if (upper == "/D") {
      command_line.temporary = true;
    } else if (upper == "/I") {
      command_line.info = true;
    } else if (upper.rfind("/L:", 0) == 0) {
      TakeModule(command_line, argument.substr(3));
    } else if (argument == "--help" || argument == "-h") {
      command_line.help = true;
    } else if (argument == "--version") {
      command_line.version = true;
    } else if (!argument.empty() && argument[0] == '-') {
      // The first unknown option is the one reported; parsing goes on, so switches after it still
      // count.
      if (command_line.error.empty()) command_line.error = "unknown option '" + argument + "'";
    } else if (!argument.empty()) {
      // An argument with a leading slash that matches no switch ends here too, which is how
      // "/home/me/x.mod" gets through as a module.
      TakeModule(command_line, argument);
    }
  }
  return command_line;
}

std::string ModuleDosPath(const CommandLine& command_line) {
  const std::string& module = command_line.module;
  // A slash anywhere decides for the host, even in "C:/X.MOD". Without one, a colon or backslash
  // decides for DOS, and only a bare name such as "song.mod" is looked up on the host.
  const bool host = module.find('/') != std::string::npos ||
                    (module.find_first_of(":\\") == std::string::npos &&
                     process::IsRegularFile(module));
  if (host) {
    std::string dos_path;
    // Made absolute first, since a bare or relative name carries no full folder to translate. When
    // the translation fails, control falls through and the text is treated as a DOS path.
    if (dos::DosPathOfHost(process::AbsolutePath(module), dos_path))
      return dos::ShortDosPath(dos_path);  // a long folder gets a drive of its own
  }
  return dos::ShortDosPath(UpperCase(module));
}

// The text ends in its own newline. A switch added to ParseCommandLine has to be described here by
// hand, as nothing ties the two together.
std::string UsageText() {
  return "Usage: traxel [/O] [/D] [/I] [[/L:]MODULE]\n"
         "Edit four-track MOD music modules.\n"
         "\n"
         "  MODULE, /L:MODULE  open the module: a file name, a host path or a DOS path\n"
         "                     such as C:\\MODS\\SONG.MOD\n"
         "  /D                 the module is a temporary copy: delete it when done with it\n"
         "  /O                 plain start: the program directory is the current directory\n"
         "  /I                 print the configuration report of TRAXEL.INI and exit\n"
         "  --help             show this help and exit\n"
         "  --version          show the version and exit\n"
         "  --                 what follows is a module, even when it starts with - or /\n"
         "\n"
         "Switches may be written in any case.\n"
         "\n"
         "On every screen F5 plays the song (in the sequence editor from the cursor),\n"
         "F6 loops the current pattern, F7 plays the selected sample and F8 stops;\n"
         "Ctrl+1 to Ctrl+4 mute a track, Ctrl+Shift+1 to Ctrl+Shift+4 solo it.\n"
         "Alt+W on the main screen writes the song as a WAV file beside its module file.\n"
         "F11 or Alt+Enter switches the window to full screen and back.\n"
         "F1 on any screen lists its keys and what they do.\n"
         "Key 5 on the main screen, or Tab in the pattern editor, opens the pattern sheet:\n"
         "one pattern as rows and tracks, written from the keyboard like a piano\n"
         "(Z S X D C V G B H N J M and Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P), F2/F3 the octave,\n"
         "F9/F10 the edit step, Space recording, Shift+F6 loops the pattern from the cursor.\n"
         "In the sample manager E exports the selected sample as a WAV file, Alt+N\n"
         "normalises it to full scale and V opens it in the sample editor: its wave with\n"
         "the loop, zoom (+ - 0, the mouse wheel), a selection (drag, Shift+Left/Right,\n"
         "Ctrl+A), L/K loop, Ctrl+X/C/V, Del, C crop, R reverse, N normalise, I/O fades,\n"
         "U/D 1 dB, H/2 rate.\n"
         "Blocks on the sheet: Shift with the cursor keys or Ctrl+A marks, Ctrl+C/X/V copy,\n"
         "cut and paste, Del clears, Alt+Up/Down/PgUp/PgDn transpose, Ctrl+D duplicates\n"
         "the pattern. Ins and Del in the sequence editor insert and delete a position.\n";
}

std::string VersionText() { return std::string("traxel ") + kVersionText + "\n"; }
