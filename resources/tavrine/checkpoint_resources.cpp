/*
 * Describes the checkpoint question as a single template and registers it. The buttons carry the
 * standard ids: IDOK goes on where the earlier install stopped, while IDCANCEL starts from the
 * beginning, so here it is an answer in its own right.
 */
#include "resources/tavrine/checkpoint_resources.h"

using fw::Kind;

namespace {
constexpr int kLabel = -1;  // the texts are never addressed
}  // namespace

const std::vector<fw::DialogTemplate>& CheckpointTemplates() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<fw::DialogTemplate> templates = {
        {IDD_CHECKPOINT, "Checkpoint Detected", 273, 97,
         WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
         {
             {kLabel, Kind::Static, "A previous install did not complete successfully.  Should this install:",
              {7, 10, 259, 8}, 0},
             {IDOK, Kind::Button, "Continue", {14, 32, 50, 14}, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
             {kLabel, Kind::Static, "Install from where the previous install stopped?", {72, 35, 194, 8}, 0},
             {IDCANCEL, Kind::Button, "Restart", {14, 60, 50, 14}, WS_TABSTOP},
             {kLabel, Kind::Static, "Install from the beginning?", {72, 63, 194, 8}, 0},
         }},
    };
    return templates;
}

void RegisterCheckpointResources() { fw::RegisterDialogTemplates(CheckpointTemplates()); }
