// Starting the FireBird firmware update tool when a board's firmware does
// not match the Phoenix library: "boardprog --autorun" of the installation,
// in a terminal window. The program is started from an argument vector (no
// shell reads the installation path); tests put their own launcher in place
// of the real one.
#pragma once

// Starts the program of `argv` (ended by null); its result is not looked at.
typedef void (*firmwareupdate_launcher)(const char *const argv[]);

// Null puts the real launcher back.
void set_firmwareupdate_launcher(firmwareupdate_launcher launcher);

// The installation root of configuration directory `configdir`, which must
// be "<root>/api/etc/": the root with its last separator; empty for any
// other layout.
const char *installation_root(const char *configdir, char *buffer, int size);

// Starts "<root>/tools/boardprog --autorun" in "gnome-terminal"; nothing when
// the configuration directory is not of the installation layout. 1 when the
// tool was launched.
int launch_firmwareupdate(const char *configdir);
