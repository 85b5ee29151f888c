# Reads the projector's software version twice: once to show the reply, once to keep it and
# compare it with the version this bench expects. Run it from Kinetra's "Run Tcl/Tk Script".
if {![info exists RERUZE_LOADED]} {
    puts "This script needs Kinetra's projector commands."
    return
}

# Go on after a failed command and report its text instead of stopping.
set StopOnError false

AddLogEntry Version reply: [RawMessage 4 62 01 00 00]
set sent [RawSendMessage 4 62 01 00 00]
if {$sent ne ""} {
    AddLogEntry $sent
    return
}
set check [ExpectedMessage 5 62 01 04 00 92 00 00 08]
if {$check eq ""} {
    AddLogEntry Version check: passed
} else {
    AddLogEntry Version check: $check
}
