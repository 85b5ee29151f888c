/*
 * Counts the living CKeepAwake objects, so that the first inhibits sleep and the last releases it.
 */
#include "installer/keep_awake.h"

#include "platform/keep_awake.h"

namespace {
int g_holders = 0;
}

CKeepAwake::CKeepAwake() {
    if (g_holders++ == 0) plat::AwakeInhibitor().Inhibit("Tavrine", "Installing projector firmware");
}

CKeepAwake::~CKeepAwake() {
    if (--g_holders == 0) plat::AwakeInhibitor().Release();
}
