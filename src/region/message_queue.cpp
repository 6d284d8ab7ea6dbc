#include "region/message_queue.h"
