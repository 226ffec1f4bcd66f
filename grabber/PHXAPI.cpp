/*
 * Binds the Phoenix frame-grabber library at run time, so a program can start without it being
 * installed. load() opens the library and resolves its entry points into member function pointers,
 * unload() clears them again, and the remaining methods forward their arguments through those
 * pointers. A forwarding method called while its pointer is null returns -1 without reaching the
 * library, so load() has to succeed first. The pointers and the library handle are set and cleared
 * together, so an object is either fully bound or not bound.
 */
#include "PHXAPI.h"

#include <dlfcn.h>

#include "modulefile.h"

// The Windows library "phxlw32.dll" is the Linux Phoenix API library here.
const char *PHXAPI::libraryname = "libphxapi.so";

PHXAPI g_phxdll;

namespace {

// The entry points, in the order of the loader's pointers.
const char *const names[] = {
	"PHX_CameraConfigLoad", "PHX_CameraRelease", "PHX_ParameterGet", "PHX_ParameterSet",
	"PHX_CommsReceive", "PHX_CommsTransmit", "PHX_Create", "PHX_Open",
	"PHX_Close", "PHX_Destroy", "PHX_CameraConfigSave", "PHX_Acquire",
	"PHX_StreamRead", "PHX_BufferParameterGet", "PHX_ControlRead", "PHX_ControlWrite",
};
// Taken from the table, so it follows a name added or removed there; load() pairs names with
// pointers by position, so its indices must be changed to match.
constexpr int COUNT = (int)(sizeof(names) / sizeof(names[0]));

} // namespace

// With the pointers null from the start, calls made before load() give -1, and destroying an
// object that was not loaded closes nothing.
PHXAPI::PHXAPI()
	: m_loaded(nullptr), m_lib(nullptr), m_configload(nullptr), m_release(nullptr), m_get(nullptr),
	  m_set(nullptr), m_receive(nullptr), m_transmit(nullptr), m_create(nullptr), m_open(nullptr),
	  m_close(nullptr), m_destroy(nullptr), m_configsave(nullptr), m_acquire(nullptr), m_streamread(nullptr),
	  m_bufferget(nullptr), m_controlread(nullptr), m_controlwrite(nullptr)
{
}

PHXAPI::~PHXAPI()
{
	unload();
}

// A missing symbol also stores null in *out; a null argument or a closed library returns 0 and
// leaves *out untouched.
int PHXAPI::getprocaddress(void **out, const char *name)
{
	if (!m_lib || !out || !name)
		return 0;
	*out = dlsym(m_lib, name);
	return *out ? 1 : 0;
}

int PHXAPI::load()
{
	// A repeated load succeeds without opening the library again, so a single unload() undoes any
	// number of loads.
	if (m_lib)
		return 1;
	m_lib = modulefile_dlopen(libraryname, RTLD_LAZY | RTLD_GLOBAL);
	if (!m_lib)
		return 0;
	// Addresses are collected locally first: if the tenth name is missing, the nine already found
	// are dropped with the array and no member points into the closed library.
	void *p[COUNT] = {};
	for (int i = 0; i < COUNT; i++) {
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
	m_create = reinterpret_cast<fn_create>(p[6]);
	m_open = reinterpret_cast<fn_open>(p[7]);
	m_close = reinterpret_cast<fn_release>(p[8]);
	m_destroy = reinterpret_cast<fn_release>(p[9]);
	m_configsave = reinterpret_cast<fn_configsave>(p[10]);
	m_acquire = reinterpret_cast<fn_acquire>(p[11]);
	m_streamread = reinterpret_cast<fn_acquire>(p[12]);
	m_bufferget = reinterpret_cast<fn_bufferparameter>(p[13]);
	m_controlread = reinterpret_cast<fn_control>(p[14]);
	m_controlwrite = reinterpret_cast<fn_control>(p[15]);
	m_loaded = m_lib;
	return 1;
}

// Returns 0 both when nothing was loaded and when dlclose succeeds, unlike load(), where 0 means
// failure. The members are cleared even if dlclose reports an error.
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
	m_create = nullptr;
	m_open = nullptr;
	m_close = m_destroy = nullptr;
	m_configsave = nullptr;
	m_acquire = m_streamread = nullptr;
	m_bufferget = nullptr;
	m_controlread = m_controlwrite = nullptr;
	return r;
}

void *PHXAPI::cameraconfigload(const char *configfile, uint32_t boardchannel, void *errorhandler)
{
	void *handle = nullptr;
	// This overload drops the status code: a nonzero result, including the -1 of an unloaded
	// library, becomes a null handle. Callers that need the code use the other overload.
	if (cameraconfigload(&handle, configfile, boardchannel, errorhandler) != 0)
		return nullptr;
	return handle;
}

int32_t PHXAPI::cameraconfigload(void **handle, const char *configfile, uint32_t boardchannel, void *errorhandler)
{
	return m_configload ? m_configload(handle, configfile, boardchannel, errorhandler) : -1;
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

int32_t PHXAPI::create(void **handle, fn_errorhandler errorhandler)
{
	return m_create ? m_create(handle, errorhandler) : -1;
}

int32_t PHXAPI::open(void *handle)
{
	return m_open ? m_open(handle) : -1;
}

// Takes the address of the handle, as camerarelease and destroy do, whereas open takes the handle
// itself.
int32_t PHXAPI::close(void **handle)
{
	return m_close ? m_close(handle) : -1;
}

int32_t PHXAPI::destroy(void **handle)
{
	return m_destroy ? m_destroy(handle) : -1;
}

int32_t PHXAPI::cameraconfigsave(void *handle, const char *file, uint32_t mode)
{
	return m_configsave ? m_configsave(handle, file, mode) : -1;
}

int32_t PHXAPI::acquire(void *handle, uint32_t operation, void *argument)
{
	return m_acquire ? m_acquire(handle, operation, argument) : -1;
}

int32_t PHXAPI::streamread(void *handle, uint32_t operation, void *buffer)
{
	return m_streamread ? m_streamread(handle, operation, buffer) : -1;
}

int32_t PHXAPI::bufferparameterget(void *handle, void *buffer, uint32_t param, void *value)
{
	return m_bufferget ? m_bufferget(handle, buffer, param, value) : -1;
}

// The address and count pointers are passed on unchecked, so the library sees the caller's own
// variables.
int32_t PHXAPI::controlread(void *handle, uint32_t port, uint32_t *address, uint8_t *buffer, uint32_t *count,
			    uint32_t timeout)
{
	return m_controlread ? m_controlread(handle, port, address, buffer, count, timeout) : -1;
}

int32_t PHXAPI::controlwrite(void *handle, uint32_t port, uint32_t *address, uint8_t *buffer, uint32_t *count,
			     uint32_t timeout)
{
	return m_controlwrite ? m_controlwrite(handle, port, address, buffer, count, timeout) : -1;
}
