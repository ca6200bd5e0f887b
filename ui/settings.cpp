#include "ui/settings.h"

Settings g_settings;
StartFlags g_start;

void SetDefaultSettings() { g_settings = Settings{}; }
