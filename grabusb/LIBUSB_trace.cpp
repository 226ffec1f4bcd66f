// The text of every USB trace line. Words and bytes of a packet are read only
// where the packet has them: what did not arrive is never printed.
#include "LIBUSB_trace.h"

#include <stdio.h>
#include <string.h>

#include "grabusb_globals.h"
#include "qLogText.h"
#include "qMisc.h"

namespace usbtrace {

namespace {

int tick()
{
	return (int)qMisc::tickcount();
}

int tid()
{
	return qMisc::gettid();
}

uint32_t handle32(usb_dev_handle *h)
{
	// Only the low 32 bits of the pointer are kept, so the printed value tells handles apart in
	// the log but cannot be turned back into a pointer on a 64-bit system.
	return (uint32_t)(uintptr_t)h;
}

// Little-endian 16-bit word at `at`, 0 beyond `bytes`.
unsigned word(const char *p, uint32_t bytes, uint32_t at)
{
	// The whole word has to lie inside the packet: with 20 bytes the last readable offset is 18,
	// and offset 19 already answers 0.
	if (!p || at + 2 > bytes)
		return 0;
	// Each byte goes through uint8_t first, because a signed char of 0x80 or more would otherwise
	// spread ones over the upper byte. Bytes 02 08 give 0x0802.
	return (unsigned)(uint8_t)p[at] | (unsigned)(uint8_t)p[at + 1] << 8;
}

const char *command_label(unsigned id)
{
	// The labels are padded to nine characters so that the columns of the log line up.
	return id == 0x0802 ? "WRITE_CMD" : id == 0x0800 ? "READ_CMD " : "UNKNOWN  ";
}

const char *ack_label(unsigned id)
{
	return id == 0x0803 ? "WRITE_ACK" : id == 0x0801 ? "READ_ACK " : "UNKNOWN  ";
}

// One dump line of up to 16 words from `p` (`bytes` of them there).
void dump(const char *format, const void *object, const char *p, uint32_t bytes)
{
	char line[512];
	int n = snprintf(line, sizeof line, "0x%p,0x%p,", object, (const void *)p);
	// A word is printed only when both of its bytes are there, so an odd last byte is left out.
	// The 16 characters held back leave room for one more field and the line end.
	for (uint32_t i = 0; i < 16 && (i + 1) * 2 <= bytes && n < (int)sizeof line - 16; i++) {
		// Eight words per group, each group led by an empty field.
		n += snprintf(line + n, sizeof line - n, i == 0 ? "," : i == 8 ? ",," : ",");
		n += snprintf(line + n, sizeof line - n, format, word(p, bytes, i * 2));
	}
	snprintf(line + n, sizeof line - n, "\r\n");
	g_libusblog.output("%s", line);
}

} // namespace

bool on(int bits)
{
	// Any one of the given bits is enough, which is how COMMANDS (0x110) answers to either of its
	// two. A negative mask turns the log off although its bits may be set.
	return g_nEnableLibusbLog > 0 && (g_nEnableLibusbLog & bits) != 0 && g_libusblog.is_valid();
}

bool errors()
{
	return g_nEnableLibusbLog > 0 && g_libusblog.is_valid();
}

void control(bool write, uint32_t address, const uint32_t *data, uint32_t bytes, usb_dev_handle *h, int result,
	     int ms)
{
	// A success needs its own mask bit, while a failure is written under any positive mask.
	if (result >= 0 ? !on(write ? WRITES : READS) : !errors())
		return;
	uint32_t value = 0;
	// At most the first four bytes are shown, so a block transfer appears by its first word. With
	// fewer bytes the rest of the value stays 0.
	if (data)
		memcpy(&value, data, bytes < 4 ? bytes : 4);
	g_libusblog.output(write ? "tick=%d;\tthreadid=%d;\tCTRLWRITE( ADDR=0x%08X, VALUE =0x%08X @0x%08X )\tret=0x%08X (tick=%d)%s\r\n"
				 : "tick=%d;\tthreadid=%d;\tCTRLREAD ( ADDR=0x%08X, VALUE =0x%08X @0x%08X )\tret=0x%08X (tick=%d)%s\r\n",
			   tick(), tid(), address, value, handle32(h), (uint32_t)result, ms,
			   result < 0 ? " !!!ERROR!!!" : "");
}

void command(const char *p, uint32_t bytes, usb_dev_handle *h, int result, int ms)
{
	if (result >= 0 ? !on(COMMANDS) : !errors())
		return;
	// Words are stored low first and printed high first: the address is taken from offsets 18, 16,
	// 14, 12 and the value from 22, 20. A packet too short for a field prints zeros there.
	g_libusblog.output("tick=%d;\tthreadid=%d;\t%s( ADDR=0x%04X%04X %04X%04X, VALUE=%04X%04X %*s@0x%08X )\tret=0x%08X (tick=%d)%s\r\n",
			   tick(), tid(), command_label(word(p, bytes, 6)), word(p, bytes, 18), word(p, bytes, 16),
			   word(p, bytes, 14), word(p, bytes, 12), word(p, bytes, 22), word(p, bytes, 20), 9, "",
			   handle32(h), (uint32_t)result, ms, result < 0 ? " !!!ERROR!!!" : "");
}

void acknowledge(const char *p, uint32_t size, uint32_t received, usb_dev_handle *h, int result, int ms)
{
	if (result < 0) {
		// After a failure the buffer is not looked at; zeros stand in the value column.
		if (!errors())
			return;
		g_libusblog.output("tick=%d;\tthreadid=%d;\t%*s( %*sVALUE=%04X%04X %*s@0x%08X )\tret=0x%08X (tick=%d) !!!ERROR!!!\r\n",
				   tick(), tid(), 9, "", 26, "", 0u, 0u, 9, "", handle32(h), (uint32_t)result, ms);
		return;
	}
	if (!on(COMMANDS))
		return;
	// The smaller of the two counts bounds every read below, both by the buffer and by what
	// arrived.
	const uint32_t n = received < size ? received : size;
	const char *label = ack_label(word(p, n, 6));
	// Twelve bytes precede the value: 20 bytes carry eight of it and 16 bytes carry four, printed
	// as one number with the highest word first. Other lengths are listed byte by byte in order of
	// arrival.
	if (n == 20) {
		g_libusblog.output("tick=%d;\tthreadid=%d;\t%s( %*sVALUE=%04X%04X %04X%04X @0x%08X )\tret=0x%08X (tick=%d)\r\n",
				   tick(), tid(), label, 26, "", word(p, n, 18), word(p, n, 16), word(p, n, 14),
				   word(p, n, 12), handle32(h), (uint32_t)result, ms);
	} else if (n == 16) {
		g_libusblog.output("tick=%d;\tthreadid=%d;\t%s( %*sVALUE=%04X%04X %*s@0x%08X )\tret=0x%08X (tick=%d)\r\n",
				   tick(), tid(), label, 26, "", word(p, n, 14), word(p, n, 12), 9, "", handle32(h),
				   (uint32_t)result, ms);
	} else {
		char line[1024];
		int k = snprintf(line, sizeof line, "tick=%d;\tthreadid=%d;\t%s( %*sVALUE=", tick(), tid(), label, 26, "");
		// Each byte takes three characters; stopping 64 before the end leaves room for the tail
		// with the handle, result and time, so a long acknowledge is cut but its line is still
		// complete.
		for (uint32_t i = 12; i < n && k < (int)sizeof line - 64; i++)
			k += snprintf(line + k, sizeof line - k, "%02X ", (unsigned)(uint8_t)p[i]);
		snprintf(line + k, sizeof line - k, "@0x%08X )\tret=0x%08X (tick=%d)\r\n", handle32(h), (uint32_t)result, ms);
		g_libusblog.output("%s", line);
	}
}

void bulkstart(uint32_t size, usb_dev_handle *h)
{
	if (!on(WRITES))
		return;
	// Nothing has moved yet, so the device count and the elapsed time are written as 0.
	g_libusblog.output("tick=%d;\tthreadid=%d;\tBULKSTART( HOST=0x%08X, DEVICE=0x%08X @0x%08X )\t(tick=%d)\r\n", tick(),
			   tid(), size, 0u, handle32(h), 0);
}

void bulkread(const void *object, const char *buffer, uint32_t size, int result, usb_dev_handle *h, int ms)
{
	if (result < 0) {
		if (errors())
			g_libusblog.output("tick=%d;\tthreadid=%d;\tBULKREAD ( HOST=0x%08X, DEVICE=0x%08X @0x%08X )\t(tick=%d) !!!ERROR!!!\r\n",
					   tick(), tid(), size, (uint32_t)result, handle32(h), ms);
		return;
	}
	if (on(WRITES))
		g_libusblog.output("tick=%d;\tthreadid=%d;\tBULKREAD ( HOST=0x%08X, DEVICE=0x%08X @0x%08X )\t(tick=%d)\r\n",
				   tick(), tid(), size, (uint32_t)result, handle32(h), ms);
	// A result that is not negative is the number of bytes that arrived, which bounds both dumps.
	const uint32_t got = (uint32_t)result;
	// This dump shows the start of the data, the hexadecimal one its end.
	if (on(DECIMALDUMP))
		dump("%d", object, buffer, got < 32 ? got : 32);
	if (on(HEXDUMP)) {
		// The last 32 bytes of what arrived, or all of it when less came.
		const uint32_t n = got < 32 ? got : 32;
		// With 1000 bytes received the dump starts at offset 968; with 20 it starts at 0 and shows
		// ten words.
		dump("%04X", object, buffer + (got - n), n);
	}
}

void resetendpoint(uint8_t ep, bool after)
{
	if (!errors())
		return;
	g_libusblog.output(after ? "tick=%d;\tthreadid=%d;\t<<<USB Reset Endpoint (0x%02X)<<<\r\n"
				 : "tick=%d;\tthreadid=%d;\t>>>USB Reset Endpoint (0x%02X)>>>\r\n",
			   tick(), tid(), (unsigned)ep);
}

void reset(int step)
{
	if (!errors())
		return;
	// The step is the index into this table; one outside 0 to 2 falls back to the first text.
	static const char *const text[] = { ">>>USB Reset>>>", "<<<USB Reset<<<", "!!!Device redetected!!!" };
	g_libusblog.output("tick=%d;\tthreadid=%d;\t%s\r\n", tick(), tid(), text[step < 0 || step > 2 ? 0 : step]);
}

void opened(const char *model, const char *serial, usb_dev_handle *h, const char *busdetail)
{
	if (!errors())
		return;
	if (busdetail && busdetail[0])
		g_libusblog.output("Model=%s, S/N=%s (0x%08X)\t@%s\r\n", model, serial, handle32(h), busdetail);
	else
		g_libusblog.output("Model=%s, S/N=%s (0x%08X)\r\n", model, serial, handle32(h));
}

} // namespace usbtrace
