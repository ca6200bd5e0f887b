// Fuzzes the reader of the undo history's file: any bytes are refused or read, and a history
// that is read writes bytes that read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "history/records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  history_internal::History history;
  if (!history_internal::HistoryFromBytes(bytes, history)) return 0;
  history_internal::History again;
  if (!history_internal::HistoryFromBytes(history_internal::HistoryToBytes(history), again)) {
    std::abort();
  }
  return 0;
}
