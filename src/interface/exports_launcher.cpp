#include "interface/boundary.h"

const char* LauncherGetExePath() { return ""; }
const char* LauncherGetInstallDir() { return ""; }
const char* LauncherGetImExePath() { return ""; }
const char* LauncherGetBinDir() { return ""; }
bool LauncherStart(const char*, const char*) { return false; }
