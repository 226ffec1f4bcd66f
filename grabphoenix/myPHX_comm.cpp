// The channel's Camera Link serial line and its CoaXPress register port:
// logged transmit and receive, the line settings, register reads and writes
// split by the camera's control packet size, the bootstrap registers, the
// connection reset and the recovery protection time.
#include <stdio.h>
#include <string.h>

#include <string>

#include "PHXAPI.h"
#include "grabphoenix_globals.h"
#include "myPHX.h"
#include "phxclock.h"

namespace {

// A transfer that moved fewer bytes than asked.
constexpr int32_t SHORT_TRANSFER = 7;

// The text a serial piece shows in the log.
std::string shown(const char *data, int count)
{
	// At most 255 bytes are shown. Control characters become hexadecimal, so a carriage return
	// reads \x0D, and quotes and backslashes get a backslash in front so that the quoted log text
	// stays unambiguous. Bytes from 0x80 up pass unchanged.
	std::string out;
	for (int i = 0; i < count && i < 255; i++) {
		const unsigned char c = (unsigned char)data[i];
		char one[8];
		if (c < 0x20 || c == 0x7F) {
			snprintf(one, sizeof(one), "\\x%02X", c);
			out += one;
		} else if (c == '"' || c == '\\') {
			out += '\\';
			out += (char)c;
		} else {
			out += (char)c;
		}
	}
	return out;
}

const char *portname(uint32_t port)
{
	switch (port) {
	case PHX_REGISTER_HOST:
		return "REGISTER_HOST";
	case PHX_REGISTER_DEVICE:
		return "REGISTER_DEVICE";
	case PHX_COMMS_PORT:
		return "COMMS_PORT";
	default:
		return "Unknown";
	}
}

// Builds the value from the bytes in memory order, so it works on a host of either byte order: C0
// A7 9A E5 becomes 0xC0A79AE5.
uint32_t from_bigendian(uint32_t w)
{
	const uint8_t *b = reinterpret_cast<const uint8_t *>(&w);
	return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | b[3];
}

// The inverse of from_bigendian: the returned word has the most significant byte first in memory,
// ready to be sent as it lies.
uint32_t to_bigendian(uint32_t v)
{
	uint32_t w;
	uint8_t *b = reinterpret_cast<uint8_t *>(&w);
	b[0] = (uint8_t)(v >> 24);
	b[1] = (uint8_t)(v >> 16);
	b[2] = (uint8_t)(v >> 8);
	b[3] = (uint8_t)v;
	return w;
}

} // namespace

// Serial line

int myPHX::CommsTransmit(const char *text, int &count)
{
	// A CoaXPress board is refused, since its camera is reached through the register methods
	// below. On entry count is the number of bytes to send; after the call it is the number the
	// driver reports, also on failure.
	if (!var || !var->phx_handle || is_interface_coax() || !text || count < 0)
		return 0;
	const std::string t = shown(text, count);
	phxlog("PHX(\tCommsTransmit,\t(%s,\t\"%s\", %d, 500 ));\t\t\t//\t<<\t\"%s\"\r\n", var->identifier, t.c_str(), count,
	       t.c_str());
	uint32_t n = (uint32_t)count;
	const int32_t st = phxapi().commstransmit(var->phx_handle, reinterpret_cast<const uint8_t *>(text), &n, 500);
	count = (int)n;
	return st == 0 ? 1 : 0;
}

