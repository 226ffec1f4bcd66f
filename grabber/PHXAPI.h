// Loader of the Phoenix API library, resolved at run time so that nothing
// links the vendor's library. The Linux library is "libphxapi.so". Each
// call answers the library's status (0 success); -1 when the library is not
// loaded.
#pragma once

#include <stdint.h>

class PHXAPI
{
public:
	typedef void (*fn_errorhandler)(const char *function, int32_t status, const char *text);
	typedef void (*fn_eventcallback)(void *handle, uint32_t events, void *context);
	typedef int32_t (*fn_configload)(void **handle, const char *configfile, uint32_t boardchannel, void *errorhandler);
	typedef int32_t (*fn_release)(void **handle);
	typedef int32_t (*fn_parameter)(void *handle, uint32_t param, void *value);
	typedef int32_t (*fn_receive)(void *handle, uint8_t *buffer, uint32_t *count, uint32_t timeout);
	typedef int32_t (*fn_transmit)(void *handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout);
	typedef int32_t (*fn_create)(void **handle, fn_errorhandler errorhandler);
	typedef int32_t (*fn_open)(void *handle);
	typedef int32_t (*fn_configsave)(void *handle, const char *file, uint32_t mode);
	typedef int32_t (*fn_acquire)(void *handle, uint32_t operation, void *argument);
	typedef int32_t (*fn_bufferparameter)(void *handle, void *buffer, uint32_t param, void *value);
	typedef int32_t (*fn_control)(void *handle, uint32_t port, uint32_t *address, uint8_t *buffer, uint32_t *count,
				      uint32_t timeout);

	PHXAPI();
	~PHXAPI();

	PHXAPI(const PHXAPI &) = delete;
	PHXAPI &operator=(const PHXAPI &) = delete;

	// 1 when the library and all its entry points are there.
	int load();
	int getprocaddress(void **out, const char *name);
	int unload();
	int is_loaded() const { return m_lib != nullptr; }

	void *cameraconfigload(const char *configfile, uint32_t boardchannel, void *errorhandler);
	int32_t cameraconfigload(void **handle, const char *configfile, uint32_t boardchannel, void *errorhandler);
	int32_t camerarelease(void **handle);
	int32_t parameterget(void *handle, uint32_t param, void *value);
	int32_t parameterset(void *handle, uint32_t param, void *value);
	int32_t commsreceive(void *handle, uint8_t *buffer, uint32_t *count, uint32_t timeout);
	int32_t commstransmit(void *handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout);
	int32_t create(void **handle, fn_errorhandler errorhandler);
	int32_t open(void *handle);
	int32_t close(void **handle);
	int32_t destroy(void **handle);
	int32_t cameraconfigsave(void *handle, const char *file, uint32_t mode);
	int32_t acquire(void *handle, uint32_t operation, void *argument);
	int32_t streamread(void *handle, uint32_t operation, void *buffer);
	int32_t bufferparameterget(void *handle, void *buffer, uint32_t param, void *value);
	int32_t controlread(void *handle, uint32_t port, uint32_t *address, uint8_t *buffer, uint32_t *count, uint32_t timeout);
	int32_t controlwrite(void *handle, uint32_t port, uint32_t *address, uint8_t *buffer, uint32_t *count, uint32_t timeout);

	// Library file name; tests may point it elsewhere before load.
	static const char *libraryname;

private:
	void *m_loaded;
	void *m_lib;
	fn_configload m_configload;
	fn_release m_release;
	fn_parameter m_get;
	fn_parameter m_set;
	fn_receive m_receive;
	fn_transmit m_transmit;
	fn_create m_create;
	fn_open m_open;
	fn_release m_close;
	fn_release m_destroy;
	fn_configsave m_configsave;
	fn_acquire m_acquire;
	fn_acquire m_streamread;
	fn_bufferparameter m_bufferget;
	fn_control m_controlread;
	fn_control m_controlwrite;
};

// The camera module's one loader, constructed at load and asked to unload at
// the module's clean-up.
extern PHXAPI g_phxdll;
