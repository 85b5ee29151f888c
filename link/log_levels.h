#pragma once
// Levels of the message log. Other numbers write nothing.
constexpr int LOG_MSG_DESCRIPTION = 3;  // "Msg-Description  "
constexpr int LOG_PROGRAM_INFO = 4;     // no prefix
constexpr int LOG_ERROR = 5;            // "*** ERROR ***    "
