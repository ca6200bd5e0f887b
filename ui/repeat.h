// Held-button repetition at a human pace: a screen that steps a value on every event of a held
// button calls PaceHeldRepeat first, so the steps come about 25 times a second instead of as
// fast as the machine redraws. Sleeping (rather than skipping) keeps one step per event, so a
// scripted hold of N reads gives N steps.
#pragma once

void PaceHeldRepeat();
