// Module debug records to the front library's log sink.
#include "dbglog.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <atomic>

#include "i_zelolog.h"

namespace {

// Builds each record on the stack, a 40-byte header followed by the payload, and appends it to the
// shared sink. Nothing is written until debuglog_setup has accepted a sink and option bit 0x10 is
// set. The atomic counter gives records from different threads distinct numbers.
std::atomic<I_ZELOLOG *> g_sink{ nullptr };
std::atomic<int> g_option{ 0 };
std::atomic<int> g_counter{ 0 };

const int kHeader = 40;

I_ZELOLOG *active_sink()
{
	I_ZELOLOG *sink = g_sink.load();
	if (sink == nullptr || !(g_option.load() & 0x10))
		return nullptr;
	return sink;
}

void put16(unsigned char *p, uint16_t v)
{
	memcpy(p, &v, 2);
}

void put32(unsigned char *p, int32_t v)
{
	memcpy(p, &v, 4);
}

void fill_header(unsigned char *rec, int size, uint16_t type, int length, int tag)
{
	put32(rec + 0, size);
	put32(rec + 4, g_counter.fetch_add(1));
	put16(rec + 8, 12);
	put16(rec + 10, 3);
	put16(rec + 12, 46021);
	put16(rec + 14, type);
	put16(rec + 32, 8);
	put16(rec + 34, (uint16_t)length);
	put32(rec + 36, tag);
}

} // namespace

int debuglog_setup(I_ZELOLOG *sink, int option)
{
	// Versions 0x100 and 0x110 pass, 0x200 does not.
	if (sink == nullptr || (sink->version & ~0x10) != 0x100)
		return 0;
	// Stored before the sink, so a thread that sees the new sink also sees its option.
	g_option.store(option);
	g_sink.store(sink);
	return 1;
}

void debuglog_format(int tag, const char *format, ...)
{
	I_ZELOLOG *sink = active_sink();
	if (sink == nullptr || format == nullptr)
		return;
	alignas(8) unsigned char rec[kHeader + DEBUGLOG_MAXTEXT];
	memset(rec, 0, sizeof rec);
	va_list args;
	va_start(args, format);
	int n = vsnprintf((char *)rec + kHeader, DEBUGLOG_MAXTEXT, format, args);
	va_end(args);
	if (n < 0)
		return;
	// vsnprintf returns the length the whole text would have needed, which can exceed the buffer.
	if (n > DEBUGLOG_MAXTEXT - 1)
		n = DEBUGLOG_MAXTEXT - 1; // cut, never past the record
	int length = n + 1;
	fill_header(rec, kHeader + length, 1025, length, tag);
	sink->append((LOG_BASE *)rec);
}

void debuglog_binary(const void *data, int len, int tag)
{
	I_ZELOLOG *sink = active_sink();
	if (sink == nullptr || (data == nullptr && len > 0))
		return;
	if (len < 0)
		len = 0;
	if (len > DEBUGLOG_MAXBINARY)
		len = DEBUGLOG_MAXBINARY;
	alignas(8) unsigned char rec[kHeader + DEBUGLOG_MAXBINARY];
	memset(rec, 0, sizeof rec);
	if (len > 0)
		memcpy(rec + kHeader, data, (size_t)len);
	// Rounds the record up to four bytes: a 5-byte payload gives 48, while the header still states
	// 5.
	int size = (kHeader + len + 3) & ~3;
	fill_header(rec, size, 1026, len, tag);
	sink->append((LOG_BASE *)rec);
}
