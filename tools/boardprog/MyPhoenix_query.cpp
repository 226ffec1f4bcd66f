// Who is on a channel: the camera query thread, which asks a TAVO camera
// over the Camera Link serial line or reads a CoaXPress camera's bootstrap
// texts, and the CoaXPress connection status. Every reply is read into a
// bounded buffer and cut to the field it fills.
#include <stdio.h>
#include <string.h>

#include "MyPhoenix.h"
#include "cboundary.h"
#include "phxlib.h"

namespace {

bool begins(const char *text, const char *part)
{
	return strncmp(text, part, strlen(part)) == 0;
}

// Looks at no more than size - 1 characters of the text, so a field of 16 gets at most 15 and its
// terminator.
void copy_cut(char *field, size_t size, const char *text)
{
	if (size == 0)
		return;
	const size_t n = strnlen(text, size - 1);
	memcpy(field, text, n);
	field[n] = '\0';
}

} // namespace

// The none state counts as going on, so an exchange also works when no query thread was ever
// started. Aborting, aborted and done all stop it.
bool PHX::is_continue_sendrecv() const
{
	const int s = querycamera.status.load();
	return s == threadstatus_none || s == threadstatus_created || s == threadstatus_running;
}

// Sends `text`, then collects bytes until the newest one is a carriage return, which becomes the
// terminator. After false the buffer may hold unterminated bytes, so callers look at it only after
// true.
bool PHX::phx_sendrecv(const char *text, char *buffer, size_t size, uint32_t timeout)
{
	if (!buffer || size == 0)
		return false;
	buffer[0] = 0;
	uint32_t length = (uint32_t)strlen(text);
	if (phxlib::CommsTransmit(hCamera, reinterpret_cast<const uint8_t *>(text), &length, timeout) != PHX_OK)
		return false;
	// Ticks run at 100 a second, so a timeout of 1000 milliseconds becomes 100 ticks.
	const uint32_t deadline = GetTickCount() + timeout / 10;
	// One byte stays free for the terminator.
	const size_t room = size - 1;
	size_t have = 0;
	long lastcr = -1;
	while (have < room) {
		// The signed difference stays right when the tick counter wraps: with the deadline at 5
		// and the clock at 0xFFFFFFF0 it is -21, not yet expired. Checking the status here lets an
		// abort end a wait within one pass.
		if (!is_continue_sendrecv() || (int32_t)(GetTickCount() - deadline) > 0)
			return false;
		for (;;) {
			uint32_t incoming = 0;
			if (phxlib::ParameterGet(hCamera, PHX_COMMS_INCOMING, &incoming) != PHX_OK || incoming == 0)
				break;
			if (incoming > room - have)
				incoming = (uint32_t)(room - have);
			// The buffer is full; asking for zero bytes would keep this loop going without
			// progress.
			if (incoming == 0)
				break;
			uint32_t got = incoming;
			if (phxlib::CommsReceive(hCamera, reinterpret_cast<uint8_t *>(buffer) + have, &got, 1) != PHX_OK)
				break;
			// `have` must never pass `room`, so a larger count reported by the library is cut.
			if (got > incoming)
				got = incoming;
			for (uint32_t i = 0; i < got; i++) {
				if (buffer[have + i] == '\r')
					lastcr = (long)(have + i);
			}
			have += got;
		}
		// Only a carriage return at the very end completes a reply; one followed by more bytes
		// keeps the wait going. This is tested before the loop condition, so a reply that exactly
		// fills the buffer still succeeds.
		if (lastcr >= 0 && (size_t)lastcr == have - 1) {
			buffer[lastcr] = 0;
			return true;
		}
		Sleep(1);
	}
	// Reached when the buffer is full without a final carriage return, for example after 255 bytes
	// in a buffer of 256.
	buffer[room] = 0;
	return false;
}

