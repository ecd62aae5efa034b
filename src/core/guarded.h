#pragma once
// The guarded value (a value and its lock together) lives in the lowest
// layer, so that platform's own stores keep their data and lock together as
// well; core and the layers above name it from either place.
#include "platform/guarded.h"
