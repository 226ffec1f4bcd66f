// The camera module object: answers the module-level messages of the entry
// zeloproc under the module mutex, routes device messages to the device
// objects it handed out (with the gate for devices that are not open), and
// keeps the per-thread last error.
#pragma once

#include <stdint.h>

#include "qCallGate.h"
#include "zelomsg.h"

class syncMutex;
class zelobase;
class zelothreaderr;

class module_zelo
{
public:
	module_zelo();
	virtual ~module_zelo();

	module_zelo(const module_zelo &) = delete;
	module_zelo &operator=(const module_zelo &) = delete;

	virtual void on_dllprocessattach(const char *path);
	virtual int32_t getlasterror();
	virtual int32_t _preinitialize(const char *argtext, _ZELOAPI_INITOPTION *block) = 0;
	virtual int32_t _initialize(const char *argtext, _ZELOAPI_INITOPTION *block) = 0;
	virtual int32_t uninitialize(unsigned surprise);
	virtual int get_device_count();
	virtual int32_t setproperty(int id, void *data, int bytes, int extra) = 0;
	virtual int32_t getproperty(int id, void *data, int bytes, int extra) = 0;
	virtual zelobase *get_implobj_index(int index, int32_t &err) = 0;
	virtual zelobase *get_implobj_name(const char *name, int32_t &err) = 0;
	virtual zelobase *get_zelobase(void *handle) = 0;
	virtual int32_t zeloproc(HZELO handle, ZELOMSG *msg);
	virtual void *get_hzeloproxy() = 0;

	// Keeps a negative code as the calling thread's last error.
	void setlasterror(int32_t code);

protected:
	int32_t module_message(ZELOMSG *msg);
	int32_t device_message(HZELO handle, ZELOMSG *msg);
	int32_t lasterror_text(ZELOMSG *msg);

	/* Uninitialises with no call inside the devices or the table. */
	int32_t uninitialize_shut();

	zelothreaderr *m_threaderr;
	syncMutex *m_mutex;
	/*
	 * Device calls and the lookups of the device table pass this gate;
	 * uninitialise shuts it while it empties the table.
	 * Locks, in the order taken: the module mutex, a device's close mutex,
	 * then (inside the device) its capture, attach and frame-access mutexes.
	 */
	qCallGate m_gate;
	zelobase **m_devices;
	int32_t m_devicecount;
};

// The one module object, from the start of its construction to its end.
extern module_zelo *theModuleZELO;

// The module name used in texts ("zelodig.dll").
const char *module_filename();
// The module version text "a.b.c.d", empty until the first message.
const char *get_zelodig_version();
void set_module_filename(const char *name);
void set_zelodig_version(const char *text);

// Whether the not-open gate lets message `msg` through to a device.
int is_message_for_unopened_device(const ZELOMSG *msg);
