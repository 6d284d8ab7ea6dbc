#include "region/shared_store.h"
