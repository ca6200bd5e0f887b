@Echo Off
M:
CD \MODS
player M:\MODS\SONG.MOD -v
CD OLDSON~1
PLAYER ..\SONG.MOD
nothere x
TRAXEL /D /L:M:\MODS\SONG.MOD
