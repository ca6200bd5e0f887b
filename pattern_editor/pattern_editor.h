// The pattern editor: one pattern as four track strips with panels for the current cell.
#pragma once

void PatternEditor();
