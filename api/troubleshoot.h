/*
 * Open-time camera workarounds: some board and camera pairs need one short
 * capture right after they are opened before they deliver good images.
 */
#pragma once

#include "zeloapi4.h"

void troubleshoot_on_open(HZELO h);

/* 1 when the bus and model strings name a pair that needs the workaround. */
int troubleshoot_needed(const char *bus, const char *model);
