// File-system commands: listings, disk space, change/create directory, delete, format.
#include "link/cmd2_protocol.h"
