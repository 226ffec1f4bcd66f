// The USB IIDC grabber over a transport whose register reads and bulk reads
// are the input. The first byte picks the part: the bulk-read loop (frame
// counter polls, requests, bulk frames of any length, footers copied into
// the view's entries) or the grabber's format registers (video modes read
// at initialisation, the format-7 sub-array, frame, footer and bundle
// sizes). The next bytes set the capture's buffers and switches; the rest
// is what the camera answers, in the order it is asked. When the answers
// run out every transfer fails. Recovery by resets (which waits in real
// time) stays off; everything else is the grabber's own code.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include "LIBUSB.h"
#include "grabiidcusb.h"
#include "qThreadBulkRead.h"

namespace {

struct answers {
	const uint8_t *p = nullptr;
	size_t n = 0;
	_var_grabiidcusb *param = nullptr;

	bool take(void *out, size_t bytes)
	{
		if (n < bytes) {
			// The camera is gone: the capture ends.
			if (param)
				param->stoprequest = 1;
			return false;
		}
		memcpy(out, p, bytes);
		p += bytes;
		n -= bytes;
		return true;
	}
	uint8_t byte()
	{
		uint8_t b = 0;
		take(&b, 1);
		return b;
	}
};

answers g_in;

class fuzztransport : public LIBUSB
{
public:
	explicit fuzztransport(const tagLIBUSBINFO &info) : LIBUSB(info) {}

