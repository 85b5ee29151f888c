#include "resources/kinetra/file_sys_resources.h"

void RegisterFileSysResources() {}
