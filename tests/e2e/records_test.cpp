// Records cut short, through the public interface only: every data block
// kind of zelodev_setdata and zelodev_getdata, handed over with a size word
// that honestly says how long the record is, and each record only as long
// as that, so that a read or write past its end shows under the address
// sanitizer. A record too short for the fields its kind reads is refused
// with 0x80000808; the whole record still gets past that check. The calls
// that zero the bytes behind their fields up to the size word are also given
// sizes far above their records, with the record at the end of its memory;
// with the API call log on, the log reads no more of such a record either.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testviewfront.h"
#include "zeloapi3.h"
#include "zeloapi4.h"

namespace {

const int32_t INVALIDPARAM = (int32_t)0x80000808;

// One camera whose view takes every data block kind (model "DATABLOCKS"),
// open; its serial line answers "OK" to every command.
class datacamera : public zelotest::TestViewFront
{
public:
	datacamera()
	    : TestViewFront("e2erec", "camera.model DATABLOCKS\nframe.width 64\nframe.height 8\nserial.unknown OK%0D\n")
	{
		if (lib != nullptr)
			h = init_and_open();
	}
	~datacamera()
	{
		if (lib != nullptr)
			close_and_uninit(h);
	}

	int32_t setdata(void *rec) { return fn<decltype(&zelodev_setdata)>("zelodev_setdata")(h, (ZELODATA_HDR *)rec); }
	int32_t getdata(void *rec) { return fn<decltype(&zelodev_getdata)>("zelodev_getdata")(h, (ZELODATA_HDR *)rec); }

	HZELO h = nullptr;
};

// A function of the public interface, from the camera's copy of the library.
#define API(cam, name) ((cam).fn<decltype(&::name)>(#name))

// A record laid out byte by byte.
struct record {
	std::vector<uint8_t> bytes;

