#include "resources/kinetra/file_pickers_resources.h"

void RegisterFilePickersResources() {}
