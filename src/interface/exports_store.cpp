#include "interface/boundary.h"

bool SharedValueExists(const char*) { return false; }
bool SharedValueRemove(const char*) { return false; }
void SharedValueSetInt32(const char*, int32_t) {}
void SharedValueSetInt64(const char*, int64_t) {}
void SharedValueSetString(const char*, const char*) {}
void SharedValueSetWideString(const char*, const char*) {}
int32_t SharedValueGetInt32(const char*) { return 0; }
int64_t SharedValueGetInt64(const char*) { return 0; }
const char* SharedValueGetString(const char*) { return ""; }
const char* SharedValueGetWideString(const char*) { return ""; }
