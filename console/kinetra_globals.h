#pragma once
// The console's static objects. They are built before the program runs, in this order:
//   1. the begin and end marker lines of a PEM certificate signing request;
//   2. the application object theApp;
//   3-6. the link layer's g_link (link/link.h): serial port, TCP client (its receive thread
//        starts here), port name, TCP bridge (its own receive thread);
//   7. the remembered user id and password of the last successful login (memory only);
//   8. the message packet that keeps the last reply for the Tcl commands.
// They are destroyed in the reverse order at exit: the receive threads stop, an open serial
// port is closed.
#include <string>

#include "console/kinetra_app.h"
#include "link/proj_msg.h"

extern const char g_csrBeginMarker[];  // "-----BEGIN CERTIFICATE REQUEST-----"
extern const char g_csrEndMarker[];    // "-----END CERTIFICATE REQUEST-----"
extern CKinetraApp theApp;
extern std::string g_rememberedUserId;
extern std::string g_rememberedPassword;
extern CProjMsg g_tclReplyMsg;
