// Scripted input (TRAXEL_INPUT, or a test's text): parses the whole script up front and hands
// one command to the mouse driver or the keyboard buffer each time the program waits without
// counting polls. What a command does to the driver is input.cpp's.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/key_combos.h"
#include "platform/keys.h"

namespace input {
namespace {

enum class Kind { kKey, kText, kClick, kDoubleClick, kHold, kDrag, kMove, kShot, kWait, kDrop };

// One parsed line, whatever its kind; fields that a kind does not use keep their defaults. The
// original line is kept so that RemainingScript can write it out again.
struct Command {
  Kind kind = Kind::kKey;
  std::string bytes;  // a key's bytes, or the shot's file
  std::vector<std::string> characters;  // a text's characters, as written (UTF-8)
  uint8_t button = 0;
  // For hold and drag, reads is a number of reads; for wait it carries the milliseconds.
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, reads = 0;
  std::string line;  // as written, for handing the rest on
};

// The parsed script and the place reached in it. next is the command to deliver, and text_done
// counts within that command, so it must be back at 0 whenever next moves past a text.
struct Script {
  bool loaded = false;
  bool mouse_off = false;
  std::vector<Command> commands;
  size_t next = 0;
  size_t text_done = 0;  // characters of a text command already typed
};

Script script;

struct NamedKey {
  const char* name;
  keys::Named key;
};

constexpr NamedKey kNamedKeys[] = {
    {"enter", keys::Named::kEnter}, {"esc", keys::Named::kEsc},
    {"tab", keys::Named::kTab},     {"backspace", keys::Named::kBackspace},
    {"up", keys::Named::kUp},       {"down", keys::Named::kDown},
    {"left", keys::Named::kLeft},   {"right", keys::Named::kRight},
    {"pgup", keys::Named::kPageUp}, {"pgdn", keys::Named::kPageDown},
    {"ins", keys::Named::kInsert},  {"del", keys::Named::kDelete},
    {"home", keys::Named::kHome},   {"end", keys::Named::kEnd},
    {"f1", keys::Named::kF1},       {"f2", keys::Named::kF2},
    {"f3", keys::Named::kF3},       {"f4", keys::Named::kF4},
    {"f5", keys::Named::kF5},       {"f6", keys::Named::kF6},
    {"f7", keys::Named::kF7},       {"f8", keys::Named::kF8},
    {"f9", keys::Named::kF9},       {"f10", keys::Named::kF10},
    {"f11", keys::Named::kF11},     {"f12", keys::Named::kF12},
};

// What Shift types on the character keys of a US keyboard, as the window gives it there.
char Shifted(char c) {
  // The two strings run in parallel: '1' stands at index 1 in the first, and index 1 of the second
  // is '!'. A key added to one needs its partner at the same place in the other.
  static constexpr char kPlain[] = "`1234567890-=[]\\;',./";
  static constexpr char kShifted[] = "~!@#$%^&*()_+{}|:\"<>?";
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  for (size_t i = 0; kPlain[i] != '\0'; ++i) {
    if (kPlain[i] == c) return kShifted[i];
  }
  // Characters without a pair come back as they are: a space, a capital, a sign that is shifted
  // already.
  return c;
}

// The unshifted key a character is typed with ('A' and 'a' are the A key, '!' is the 1 key).
char KeyOf(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  for (char key = ' '; key < 127; ++key) {
    // Skipping c itself is essential: Shifted leaves '!' unchanged and '!' comes before '1' in the
    // loop, so without the test '!' would be found as its own key.
    if (key != c && Shifted(key) == c) return key;
  }
  return c;
}

std::string Lower(std::string text) {
  // Changes only ASCII capitals, so the bytes of UTF-8 characters pass through untouched.
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::vector<std::string> Words(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

bool Number(const std::string& word, int& value) {
  // Six characters at most keep std::stoi from overflowing: the range is -99999 to 999999. A plus
  // sign is refused, and value is left alone on failure.
  if (word.empty() || word.size() > 6) return false;
  size_t start = word[0] == '-' ? 1 : 0;
  if (start == word.size()) return false;
  for (size_t i = start; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
  }
  value = std::stoi(word);
  return true;
}

// Strips the modifiers standing before a key name (any order, any case) into a mask.
uint8_t TakeModifiers(std::string& name) {
  static constexpr std::pair<const char*, keys::Modifier> kPrefixes[] = {
      {"shift+", keys::kShift}, {"ctrl+", keys::kCtrl}, {"alt+", keys::kAlt}};
  uint8_t modifiers = 0;
  // Starts over after each prefix found, which is what allows any order: "Ctrl+Shift+F1" loses
  // "Ctrl+", then "Shift+", and leaves "F1".
  for (bool found = true; found;) {
    found = false;
    for (const auto& [prefix, modifier] : kPrefixes) {
      const size_t length = std::char_traits<char>::length(prefix);
      // The name must be longer than the prefix, so something always remains: "ctrl++" is Ctrl
      // with the plus key, while "ctrl+" alone stays whole and ends as an unknown key.
      if (name.size() > length && Lower(name.substr(0, length)) == prefix) {
        modifiers |= modifier;
        name.erase(0, length);
        found = true;
      }
    }
  }
  return modifiers;
}

// A key's bytes; a combination that gives nothing leaves them empty, as in the window.
bool KeyBytes(std::string name, std::string& bytes) {
  const uint8_t modifiers = TakeModifiers(name);
  const std::string typed = Cp437FromUtf8(name);
  // Tells a single character from a key's name. An accented letter takes two bytes in UTF-8 but
  // one in code page 437, so the length of name alone would not do.
  if (typed.size() == 1 && (name.size() == 1 || static_cast<uint8_t>(name[0]) >= 0x80)) {
    const char c = typed[0];
    if (modifiers & (keys::kCtrl | keys::kAlt)) {
      // A shifted sign is its key with Shift (Ctrl+! is Ctrl+Shift+1); a capital is just the letter.
      const char key = KeyOf(c);
      const bool sign = key != c && !(c >= 'A' && c <= 'Z');
      bytes = keys::ChordBytes(key, sign ? modifiers | keys::kShift : modifiers);
    } else {
      // Shift turns 'a' into 'A' and '1' into '!'. Letters outside ASCII stay as written, since
      // Shifted does not know them.
      bytes = std::string(1, modifiers & keys::kShift ? Shifted(c) : c);
    }
    return true;
  }
  const std::string lower = Lower(name);
  if (lower == "space") {
    // With Ctrl or Alt the key is accepted but has no bytes, so ScriptDeliverNext spends a wait on
    // it and pushes nothing.
    bytes = modifiers & (keys::kCtrl | keys::kAlt) ? "" : " ";
    return true;
  }
  for (const NamedKey& key : kNamedKeys) {
    if (lower == key.name) {
      bytes = keys::NamedKeyBytes(key.key, modifiers);
      return true;
    }
  }
  // A step of the mouse wheel, as the window gives it (modifiers change nothing there).
  if (lower == "wheelup" || lower == "wheeldown") {
    // Two bytes, a zero and then the wheel's code. The zero is made by count, because a "\0"
    // literal would give an empty string.
    bytes = std::string(1, '\0') + static_cast<char>(lower == "wheelup" ? keys::kWheelUp : keys::kWheelDown);
    return true;
  }
  return false;
}

// The word at index at, when present, has to be a button and the last word. Without one, button
// keeps the caller's value, which is 0 in a fresh Command.
bool Button(const std::vector<std::string>& words, size_t at, uint8_t& button) {
  if (words.size() == at) return true;  // left by default
  if (words.size() != at + 1) return false;
  const std::string name = Lower(words[at]);
  if (name == "left") button = 0;
  else if (name == "right") button = 1;
  else if (name == "middle") button = 2;
  else return false;
  return true;
}

// The numbers of a command, then an optional button.
bool Numbers(const std::vector<std::string>& words, size_t count, bool takes_button,
             int* values, uint8_t& button) {
  // Checked first, because the loop reads words 1 to count without looking at the size. values
  // needs room for count numbers.
  if (words.size() < 1 + count) return false;
  for (size_t i = 0; i < count; ++i) {
    if (!Number(words[1 + i], values[i])) return false;
  }
  if (takes_button) return Button(words, 1 + count, button);
  // Extra words are an error: "move 3 4 5" is refused, not cut short.
  return words.size() == 1 + count;
}

// One line into a command; false with the reason when it is not one.
bool ParseLine(const std::string& line, Command& command, std::string& error) {
  const std::vector<std::string> words = Words(line);
  if (words.empty()) {
    error = "empty command";
    return false;
  }
  const std::string verb = Lower(words[0]);
  command.line = line;
  int v[5] = {};
  if (verb == "key") {
    command.kind = Kind::kKey;
    // Exactly two words, split at blanks, so a blank itself cannot be written as the key; that is
    // why "space" exists as a name.
    if (words.size() == 2 && KeyBytes(words[1], command.bytes)) return true;
    error = "unknown key";
    return false;
  }
  if (verb == "text") {
    command.kind = Kind::kText;
    // Drops the verb and one separator and keeps the rest as typed, so a second blank belongs to
    // the text. This relies on Parse having removed blanks before the verb. A bare "text" has no
    // characters and types nothing.
    const std::string text = line.size() > 5 ? line.substr(5) : "";
    for (size_t i = 0; i < text.size(); ++i) {
      // Continuation bytes of UTF-8 stay with the character they belong to.
      if (i > 0 && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80 && !command.characters.empty()) {
        command.characters.back() += text[i];
      } else {
        command.characters.push_back(std::string(1, text[i]));
      }
    }
    return true;
  }
  if (verb == "shot" || verb == "drop") {
    command.kind = verb == "shot" ? Kind::kShot : Kind::kDrop;
    // Both verbs have four letters, so the name starts at 5. It is taken from the line, not from
    // the words, so it may contain blanks.
    command.bytes = line.size() > 5 ? line.substr(5) : "";
    // If only blanks are left, the search gives npos, adding 1 wraps to 0, and the whole name is
    // erased, which leads to the error below.
    command.bytes.erase(command.bytes.find_last_not_of(" \t\r\f\v") + 1);
    if (!command.bytes.empty()) return true;
    error = verb + " needs a file name";
    return false;
  }
  struct Shape {
    const char* verb;
    Kind kind;
    size_t numbers;
    bool takes_button;
  };
  // The count of numbers must not exceed the five places of v, which drag fills: two points and
  // the reads.
  static constexpr Shape kShapes[] = {
      {"click", Kind::kClick, 2, true}, {"dclick", Kind::kDoubleClick, 2, true},
      {"hold", Kind::kHold, 3, true},   {"drag", Kind::kDrag, 5, true},
      {"move", Kind::kMove, 2, false},  {"wait", Kind::kWait, 1, false}};
  for (const Shape& shape : kShapes) {
    if (verb != shape.verb) continue;
    command.kind = shape.kind;
    if (!Numbers(words, shape.numbers, shape.takes_button, v, command.button)) {
      error = "expected " + std::string(shape.verb) + " with " + std::to_string(shape.numbers) +
              " numbers" + (shape.takes_button ? " and an optional left, right or middle" : "");
      return false;
    }
    // Both points start out equal, so a hold reaches ScriptHold as a drag that goes nowhere; only
    // a drag then sets a second point.
    command.x1 = command.x2 = v[0];
    command.y1 = command.y2 = v[1];
    if (shape.kind == Kind::kHold) command.reads = v[2];
    if (shape.kind == Kind::kDrag) {
      command.x2 = v[2];
      command.y2 = v[3];
      command.reads = v[4];
    }
    if (shape.kind == Kind::kWait) command.reads = v[0];
    // Only hold, drag and wait set reads, so the other kinds pass here with 0.
    if (command.reads >= 0) return true;
    error = shape.kind == Kind::kWait ? "the milliseconds cannot be negative"
                                      : "the number of reads cannot be negative";
    return false;
  }
  error = "unknown command";
  return false;
}

bool Parse(const std::string& text, Script& parsed) {
  std::istringstream stream(text);
  int number = 0;
  bool first = true;
  for (std::string line; std::getline(stream, line);) {
    ++number;
    // getline removes only the newline, so a script with CR LF line ends still carries the
    // carriage return.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    // Skipped before first is cleared, so comments and blank lines may stand above "mouse off".
    if (start == std::string::npos || line[start] == '#') continue;
    line = line.substr(start);
    const bool was_first = first;
    first = false;
    const std::vector<std::string> words = Words(Lower(line));
    if (words.empty()) continue;  // only form feeds, vertical tabs or carriage returns
    if (words[0] == "mouse") {
      if (words == std::vector<std::string>{"mouse", "off"} && was_first) {
        parsed.mouse_off = true;
        continue;
      }
      std::fprintf(stderr, "input script line %d: only \"mouse off\", on the first line\n",
                   number);
      return false;
    }
    Command command;
    std::string error;
    if (!ParseLine(line, command, error)) {
      std::fprintf(stderr, "input script line %d: %s: %s\n", number, error.c_str(), line.c_str());
      return false;
    }
    // Keeps the line without its leading blanks, the form that the fixed offsets in ParseLine need
    // when a remaining script is parsed again.
    parsed.commands.push_back(command);
  }
  // Set last, after each line has parsed. A script of nothing but comments also counts as loaded,
  // with no commands.
  parsed.loaded = true;
  return true;
}

}  // namespace

bool LoadScriptText(const std::string& text) {
  // Parsed into a local first, so a faulty text leaves the current script and its position as they
  // were. A good one replaces it whole and starts at the first command.
  Script parsed;
  if (!Parse(text, parsed)) return false;
  script = parsed;
  return true;
}

bool LoadScriptFile(const std::string& host_path) {
  std::ifstream file(host_path, std::ios::binary);
  if (!file) return false;
  std::ostringstream text;
  // With an empty file this marks the output stream as failed, not the file, so the check below
  // passes and an empty script is loaded.
  text << file.rdbuf();
  if (file.bad()) return false;
  return LoadScriptText(text.str());
}

bool ScriptActive() { return script.loaded; }

bool ScriptMousePresent() { return !script.mouse_off; }

std::string RemainingScript() {
  // Has to come first, as Parse takes "mouse off" only as the first command.
  std::string rest = script.mouse_off ? "mouse off\n" : "";
  for (size_t i = script.next; i < script.commands.size(); ++i) {
    const Command& command = script.commands[i];
    // A text partly typed is cut to what is left: "text hello" after two characters becomes "text
    // llo". One typed to its end comes out as a bare "text ", which types nothing when read again.
    if (i == script.next && command.kind == Kind::kText && script.text_done > 0) {
      rest += "text ";
      for (size_t k = script.text_done; k < command.characters.size(); ++k) {
        rest += command.characters[k];
      }
      rest += "\n";
    } else {
      rest += command.line + "\n";
    }
  }
  return rest;
}

// Goes on until one command has served as input, then returns true, even if it pushed nothing.
// Screenshots and waits are carried out on the way; false means that the commands have run out,
// though ScriptActive stays true.
bool ScriptDeliverNext() {
  while (script.next < script.commands.size()) {
    const Command& c = script.commands[script.next];
    if (c.kind == Kind::kText) {
      // One character a wait, as typed.
      if (script.text_done < c.characters.size()) {
        // The character counts as typed even when it has no single byte in code page 437; it then
        // uses up its wait without a key.
        const std::string byte = Cp437FromUtf8(c.characters[script.text_done++]);
        if (byte.size() == 1) PushKey(reinterpret_cast<const uint8_t*>(byte.data()), 1);
        return true;
      }
      // Reset together with the step to the next command, or the next text would lose its first
      // characters. The loop goes on at once, so the end of a text costs no wait.
      script.text_done = 0;
      ++script.next;
      continue;
    }
    // Moved on before the command acts, so RemainingScript no longer lists it; c still refers to
    // the command in the vector.
    ++script.next;
    switch (c.kind) {
      case Kind::kKey:
        if (!c.bytes.empty()) PushKey(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size());
        return true;
      case Kind::kClick:
      case Kind::kDoubleClick:
        ScriptPress(c.button, c.x1, c.y1, c.kind == Kind::kDoubleClick);
        return true;
      case Kind::kHold:
      case Kind::kDrag:
        ScriptHold(c.button, c.x1, c.y1, c.x2, c.y2, c.reads);
        return true;
      case Kind::kMove:
        ScriptMove(c.x1, c.y1);
        return true;
      case Kind::kDrop:
        PushDroppedFile(c.bytes);
        return true;
      case Kind::kShot:
        // A screenshot that cannot be written is reported and the script continues.
        if (!gfx::WritePng(c.bytes)) {
          std::fprintf(stderr, "input script: cannot write the screenshot %s\n", c.bytes.c_str());
        }
        continue;  // not input: go on to the next command
      case Kind::kWait:
        PassTime(c.reads);
        continue;
      // Not reached, as texts are handled above the switch; the case is there so that each Kind is
      // named.
      case Kind::kText:
        break;
    }
  }
  return false;
}

}  // namespace input
