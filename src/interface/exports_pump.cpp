#include "interface/boundary.h"

bool AgentPumpMessage() { return false; }
