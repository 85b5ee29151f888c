/*
 * Supplies an empty registration, so calling it adds no templates.
 */
#include "resources/kinetra/name_entry_resources.h"

void RegisterNameEntryResources() {}
