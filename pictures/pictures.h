// TXP pictures (36 x 24, 486 bytes: one image block) and the editor's picture store, which
// shows them in place of sample names. Reading files, drawing and the message boxes are left to
// the platform and ui rooms.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kPictureWidth = 36;
constexpr int kPictureHeight = 24;
constexpr int kPictureFileSize = 486;
// What one picture is reckoned to take of the free memory.
constexpr int32_t kPictureMemoryBytes = 512;

extern int16_t PictureCount;
// Set by the start-up screen from the free memory; until then what the default 600 KB budget
// allows, so that tests and tools can load pictures without a start-up screen.
extern int16_t PictureCapacity;

void InitPictureStore();
int16_t LoadPicture(const std::string& name);
int16_t FindPicture(const std::string& name);
void DrawPicture(int x, int y, int16_t n);
// "[None]" for -1, the first picture for 0 and 1, empty past the end.
std::string PictureName(int16_t n);

// The TXP layout: the colour (0..15) of pixel (x, y) of a picture's 486 bytes, and the 486
// bytes of a picture given as 36 x 24 colour indices row by row (spare bits and bytes 0).
uint8_t PicturePixel(const std::vector<uint8_t>& data, int x, int y);
std::vector<uint8_t> EncodePicture(const std::vector<uint8_t>& pixels);
