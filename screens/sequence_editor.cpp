// Placeholder until the sequence editor lands: returns at once.
#include "screens/screens.h"

void SequenceEditor() {}
