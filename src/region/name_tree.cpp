#include "region/name_tree.h"
