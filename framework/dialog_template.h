#pragma once
// Dialog templates: what a dialog is built from. Each program keeps its templates as data
// (resources/<program>/) and registers them once at start.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/types.h"

namespace fw {

struct ControlTemplate {
    int id = 0;
    Kind kind = Kind::Static;
    std::string text;  // UTF-8
    Rect rect;         // dialog units
    uint32_t style = 0;  // WS_*, plus the kind's own styles; controls start visible unless WS_HIDDEN
    int icon = 0;        // SS_ICON statics: the icon resource they show
};

struct DialogTemplate {
    int id = 0;
    std::string caption;  // UTF-8
    int cx = 0, cy = 0;   // dialog units
    uint32_t style = 0;   // WS_VISIBLE: shown once OnInitDialog has run; WS_CHILD: a page
                          // (a property page's template is a child template)
    std::vector<ControlTemplate> controls;
};

// The templates stay owned by the caller and must outlive every dialog built from them.
void RegisterDialogTemplates(const std::vector<DialogTemplate>& templates);
const DialogTemplate* FindDialogTemplate(int id);

}  // namespace fw
