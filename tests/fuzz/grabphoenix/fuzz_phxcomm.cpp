// The Phoenix grabber's serial line and CoaXPress register port over a
// Phoenix API whose answers are the input. The target exports the API's
// entry points itself and the module's loader is pointed at the program
// (a null library name), so the grabber's own code runs unchanged between
// the API and the camera. The first byte picks the interface (Camera Link
// or CoaXPress) and the serial time-out, the next ones the CoaXPress packet
// size and register base; the rest is what the camera sends: waiting byte
// counts and reply bytes on the serial line, status, length and data of
// each register packet. Time passes only when the grabber waits.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <vector>

#include "PHXAPI.h"
#include "grabber_phoenix.h"
#include "grabphoenix_globals.h"
#include "myPHX.h"
#include "phxclock.h"

namespace {

struct answers {
	const uint8_t *p = nullptr;
	size_t n = 0;
	size_t take(void *out, size_t bytes)
	{
		const size_t k = bytes < n ? bytes : n;
		if (k)
			memcpy(out, p, k);
		p += k;
		n -= k;
		return k;
	}
	uint8_t byte()
	{
		uint8_t b = 0;
		return take(&b, 1) ? b : 0;
	}
};

answers g_in;

class fakeclock : public phxclock
{
public:
	uint32_t tickcount() override { return (uint32_t)m_now; }
	uint64_t tickcount64() override { return m_now; }
	void sleep(int ms) override { m_now += ms > 0 ? (uint64_t)ms : 1; }

private:
	uint64_t m_now = 1000;
};

int g_handle;

} // namespace

extern "C" {

etStat PHX_Create(tHandle *handle, etPhxErrHandler)
{
	*handle = &g_handle;
	return 0;
}
etStat PHX_Open(tHandle) { return 0; }
etStat PHX_Close(tHandle *) { return 0; }
etStat PHX_Destroy(tHandle *handle)
{
	*handle = nullptr;
	return 0;
}
etStat PHX_CameraConfigLoad(tHandle *handle, const char *, uint32_t, void *)
{
	*handle = &g_handle;
	return 0;
}
etStat PHX_CameraConfigSave(tHandle, const char *, etCamConfigSave) { return 0; }
etStat PHX_CameraRelease(tHandle *handle)
{
	*handle = nullptr;
	return 0;
}
etStat PHX_ParameterGet(tHandle, etParam param, void *value)
{
	uint32_t v = 0;
	// The bytes waiting on the serial line: one input byte.
	if ((param & ~3u) == PHX_COMMS_INCOMING) {
		if (!g_in.n)
			return PHX_ERROR_TIMEOUT;
		v = g_in.byte();
	}
	memcpy(value, &v, sizeof(v));
	return 0;
}
etStat PHX_ParameterSet(tHandle, etParam, void *) { return 0; }
etStat PHX_Acquire(tHandle, etAcq, void *) { return PHX_ERROR_REFUSED; }
etStat PHX_StreamRead(tHandle, etAcq, void *) { return PHX_ERROR_REFUSED; }
etStat PHX_BufferParameterGet(tHandle, tHandle, etBufferParam, void *) { return PHX_ERROR_REFUSED; }
// Up to *count bytes: as many as the next input byte says.
etStat PHX_CommsReceive(tHandle, uint8_t *buffer, uint32_t *count, uint32_t)
{
	if (!g_in.n) {
		*count = 0;
		return 0;
	}
	const uint32_t want = g_in.byte();
	*count = (uint32_t)g_in.take(buffer, want < *count ? want : *count);
	return 0;
}
etStat PHX_CommsTransmit(tHandle, const uint8_t *buffer, uint32_t *count, uint32_t)
{
	uint32_t sum = 0;
	for (uint32_t i = 0; i < *count; i++)
		sum += buffer[i];
	(void)sum;
	return 0;
}
// A packet: a status byte (0 success, 36 refused, else a failure), a
// length byte (0xFF the whole request), then the data.
etStat PHX_ControlRead(tHandle, etControlPort, uint32_t *, uint8_t *buffer, uint32_t *count, uint32_t)
{
	if (!g_in.n)
		return PHX_ERROR_TIMEOUT;
	const uint8_t status = g_in.byte();
	if (status == PHX_ERROR_CXP_INVALID_CONTROL || status == 0xEE)
		return status == 0xEE ? PHX_ERROR_TIMEOUT : PHX_ERROR_CXP_INVALID_CONTROL;
	const uint8_t len = g_in.byte();
	const uint32_t want = len == 0xFF ? *count : (len < *count ? len : *count);
	memset(buffer, 0, *count);
	*count = (uint32_t)g_in.take(buffer, want);
	return 0;
}
etStat PHX_ControlWrite(tHandle, etControlPort, uint32_t *, uint8_t *buffer, uint32_t *count, uint32_t)
{
	uint32_t sum = 0;
	for (uint32_t i = 0; i < *count; i++)
		sum += buffer[i];
	(void)sum;
	if (!g_in.n)
		return PHX_ERROR_TIMEOUT;
	const uint8_t status = g_in.byte();
	return status == PHX_ERROR_CXP_INVALID_CONTROL || status == PHX_ERROR_CXP_INITIAL_ACK_TIMEOUT ? status : 0;
}

} // extern "C"

