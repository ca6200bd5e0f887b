// Between the playback room's own files: the module buffers that are played.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
class Player;
}

// The song in memory as a save writes it; false when it cannot be (with report, the message
// is shown, ending with what follows from it).
bool BuildSongModule(std::vector<uint8_t>& bytes, bool report, const char* outcome = "Can't Play");
// The song's module with an order list of one entry, the pattern.
void LoopOnePattern(std::vector<uint8_t>& bytes, int pattern);
// The players F5, F6 and Alt+W start, ready to render: the song from an order position to its
// end; one pattern for ever from a row, at the speed and tempo in effect where the song first
// plays it (the song's first ones when it never does). False when the song cannot be built or
// played; with report, the reason is shown.
bool SongPlayer(engine::Player& player, int order_position, bool report);
bool PatternPlayer(engine::Player& player, int pattern, int row, bool report);
// The song as it stands after an edit, to take over from the playing one (Player::Follow): the
// whole song, or the looped pattern when one is given (>= 0).
bool EditedPlayer(engine::Player& player, int looped_pattern, bool report);
// A module that plays the sample data once at the period, in the middle: one note on the first
// row, slow enough for the longest sample; a looped sample sounds for about two and a half
// seconds.
std::vector<uint8_t> SampleModule(const std::vector<uint8_t>& data, uint8_t volume,
                                  int8_t finetune, uint16_t loop_start_words,
                                  uint16_t loop_length_words, uint16_t period);
// The bytes of a slot's sample as the song keeps them (as a save writes them); false when it
// has none.
bool ReadSlotSample(int slot, std::vector<uint8_t>& data);
// A file not yet installed, as installing would take it: a sound file converted, with its
// loop, at the period that plays it at its own pitch; other files as raw bytes at middle C.
struct FileSample {
  std::vector<uint8_t> data;  // whole words, at most a sample's largest length
  uint16_t loop_start_words = 0;
  uint16_t loop_length_words = 1;
  uint16_t period = 428;
};
bool ReadSampleFile(const std::string& path, FileSample& sample);
// What the song looks like to a player, without the sample data: a change means a rebuild.
std::string SongFingerprint();