	explicit record(int size) : bytes((size_t)size, 0) { i32(0, size); }
	record &i32(int offset, int32_t v)
	{
		memcpy(bytes.data() + offset, &v, 4);
		return *this;
	}
	record &ptr(int offset, const void *p)
	{
		memcpy(bytes.data() + offset, &p, sizeof(p));
		return *this;
	}
	record &text(int offset, const char *s)
	{
		memcpy(bytes.data() + offset, s, strlen(s) + 1);
		return *this;
	}
	int size() const { return (int)bytes.size(); }
};

// The first `cut` bytes of a record in a heap block of exactly that size,
// its size word saying so.
struct cutrecord {
	void *p;
	cutrecord(const record &whole, int cut, bool sized = true) : p(malloc((size_t)cut))
	{
		memcpy(p, whole.bytes.data(), (size_t)cut);
		if (sized)
			memcpy(p, &cut, 4);
	}
	~cutrecord() { free(p); }
	cutrecord(const cutrecord &) = delete;
	cutrecord &operator=(const cutrecord &) = delete;
};

// Buffers the blocks point to; large enough for any of them.
struct targets {
	int16_t rect[4] = { 0, 0, 0, 0 };
	uint8_t data[256] = {};
	char reply[64] = {};
	char command[8] = "?X";
	uint8_t feature[376] = {};
};

// A whole data block of each kind, with the call that takes it.
struct kindrow {
	const char *what;
	bool get;
	std::function<record(targets &)> make;
};

record hdr(int size, int kind)
{
	record r(size);
	r.i32(4, kind);
	return r;
}

record genicam_block(targets &t)
{
	record f(148);
	f.text(8, "Gain").i32(136, 3);
	memcpy(t.feature, f.bytes.data(), f.bytes.size());
	return hdr(32, ZELODATA_KIND__DIRECTGENICAM).ptr(24, t.feature);
}

record directio_block(targets &t)
{
	return hdr(sizeof(ZELODATA_DIRECTIO), ZELODATA_KIND__DIRECTIO).i32(16, 1).ptr(32, t.data).i32(40, 4);
}

const kindrow kinds[] = {
	{ "region", false,
	  [](targets &t) { return hdr(40, ZELODATA_KIND__REGION).i32(20, 2).ptr(24, t.rect).i32(32, 8); } },
	{ "LUT", false,
	  [](targets &t) {
		  return hdr(sizeof(ZELODATA_LUT), ZELODATA_KIND__LUT).i32(16, 1).ptr(24, t.data).i32(32, 256);
	  } },
	{ "direct comm", false,
	  [](targets &t) {
		  return hdr(sizeof(ZELODATA_DIRECTCOMM), ZELODATA_KIND__DIRECTCOMM)
			  .ptr(24, t.command)
			  .i32(32, 3)
			  .ptr(40, t.reply)
			  .i32(48, sizeof(t.reply))
			  .i32(56, 100);
	  } },
	{ "direct IO set", false, directio_block },
	{ "direct IO get", true, directio_block },
	{ "aux data", true,
	  [](targets &t) {
		  return hdr(sizeof(ZELODATA_AUXDATA), ZELODATA_KIND__AUXDATA).i32(16, 1).ptr(24, t.data).i32(32, 1);
	  } },
	{ "direct grab set", false, [](targets &) { return hdr(64, 6).i32(16, 1).i32(20, 1); } },
	{ "direct grab get", true, [](targets &) { return hdr(64, 6); } },
	{ "direct comm mode set", false, [](targets &) { return hdr(36, 7); } },
	{ "direct comm mode get", true, [](targets &) { return hdr(36, 7); } },
	{ "IPv4 set", false, [](targets &) { return hdr(36, ZELODATA_KIND__IPADDRV4).i32(16, 1).i32(20, 1); } },
	{ "IPv4 get", true, [](targets &) { return hdr(36, ZELODATA_KIND__IPADDRV4).i32(16, 3); } },
	{ "GenICam value set", false, genicam_block },
	{ "GenICam value get", true, genicam_block },
};

int32_t call(datacamera &cam, const kindrow &k, void *rec)
{
	return k.get ? cam.getdata(rec) : cam.setdata(rec);
}

// `bytes` of memory that end where an inaccessible page begins: a write or
// read one byte past them faults, with or without the address sanitizer.
class guarded
{
public:
	explicit guarded(size_t bytes) : m_page((size_t)sysconf(_SC_PAGESIZE))
	{
		m_pages = (bytes + m_page - 1) / m_page;
		void *base = mmap(nullptr, (m_pages + 1) * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (base == MAP_FAILED)
			return;
		m_base = static_cast<uint8_t *>(base);
		if (mprotect(m_base + m_pages * m_page, m_page, PROT_NONE) != 0)
			return;
		p = m_base + m_pages * m_page - bytes;
	}
	~guarded()
	{
		if (m_base != nullptr)
			munmap(m_base, (m_pages + 1) * m_page);
	}
	guarded(const guarded &) = delete;
	guarded &operator=(const guarded &) = delete;

	uint8_t *p = nullptr;

private:
	size_t m_page, m_pages = 0;
	uint8_t *m_base = nullptr;
};

// A camera holding one captured frame, with the wait handle it was waited on.
struct capturedcamera {
	datacamera cam;
	HZELOWAIT hwait = nullptr;
	bool ready = false;
	capturedcamera()
	{
		if (cam.h == nullptr || API(cam, zelobuf_alloc)(cam.h, 2) != 1)
			return;
		ZELOWAIT_OPEN wopen;
		memset(&wopen, 0, sizeof(wopen));
		wopen.size = sizeof(wopen);
		wopen.hzelo = cam.h;
		if (API(cam, zelowait_open)(&wopen) != 1)
			return;
		hwait = wopen.hwait;
		if (API(cam, zelocap_start)(cam.h, ZELOCAP_START_SNAP) != 1)
			return;
		ZELOWAIT_START wstart;
		memset(&wstart, 0, sizeof(wstart));
		wstart.size = sizeof(wstart);
		wstart.eventmask = ZELOWAIT_CAPEVENT_CYCLEEND;
		wstart.timeout = 60000;
		ready = API(cam, zelowait_start)(hwait, &wstart) == 1;
	}
	~capturedcamera()
	{
		if (hwait != nullptr)
			API(cam, zelowait_close)(hwait);
	}
};

} // namespace

TEST(ShortRecords, EveryDataBlockKindRefusesEveryCutLength)
{
	datacamera cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	for (const kindrow &k : kinds) {
		targets t;
		const record whole = k.make(t);
		for (int cut = 4; cut < whole.size(); cut++) {
			cutrecord rec(whole, cut);
			EXPECT_EQ(INVALIDPARAM, call(cam, k, rec.p))
				<< k.what << ", " << cut << " of " << whole.size() << " bytes";
		}
		cutrecord rec(whole, whole.size());
		const int32_t w = call(cam, k, rec.p);
		EXPECT_NE(INVALIDPARAM, w) << k.what << ", the whole record";
	}
}

// The GenICam block names a record of the feature's own; its size word is
// checked against what the feature type reads and writes there.
TEST(ShortRecords, GenICamFeatureRecordsCutShort)
{
	datacamera cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	struct featurerow {
		const char *what;
		bool get;
		int access;
		int typeoffset;
		int type;
		int size;
	} const rows[] = {
		{ "value set, type 3", false, 0, 136, 3, 148 },
		{ "value get, type 3", true, 0, 136, 3, 148 },
		{ "value set, type 7", false, 0, 136, 7, 268 },
		{ "attributes, type 0", true, 1, 264, 0, 276 },
		{ "attributes, type 3", true, 1, 264, 3, 376 },
	};
	for (const featurerow &f : rows) {
		record whole(f.size);
		whole.text(8, "Gain").i32(f.typeoffset, f.type);
		for (int cut = 4; cut < f.size; cut++) {
			cutrecord feature(whole, cut);
			record block = hdr(32, ZELODATA_KIND__DIRECTGENICAM).i32(16, f.access).ptr(24, feature.p);
			void *rec = block.bytes.data();
			EXPECT_EQ(INVALIDPARAM, f.get ? cam.getdata(rec) : cam.setdata(rec))
				<< f.what << ", " << cut << " of " << f.size << " bytes";
		}
	}
}

// Every other record the public interface takes, on a camera holding a
// captured frame, cut at every length: nothing is read or written past the
// record, and a record shorter than the call's least size is refused.
TEST(ShortRecords, EveryRecordCallStaysInsideItsRecord)
{
	datacamera cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	HZELO h = cam.h;
	ASSERT_EQ(1, API(cam, zelobuf_alloc)(h, 2));
	ZELOWAIT_OPEN wopen;
	memset(&wopen, 0, sizeof(wopen));
	wopen.size = sizeof(wopen);
	wopen.hzelo = h;
	ASSERT_EQ(1, API(cam, zelowait_open)(&wopen));
	ASSERT_EQ(1, API(cam, zelocap_start)(h, ZELOCAP_START_SNAP));
	ZELOWAIT_START wstart;
	memset(&wstart, 0, sizeof(wstart));
	wstart.size = sizeof(wstart);
	wstart.eventmask = ZELOWAIT_CAPEVENT_CYCLEEND;
	wstart.timeout = 5000;
	ASSERT_EQ(1, API(cam, zelowait_start)(wopen.hwait, &wstart));

	std::vector<uint8_t> image(64 * 2 * 8);
	ZELO_TIMESTAMP stamps[4];
	int32_t framestamps[4];
	char text[64];
	struct callrow {
		const char *what;
		int least; /* shorter records are refused */
		record whole;
		std::function<int32_t(void *)> call;
		int32_t refusal = INVALIDPARAM;
	};
	const callrow rows[] = {
		{ "zelodev_getcapability", 16, hdr(28, 1).i32(12, 4),
		  [&](void *r) { return API(cam, zelodev_getcapability)(h, (ZELODEV_CAPABILITY *)r); } },
		{ "zelodev_getstring", 24, record(24).i32(4, ZELO_IDSTR_MODEL).ptr(8, text).i32(16, sizeof(text)),
		  [&](void *r) { return API(cam, zelodev_getstring)(h, (ZELODEV_STRING *)r); } },
		{ "zeloprop_getattr", 64, record(sizeof(ZELOPROP_ATTR)).i32(4, ZELO_IDPROP_EXPOSURETIME),
		  [&](void *r) { return API(cam, zeloprop_getattr)(h, (ZELOPROP_ATTR *)r); } },
		{ "zeloprop_getvaluetext", 32,
		  record(sizeof(ZELOPROP_VALUETEXT)).i32(4, ZELO_IDPROP_PRIMARYBUFFERMODE).ptr(16, text).i32(24, 64),
		  [&](void *r) { return API(cam, zeloprop_getvaluetext)(h, (ZELOPROP_VALUETEXT *)r); } },
		{ "zelo_getpropertyvaluetext", 32,
		  record(sizeof(ZELOPROP_VALUETEXT)).i32(4, ZELO_IDPROP_PRIMARYBUFFERMODE).ptr(16, text).i32(24, 64),
		  [&](void *r) { return API(cam, zelo_getpropertyvaluetext)(h, (ZELOPROP_VALUETEXT *)r); },
		  0 /* the old interface's failure */ },
		{ "zelobuf_lockframe", 48, record(sizeof(ZELOBUF_FRAME)),
		  [&](void *r) { return API(cam, zelobuf_lockframe)(h, (ZELOBUF_FRAME *)r); } },
		{ "zelobuf_copyframe", 48,
		  record(sizeof(ZELOBUF_FRAME)).ptr(16, image.data()).i32(24, 128).i32(32, 64).i32(36, 8),
		  [&](void *r) { return API(cam, zelobuf_copyframe)(h, (ZELOBUF_FRAME *)r); } },
		{ "zelobuf_copymetadata, time stamps", 48,
		  record(48).i32(4, 0x10000).i32(16, 4).ptr(24, stamps).i32(32, 8),
		  [&](void *r) { return API(cam, zelobuf_copymetadata)(h, (ZELO_METADATAHDR *)r); } },
		{ "zelobuf_copymetadata, frame stamps", 40, record(32).i32(4, 0x20000).i32(16, 4).ptr(24, framestamps),
		  [&](void *r) { return API(cam, zelobuf_copymetadata)(h, (ZELO_METADATAHDR *)r); } },
		{ "zelocap_transferinfo", 16, record(sizeof(ZELOCAP_TRANSFERINFO)),
		  [&](void *r) { return API(cam, zelocap_transferinfo)(h, (ZELOCAP_TRANSFERINFO *)r); } },
		{ "zelowait_start", 16, record(sizeof(ZELOWAIT_START)).i32(8, ZELOWAIT_CAPEVENT_FRAMEREADY),
		  [&](void *r) { return API(cam, zelowait_start)(wopen.hwait, (ZELOWAIT_START *)r); } },
		{ "zelowait_open", 24, record(sizeof(ZELOWAIT_OPEN)).ptr(16, h),
		  [&](void *r) {
			  const int32_t answer = API(cam, zelowait_open)((ZELOWAIT_OPEN *)r);
			  if (answer == 1)
				  API(cam, zelowait_close)(((ZELOWAIT_OPEN *)r)->hwait);
			  return answer;
		  } },
		{ "zeloapi_init, again", 4, record(sizeof(ZELOAPI_INIT)),
		  [&](void *r) { return API(cam, zeloapi_init)((ZELOAPI_INIT *)r); } },
	};
	for (const callrow &c : rows) {
		for (int cut = 4; cut < c.whole.size(); cut++) {
			cutrecord rec(c.whole, cut);
			const int32_t answer = c.call(rec.p);
			if (cut < c.least) {
				EXPECT_EQ(c.refusal, answer) << c.what << ", " << cut << " bytes";
			}
		}
	}
	API(cam, zelowait_close)(wopen.hwait);
}

// The old interface's extended messages: parameter blocks (their size word
// says how long they are) and the records of the other messages (the byte
// count says it), cut at every length.
TEST(ShortRecords, EveryExtendedMessageStaysInsideItsRecord)
{
	datacamera cam;
	ASSERT_NE(nullptr, cam.h) << dlerror();
	uint8_t bytes[16] = {};
	char reply[16] = {};
	struct extrow {
		const char *what;
		int32_t id;
		int least; /* shorter records are refused */
		bool sized; /* a parameter block, with its own size word */
		record whole;
	};
	const extrow rows[] = {
		{ "parameter count", 0x200, 4, false, record(4) },
		{ "parameter ids", 0x204, 4, false, record(64) },
		{ "value map", 0x401, 24, false, record(24).i32(0, ZELO_IDPROP_EXPOSURETIME) },
		{ "scan speed, line mode asked", 0x201, 24, true, record(24).i32(4, (int32_t)0xC00001E4).i32(8, 3) },
		{ "scan speed inquiry", 0x202, 24, true, record(24).i32(4, (int32_t)0x800001A4).i32(8, 3) },
		{ "gating inquiry", 0x202, 96, true, record(96).i32(4, (int32_t)0x800001A5).i32(8, 0x7E1) },
		{ "feature inquiry", 0x202, 56, true, record(56).i32(4, (int32_t)0x800001A1).i32(8, 0x7F) },
		{ "RGB ratio, gains asked", 0x203, 64, true, record(64).i32(4, (int32_t)0xC00481E2).i32(8, 3) },
		{ "binary exchange", 0xFFA, 48, false,
		  record(48).ptr(8, bytes).i32(16, 2).ptr(24, reply).i32(32, sizeof(reply)).i32(44, 100) },
		{ "text exchange", 0xFFE, 2, false, record(16).text(0, "?X") },
	};
	for (const extrow &x : rows) {
		for (int cut = x.sized ? 4 : 1; cut < x.whole.size(); cut++) {
			cutrecord rec(x.whole, cut, x.sized);
			const int ok = API(cam, zelo_extended)(cam.h, x.id, rec.p, cut);
			if (cut < x.least) {
				EXPECT_FALSE(ok) << x.what << ", " << cut << " bytes";
				EXPECT_EQ(INVALIDPARAM, API(cam, zelo_getlasterror)(cam.h, nullptr, 0))
					<< x.what << ", " << cut << " bytes";
			}
		}
	}
}

// A size word far above the record: the calls that zero the bytes behind
// their fields refuse any size above the header's bound, writing nothing,
// and zero up to the bound itself, with the record at the end of its memory.
TEST(RecordSizes, SizesAboveTheBoundAreRefusedAndTheBoundIsZeroedUpTo)
{
	capturedcamera camera;
	ASSERT_TRUE(camera.ready) << dlerror();
	datacamera &cam = camera.cam;
	HZELO h = cam.h;
	std::vector<uint8_t> image(64 * 2 * 8);
	struct callrow {
		const char *what;
		int own; /* the bytes of the record the kit knows */
		record whole;
		std::function<int32_t(void *)> call;
		bool old; /* answers a BOOL, the code through zelo_getlasterror */
	};
	const callrow rows[] = {
		{ "zeloprop_getattr", (int)sizeof(ZELOPROP_ATTR),
		  record(sizeof(ZELOPROP_ATTR)).i32(4, ZELO_IDPROP_EXPOSURETIME),
		  [&](void *r) { return API(cam, zeloprop_getattr)(h, (ZELOPROP_ATTR *)r); }, false },
		{ "zelo_getpropertyattr", (int)sizeof(ZELOPROP_ATTR),
		  record(sizeof(ZELOPROP_ATTR)).i32(4, ZELO_IDPROP_EXPOSURETIME),
		  [&](void *r) { return API(cam, zelo_getpropertyattr)(h, (ZELOPROP_ATTR *)r); }, true },
		{ "zelobuf_lockframe", (int)sizeof(ZELOBUF_FRAME), record(sizeof(ZELOBUF_FRAME)),
		  [&](void *r) { return API(cam, zelobuf_lockframe)(h, (ZELOBUF_FRAME *)r); }, false },
		{ "zelobuf_copyframe", (int)sizeof(ZELOBUF_FRAME),
		  record(sizeof(ZELOBUF_FRAME)).ptr(16, image.data()).i32(24, 128).i32(32, 64).i32(36, 8),
		  [&](void *r) { return API(cam, zelobuf_copyframe)(h, (ZELOBUF_FRAME *)r); }, false },
	};
	for (const callrow &c : rows) {
		for (int32_t size : { (int32_t)0x7FFFFFFF, (int32_t)ZELO_RECORD_MAXSIZE + 1 }) {
			guarded g((size_t)c.own);
			ASSERT_NE(nullptr, g.p);
			memcpy(g.p, c.whole.bytes.data(), (size_t)c.own);
			memcpy(g.p, &size, 4);
			const std::vector<uint8_t> before(g.p, g.p + c.own);
			const int32_t answer = c.call(g.p);
			if (c.old) {
				EXPECT_EQ(0, answer) << c.what << ", size " << size;
				EXPECT_EQ(INVALIDPARAM, API(cam, zelo_getlasterror)(h, nullptr, 0)) << c.what;
			} else {
				EXPECT_EQ(INVALIDPARAM, answer) << c.what << ", size " << size;
			}
			EXPECT_EQ(before, std::vector<uint8_t>(g.p, g.p + c.own)) << c.what << ", size " << size;
		}
		guarded g(ZELO_RECORD_MAXSIZE);
		ASSERT_NE(nullptr, g.p);
		memset(g.p, 0xCC, ZELO_RECORD_MAXSIZE);
		memcpy(g.p, c.whole.bytes.data(), (size_t)c.own);
		const int32_t size = ZELO_RECORD_MAXSIZE;
		memcpy(g.p, &size, 4);
		EXPECT_GT(c.call(g.p), 0) << c.what << ", the bound itself";
		EXPECT_EQ(std::vector<uint8_t>((size_t)(ZELO_RECORD_MAXSIZE - c.own), 0),
			  std::vector<uint8_t>(g.p + c.own, g.p + ZELO_RECORD_MAXSIZE))
			<< c.what << ": zeros behind the fields";
	}
}

// A frame lock and a frame copy take the same records: 48 bytes (up to the
// copy rectangle) and more; each fills the stamps that fit in the record,
// and zeroes what lies past the record's own 64 bytes.
TEST(RecordSizes, FrameLockAndCopyTakeEveryRecordSizeFrom48)
{
	capturedcamera camera;
	ASSERT_TRUE(camera.ready) << dlerror();
	datacamera &cam = camera.cam;
	HZELO h = cam.h;
	std::vector<uint8_t> image(64 * 2 * 8);
	ZELOBUF_FRAME full;
	memset(&full, 0, sizeof(full));
	full.size = sizeof(full);
	ASSERT_EQ(1, API(cam, zelobuf_lockframe)(h, &full));
	const std::string pixels(static_cast<const char *>(full.buf), image.size());

	struct callrow {
		const char *what;
		record whole;
		std::function<int32_t(void *)> call;
	};
	const callrow calls[] = {
		{ "zelobuf_lockframe", record(80),
		  [&](void *r) { return API(cam, zelobuf_lockframe)(h, (ZELOBUF_FRAME *)r); } },
		{ "zelobuf_copyframe", record(80).ptr(16, image.data()).i32(24, 128).i32(32, 64).i32(36, 8),
		  [&](void *r) { return API(cam, zelobuf_copyframe)(h, (ZELOBUF_FRAME *)r); } },
	};
	const int sizes[] = { 40, 47, 48, 52, 56, 60, 63, 64, 72, 80 };
	for (const callrow &k : calls) {
		for (int size : sizes) {
			std::fill(image.begin(), image.end(), 0x5A);
			record whole = k.whole;
			for (int i = 48; i < whole.size(); i++)
				whole.bytes[(size_t)i] = 0xCC;
			cutrecord rec(whole, size);
			const int32_t answer = k.call(rec.p);
			const uint8_t *b = static_cast<const uint8_t *>(rec.p);
			if (size < 48) {
				EXPECT_EQ(INVALIDPARAM, answer) << k.what << ", " << size << " bytes";
				continue;
			}
			ASSERT_EQ(1, answer) << k.what << ", " << size << " bytes";
			int32_t width = 0;
			memcpy(&width, b + 32, 4);
			EXPECT_EQ(64, width) << k.what << ", " << size << " bytes";
			if (size >= 56) {
				ZELO_TIMESTAMP ts;
				memcpy(&ts, b + 48, 8);
				EXPECT_EQ(full.timestamp.sec, ts.sec) << k.what << ", " << size << " bytes";
				EXPECT_EQ(full.timestamp.microsec, ts.microsec) << k.what << ", " << size << " bytes";
			}
			if (size >= 60) {
				int32_t fs = -1;
				memcpy(&fs, b + 56, 4);
				EXPECT_EQ(full.framestamp, fs) << k.what << ", " << size << " bytes";
			}
			for (int i = 64; i < size; i++)
				EXPECT_EQ(0, b[i]) << k.what << ", " << size << " bytes, byte " << i;
			if (strcmp(k.what, "zelobuf_copyframe") == 0) {
				EXPECT_EQ(pixels, std::string(image.begin(), image.end())) << size << " bytes";
			}
		}
	}
}

// The camera above with the API call log on (frame details too), writing
// into its own tree; the log is whole once the library is unloaded.
class loggedcamera : public zelotest::ApiFront
{
public:
	loggedcamera() : ApiFront("e2ereclog"), logfile(tree.root() + "/calls.log")
	{
		addFrontAndModule(ZELOAPI_LIB, E2E_MODULE, "libzelodig.so");
		addGrabber(GRABSIM_LIBRARY, "grabsim",
			   "camera.type 11\ncamera.model DATABLOCKS\nframe.width 64\nframe.height 8\n"
			   "serial.unknown OK%0D\n");
		tree.writeEtc("zelolog.conf", "apilog.enable\t3\napilog.output\t" + logfile + "\n");
		if (load())
			h = init_and_open();
	}
	// Closes the camera, unloads the library and answers the log's bytes.
	std::string finish()
	{
		close_and_uninit(h);
		dlclose(lib);
		lib = nullptr;
		return zelotest::readFile(logfile);
	}

