#include "region/allocator.h"
