#pragma once
// The Flash page lives with the other projector-file code.
#include "files/flash.h"
