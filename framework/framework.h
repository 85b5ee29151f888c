#pragma once
// Everything a page or dialog needs of the framework.
#include "framework/app.h"
#include "framework/backend.h"
#include "framework/controls.h"
#include "framework/dialog_template.h"
#include "framework/frame.h"
#include "framework/message_map.h"
#include "framework/resources.h"
#include "framework/sheet.h"
#include "framework/types.h"
#include "framework/window.h"
#include "framework/wnd.h"
