#include "PHXAPI.h"

#include <dlfcn.h>

// The Windows library "phxlw32.dll" is the Linux Phoenix API library here.
const char *PHXAPI::libraryname = "libphxapi.so";

PHXAPI g_phxdll;

PHXAPI::PHXAPI()
	: m_loaded(nullptr), m_lib(nullptr), m_configload(nullptr), m_release(nullptr), m_get(nullptr),
	  m_set(nullptr), m_receive(nullptr), m_transmit(nullptr)
{
}

PHXAPI::~PHXAPI()
{
	unload();
}

int PHXAPI::getprocaddress(void **out, const char *name)
{
	if (!m_lib || !out || !name)
		return 0;
	*out = dlsym(m_lib, name);
	return *out ? 1 : 0;
}

int PHXAPI::load()
{
	if (m_lib)
		return 1;
	m_lib = dlopen(libraryname, RTLD_LAZY | RTLD_GLOBAL);
	if (!m_lib)
		return 0;
	void *p[6] = {};
	static const char *const names[6] = {
		"PHX_CameraConfigLoad", "PHX_CameraRelease", "PHX_ParameterGet",
		"PHX_ParameterSet", "PHX_CommsReceive", "PHX_CommsTransmit",
	};
	for (int i = 0; i < 6; i++) {
		if (!getprocaddress(&p[i], names[i])) {
			dlclose(m_lib);
			m_lib = nullptr;
			return 0;
		}
	}
	m_configload = reinterpret_cast<fn_configload>(p[0]);
	m_release = reinterpret_cast<fn_release>(p[1]);
	m_get = reinterpret_cast<fn_parameter>(p[2]);
	m_set = reinterpret_cast<fn_parameter>(p[3]);
	m_receive = reinterpret_cast<fn_receive>(p[4]);
	m_transmit = reinterpret_cast<fn_transmit>(p[5]);
	m_loaded = m_lib;
	return 1;
}

int PHXAPI::unload()
{
	if (!m_lib)
		return 0;
	int r = dlclose(m_lib);
	m_lib = nullptr;
	m_loaded = nullptr;
	m_configload = nullptr;
	m_release = nullptr;
	m_get = m_set = nullptr;
	m_receive = nullptr;
	m_transmit = nullptr;
	return r;
}

void *PHXAPI::cameraconfigload(const char *configfile, uint32_t boardchannel, void *errorhandler)
{
	if (!m_configload)
		return nullptr;
	void *handle = nullptr;
	if (m_configload(&handle, configfile, boardchannel, errorhandler) != 0)
		return nullptr;
	return handle;
}

int32_t PHXAPI::camerarelease(void **handle)
{
	return m_release ? m_release(handle) : -1;
}

int32_t PHXAPI::parameterget(void *handle, uint32_t param, void *value)
{
	return m_get ? m_get(handle, param, value) : -1;
}

int32_t PHXAPI::parameterset(void *handle, uint32_t param, void *value)
{
	return m_set ? m_set(handle, param, value) : -1;
}

int32_t PHXAPI::commsreceive(void *handle, uint8_t *buffer, uint32_t *count, uint32_t timeout)
{
	return m_receive ? m_receive(handle, buffer, count, timeout) : -1;
}

int32_t PHXAPI::commstransmit(void *handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout)
{
	return m_transmit ? m_transmit(handle, buffer, count, timeout) : -1;
}
