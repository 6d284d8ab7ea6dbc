#include "region/agent_registry.h"
