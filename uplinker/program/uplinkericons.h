#pragma once
// Uplinker's icons by resource id: 2 the program, 1253 orders waiting, 1254
// idle, 1255-1262 the transmitting animation, 1263 the alert.
#include <QIcon>

QIcon UplinkerIcon(unsigned id);
