#pragma once
// Planted for the layers check: a core header that may include platform.
#include "platform/planted.h"