// On entry count is the room in the buffer, on return the bytes received. Silence on the line with
// no driver error is a success with count 0; an error returns 0 and also sets count to 0.
int myPHX::CommsReceive(char *buffer, int &count)
{
	if (!var || !var->phx_handle || is_interface_coax() || !buffer || count < 0)
		return 0;
	uint32_t n = (uint32_t)count;
	const int32_t st = phxapi().commsreceive(var->phx_handle, reinterpret_cast<uint8_t *>(buffer), &n, 10);
	if (st != 0) {
		phxlog("PHX(\tCommsReceive,\t(%s,\t1\t));\t\t\t//\terror=%d\r\n", var->identifier, st);
		count = 0;
		return 0;
	}
	// The driver's number is held to the room given, so neither the log nor the caller reads past
	// the buffer.
	count = n <= (uint32_t)count ? (int)n : count;
	if (count == 0)
		phxlog("PHX(\tCommsReceive,\t(%s,\t1\t));\t\t\t//\tno char\r\n", var->identifier);
	else
		phxlog("PHX(\tCommsReceive,\t(%s,\t1\t));\t\t\t//\t>>\t\"%s\"\r\n", var->identifier, shown(buffer, count).c_str());
	return 1;
}

// Throws away waiting input with one read of up to 256 bytes. The count is asked first, so nothing
// is read from an idle line.
void myPHX::clear_commsreceive()
{
	if (!var || !var->phx_handle || is_interface_coax())
		return;
	int waiting = 0;
	if (!parameterget_commsincoming(waiting) || waiting <= 0)
		return;
	uint8_t scratch[256];
	uint32_t n = sizeof(scratch);
	phxapi().commsreceive(var->phx_handle, scratch, &n, 1);
}

int myPHX::parameterget_commsincoming(int &count)
{
	uint32_t n = 0;
	if (!phx_parameterget(PHX_COMMS_INCOMING, &n))
		return 0;
	count = (int)n;
	return 1;
}

int myPHX::parameterset_commsspeed(int baud)
{
	return var && var->phx_handle ? write_and_retry(PHX_COMMS_SPEED, (uint32_t)baud, PHX_CACHE_FLUSH) : 0;
}

int myPHX::parameterset_commsdata(int bits)
{
	// Only 7 selects seven data bits; every other value gives eight.
	return var && var->phx_handle ? write_and_retry(PHX_COMMS_DATA, bits == 7 ? PHX_COMMS_DATA_7 : PHX_COMMS_DATA_8, 0) : 0;
}

// The argument is not used: one stop bit is set whatever is asked. The parity and flow methods
// below likewise set none.
int myPHX::parameterset_commsstop(int)
{
	return var && var->phx_handle ? write_and_retry(PHX_COMMS_STOP, PHX_COMMS_STOP_1, 0) : 0;
}

int myPHX::parameterset_commsparity(int)
{
	return var && var->phx_handle ? write_and_retry(PHX_COMMS_PARITY, PHX_COMMS_PARITY_NONE, 0) : 0;
}

int myPHX::parameterset_commsflow(int)
{
	return var && var->phx_handle ? write_and_retry(PHX_COMMS_FLOW, PHX_COMMS_FLOW_NONE, 0) : 0;
}

// CoaXPress registers

