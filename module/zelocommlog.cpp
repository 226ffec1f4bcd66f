// Serial communication records to the front library's log sink.
#include "zelocommlog.h"

#include <string.h>

#include <atomic>

#include "i_zelolog.h"

namespace {

std::atomic<I_ZELOLOG *> g_sink{ nullptr };
std::atomic<int> g_option{ 0 };
std::atomic<int> g_sendcounter{ 0 };

const int kDataOffset = 44;
// A record of the most data rounds up past 512 bytes; the buffer holds the
// whole rounded size so that the sink never reads beyond it.
const int kBuffer = 520;

I_ZELOLOG *active_sink()
{
	I_ZELOLOG *sink = g_sink.load();
	if (sink == nullptr || !(g_option.load() & 0x1000))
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

void write_record(I_ZELOLOG *sink, int index, int port, int direction, const void *data, int length, int counted)
{
	alignas(8) unsigned char rec[kBuffer];
	memset(rec, 0, sizeof rec);
	if (length > 0)
		memcpy(rec + kDataOffset, data, (size_t)length);
	int size = 48 + ((counted + 3) & ~3);
	put32(rec + 0, size);
	put32(rec + 4, index);
	put16(rec + 8, 12);
	put16(rec + 10, 3);
	put16(rec + 12, 46019);
	put16(rec + 14, 0x201);
	put32(rec + 32, port);
	put32(rec + 36, direction);
	put16(rec + 40, (uint16_t)length);
	put16(rec + 42, kDataOffset);
	sink->append((LOG_BASE *)rec);
}

} // namespace

int zelocommlog_setup(I_ZELOLOG *sink, int option)
{
	if (sink == nullptr || (sink->version & ~0x10) != 0x100)
		return 0;
	g_option.store(option);
	g_sink.store(sink);
	return 1;
}

int get_zelocommlog_param(I_ZELOLOG *&sink, int &option)
{
	I_ZELOLOG *kept = g_sink.load();
	int opt = g_option.load();
	if (kept == nullptr || opt == 0)
		return 0;
	sink = kept;
	option = opt;
	return 1;
}

int zelocommlog_send(int port, const char *text)
{
	I_ZELOLOG *sink = active_sink();
	if (sink == nullptr || text == nullptr)
		return 0;
	int n = (int)strnlen(text, ZELOCOMMLOG_MAXDATA - 1);
	int index = g_sendcounter.fetch_add(1);
	// The data is the text and its terminator; a longer text is cut.
	write_record(sink, index, port, 1, text, n, n + 1);
	return index;
}

void zelocommlog_recv(int port, const char *data, int length, int index)
{
	I_ZELOLOG *sink = active_sink();
	if (sink == nullptr || (data == nullptr && length > 0))
		return;
	if (length < 0)
		length = 0;
	if (length > ZELOCOMMLOG_MAXDATA)
		length = ZELOCOMMLOG_MAXDATA;
	write_record(sink, index, port, 2, data, length, length);
}