	HZELO h = nullptr;
	const std::string logfile;
};

// The structure bytes of one call record's body: a plain binary body, or the
// first item of an item chain.
std::string logged_structure(const std::string &rec, uint16_t bodytype)
{
	int32_t n = -1;
	size_t at = 0;
	if (bodytype == 257 && rec.size() >= 60) {
		memcpy(&n, rec.data() + 56, 4);
		at = 60;
	} else if (bodytype == 264 && rec.size() >= 68) {
		memcpy(&n, rec.data() + 64, 4);
		at = 68;
	}
	if (n < 0 || at + (size_t)n > rec.size())
		return "(no structure)";
	return rec.substr(at, (size_t)n);
}

// With the API call log on, a record call whose size word lies above the
// header's bound is logged with the record's own fields, before and after
// the call, and nothing behind them is read: each record ends where an
// inaccessible page begins. The calls answer as they do without the log.
TEST(RecordSizes, TheCallLogReadsNoMoreOfARecordThanItsFieldsAboveTheBound)
{
	std::string log;
	const int32_t MARK = 0x7E57;
	struct callrow {
		const char *what;
		int32_t id;
		int own; /* the bytes of the record the kit knows */
		record whole;
		std::function<int32_t(void *)> call;
	};
	std::vector<std::pair<int32_t, std::string>> expected; /* id, the record's fields before the call */
	{
		loggedcamera cam;
		ASSERT_NE(nullptr, cam.h) << dlerror();
		HZELO h = cam.h;
		char text[64] = {};
		const callrow rows[] = {
			{ "zeloapi_init", 0x2401, (int)sizeof(ZELOAPI_INIT), record(sizeof(ZELOAPI_INIT)),
			  [&](void *r) { return API(cam, zeloapi_init)((ZELOAPI_INIT *)r); } },
			{ "zelodev_open of no camera", 0x2413, (int)sizeof(ZELODEV_OPEN),
			  record(sizeof(ZELODEV_OPEN)).i32(4, 7),
			  [&](void *r) { return API(cam, zelodev_open)((ZELODEV_OPEN *)r); } },
			{ "zelodev_getcapability", 0x2416, (int)sizeof(ZELODEV_CAPABILITY_EX),
			  record(sizeof(ZELODEV_CAPABILITY_EX)),
			  [&](void *r) { return API(cam, zelodev_getcapability)(h, (ZELODEV_CAPABILITY *)r); } },
			{ "zelodev_getstring", 0x2417, (int)sizeof(ZELODEV_STRING),
			  record(sizeof(ZELODEV_STRING)).i32(4, ZELO_IDSTR_MODEL).ptr(8, text).i32(16, sizeof(text)),
			  [&](void *r) { return API(cam, zelodev_getstring)(h, (ZELODEV_STRING *)r); } },
			{ "zelowait_open of no camera", 0x2418, (int)sizeof(ZELOWAIT_OPEN), record(sizeof(ZELOWAIT_OPEN)),
			  [&](void *r) { return API(cam, zelowait_open)((ZELOWAIT_OPEN *)r); } },
			{ "zeloprop_getattr", 0x2420, (int)sizeof(ZELOPROP_ATTR),
			  record(sizeof(ZELOPROP_ATTR)).i32(4, ZELO_IDPROP_EXPOSURETIME),
			  [&](void *r) { return API(cam, zeloprop_getattr)(h, (ZELOPROP_ATTR *)r); } },
			{ "zelo_getpropertyattr", 0x2040, (int)sizeof(ZELOPROP_ATTR),
			  record(sizeof(ZELOPROP_ATTR)).i32(4, ZELO_IDPROP_EXPOSURETIME),
			  [&](void *r) { return API(cam, zelo_getpropertyattr)(h, (ZELOPROP_ATTR *)r); } },
			{ "zelobuf_attach of no frames", 0x2442, (int)sizeof(ZELOBUF_ATTACH), record(sizeof(ZELOBUF_ATTACH)),
			  [&](void *r) { return API(cam, zelobuf_attach)(h, (ZELOBUF_ATTACH *)r); } },
			{ "zelobuf_lockframe", 0x2448, (int)sizeof(ZELOBUF_FRAME), record(sizeof(ZELOBUF_FRAME)),
			  [&](void *r) { return API(cam, zelobuf_lockframe)(h, (ZELOBUF_FRAME *)r); } },
			{ "zelobuf_copyframe", 0x2449, (int)sizeof(ZELOBUF_FRAME),
			  record(sizeof(ZELOBUF_FRAME)).ptr(16, text).i32(24, 16).i32(32, 8).i32(36, 1),
			  [&](void *r) { return API(cam, zelobuf_copyframe)(h, (ZELOBUF_FRAME *)r); } },
			{ "zelocap_transferinfo", 0x246F, (int)sizeof(ZELOCAP_TRANSFERINFO),
			  record(sizeof(ZELOCAP_TRANSFERINFO)),
			  [&](void *r) { return API(cam, zelocap_transferinfo)(h, (ZELOCAP_TRANSFERINFO *)r); } },
			{ "zelowait_start of no wait", 0x24F3, (int)sizeof(ZELOWAIT_START), record(sizeof(ZELOWAIT_START)),
			  [&](void *r) { return API(cam, zelowait_start)(nullptr, (ZELOWAIT_START *)r); } },
			{ "zelorec_lockframe of no recording", 0x24C8, (int)sizeof(ZELOREC_FRAME),
			  record(sizeof(ZELOREC_FRAME)),
			  [&](void *r) { return API(cam, zelorec_lockframe)(nullptr, (ZELOREC_FRAME *)r); } },
			{ "zelorec_copyframe of no recording", 0x24C9, (int)sizeof(ZELOREC_FRAME),
			  record(sizeof(ZELOREC_FRAME)),
			  [&](void *r) { return API(cam, zelorec_copyframe)(nullptr, (ZELOREC_FRAME *)r); } },
			{ "zelorec_status of no recording", 0x24CB, (int)sizeof(ZELOREC_STATUS),
			  record(sizeof(ZELOREC_STATUS)),
			  [&](void *r) { return API(cam, zelorec_status)(nullptr, (ZELOREC_STATUS *)r); } },
			{ "zelorec_writeuserdata of no recording", 0x24CA, (int)sizeof(ZELO_USERDATA),
			  record(sizeof(ZELO_USERDATA)),
			  [&](void *r) { return API(cam, zelorec_writeuserdata)(nullptr, (ZELO_USERDATA *)r); } },
			{ "zelorec_getuserdata of no recording", 0x24CC, (int)sizeof(ZELO_USERDATA),
			  record(sizeof(ZELO_USERDATA)),
			  [&](void *r) { return API(cam, zelorec_getuserdata)(nullptr, (ZELO_USERDATA *)r); } },
		};
		// A mark in the log: the calls of the table follow it.
		API(cam, zelocap_firetrigger)(h, MARK);
		for (const callrow &c : rows) {
			// The answer without the bound's help: the record's own size.
			guarded plain((size_t)c.own);
			ASSERT_NE(nullptr, plain.p);
			memcpy(plain.p, c.whole.bytes.data(), (size_t)c.own);
			expected.emplace_back(c.id, std::string((const char *)plain.p, (size_t)c.own));
			const int32_t own_answer = c.call(plain.p);
			for (int32_t size : { (int32_t)0x7FFFFFFF, (int32_t)ZELO_RECORD_MAXSIZE + 1 }) {
				guarded g((size_t)c.own);
				ASSERT_NE(nullptr, g.p);
				memcpy(g.p, c.whole.bytes.data(), (size_t)c.own);
				memcpy(g.p, &size, 4);
				expected.emplace_back(c.id, std::string((const char *)g.p, (size_t)c.own));
				const int32_t answer = c.call(g.p);
				if (c.id == 0x2420 || c.id == 0x2040 || c.id == 0x2448 || c.id == 0x2449) {
					EXPECT_TRUE(answer == INVALIDPARAM || answer == 0) << c.what << ", size " << size;
				} else {
					EXPECT_EQ(own_answer, answer) << c.what << ", size " << size;
				}
			}
		}
		log = cam.finish();
	}

	// The records of the calls above, in their order: the before-call
	// record of each carries the record as it was handed in, at most its
	// own size; the after-call record no more than that either.
	ASSERT_GE(log.size(), 16u);
	size_t pos = 16;
	size_t next = 0;
	int shown = 0;
	bool marked = false;
	while (pos + 32 <= log.size() && next < expected.size()) {
		int32_t size = 0, id = 0, phase = 0;
		uint16_t kind = 0, bodytype = 0;
		memcpy(&size, log.data() + pos, 4);
		ASSERT_GE(size, 32);
		ASSERT_LE(pos + (size_t)size, log.size());
		memcpy(&kind, log.data() + pos + 12, 2);
		memcpy(&bodytype, log.data() + pos + 14, 2);
		const std::string rec = log.substr(pos, (size_t)size);
		pos += (size_t)size;
		if (kind != 46018 || rec.size() < 56)
			continue;
		memcpy(&id, rec.data() + 40, 4);
		memcpy(&phase, rec.data() + 44, 4);
		if (id == 0x2465 && bodytype == 258 && rec.size() >= 60)
			marked = marked || memcmp(rec.data() + 56, &MARK, 4) == 0;
		if (!marked || id != expected[next].first)
			continue;
		const std::string &fields = expected[next].second;
		const std::string logged = logged_structure(rec, bodytype);
		if (phase == 0) {
			EXPECT_EQ(fields, logged) << "call " << next << ", message 0x" << std::hex << id;
			shown++;
		} else {
			EXPECT_EQ(fields.size(), logged.size()) << "call " << next << ", message 0x" << std::hex << id;
			next++;
		}
	}
	EXPECT_EQ(expected.size(), next) << "every call left its two records";
	EXPECT_EQ((int)expected.size(), shown);
}
