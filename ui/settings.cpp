// The one instance of the configuration and of the start flags; their defaults live in the
// struct definitions, the values are written by start-up and the configuration reader.
#include "ui/settings.h"

Settings g_settings;
StartFlags g_start;

void SetDefaultSettings() { g_settings = Settings{}; }
