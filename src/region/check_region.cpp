#include "region/check_region.h"
