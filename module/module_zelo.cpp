// Module entry dispatch: module-level messages and device routing.
#include "module_zelo.h"

#include <stdio.h>
#include <string.h>

#include "dbglog.h"
#include "qRegistry.h"
#include "syncMutex.h"
#include "zelobase.h"
#include "zelocommlog.h"
#include "zeloerr.h"
#include "zelothreaderr.h"

module_zelo *theModuleZELO = nullptr;

namespace {

char g_filename[64] = "zelodig.dll";

void registry_notice(const char *text)
{
	debuglog_format(DEBUGLOG_TAG_REGISTRY, "%s", text);
}
char g_cbModuleVersion[64] = "";

class module_lock
{
public:
	explicit module_lock(syncMutex *m) : m_mutex(m)
	{
		if (m_mutex != nullptr)
			m_mutex->lock();
	}
	~module_lock()
	{
		if (m_mutex != nullptr)
			m_mutex->unlock();
	}

private:
	syncMutex *m_mutex;
};

} // namespace

const char *module_filename()
{
	return g_filename;
}

const char *get_zelodig_version()
{
	return g_cbModuleVersion;
}

void set_module_filename(const char *name)
{
	snprintf(g_filename, sizeof g_filename, "%s", name != nullptr ? name : "");
}

void set_zelodig_version(const char *text)
{
	snprintf(g_cbModuleVersion, sizeof g_cbModuleVersion, "%s", text != nullptr ? text : "");
}

namespace {

/*
 * The opens and closes of both interfaces shut the device's gate themselves
 * and wait for the calls inside: one that passed the gate would wait for
 * itself for ever.
 */
bool shuts_device_gate(const ZELOMSG *msg)
{
	switch (msg->id) {
	case 0x1304: /* zelo_close */
	case 0x2081: /* the front's unit close */
	case 0x2414: /* zelodev_close */
	case 0x131C: /* zelo_open */
	case 0x2080: /* the front's unit open */
	case 0x2413: /* zelodev_open */
		return true;
	default:
		return false;
	}
}

} // namespace

int is_message_for_unopened_device(const ZELOMSG *msg)
{
	switch (msg->id) {
	case 0x1304:
	case 0x131C:
	case 0x2080:
	case 0x2081:
		return 1;
	case 0x2041: {
		uint32_t p = (uint32_t)msg->param;
		return (p >= 0x04000101 && p <= 0x0400011F) || p == 0x0400012C || p == 0x0400012D ||
		       p == 0x84002002;
	}
	default:
		return 0;
	}
}

module_zelo::module_zelo() : m_threaderr(nullptr), m_mutex(nullptr), m_devices(nullptr), m_devicecount(0)
{
	theModuleZELO = this;
	m_threaderr = new zelothreaderr();
	m_mutex = new syncMutex();
	m_mutex->create();
}

module_zelo::~module_zelo()
{
	if (theModuleZELO == this)
		theModuleZELO = nullptr;
	delete m_threaderr;
	m_threaderr = nullptr;
	if (m_mutex != nullptr)
		m_mutex->destroy();
	delete m_mutex;
	m_mutex = nullptr;
}

void module_zelo::on_dllprocessattach(const char *)
{
}

int32_t module_zelo::getlasterror()
{
	return m_threaderr != nullptr ? m_threaderr->getlasterror() : 0;
}

int32_t module_zelo::uninitialize(unsigned)
{
	return 1;
}

int module_zelo::get_device_count()
{
	return m_devicecount;
}

void module_zelo::setlasterror(int32_t code)
{
	if (m_threaderr != nullptr)
		m_threaderr->setlasterror(code);
}

int32_t module_zelo::zeloproc(HZELO handle, ZELOMSG *msg)
{
	if (msg == nullptr)
		return 0x03000000;
	if (handle != nullptr)
		return device_message(handle, msg);
	return module_message(msg);
}

int32_t module_zelo::device_message(HZELO handle, ZELOMSG *msg)
{
	/* The device stays in the table, and undeleted, while this call runs. */
	qCallGate::pass intable(m_gate);
	zelobase *device = intable ? get_zelobase(handle) : nullptr;
	if (device != nullptr) {
		if (shuts_device_gate(msg)) {
			if (device->is_opened(0) || is_message_for_unopened_device(msg))
				return device->dispatch(msg);
		} else {
			/* A device being closed refuses the call; a closed one answers as before. */
			qCallGate::pass indevice(device->callgate());
			if (indevice && (device->is_opened(0) || is_message_for_unopened_device(msg)))
				return device->dispatch(msg);
		}
	}
	setlasterror(ZELOERR_INVALIDHANDLE);
	return ZELOERR_INVALIDHANDLE;
}

