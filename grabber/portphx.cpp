/*
 * Moves serial bytes through a Phoenix handle. new_portphx loads the library if needed, opens the
 * handle and gives it to the port, which releases it in close. From then on m_handle is null and
 * send, recv and wait_recv answer error codes. The PHXAPI object is not owned and must outlive the
 * port, because the destructor still calls it.
 */
#include "portphx.h"

#include <string.h>

#include "PHXAPI.h"
#include "graberr.h"
#include "phxapi.h"
#include "qMisc.h"

portphx::portphx(PHXAPI *api, void *handle)
	: m_api(api), m_handle(handle), m_mutex(nullptr)
{
	memset(&m_param, 0, sizeof(m_param));
	m_param.baudrate = 9600;
	m_param.databits = 8;
}

portphx::~portphx()
{
	close();
}

const char *portphx::get_name()
{
	return "PHX";
}

int portphx::setup(const char *mode)
{
	if (!mode)
		return graberr::invalidparam;
	// The parsed mode is stored before the channel is touched, so m_param keeps it even when the
	// speed cannot be applied.
	m_param.parse_commmode(mode);
	uint32_t baud = (uint32_t)m_param.baudrate;
	// Only the speed is applied to the channel.
	if (!m_handle || m_api->parameterset(m_handle, PHX_COMMS_SPEED | PHX_CACHE_FLUSH, &baud) != 0)
		return graberr::invalidparam;
	return 1;
}

int portphx::setupA(const char *mode)
{
	portbase3::setupA(mode);
	return setup(mode);
}

int portphx::close()
{
	if (m_handle)
		m_api->camerarelease(&m_handle);
	m_handle = nullptr;
	m_mutex = nullptr;
	return close_base();
}

int portphx::send(const char *data, int len)
{
	if (!m_handle || !data || len < 0)
		return graberr::failwritecamera;
	uint32_t count = (uint32_t)len;
	if (m_api->commstransmit(m_handle, reinterpret_cast<const uint8_t *>(data), &count, (uint32_t)len) != 0)
		return graberr::failwritecamera;
	return (int)count;
}

int portphx::recv(char *buffer, int len)
{
	if (!m_handle)
		return graberr::invalidhandle;
	if (!buffer || len <= 0)
		return graberr::invalidparam;
	int got = 0;
	for (;;) {
		uint32_t waiting = (uint32_t)(len - got);
		if (m_api->parameterget(m_handle, PHX_COMMS_INCOMING, &waiting) != 0)
			break;
		uint32_t take = waiting;
		// One byte of the buffer stays free.
		if ((int64_t)got + waiting >= len)
			take = (uint32_t)(len - got - 1);
		// With len 16 and 40 bytes waiting, the first pass takes 15; the next has no room left, so
		// take is 0 and 15 is returned. If nothing waits on the first pass, the answer is
		// invalidhandle, not 0.
		if (take == 0 || (int)take < 0)
			return got > 0 ? got : graberr::invalidhandle;
		uint32_t n = take;
		if (m_api->commsreceive(m_handle, reinterpret_cast<uint8_t *>(buffer) + got, &n, take) != 0 || n == 0)
			break;
		got += (int)n;
	}
	return got;
}

int portphx::wait_recv()
{
	if (!m_handle)
		return graberr::invalidhandle;
	uint64_t start = qMisc::tickcount64();
	for (;;) {
		uint32_t n = 0;
		// The channel is polled before the clock is checked, so even a time-out of 0 looks once.
		if (m_api->parameterget(m_handle, PHX_COMMS_INCOMING, &n) == 0 && n > 0)
			return (int)n;
		if (qMisc::tickcount64() - start > (uint64_t)(m_timeout < 0 ? 0 : m_timeout))
			return graberr::timeout;
	}
}

int portphx::cancel_recv()
{
	if (!m_handle)
		return 1;
	uint8_t scratch[256];
	// The bound ends the draining on a line that keeps sending: at most 65536 reads of up to 256
	// bytes, 16 MiB.
	for (int guard = 0; guard < 65536; guard++) {
		uint32_t n = sizeof(scratch);
		if (m_api->commsreceive(m_handle, scratch, &n, sizeof(scratch)) != 0 || n == 0)
			break;
	}
	return 1;
}

portphx *new_portphx(int board, const char *configfile, int &flags, PHXAPI *api)
{
	if (!api)
		api = &g_phxdll;
	flags = 0;
	if (!api->is_loaded() && !api->load())
		return nullptr;
	void *handle = api->cameraconfigload(configfile, (uint32_t)(PHX_BOARD_NUMBER_1 * (board + 1)) | PHX_CHANNEL_NUMBER_1, nullptr);
	if (!handle)
		return nullptr;
	uint32_t info = 0;
	// A failed query leaves flags at 0 and the port is still created.
	if (api->parameterget(handle, PHX_BOARD_INFO, &info) == 0 && (info & PHX_BOARD_INFO_LVDS))
		flags = 1;
	return new portphx(api, handle);
}
