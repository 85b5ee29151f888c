// Projector file transfers: read a file or ACTIVE data, write a named file, write ACTIVE data
// directly, and set or query the active file of a kind.
#include "link/cmd2_protocol.h"
#include "link/projector_file_type.h"
