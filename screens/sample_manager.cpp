// Placeholder until the sample manager lands: returns at once.
#include "screens/screens.h"

void SampleManager() {}
