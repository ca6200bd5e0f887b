// Placeholder until the pattern editor lands: returns at once.
#include "pattern_editor/pattern_editor.h"

void PatternEditor() {}
