// Fuzzes the CUT decoder on arbitrary bytes: it must end at the end of its input, whatever the
// row counts and packets say, and draw only inside the screen.
#include <cstddef>
#include <cstdint>

#include "cutconv/cutconv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t next = 0;
  DecodeCutPicture(
      [&](uint8_t& byte) {
        if (next == size) return false;
        byte = data[next++];
        return true;
      },
      100, 100);
  return 0;
}
