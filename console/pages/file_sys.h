#pragma once
// The File-Sys page lives with the other projector-file code.
#include "files/file_sys.h"