// Sets up the serial line, repeats a test command until something answers, then asks for model,
// serial number, version and cooler. Texts already published stay so when a later question fails
// and the result is false.
bool PHX::query_camera_tavo(uint32_t speed, uint32_t timeout)
{
	uint32_t v = PHX_COMMS_DATA_8;
	if (phxlib::ParameterSet(hCamera, PHX_COMMS_DATA, &v) != PHX_OK)
		return false;
	v = PHX_COMMS_STOP_1;
	if (phxlib::ParameterSet(hCamera, PHX_COMMS_STOP, &v) != PHX_OK)
		return false;
	v = PHX_COMMS_FLOW_NONE;
	if (phxlib::ParameterSet(hCamera, PHX_COMMS_FLOW, &v) != PHX_OK)
		return false;
	v = PHX_COMMS_PARITY_NONE;
	if (phxlib::ParameterSet(hCamera, PHX_COMMS_PARITY, &v) != PHX_OK)
		return false;
	v = speed;
	if (phxlib::ParameterSet(hCamera, (etParam)(PHX_COMMS_SPEED | PHX_CACHE_FLUSH), &v) != PHX_OK)
		return false;

	char reply[256];
	const uint32_t start = GetTickCount();
	for (;;) {
		if (!is_continue_sendrecv() || GetTickCount() - start >= 60000)
			return false;
		if (!phx_sendrecv("?TEST\r", reply, sizeof(reply), timeout))
			continue;
		// A first answer other than "E3" gets one repeat; a second wrong answer ends the query.
		if (strcmp(reply, "E3") != 0) {
			if (!phx_sendrecv("?TEST\r", reply, sizeof(reply), timeout) || strcmp(reply, "E3") != 0)
				return false;
		}
		if (!phx_sendrecv("?CAI T\r", reply, sizeof(reply), timeout) || !begins(reply, "CAI T "))
			return false;
		// The prefix "CAI T " is six characters long, so "CAI T C12" leaves "C12".
		copy_cut(camera.szModel, sizeof(camera.szModel), reply + 6);
		// The pointer is stored after the text is complete, so a polling caller that sees it set
		// also sees the whole text. Keep this order for each of the three texts.
		camera.pModel = camera.szModel;
		if (!phx_sendrecv("?CAI N\r", reply, sizeof(reply), timeout))
			return false;
		if (begins(reply, "CAI N ")) {
			copy_cut(camera.szSerialNo, sizeof(camera.szSerialNo), reply + 6);
			camera.pSerialNo = camera.szSerialNo;
		}
		// The version is optional: no answer or an odd one leaves pVerinfo unset here and the
		// query goes on.
		if (phx_sendrecv("?VER\r", reply, sizeof(reply), timeout) && begins(reply, "VER ")) {
			copy_cut(camera.szVerinfo, sizeof(camera.szVerinfo), reply + 4);
			camera.pVerinfo = camera.szVerinfo;
		}
		if (!phx_sendrecv("?CAI C\r", reply, sizeof(reply), timeout))
			return false;
		if (begins(reply, "CAI C ") && reply[6]) {
			switch (reply[6]) {
			case 'A':
				copy_cut(camera.szCoolerType, sizeof(camera.szCoolerType), "AIR");
				break;
			case 'W':
				copy_cut(camera.szCoolerType, sizeof(camera.szCoolerType), "WATER");
				// The result is ignored, so a missing cooler switch answer does not fail the
				// query.
				query_sensor_cooling(timeout);
				break;
			default:
				camera.szCoolerType[0] = 0;
				break;
			}
		}
		return true;
	}
}

// False means only that the exchange failed. A reply without the "CSW " prefix leaves szCoolerSw
// unchanged and still returns true.
bool PHX::query_sensor_cooling(uint32_t timeout)
{
	char reply[256];
	if (!phx_sendrecv("?CSW\r", reply, sizeof(reply), timeout))
		return false;
	if (begins(reply, "CSW ") && reply[4]) {
		switch (reply[4]) {
		case 'O':
			copy_cut(camera.szCoolerSw, sizeof(camera.szCoolerSw), "ON");
			break;
		case 'F':
			copy_cut(camera.szCoolerSw, sizeof(camera.szCoolerSw), "OFF");
			break;
		case 'M':
			copy_cut(camera.szCoolerSw, sizeof(camera.szCoolerSw), "MAX");
			break;
		default: {
			// Cut to the field: the closing quote does not fit.
			char text[32];
			snprintf(text, sizeof(text), "Unknown Type '%c'", reply[4]);
			copy_cut(camera.szCoolerSw, sizeof(camera.szCoolerSw), text);
			break;
		}
		}
	}
	return true;
}