int32_t myPHX::control_access(bool write, uint32_t address, void *buffer, uint32_t &bytes, int timeout)
{
	// Makes one driver transfer for chunked and write_coaxreg_value, which have checked var and
	// the handle before. On return bytes holds what was moved, or 0 on failure.
	var_myPHX &v = *var;
	// The wait comes before the lock, so a protection time is not spent holding control_mutex.
	wait_until_recover_reconfig();
	v.control_mutex.lock();
	// The driver gets pointers to copies, so the log below still shows the address and size that
	// were asked for.
	uint32_t a = address;
	uint32_t n = bytes;
	PHXAPI &api = phxapi();
	const int32_t st = write ? api.controlwrite(v.phx_handle, PHX_REGISTER_DEVICE, &a, static_cast<uint8_t *>(buffer), &n,
						     (uint32_t)timeout)
				 : api.controlread(v.phx_handle, PHX_REGISTER_DEVICE, &a, static_cast<uint8_t *>(buffer), &n,
						   (uint32_t)timeout);
	// The log shows the first word as it lies in memory. On a little-endian host a written 1
	// therefore appears as 0x01000000.
	uint32_t first = 0;
	if (bytes >= 4 && buffer)
		memcpy(&first, buffer, 4);
	if (st == 0)
		phxlog("PHX(\t%s,\t(%s,\t0x%08x,\t0x%08x,\t%d,\t%d\t));\r\n", write ? "ControlWrite" : "ControlRead",
		       portname(PHX_REGISTER_DEVICE), address, first, (int)bytes, timeout);
	else
		phxlog("PHX(\t%s,\t(%s,\t0x%08x,\t0x%08x,\t%d,\t%d\t));\t\t//\terror=%d\r\n",
		       write ? "ControlWrite" : "ControlRead", portname(PHX_REGISTER_DEVICE), address, first, (int)bytes,
		       timeout, st);
	int32_t r = st;
	// If set_ignore_cxp_acktimeout gave a time, a write whose first acknowledge timed out is
	// followed by a pause and then counted as complete. The pause is spent under the lock, so no
	// other register access starts meanwhile. The log line above still records the error.
	if (write && st == PHX_ERROR_CXP_INITIAL_ACK_TIMEOUT && v.ackto_sleep_ms > 0) {
		phx_clock().sleep(v.ackto_sleep_ms);
		r = 0;
		n = bytes;
	}
	v.control_mutex.unlock();
	bytes = r == 0 ? n : 0;
	return r;
}

// Splits a transfer into pieces the camera accepts and stops at the first failure; pieces already
// moved are not undone. Zero bytes succeed without touching the camera.
int32_t myPHX::chunked(bool write, uint32_t address, uint8_t *buffer, uint32_t bytes, int timeout)
{
	if (!var || !var->phx_handle || (bytes && !buffer))
		return PHX_ERROR_BAD_HANDLE;
	// A camera that gives no control packet size gets the whole transfer
	// in one call.
	uint32_t chunk = var->bootstrap_read ? var->control_packet_max : bytes;
	// A piece size of 0 would never advance the loop, so the whole transfer is then tried at once.
	if (chunk == 0)
		chunk = bytes;
	uint32_t done = 0;
	while (done < bytes) {
		// The last piece takes what is left: 10 bytes in pieces of 4 go as 4, 4 and 2, at offsets
		// 0, 4 and 8.
		const uint32_t want = bytes - done < chunk ? bytes - done : chunk;
		uint32_t moved = want;
		const int32_t st = control_access(write, address + done, buffer + done, moved, timeout);
		if (st != 0)
			return st;
		if (moved < want)
			return SHORT_TRANSFER;
		done += want;
	}
	return 0;
}

int32_t myPHX::read_coaxreg_value(uint32_t address, uint32_t *words, uint32_t bytes, int timeout)
{
	const int32_t st = chunked(false, address, reinterpret_cast<uint8_t *>(words), bytes, timeout);
	if (st == 0) {
		// Registers are big-endian, so the words are turned to host order in place, and only after
		// the whole read succeeded. On failure the buffer may hold raw bytes of the first pieces.
		for (uint32_t i = 0; i < bytes / 4; i++)
			words[i] = from_bigendian(words[i]);
	}
	return st;
}

// Text is a plain run of bytes, so unlike read_coaxreg_value no byte order is changed here.
int32_t myPHX::read_coaxreg_string(uint32_t address, void *buffer, uint32_t bytes, int timeout)
{
	return chunked(false, address, static_cast<uint8_t *>(buffer), bytes, timeout);
}

int32_t myPHX::write_coaxreg_value(uint32_t address, const uint32_t *words, uint32_t bytes, int timeout)
{
	if (!var || !var->phx_handle || (bytes && !words))
		return PHX_ERROR_BAD_HANDLE;
	// Nothing can be written of less than a word: that is no success.
	if (bytes < 4)
		return SHORT_TRANSFER;
	// Each word is a transfer of its own, turned to big-endian in a local copy so that the
	// caller's words stay unchanged. If one fails, the words before it are already written.
	for (uint32_t i = 0; i < bytes / 4; i++) {
		uint32_t w = to_bigendian(words[i]);
		uint32_t n = 4;
		const int32_t st = control_access(true, address + 4 * i, &w, n, timeout);
		if (st != 0)
			return st;
		if (n < 4)
			return SHORT_TRANSFER;
	}
	return 0;
}

