// The state read of the connected projector.
#include "installer/release_installation.h"

void CReleaseInstallation::ReadProjectorState() {
    // Every read starts from the unknown values; the queries come with the installer's own
    // commands, and until they answer the state stays not read.
    ResetProjectorState();
}
