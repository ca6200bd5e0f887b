// TXP pictures (36 x 24, 486 bytes: one image block) and the editor's picture store, which
// shows them in place of sample names.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kPictureWidth = 36;
constexpr int kPictureHeight = 24;
constexpr int kPictureFileSize = 486;

extern int16_t PictureCount;
extern int16_t PictureCapacity;

void InitPictureStore();
int16_t LoadPicture(const std::string& name);
int16_t FindPicture(const std::string& name);
void DrawPicture(int x, int y, int16_t n);
// "[None]" for -1, the first picture for 0 and 1, empty past the end.
std::string PictureName(int16_t n);