int32_t myPHX::write_coaxreg_string(uint32_t address, const void *buffer, uint32_t bytes, int timeout)
{
	// The shared path takes a writable buffer because it also serves reads, hence the cast.
	return chunked(true, address, static_cast<uint8_t *>(const_cast<void *>(buffer)), bytes, timeout);
}

int myPHX::read_bootstrap_value(int row, uint32_t &value)
{
	return read_coaxreg_value(cxp_bootstrap[row].address, &value, 4, -2) == 0 ? 1 : 0;
}

int myPHX::read_bootstrap_text(int row, char *text, int room)
{
	const int bytes = cxp_bootstrap[row].bytes;
	// The room must exceed the register's length by at least one byte for the closing zero;
	// otherwise the text is left untouched.
	if (room <= bytes)
		return 0;
	memset(text, 0, (size_t)room);
	const int ok = read_coaxreg_string(cxp_bootstrap[row].address, text, (uint32_t)bytes, -2) == 0 ? 1 : 0;
	text[bytes] = 0;
	// A failed read may have left some pieces in the buffer, so the text is emptied rather than
	// shown in part.
	if (!ok)
		text[0] = 0;
	return ok;
}

int myPHX::read_cxpbootstrap()
{
	// Once read, the registers are not fetched again and the stored values serve later calls.
	// Without a CoaXPress board or an open handle the answer is the flag as it stands.
	if (!var || !var->phx_handle || !is_interface_coax() || var->bootstrap_read)
		return var ? var->bootstrap_read : 0;
	var_myPHX &v = *var;
	uint32_t standard = 0;
	// The first register must hold this fixed value, in host order, before the others are
	// believed. If not, nothing is stored and a later call tries again.
	if (!read_bootstrap_value(CXPBS_STANDARD, standard) || standard != 0xC0A79AE5u)
		return 0;
	// From here on single failures are not reported: a text that fails becomes empty, and the
	// method still returns 1. Callers must test the values they need, as attach_firebird_cxp does
	// with the IIDC2 address.
	read_bootstrap_value(CXPBS_IIDC2ADDRESS, v.iidc2_address);
	read_bootstrap_text(CXPBS_DEVICEVENDORNAME, v.device_vendor, (int)sizeof(v.device_vendor));
	read_bootstrap_text(CXPBS_DEVICEMODELNAME, v.device_model, (int)sizeof(v.device_model));
	read_bootstrap_text(CXPBS_DEVICEMANUFACTUREINFO, v.device_manufacture, (int)sizeof(v.device_manufacture));
	read_bootstrap_text(CXPBS_DEVICEVENDORVERSION, v.device_version, (int)sizeof(v.device_version));
	read_bootstrap_text(CXPBS_DEVICESERIALNUMBER, v.device_serial, (int)sizeof(v.device_serial));
	read_bootstrap_value(CXPBS_CONTROLPACKETSIZEMAX, v.control_packet_max);
	read_bootstrap_value(CXPBS_STREAMPACKETSIZEMAX, v.stream_packet_max);
	read_bootstrap_value(CXPBS_ACQUISITIONSTARTADDRESS, v.acqstart_address);
	read_bootstrap_value(CXPBS_ACQUISITIONSTOPADDRESS, v.acqstop_address);
	read_bootstrap_value(CXPBS_CONNECTIONCONFIGDEFAULT, v.connection_default);
	// Set last, because chunked uses control_packet_max as soon as this flag is on; until then the
	// bootstrap reads go out in one call each.
	v.bootstrap_read = 1;
	return 1;
}

uint32_t myPHX::get_cxpbootstrap_iidc2address() const
{
	return var ? var->iidc2_address : 0;
}

