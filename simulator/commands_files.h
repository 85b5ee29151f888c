#pragma once
// Built-in answers: the projector's file system, the named files of each kind and ACTIVE data
// (commands_files.cpp; the codes and statuses are in projector_fs.h).

#include "simulator/command_family.h"

namespace sim {

// The files live in ProjectorFs (Projector::Fs), not in Config.
struct FileState {};

class FileCommands final : public CommandFamily {
public:
    using State = FileState;
    using CommandFamily::CommandFamily;
    void Install() override;
};

}  // namespace sim
