/*
 * Message record and public structures as the device objects read them:
 * the front library's public headers, included in one place.
 */
#pragma once

#include "zelomsg.h"