	int regread(uint32_t address, uint32_t *data, uint32_t bytes) override
	{
		if (!data)
			return LIBUSBERR_NODEVICE;
		// Outside a capture the state register follows what was written
		// to it, as the camera's does: no transition is waited for.
		if (address == REG_STATE && bytes == 4 && !g_in.param) {
			*data = m_state;
			return 0;
		}
		const uint8_t code = g_in.byte();
		if (code == 0xEE)
			return LIBUSBERR_TIMEOUT;
		if (!g_in.take(data, bytes))
			return LIBUSBERR_NODEVICE;
		// In a capture a poll without frames ends it (the loop would
		// otherwise wait a millisecond and poll again).
		if (address == REG_STATE && bytes == 4 && g_in.param && !(*data & 0xFFF))
			g_in.param->stoprequest = 1;
		return 0;
	}
	int regwrite(uint32_t address, const uint32_t *data, uint32_t bytes) override
	{
		uint32_t sum = 0;
		const uint8_t *b = reinterpret_cast<const uint8_t *>(data);
		for (uint32_t i = 0; i < bytes; i++)
			sum += b[i];
		(void)sum;
		if (address == REG_STATE && bytes == 4)
			m_state = *data;
		return g_in.n ? 0 : LIBUSBERR_NODEVICE;
	}
	// A bulk read gives a length byte's worth of input, as much as it
	// asked for at most; 0xFF gives the whole request.
	int bulk_read(char *buffer, uint32_t bytes, uint32_t &received, int) override
	{
		received = 0;
		uint8_t len = 0;
		if (!g_in.take(&len, 1))
			return LIBUSBERR_NODEVICE;
		if (len == 0xEE)
			return LIBUSBERR_TIMEOUT;
		uint32_t want = len == 0xFF ? bytes : (uint32_t)len * 16;
		if (want > bytes)
			want = bytes;
		if (want > g_in.n)
			want = (uint32_t)g_in.n;
		g_in.take(buffer, want);
		received = want;
		return 0;
	}
	int reset_device(int) override { return LIBUSBERR_NODEVICE; }
	static constexpr uint32_t REG_STATE = 0xF0F00634u;
	uint32_t m_state = 0;
	int reset_interface(int) override { return LIBUSBERR_NODEVICE; }
	int getstring(int, char *text, uint32_t size) override
	{
		if (text && size)
			text[0] = 0;
		return LIBUSBERR_STRINGID;
	}
};

const char *const models[] = { "K30910-50U-50", "K30910-52U40", "K30910-22CU", "K30910-62U", "K43896-03",
	"K12992-01", "K78178-10", "K74613-20" };

tagLIBUSBINFO record(uint8_t pick)
{
	tagLIBUSBINFO rec;
	memset(&rec, 0, sizeof rec);
	snprintf(rec.model, sizeof rec.model, "%s", models[pick % (sizeof(models) / sizeof(models[0]))]);
	snprintf(rec.serial, sizeof rec.serial, "%s", "000001");
	rec.method = 1 + (pick >> 4) % 3;
	rec.kind = 1;
	rec.timeout = 1000;
	rec.endpoints = 2;
	rec.endpoint[0] = 0x81;
	rec.endpoint[1] = 0x02;
	return rec;
}

// The bulk-read loop run on the caller's thread over one capture set.
void bulkframes(const uint8_t *head)
{
	static fuzztransport *usb = new fuzztransport(record(0));
	_var_grabiidcusb p;
	p.flags = head[0] & ~_var_grabiidcusb::FLAG_RESIDENT & ~_var_grabiidcusb::FLAG_SLIDESCANNER;
	p.sequencemode = 0;
	p.framesperstart = 1 + head[1] % 8;
	p.footerbytes = head[2];
	p.framebundlemode = 1 + head[3] % 2;
	p.framebundlenumber = (int8_t)head[4];
	p.dataframebytes = (int16_t)(head[5] << 8 | head[6]);
	p.recovery = 0;
	p.rereadafterreset = head[3] >> 4 & 1;
	p.capturemode = 0;
	const int32_t bytes = 1 + (head[7] << 8 | head[8]) % 4096;
	const int32_t capacity = (head[9] << 8 | head[10]) % 4096;
	const int32_t count = 1 + head[11] % 4;
	const int32_t footercount = head[12] % 6;
	const int32_t entrybytes = head[13] % 64;
	const int32_t footerbytes = head[14];

	// Capture buffers and footer entries exactly as long as the thread is
	// told: a frame or footer written past one is caught.
	std::vector<std::unique_ptr<char[]>> frames;
	std::vector<void *> pointers;
	for (int32_t i = 0; i < count; i++) {
		frames.emplace_back(new char[(size_t)(capacity ? capacity : 1)]);
		pointers.push_back(capacity ? frames.back().get() : nullptr);
	}
	std::vector<std::unique_ptr<uint8_t[]>> entries;
	std::vector<void *> footers;
	for (int32_t i = 0; i < footercount; i++) {
		entries.emplace_back(new uint8_t[(size_t)(entrybytes ? entrybytes : 1)]);
		footers.push_back(entries.back().get());
	}

	qThreadBulkRead t(usb);
	t.set_param(&p);
	t.attachbuffer(pointers.data(), bytes, count, capacity);
	t.footerbuffer(footercount ? footers.data() : nullptr, footerbytes, footercount, entrybytes);
	g_in.param = &p;
	t.main();
	g_in.param = nullptr;
}

// The grabber's format registers after an initialisation from the input.
void formats(uint8_t pick, const uint8_t *head)
{
	const tagLIBUSBINFO rec = record(pick);
	std::unique_ptr<grabiidcusb> g(new grabiidcusb(rec, new fuzztransport(rec)));
	g->initialize("");
	int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
	double mn, mx, st, df, v;
	for (int round = 0; round < 2 && g_in.n; round++) {
		g->iidc_getsubarrayinfo(head[0] % 5, a, b, c, d, e, f);
		g->iidc_getsubarray(a, b, c, d);
		g->iidc_setsubarray((int8_t)head[1] * 16, head[2] * 4, head[3] * 8, head[4] * 8);
		g->iidc_getdataframebytes(a);
		g->iidc_getfooterbytes(a);
		g->iidc_getdatatotalbytes(a);
		g->iidc_getframebundlemode(a);
		g->iidc_setframebundlemode(1 + head[5] % 2);
		g->iidc_getpropertyattr_framebundle(mn, mx, st, df);
		g->iidc_getpropertyvalue_framebundle(v);
		g->iidc_setpropertyvalue_framebundle(head[6]);
		g->get_recommended_numberof_frames();
		g->iidc_setbinning(1 << (head[7] % 4));
		g->iidc_getsupportbinning(a);
		g->iidc_getcolorcoding(a);
		g->iidc_setcolorcoding(head[8] % 8);
		g->iidc_getsupportdatatype(a);
		g->iidc_getbitsperchannel(a);
		g->iidc_getsupportbitsperchannel(a);
		g->iidc_setsensormode(head[9] % 2 ? 0x8000 : 1);
		g->iidc_getpropertyvalue_timing_readouttime(v);
		g->iidc_getpropertyvalue_internalframerate(v);
		g->iidc_getpropertyvalue_internal_frameinterval(v);
		g->iidc_getcapability(a);
		g->iidc_getfgtrigger(a);
		g->iidc_getsupportfgtrigger(a);
		g->iidc_getsupportsensorcooler(a);
	}
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	constexpr size_t HEAD = 16;
	if (size < HEAD)
		return 0;
	g_in.p = data + HEAD;
	g_in.n = size - HEAD;
	if (data[0] & 1)
		bulkframes(data + 1);
	else
		formats(data[0] >> 1, data + 1);
	return 0;
}
