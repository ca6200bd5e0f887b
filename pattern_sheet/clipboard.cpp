// The one clipboard of the run.
#include "pattern_sheet/clipboard.h"

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}
