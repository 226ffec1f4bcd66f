// The port factory of serial-port grabbers.
#pragma once

class portbase3;

// Creates a port by name. The kit provides no port type of its own, so every
// name answers null; serial-port grabbers bring their ports.
portbase3 *new_portcomm(const char *name, const char *option = nullptr);
