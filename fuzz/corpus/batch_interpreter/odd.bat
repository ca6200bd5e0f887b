Echo Off
Q:
CD ..\..\..
M:\BIN\PLAYER $x (y) &z ..\..\etc
CD
