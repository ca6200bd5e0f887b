@Echo Off
CD M:\MODS
player "My Song (v2).mod" "M:\MODS\SONG.MOD" a"b  c"d ""
TRAXEL /D /L:"M:\MODS\old songs"