namespace {

struct rig {
	rig()
	{
		phx_set_clock(&clock);
		PHXAPI::libraryname = nullptr;
		loaded = phxapi().load();
		channel.var = new var_myPHX;
		channel.var->phx_handle = &g_handle;
		channel.var->input_type = 1;
		snprintf(channel.var->identifier, sizeof(channel.var->identifier), "%s", "FUZZ");
		grabber = new grabber_phoenix(&channel);
		grabber->phnxcomm_init();
	}
	fakeclock clock;
	myPHX channel;
	grabber_phoenix *grabber;
	int loaded;
};

void serial(rig &r, const uint8_t *head)
{
	grabber_phoenix &g = *r.grabber;
	r.channel.var->input_type = 1;
	g.settimeoutcomm(head[0] % 8);
	const char *commands[] = { "?VER\r", "AMD N\r", "", "?CAI T\r" };
	for (int round = 0; round < 4 && g_in.n; round++) {
		// Reply buffers exactly as long as the grabber is told.
		const int bytes = head[1 + round] % 64;
		std::vector<char> reply((size_t)(bytes ? bytes : 1));
		if (head[5] & (1 << round))
			g.recvcomm(bytes ? reply.data() : nullptr, bytes);
		else
			g.sendrecvcomm(commands[round], bytes ? reply.data() : nullptr, bytes);
	}
	g.cancel_recvcomm();
	int speed = 0;
	char mode[16];
	const size_t k = g_in.take(mode, sizeof(mode) - 1);
	mode[k] = 0;
	g.phnxcomm_parse_commmode(mode, speed);
}

void coax(rig &r, const uint8_t *head)
{
	var_myPHX &v = *r.channel.var;
	grabber_phoenix &g = *r.grabber;
	v.input_type = 0x8000;
	v.bootstrap_read = 0;
	v.control_packet_max = head[0] % 4 == 0 ? 0 : 4u * head[1];
	v.iidc2_address = 0;
	r.channel.read_cxpbootstrap();
	// The bootstrap as read; then the packet size of the input again.
	v.control_packet_max = head[0] % 4 == 0 ? 0 : 4u * head[1];
	for (int round = 0; round < 6 && g_in.n; round++) {
		const uint32_t bytes = 4u * (head[2 + round] % 40) + (head[8] & 1) * (round % 4);
		const uint64_t address = (uint64_t)head[9 + round % 6] << 24 | (uint64_t)round << 4;
		const int flags = (head[15] >> round & 1 ? (int)0x91000000 : 0) | (head[14] >> round & 1);
		std::vector<uint8_t> block(bytes ? bytes : 1);
		uint32_t *words = reinterpret_cast<uint32_t *>(block.data());
		if (head[13] >> round & 1)
			g.iidc2_setregister(address, words, bytes, -1, flags);
		else
			g.iidc2_getregister(address, words, bytes, (round % 3) - 1, flags);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	static rig *r = new rig;
	constexpr size_t HEAD = 17;
	if (size < HEAD || !r->loaded)
		return 0;
	g_in.p = data + HEAD;
	g_in.n = size - HEAD;
	if (data[0] & 1)
		coax(*r, data + 1);
	else
		serial(*r, data + 1);
	return 0;
}