// The pointer leads into var's own storage, so it must not be used after var is gone; without var
// the text is empty. The same holds for the three getters below.
const char *myPHX::get_cxpbootstrap_device_vendorname() const
{
	return var ? var->device_vendor : "";
}

const char *myPHX::get_cxpbootstrap_device_modelname() const
{
	return var ? var->device_model : "";
}

const char *myPHX::get_cxpbootstrap_device_serialnumber() const
{
	return var ? var->device_serial : "";
}

const char *myPHX::get_cxpbootstrap_device_version() const
{
	return var ? var->device_version : "";
}

// A return of 0 covers both a match and a state that could not be determined, such as no default
// known or a failed read.
int myPHX::is_connectionconfig_mismatch_to_default()
{
	if (!var || !var->phx_handle || !is_interface_coax() || !var->connection_default)
		return 0;
	uint32_t config = 0;
	if (!read_bootstrap_value(CXPBS_CONNECTIONCONFIG, config))
		return 0;
	return config != var->connection_default ? 1 : 0;
}

int myPHX::reset_connectionconfig()
{
	if (!var || !var->phx_handle)
		return 0;
	const uint32_t one = 1;
	// Writing 1 starts the reset; if that write fails there is nothing to wait for.
	if (write_coaxreg_value(cxp_bootstrap[CXPBS_CONNECTIONRESET].address, &one, 4, -2) != 0)
		return 0;
	// The camera answers again once its links are back; at most 3 s.
	phxclock &clock = phx_clock();
	const uint64_t start = clock.tickcount64();
	for (;;) {
		uint32_t v = 0;
		// Any successful read counts as the camera being back; the value itself is not examined.
		if (read_coaxreg_value(cxp_bootstrap[CXPBS_CONNECTIONRESET].address, &v, 4, -2) == 0)
			return 1;
		// The limit is tested after a read, so at least one attempt is made.
		if (clock.tickcount64() - start >= 3000)
			return 0;
		clock.sleep(100);
	}
}

int myPHX::is_cxp_masterlink() const
{
	return var ? var->cxp_master_link : 0;
}

// A link that is in use but is not the master is an extension; an unused link is neither.
int myPHX::is_cxp_extensionlink() const
{
	return var && var->cxp_link_used && !var->cxp_master_link ? 1 : 0;
}

int myPHX::is_happen_crcerror()
{
	if (!var || !is_interface_coax())
		return 0;
	int any = 0;
	for (int link = 1; link <= var->cxp_links; link++) {
		// The variable works both ways: it carries the link number in and the error count out, so
		// it must be set again for each link.
		uint32_t count = (uint32_t)link;
		if (phx_parameterget(PHX_CXP_ERRCOUNT_CRC_STREAM, &count) && count > 0)
			any = 1;
	}
	return any;
}

void myPHX::set_protectiontime_for_recovery(int ms)
{
	if (!var)
		return;
	// A time below 1 cancels a running protection, which also releases a waiter at its next check.
	if (ms < 1) {
		var->protect_ms = 0;
		return;
	}
	var->protect_start = phx_clock().tickcount64();
	var->protect_ms = ms;
}

void myPHX::wait_until_recover_reconfig()
{
	if (!var || var->protect_ms == 0)
		return;
	phxclock &clock = phx_clock();
	// The time is checked in steps of 100 ms, so the wait can overrun: 250 ms end after about 300.
	// protect_ms is read again on each pass, so a cancel or a new time takes effect during the
	// wait.
	while (var->protect_ms != 0 && (int64_t)(clock.tickcount64() - var->protect_start) < var->protect_ms)
		clock.sleep(100);
	// Cleared so that later calls return at once without asking the clock.
	var->protect_ms = 0;
}

// Zero or a negative time turns the tolerance off, and control_access then returns the timeout as
// an error.
void myPHX::set_ignore_cxp_acktimeout(int ms)
{
	if (var)
		var->ackto_sleep_ms = ms;
}