bool PHX::query_camera_coax()
{
	uint32_t info = 0;
	uint32_t channel = 0;
	if (phxlib::ParameterGet(hCamera, PHX_CXP_INFO, &info) != PHX_OK ||
	    phxlib::ParameterGet(hCamera, PHX_CHANNEL_NUMBER, &channel) != PHX_OK)
		return false;
	static const struct {
		uint32_t channel;
		uint32_t master;
	} links[] = {
		{ PHX_CHANNEL_NUMBER_1, PHX_CXP_LINK1_MASTER },
		{ PHX_CHANNEL_NUMBER_2, PHX_CXP_LINK2_MASTER },
		{ PHX_CHANNEL_NUMBER_3, PHX_CXP_LINK3_MASTER },
		{ PHX_CHANNEL_NUMBER_4, PHX_CXP_LINK4_MASTER },
		{ 0, 0 },
	};
	// Stays false for a channel number missing from the table, so only a channel that is master of
	// its own link goes on to read the camera.
	bool master = false;
	for (int i = 0; links[i].master; i++) {
		if (links[i].channel == channel)
			master = (info & links[i].master) != 0;
	}
	if (!master)
		return false;
	static const struct {
		uint32_t address;
		uint32_t length;
		size_t field;
	} reads[] = {
		{ 0x2020, 32, 0 },
		{ 0x20B0, 16, 1 },
		{ 0x2070, 32, 2 },
		{ 0, 0, 0 },
	};
	char *const fields[3] = { camera.szModel, camera.szSerialNo, camera.szVerinfo };
	const size_t sizes[3] = { sizeof(camera.szModel), sizeof(camera.szSerialNo), sizeof(camera.szVerinfo) };
	std::atomic<const char *> *const pointers[3] = { &camera.pModel, &camera.pSerialNo, &camera.pVerinfo };
	// Each register is read on its own: a failed read skips that text and leaves its pointer
	// alone, and the function still returns true.
	for (int i = 0; reads[i].length; i++) {
		// The longest read is 32 bytes, plus one for the terminator.
		uint8_t bytes[33];
		uint32_t address = reads[i].address;
		uint32_t count = reads[i].length;
		if (phxlib::ControlRead(hCamera, PHX_REGISTER_DEVICE, &address, bytes, &count, 1000) != PHX_OK)
			continue;
		// The register text need not be terminated: it ends at its length.
		if (count > reads[i].length)
			count = reads[i].length;
		bytes[count] = 0;
		copy_cut(fields[reads[i].field], sizes[reads[i].field], reinterpret_cast<const char *>(bytes));
		*pointers[reads[i].field] = fields[reads[i].field];
	}
	return true;
}

bool PHX::do_query_camera()
{
	clear_camera();
	if (bCoax)
		return query_camera_coax();
	return query_camera_tavo(38400, 1000);
}

// Blocks until the thread has ended and does not ask it to stop; call abort_query_cameramodel
// first for a short wait.
void PHX::join_query()
{
	if (querycamera.thread.joinable())
		querycamera.thread.join();
}

void MyPhoenix::start_query_cameramodel()
{
	const int s = m_phx.querycamera.status.load();
	if (s != threadstatus_none && s != threadstatus_aborted && s != threadstatus_done)
		return;
	// A finished thread stays joinable until joined, and assigning a new std::thread over a
	// joinable one ends the process.
	m_phx.join_query();
	m_phx.querycamera.status = threadstatus_created;
	m_phx.clear_camera();
	// The thread works on the record, not on this handle object, so the record must outlive it.
	PHX &r = m_phx;
	m_phx.querycamera.thread = std::thread([&r] {
		// An abort asked for before the thread ran stays asked for.
		int expected = threadstatus_created;
		r.querycamera.status.compare_exchange_strong(expected, threadstatus_running);
		cboundary_run("camera query", [&r] { r.do_query_camera(); });
		expected = threadstatus_running;
		// Only a state still at running becomes done; an abort that came meanwhile makes the
		// exchange fail and ends as aborted.
		if (!r.querycamera.status.compare_exchange_strong(expected, threadstatus_done))
			r.querycamera.status = threadstatus_aborted;
	});
}

bool MyPhoenix::is_querying_cameramodel() const
{
	const int s = m_phx.querycamera.status.load();
	return s == threadstatus_created || s == threadstatus_running || s == threadstatus_aborting;
}

void MyPhoenix::abort_query_cameramodel()
{
	int s = m_phx.querycamera.status.load();
	// A failed exchange reloads `s`, so a query that finishes at this moment keeps its done state
	// instead of being set back to aborting.
	while (s == threadstatus_none || s == threadstatus_created || s == threadstatus_running) {
		if (m_phx.querycamera.status.compare_exchange_weak(s, threadstatus_aborting))
			break;
	}
}

// `changed` is relative to the previous call, whoever made it, so a second caller would miss a
// change already reported. A failed read counts as the unknown state: connected, then failed,
// reports a change.
int MyPhoenix::update_connect_status(bool &changed)
{
	uint32_t info = 0;
	int status = connect_status_unknown;
	if (phxlib::ParameterGet(m_phx.hCamera, PHX_CXP_INFO, &info) == PHX_OK)
		status = info & PHX_CXP_CAMERA_DISCOVERED ? connect_status_connect : connect_status_disconnect;
	changed = status != m_phx.connect_status;
	m_phx.connect_status = status;
	return status;
}
