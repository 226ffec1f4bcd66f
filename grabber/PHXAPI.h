// Loader of the Phoenix API library, resolved at run time so that nothing
// links the vendor's library. The Linux library is "libphxapi.so".
#pragma once

#include <stdint.h>

class PHXAPI
{
public:
	typedef int32_t (*fn_configload)(void **handle, const char *configfile, uint32_t boardchannel, void *errorhandler);
	typedef int32_t (*fn_release)(void **handle);
	typedef int32_t (*fn_parameter)(void *handle, uint32_t param, void *value);
	typedef int32_t (*fn_receive)(void *handle, uint8_t *buffer, uint32_t *count, uint32_t timeout);
	typedef int32_t (*fn_transmit)(void *handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout);

	PHXAPI();
	~PHXAPI();

	PHXAPI(const PHXAPI &) = delete;
	PHXAPI &operator=(const PHXAPI &) = delete;

	// 1 when the library and all six entry points are there.
	int load();
	int getprocaddress(void **out, const char *name);
	int unload();
	int is_loaded() const { return m_lib != nullptr; }

	void *cameraconfigload(const char *configfile, uint32_t boardchannel, void *errorhandler);
	int32_t camerarelease(void **handle);
	int32_t parameterget(void *handle, uint32_t param, void *value);
	int32_t parameterset(void *handle, uint32_t param, void *value);
	int32_t commsreceive(void *handle, uint8_t *buffer, uint32_t *count, uint32_t timeout);
	int32_t commstransmit(void *handle, const uint8_t *buffer, uint32_t *count, uint32_t timeout);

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
};

// The camera module's one loader, constructed at load and asked to unload at
// the module's clean-up.
extern PHXAPI g_phxdll;
