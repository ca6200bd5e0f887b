// Fuzzes the reader of input scripts: any bytes are refused or read, and a script that is read
// gives back what it has not delivered yet as a script that reads again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (!input::LoadScriptText(text)) return 0;
  if (!input::LoadScriptText(input::RemainingScript())) std::abort();
  return 0;
}