int32_t module_zelo::uninitialize_shut()
{
	/*
	 * No call is inside a device or the table when they go: calls waiting
	 * inside the devices are woken before they are waited for. The devices
	 * keep their gates shut until they are deleted; the table is empty
	 * when its gate opens again. (Initialise needs no gate: the front lets
	 * no device call through while it initialises.)
	 */
	m_gate.refuse();
	for (int i = 0; i < m_devicecount; i++) {
		if (m_devices[i] != nullptr)
			m_devices[i]->shut_calls();
	}
	m_gate.drain();
	int32_t r = uninitialize(0);
	m_gate.open();
	return r;
}

int32_t module_zelo::lasterror_text(ZELOMSG *msg)
{
	module_lock hold(m_mutex);
	bool room = msg->data != nullptr && msg->bytes > 0;
	int32_t code = room ? getlasterror() : ZELOERR_INVALIDPARAM;
	char text[256];
	snprintf(text, sizeof text, "0x%08X: %s: %s", (unsigned)code, module_filename(), zeloerr2text(code));
	if (room) {
		size_t n = strlen(text) + 1;
		if (n <= (size_t)msg->bytes) {
			memcpy(msg->data, text, n);
		} else {
			memcpy(msg->data, text, (size_t)msg->bytes);
			((char *)msg->data)[msg->bytes - 1] = '\0';
		}
	}
	return code;
}

int32_t module_zelo::module_message(ZELOMSG *msg)
{
	int32_t err = ZELOERR_UNKNOWNMSGID;
	switch (msg->id) {
	case 0x0FFF:
		// Hands the front's log sink to both record hooks.
		{
			module_lock hold(m_mutex);
			I_ZELOLOG *sink = (I_ZELOLOG *)msg->data;
			if (zelocommlog_setup(sink, msg->param) && debuglog_setup(sink, msg->param)) {
				// A section file the registry refuses is said there too.
				qRegistry::set_notice(registry_notice);
				err = 1;
			}
		}
		break;
	case 0x1311:
		return lasterror_text(msg);
	case 0x2000: {
		module_lock hold(m_mutex);
		err = _initialize((const char *)msg->data, nullptr);
		break;
	}
	case 0x2005: {
		module_lock hold(m_mutex);
		err = _initialize(nullptr, (_ZELOAPI_INITOPTION *)msg->data);
		break;
	}
	case 0x2004: {
		module_lock hold(m_mutex);
		err = _preinitialize((const char *)msg->data, nullptr);
		break;
	}
	case 0x2006: {
		module_lock hold(m_mutex);
		err = _preinitialize(nullptr, (_ZELOAPI_INITOPTION *)msg->data);
		break;
	}
	case 0x2001:
	case 0x2402: {
		module_lock hold(m_mutex);
		uninitialize_shut();
		err = 1;
		break;
	}
	case 0x2002:
		if (msg->data == nullptr || msg->bytes < 8) {
			err = ZELOERR_INVALIDPARAM;
		} else {
			qCallGate::pass intable(m_gate);
			if (!intable) {
				err = ZELOERR_INVALIDHANDLE;
				break;
			}
			int32_t found = ZELOERR_NOCAMERA;
			zelobase *device = get_implobj_index(msg->param, found);
			if (device != nullptr) {
				uint64_t h = (uint64_t)(uintptr_t)device;
				memcpy(msg->data, &h, sizeof h);
				err = 1;
			} else {
				err = found;
			}
		}
		break;
	case 0x2041: {
		qCallGate::pass intable(m_gate);
		if (msg->data == nullptr)
			err = ZELOERR_INVALIDPARAM;
		else if (!intable)
			err = ZELOERR_INVALIDHANDLE;
		else
			err = getproperty(msg->param, msg->data, msg->bytes, (int)(int32_t)msg->extra);
		break;
	}
	case 0x2042:
		if (msg->data == nullptr) {
			err = ZELOERR_INVALIDPARAM;
		} else {
			module_lock hold(m_mutex);
			err = setproperty(msg->param, msg->data, msg->bytes, (int)(int32_t)msg->extra);
		}
		break;
	case 0x2403: {
		if (msg->data == nullptr)
			return ZELOERR_INVALIDPARAM;
		// The answer is an 8-byte handle: a smaller record cannot hold it.
		if (msg->bytes < 8)
			return ZELOERR_INVALIDPARAM;
		uint64_t h = (uint64_t)(uintptr_t)get_hzeloproxy();
		memcpy(msg->data, &h, sizeof h);
		return 1;
	}
	default:
		break;
	}
	if (err < 0)
		setlasterror(err);
	return err;
}
