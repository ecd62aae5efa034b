#pragma once
// Planted for the layers check: the lowest layer reaching up into core.
#include "core/records.h"
