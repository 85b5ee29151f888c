#pragma once
// The Sys-Status page lives with the other display and status code.
#include "display/sys_status.h"
