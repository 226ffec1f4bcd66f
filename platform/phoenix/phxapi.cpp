// The simulated Phoenix board: one process-wide state with a queue of
// incoming serial pieces, a record of what was transmitted and the line
// speed. Handles are addresses of open camera records.
#include "phxapi.h"

#include <string.h>

#include <deque>
#include <mutex>
#include <set>
#include <string>

namespace {

struct camera {
	uint32_t boardchannel;
};

struct board {
	std::mutex lock;
	std::deque<std::string> incoming;
	std::string transmitted;
	uint32_t speed = 9600;
	uint32_t info = 0;
	int failload = 0;
	uint32_t refused = 0;
	uint32_t lastboardchannel = 0;
	std::set<camera *> cameras;
};

board &sim()
{
	static board b;
	return b;
}

bool valid(board &b, tHandle h)
{
	return h && b.cameras.count(static_cast<camera *>(h)) != 0;
}

} // namespace

extern "C" {

etStat PHX_CameraConfigLoad(tHandle *handle, const char *configfile, uint32_t boardchannel, void * /*errorhandler*/)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	if (!handle)
		return PHX_ERROR_BAD_PARAM;
	b.lastboardchannel = boardchannel;
	if (b.failload || !configfile)
		return PHX_ERROR_FILE_OPEN_FAILED;
	camera *c = new camera{ boardchannel };
	b.cameras.insert(c);
	*handle = c;
	return PHX_OK;
}

etStat PHX_CameraRelease(tHandle *handle)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	if (!handle || !valid(b, *handle))
		return PHX_ERROR_BAD_HANDLE;
	camera *c = static_cast<camera *>(*handle);
	b.cameras.erase(c);
	delete c;
	*handle = nullptr;
	return PHX_OK;
}

etStat PHX_ParameterGet(tHandle handle, etParam param, void *value)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	if (!valid(b, handle))
		return PHX_ERROR_BAD_HANDLE;
	if (!value)
		return PHX_ERROR_BAD_PARAM;
	switch (param & ~(etParam)PHX_CACHE_FLUSH) {
	case PHX_BOARD_INFO:
		*static_cast<uint32_t *>(value) = b.info;
		return PHX_OK;
	case PHX_COMMS_SPEED:
		*static_cast<uint32_t *>(value) = b.speed;
		return PHX_OK;
	case PHX_COMMS_INCOMING:
		// Only the first piece is visible: the rest has not arrived yet.
		*static_cast<uint32_t *>(value) = b.incoming.empty() ? 0 : (uint32_t)b.incoming.front().size();
		return PHX_OK;
	case PHX_COMMS_OUTGOING:
		*static_cast<uint32_t *>(value) = 0;
		return PHX_OK;
	default:
		return PHX_ERROR_BAD_PARAM;
	}
}

etStat PHX_ParameterSet(tHandle handle, etParam param, void *value)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	if (!valid(b, handle))
		return PHX_ERROR_BAD_HANDLE;
	if (!value)
		return PHX_ERROR_BAD_PARAM;
	switch (param & ~(etParam)PHX_CACHE_FLUSH) {
	case PHX_COMMS_SPEED: {
		uint32_t s = *static_cast<uint32_t *>(value);
		if (s == 0 || (b.refused && s == b.refused))
			return PHX_ERROR_BAD_PARAM;
		b.speed = s;
		return PHX_OK;
	}
	default:
		return PHX_ERROR_BAD_PARAM;
	}
}

etStat PHX_CommsReceive(tHandle handle, uint8_t *buffer, uint32_t *count, uint32_t /*timeout*/)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	if (!valid(b, handle))
		return PHX_ERROR_BAD_HANDLE;
	if (!buffer || !count)
		return PHX_ERROR_BAD_PARAM;
	if (b.incoming.empty()) {
		*count = 0;
		return PHX_ERROR_TIMEOUT;
	}
	std::string &piece = b.incoming.front();
	uint32_t n = *count < piece.size() ? *count : (uint32_t)piece.size();
	memcpy(buffer, piece.data(), n);
	piece.erase(0, n);
	if (piece.empty())
		b.incoming.pop_front();
	*count = n;
	return PHX_OK;
}

etStat PHX_CommsTransmit(tHandle handle, const uint8_t *buffer, uint32_t *count, uint32_t /*timeout*/)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	if (!valid(b, handle))
		return PHX_ERROR_BAD_HANDLE;
	if (!buffer || !count)
		return PHX_ERROR_BAD_PARAM;
	b.transmitted.append(reinterpret_cast<const char *>(buffer), *count);
	return PHX_OK;
}

void phxsim_reset(void)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	b.incoming.clear();
	b.transmitted.clear();
	b.speed = 9600;
	b.info = 0;
	b.failload = 0;
	b.refused = 0;
	b.lastboardchannel = 0;
}

void phxsim_push_incoming(const char *data, int len)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	if (data && len > 0)
		b.incoming.emplace_back(data, (size_t)len);
}

int phxsim_get_transmitted(char *buffer, int size)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	int n = (int)b.transmitted.size();
	if (buffer && size > 0) {
		int k = n < size ? n : size;
		memcpy(buffer, b.transmitted.data(), k);
	}
	return n;
}

uint32_t phxsim_get_speed(void)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	return b.speed;
}

void phxsim_set_boardinfo(uint32_t info)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	b.info = info;
}

void phxsim_fail_configload(int fail)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	b.failload = fail;
}

void phxsim_refuse_speed(uint32_t speed)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	b.refused = speed;
}

uint32_t phxsim_get_boardchannel(void)
{
	board &b = sim();
	std::lock_guard<std::mutex> g(b.lock);
	return b.lastboardchannel;
}

} // extern "C"
