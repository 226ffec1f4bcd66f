/*
 * A device unit: the application's device handle is the address of one.
 * It joins a camera module's call object with an optional adapter module in
 * front of it, and holds the call object the manager sends to.
 */
#pragma once

#include "zelodll.h"

class zelounit
{
public:
	zelounit();

	ZELOERR connect();
	ZELOERR disconnect();
	ZELOERR open(const char *option);
	ZELOERR getmodelinfo(int strid, char *buffer, unsigned size);

	callobj *m_camera;
	int32_t m_linkA;
	int32_t m_linkB;
	callobj *m_adapter;
	int32_t m_adapterlink;
	callobj *m_active;
};
