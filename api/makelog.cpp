/*
 * API call log records. Every body is built inside its pool buffer and bounded
 * by the room left there, whatever sizes the caller's structures claim.
 */
#include "makelog.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <atomic>
#include <mutex>

#include "zeloapi4.h"
#include "zelolog.h"

const char zelolog_letters[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

struct pool {
	alignas(8) char buffers[ZELOLOG_POOLBUFFERS][ZELOLOG_BUFFERBYTES];
	char *slots[ZELOLOG_POOLBUFFERS];
};

/* The pool mutex guards the slot table and the pool's existence. */
pool *g_pool = nullptr;
std::mutex g_poolguard;
std::atomic<int> g_sequence(0);
/* Takes that found every buffer in use while the log was on: those calls
 * leave no records, and the log says how many at the next take that finds a
 * buffer, or at the flush. */
std::atomic<unsigned> g_unlogged(0);

/* Writes the fields of one body, never past its capacity. */
class bodywriter
{
public:
	bodywriter(char *dst, int capacity)
		: m_dst(dst), m_capacity(capacity > 0 ? capacity : 0), m_pos(0)
	{
	}

	int room() const { return m_capacity - m_pos; }
	int pos() const { return m_pos; }
	char *at(int offset) { return m_dst + offset; }

	void bytes(const void *src, int n)
	{
		if (n > room())
			n = room();
		if (n <= 0)
			return;
		if (src)
			memcpy(m_dst + m_pos, src, n);
		else
			memset(m_dst + m_pos, 0, n);
		m_pos += n;
	}
	void i32(int32_t v) { bytes(&v, 4); }
	void u16(uint16_t v) { bytes(&v, 2); }
	void ptr(const void *v)
	{
		uint64_t x = reinterpret_cast<uintptr_t>(v);
		bytes(&x, 8);
	}
	void word(intptr_t v)
	{
		int64_t x = v;
		bytes(&x, 8);
	}
	void f64(double v) { bytes(&v, 8); }
	void skip(int n) { bytes(nullptr, n); }
	/* Takes n bytes that were written in place. */
	void advance(int n)
	{
		if (n > room())
			n = room();
		if (n > 0)
			m_pos += n;
	}
	void pad4()
	{
		while ((m_pos & 3) && m_pos < m_capacity)
			m_dst[m_pos++] = 0;
	}
	/* A text and its terminator, at most max bytes, padded to 4; a null text is an int32 0. */
	void text(const char *s, int max)
	{
		if (!s) {
			i32(0);
			return;
		}
		if (max > room() - 1)
			max = room() - 1;
		if (max < 1)
			return;
		size_t n = strnlen(s, static_cast<size_t>(max));
		if (n == static_cast<size_t>(max))
			n = max - 1;
		bytes(s, static_cast<int>(n));
		skip(1);
		pad4();
	}
	/* A text with the halves of every byte exchanged. */
	void scrambled(const char *s)
	{
		if (!s || room() < 1)
			return;
		size_t n = strnlen(s, static_cast<size_t>(room() - 1));
		scramble_memcpy(m_dst + m_pos, s, n);
		m_pos += static_cast<int>(n);
		skip(1);
		pad4();
	}
	int size()
	{
		pad4();
		return m_pos;
	}

private:
	char *m_dst;
	int m_capacity;
	int m_pos;
};

int32_t i32at(const void *p)
{
	int32_t v = 0;
	if (p)
		memcpy(&v, p, 4);
	return v;
}

double f64at(const void *p)
{
	double v = 0;
	if (p)
		memcpy(&v, p, 8);
	return v;
}

void *ptrat(const void *p)
{
	void *v = nullptr;
	if (p)
		memcpy(&v, p, sizeof(v));
	return v;
}

/* The caller's structure, when it holds at least n bytes. */
const void *structure(const ZELOMSG *msg, size_t n)
{
	return msg->data && msg->bytes >= static_cast<int32_t>(n) ? msg->data : nullptr;
}

/* Pixel types of frame records (IMAGE PIXEL TYPE values). */
enum {
	PIXELTYPE_MONO8 = 1,
	PIXELTYPE_MONO16 = 2,
	PIXELTYPE_MONO12 = 3,
	PIXELTYPE_MONO12P = 5,
	PIXELTYPE_YUV422 = 22,
	PIXELTYPE_RGB24 = 33,
	PIXELTYPE_RGB48 = 34,
	PIXELTYPE_BGR24 = 41,
	PIXELTYPE_BGR48 = 42,
};

/* The frame bytes field of a locked-frame body. */
const int LOCKEDFRAME_BYTES = 18;

int access_mode(int id)
{
	switch (id) {
	case 0x2041: case 0x2421: return 2;
	case 0x2042: case 0x2422: return 1;
	case 0x2043: case 0x2423: return 3;
	case 0x2044: case 0x2424: return 0;
	default: return -1;
	}
}

/* Messages sent with the proxy handle: their record names the extra word instead. */
int is_proxy_id(int id)
{
	return id == 0x24C1 || id == 0x24C2 || id == 0x24C3 || id == 0x24C5 || id == 0x24C6 ||
	       (id >= 0x24C8 && id <= 0x24CC) || (id >= 0x24CE && id <= 0x24D2) || (id >= 0x24F2 && id <= 0x24F4);
}

/*
 * The records of a fixed layout that the calls take with their own size word
 * as byte count, and the bytes of that layout in this build. The calls read
 * no more of such a record than its fields (and those that fill it zero
 * behind them only up to ZELO_RECORD_MAXSIZE, refusing a larger size): a
 * size word above that bound says nothing of the caller's memory, so the log
 * copies the fields alone. Data blocks, look-up tables and metadata records
 * are as long as their byte count says and are read so far.
 */
struct fixedrecord {
	int32_t id;
	int32_t bytes;
};
const fixedrecord fixed_records[] = {
	{ 0x2040, (int32_t)sizeof(ZELOPROP_ATTR) },
	{ 0x2401, (int32_t)sizeof(ZELOAPI_INIT) },
	{ 0x2413, (int32_t)sizeof(ZELODEV_OPEN) },
	{ 0x2416, (int32_t)sizeof(ZELODEV_CAPABILITY_EX) },
	{ 0x2417, (int32_t)sizeof(ZELODEV_STRING) },
	{ 0x2418, (int32_t)sizeof(ZELOWAIT_OPEN) },
	{ 0x2420, (int32_t)sizeof(ZELOPROP_ATTR) },
	{ 0x2442, (int32_t)sizeof(ZELOBUF_ATTACH) },
	{ 0x2448, (int32_t)sizeof(ZELOBUF_FRAME) },
	{ 0x2449, (int32_t)sizeof(ZELOBUF_FRAME) },
	{ 0x246F, (int32_t)sizeof(ZELOCAP_TRANSFERINFO) },
	{ 0x24C8, (int32_t)sizeof(ZELOREC_FRAME) },
	{ 0x24C9, (int32_t)sizeof(ZELOREC_FRAME) },
	{ 0x24CA, (int32_t)sizeof(ZELO_USERDATA) },
	{ 0x24CB, (int32_t)sizeof(ZELOREC_STATUS) },
	{ 0x24CC, (int32_t)sizeof(ZELO_USERDATA) },
	{ 0x24F3, (int32_t)sizeof(ZELOWAIT_START) },
	{ 0, 0 },
};

/* The bytes of the caller's structure that a record copies (before the body's room bounds them). */
int structure_bytes(const ZELOMSG *msg)
{
	if (!msg->data || msg->bytes <= 0)
		return 0;
	if (msg->bytes > ZELO_RECORD_MAXSIZE) {
		for (const fixedrecord *r = fixed_records; r->id != 0; r++)
			if (r->id == msg->id)
				return r->bytes;
	}
	return msg->bytes;
}

void binary(bodywriter &w, const ZELOMSG *msg)
{
	int n = structure_bytes(msg);
	if (n > w.room() - 4)
		n = w.room() - 4;
	if (n < 0)
		n = 0;
	w.i32(n);
	w.bytes(msg->data, n);
}

/* One item of the extended binary chain; answers the item's start for linking. */
int item(bodywriter &w, int32_t kind, const void *data, int n)
{
	w.pad4();
	int start = w.pos();
	if (w.room() < 12)
		return -1;
	int length = n;
	if (kind > 0x3FFFFFFF) {
		length = zelolog_encoded_length(n);
		if (length < 0 || length > w.room() - 12)
			length = 0;
	} else if (length > w.room() - 12) {
		length = w.room() - 12;
	}
	if (length < 0)
		length = 0;
	w.i32(0);
	w.i32(kind);
	w.i32(length);
	if (kind > 0x3FFFFFFF) {
		if (length > 0)
			zelolog_encode6(w.at(w.pos()), length, static_cast<const uint8_t *>(data), n,
					static_cast<int>(time(nullptr) % 64));
		w.advance(length);
	} else {
		w.bytes(data, length);
	}
	return start;
}

void link(bodywriter &w, int previous, int next)
{
	if (previous < 0 || next < 0)
		return;
	int32_t offset = next - previous;
	memcpy(w.at(previous), &offset, 4);
}

void init_items(bodywriter &w, const ZELOMSG *msg)
{
	int n = structure_bytes(msg);
	int first = item(w, ZELOLOG_ITEM_STRUCTURE, msg->data, n);
	const ZELOAPI_INIT *init = static_cast<const ZELOAPI_INIT *>(structure(msg, sizeof(ZELOAPI_INIT)));
	if (!init)
		return;
	int last = first;
	if (init->initoption && init->initoptionbytes > 0) {
		int words = w.room() < init->initoptionbytes ? w.room() : init->initoptionbytes;
		int next = item(w, ZELOLOG_ITEM_INITOPTION, init->initoption, words);
		link(w, last, next);
		last = next;
	}
	if (init->guid) {
		int next = item(w, ZELOLOG_ITEM_GUID, init->guid, sizeof(ZELO_GUID));
		link(w, last, next);
	}
}

/* Bytes of one row of `width` pixels of a pixel type; 0 for a type not known here. */
int64_t row_pixelbytes(int32_t type, int32_t width)
{
	if (width <= 0)
		return 0;
	switch (type) {
	case PIXELTYPE_MONO8:
		return width;
	case PIXELTYPE_MONO16:
	case PIXELTYPE_YUV422:
		return 2 * (int64_t)width;
	case PIXELTYPE_MONO12:
	case PIXELTYPE_MONO12P:
		return (3 * (int64_t)width + 1) / 2;
	case PIXELTYPE_RGB24:
	case PIXELTYPE_BGR24:
		return 3 * (int64_t)width;
	case PIXELTYPE_RGB48:
	case PIXELTYPE_BGR48:
		return 6 * (int64_t)width;
	default:
		return 0;
	}
}

/*
 * The first image bytes of a frame the call gave out: at most 16 and at most
 * one row, the least a frame holds. A copy wrote only its rectangle's pixels
 * into the caller's memory, so its first row counts no further than those.
 */
void frame_items(bodywriter &w, const ZELOMSG *msg, bool copied)
{
	int n = structure_bytes(msg);
	int first = item(w, ZELOLOG_ITEM_STRUCTURE, msg->data, n);
	const ZELOBUF_FRAME *frame =
		static_cast<const ZELOBUF_FRAME *>(structure(msg, offsetof(ZELOBUF_FRAME, height)));
	int64_t bytes = frame->rowbytes < 16 ? frame->rowbytes : 16;
	if (copied) {
		const int64_t written = row_pixelbytes(frame->type, frame->width);
		if (written < bytes)
			bytes = written;
	}
	if (bytes < 0)
		bytes = 0;
	int next = item(w, ZELOLOG_ITEM_IMAGE, frame->buf, static_cast<int>(bytes));
	link(w, first, next);
}

/* The frame address and row bytes a lock call wrote for its caller: read only
 * when the call succeeded; the frame's first bytes, at most 16 and one row. */
uint16_t locked_frame(bodywriter &w, const ZELOMSG *msg, int result)
{
	void *frame = result >= 0 ? ptrat(msg->data) : nullptr;
	int32_t rowbytes = result >= 0 ? i32at(reinterpret_cast<const void *>(msg->extra)) : 0;
	w.ptr(frame);
	w.i32(rowbytes);
	if (!(g_zelolog_option & ZELOLOG_OPTION_FRAMEDETAIL) || !frame)
		return ZELOLOG_BODY_LOCKED;
	/* Without the row bytes nothing tells how far the frame reaches. */
	const int n = rowbytes < 0 ? 0 : rowbytes < 16 ? rowbytes : 16;
	w.u16(static_cast<uint16_t>(n));
	w.bytes(frame, n);
	w.skip(LOCKEDFRAME_BYTES - n);
	return ZELOLOG_BODY_LOCKEDFRAME;
}

uint16_t before_body(bodywriter &w, ZELOMSG *msg)
{
	const int id = msg->id;
	switch (id) {
	case 0x0FFB: case 0x0FFC: case 0x0FFD:
	case 0x1303: case 0x1304: case 0x1306: case 0x1318: case 0x131F: case 0x132A: case 0x132B: case 0x132D:
	case 0x2402: case 0x2414: case 0x2462: case 0x24C3: case 0x24C5: case 0x24C6: case 0x24F2: case 0x24F4:
		return ZELOLOG_BODY_NONE;
	case 0x1301: case 0x131D: case 0x2441: case 0x2443: case 0x2461: case 0x2465:
		w.i32(msg->param);
		return ZELOLOG_BODY_LONG;
	case 0x1302: {
		int n = msg->data && msg->bytes > 0 ? msg->bytes : 0;
		if (n > w.room() - 4)
			n = w.room() - 4;
		w.i32(n);
		w.bytes(msg->data, n);
		return ZELOLOG_BODY_ATTACH;
	}
	case 0x1307: case 0x1309: case 0x130B: case 0x130E: case 0x1310: case 0x1313: case 0x1316: case 0x1317:
	case 0x131E: case 0x1308: case 0x130D: case 0x130F: case 0x2460:
		w.ptr(msg->data);
		return ZELOLOG_BODY_PTR;
	case 0x130A:
		w.i32(msg->param);
		w.ptr(msg->data);
		return ZELOLOG_BODY_CAPABILITY;
	case 0x130C: case 0x1315:
		w.ptr(msg->data);
		w.word(msg->extra);
		return ZELOLOG_BODY_2PTR;
	case 0x1312:
		w.i32(static_cast<int32_t>(msg->extra));
		w.i32(msg->param);
		w.ptr(msg->data);
		w.i32(msg->bytes);
		return ZELOLOG_BODY_MODELINFO;
	case 0x1314:
		w.i32(msg->param);
		w.ptr(msg->data);
		w.i32(msg->bytes);
		return ZELOLOG_BODY_GETSTRING;
	case 0x1319:
		w.i32(msg->param);
		w.ptr(msg->data);
		w.word(msg->extra);
		w.scrambled(reinterpret_cast<const char *>(msg->extra));
		return ZELOLOG_BODY_INIT;
	case 0x131A: case 0x131B:
		w.ptr(msg->data);
		w.word(msg->extra);
		w.i32(msg->param);
		return ZELOLOG_BODY_LOCK;
	case 0x131C:
		w.ptr(msg->data);
		w.i32(msg->param);
		w.word(msg->extra);
		w.scrambled(reinterpret_cast<const char *>(msg->extra));
		return ZELOLOG_BODY_OPEN;
	case 0x1320: case 0x1323: case 0x1324: case 0x1326: case 0x1327:
		w.i32(i32at(structure(msg, 4)));
		return ZELOLOG_BODY_LONG;
	case 0x1321: case 0x1322:
		w.i32(msg->param);
		w.i32(static_cast<int32_t>(msg->extra));
		return ZELOLOG_BODY_2LONG;
	case 0x1325:
		w.f64(f64at(structure(msg, 8)));
		return ZELOLOG_BODY_DOUBLE;
	case 0x1329:
		w.i32(msg->param);
		w.word(msg->extra);
		w.scrambled(reinterpret_cast<const char *>(msg->extra));
		return ZELOLOG_BODY_UNINIT;
	case 0x132C:
		w.ptr(msg->data);
		w.i32(i32at(structure(msg, 4)));
		w.i32(msg->param);
		w.word(msg->extra);
		return ZELOLOG_BODY_WAIT;
	case 0x2041: case 0x2042: case 0x2043: case 0x2044:
	case 0x2421: case 0x2422: case 0x2423: case 0x2424:
		w.i32(access_mode(id));
		w.i32(msg->param);
		w.ptr(msg->data);
		w.f64(f64at(structure(msg, 8)));
		w.word(msg->extra);
		return ZELOLOG_BODY_PROPVALUE;
	case 0x2045: case 0x2427: {
		const _ZELOPARAM_PROPERTYVALUETEXT *q = static_cast<const _ZELOPARAM_PROPERTYVALUETEXT *>(
			structure(msg, sizeof(_ZELOPARAM_PROPERTYVALUETEXT)));
		w.i32(q ? q->iProp : 0);
		w.i32(q ? q->textbytes : 0);
		w.ptr(q ? q->text : nullptr);
		w.i32(8);
		w.i32(msg->bytes);
		w.f64(q ? f64at(q->pValue) : 0.0);
		return ZELOLOG_BODY_VALUETEXT;
	}
	case 0x2046: case 0x2426:
		w.bytes(structure(msg, 16), 16);
		return ZELOLOG_BODY_FIRST16;
	case 0x2047: case 0x2425:
		w.ptr(msg->data);
		w.i32(msg->param);
		w.word(msg->extra);
		return ZELOLOG_BODY_NEXTID;
	case 0x2106:
		w.i32(msg->param);
		w.ptr(msg->data);
		w.word(msg->extra);
		return ZELOLOG_BODY_USERMEMORY;
	case 0x2401:
		init_items(w, msg);
		return ZELOLOG_BODY_BINARYEX;
	case 0x2468:
		w.word(msg->extra);
		return ZELOLOG_BODY_PTR;
	default:
		binary(w, msg);
		return ZELOLOG_BODY_BINARY;
	}
}

uint16_t after_body(bodywriter &w, ZELOMSG *msg, int result)
{
	const int id = msg->id;
	switch (id) {
	case 0x1301: case 0x1302: case 0x1321: case 0x1322: case 0x1323: case 0x1324: case 0x1325: case 0x1326:
	case 0x1327: case 0x1329: case 0x2441: case 0x2443: case 0x2461: case 0x2465: case 0x2468:
	case 0x0FFB: case 0x0FFC: case 0x0FFD:
	case 0x1303: case 0x1304: case 0x1306: case 0x1318: case 0x131F: case 0x132A: case 0x132B: case 0x132D:
	case 0x2402: case 0x2414: case 0x2462: case 0x24C3: case 0x24C5: case 0x24C6: case 0x24F2: case 0x24F4:
		return ZELOLOG_BODY_NONE;
	case 0x1307: case 0x1309: case 0x130A: case 0x130B: case 0x130E: case 0x1310: case 0x1313: case 0x1316:
	case 0x1317: case 0x131E: case 0x1319: case 0x1320: case 0x132C: case 0x2460:
		w.i32(i32at(structure(msg, 4)));
		return ZELOLOG_BODY_LONG;
	case 0x131D: /* the capture mode, after the call as before it */
		w.i32(msg->param);
		return ZELOLOG_BODY_LONG;
	case 0x1308: case 0x130D: {
		const void *s = structure(msg, 8);
		w.i32(i32at(s));
		w.i32(s ? i32at(static_cast<const char *>(s) + 4) : 0);
		return ZELOLOG_BODY_2LONG;
	}
	case 0x130C: case 0x1315:
		w.i32(i32at(structure(msg, 4)));
		w.i32(i32at(reinterpret_cast<const void *>(msg->extra)));
		return ZELOLOG_BODY_2LONG;
	case 0x130F:
		w.f64(f64at(structure(msg, 8)));
		return ZELOLOG_BODY_DOUBLE;
	case 0x1312: case 0x1314:
		w.text(static_cast<const char *>(msg->data), msg->bytes);
		return ZELOLOG_BODY_STRING;
	case 0x131A: case 0x131B:
		return locked_frame(w, msg, result);
	case 0x131C:
		w.ptr(ptrat(structure(msg, sizeof(HZELO))));
		return ZELOLOG_BODY_HANDLE;
	case 0x2041: case 0x2042: case 0x2043: case 0x2044:
	case 0x2421: case 0x2422: case 0x2423: case 0x2424:
		w.i32(access_mode(id));
		w.f64(f64at(structure(msg, 8)));
		return ZELOLOG_BODY_PROPVALUEOUT;
	case 0x2045: case 0x2427: {
		const _ZELOPARAM_PROPERTYVALUETEXT *q = static_cast<const _ZELOPARAM_PROPERTYVALUETEXT *>(
			structure(msg, sizeof(_ZELOPARAM_PROPERTYVALUETEXT)));
		w.text(q ? q->text : nullptr, q ? q->textbytes : 0);
		return ZELOLOG_BODY_STRING;
	}
	case 0x2046: case 0x2426: {
		const _ZELOPARAM_PROPERTYNAME *q = static_cast<const _ZELOPARAM_PROPERTYNAME *>(
			structure(msg, sizeof(_ZELOPARAM_PROPERTYNAME)));
		w.text(q ? q->text : nullptr, q ? q->textbytes : 0);
		return ZELOLOG_BODY_STRING;
	}
	case 0x2047: case 0x2425:
		w.i32(i32at(structure(msg, 4)));
		return ZELOLOG_BODY_LONGAT;
	case 0x2401:
		init_items(w, msg);
		return ZELOLOG_BODY_BINARYEX;
	case 0x2448: case 0x2449: {
		const ZELOBUF_FRAME *frame =
			static_cast<const ZELOBUF_FRAME *>(structure(msg, offsetof(ZELOBUF_FRAME, height)));
		if (result >= 0 && (g_zelolog_option & ZELOLOG_OPTION_FRAMEDETAIL) && frame && frame->buf) {
			frame_items(w, msg, id == 0x2449);
			return ZELOLOG_BODY_BINARYEX;
		}
		binary(w, msg);
		return ZELOLOG_BODY_BINARY;
	}
	default:
		binary(w, msg);
		return ZELOLOG_BODY_BINARY;
	}
}

void api_header(LOG_BASE *rec, int sequence, HZELO handle, ZELOMSG *msg, int phase, int result)
{
	memset(rec, 0, ZELOLOG_APIHEADER);
	rec->size = ZELOLOG_APIHEADER;
	rec->sequence = sequence;
	rec->format = 32;
	rec->kind = LOG_KIND_APICALL;
	char *p = reinterpret_cast<char *>(rec);
	uint64_t h = is_proxy_id(msg->id) ? static_cast<uint64_t>(msg->extra) : reinterpret_cast<uintptr_t>(handle);
	memcpy(p + 32, &h, 8);
	memcpy(p + 40, &msg->id, 4);
	memcpy(p + 44, &phase, 4);
	memcpy(p + 48, &result, 4);
}

void system_header(LOG_BASE *rec, int32_t code, int32_t textoffset)
{
	memset(rec, 0, textoffset);
	rec->kind = LOG_KIND_SYSTEM;
	char *p = reinterpret_cast<char *>(rec);
	memcpy(p + 32, &textoffset, 4);
	memcpy(p + 36, &code, 4);
}

/* A comment record of the text, built in a buffer of `bytes` bytes and written. */
void write_comment(LOG_BASE *buffer, int bytes, const char *text)
{
	const int32_t textoffset = 48;
	system_header(buffer, ZELOLOG_SYSTEM_COMMENT, textoffset);
	bodywriter w(reinterpret_cast<char *>(buffer) + textoffset, bytes - textoffset);
	w.text(text ? text : "", bytes - textoffset);
	buffer->size = textoffset + w.size();
	zelolog_append(buffer);
}

} /* namespace */

uint8_t swap_nibble(uint8_t c)
{
	return static_cast<uint8_t>((c << 4) | (c >> 4));
}

void scramble_memcpy(void *dst, const void *src, size_t bytes)
{
	uint8_t *d = static_cast<uint8_t *>(dst);
	const uint8_t *s = static_cast<const uint8_t *>(src);
	for (size_t i = 0; i < bytes; i++)
		d[i] = swap_nibble(s[i]);
}

int zelolog_scramble_strcpy(int start, char *dst, const char *text)
{
	size_t n = strlen(text) + 1;
	scramble_memcpy(dst, text, n);
	return static_cast<int>((start + n + 3) & ~static_cast<size_t>(3));
}

int zelolog_encoded_length(int n)
{
	if (n < 0 || n > 0x10000000)
		return -1;
	int l = (8 * n + 5) / 6 + 1;
	return (l + 3) & ~3;
}

void zelolog_encode6(char *dst, int length, const uint8_t *src, int n, int r)
{
	if (length < 1)
		return;
	memset(dst, zelolog_letters[r & 63], length);
	dst[0] = zelolog_letters[r & 63];
	int pos = 1;
	for (int i = 0; i < n && pos < length; i += 3) {
		uint8_t b0 = src[i];
		uint8_t b1 = i + 1 < n ? src[i + 1] : 0;
		uint8_t b2 = i + 2 < n ? src[i + 2] : 0;
		int v[4] = { b0 >> 2, ((b0 & 3) << 4) | (b1 >> 4), ((b1 & 15) << 2) | (b2 >> 6), b2 & 63 };
		for (int k = 0; k < 4 && pos < length; k++)
			dst[pos++] = zelolog_letters[(v[k] + r) & 63];
	}
}

void initialize_zelologbuf()
{
	std::lock_guard<std::mutex> guard(g_poolguard);
	if (g_pool)
		return;
	g_pool = new pool;
	for (int i = 0; i < ZELOLOG_POOLBUFFERS; i++)
		g_pool->slots[i] = g_pool->buffers[i];
}

void finalize_zelologbuf()
{
	std::lock_guard<std::mutex> guard(g_poolguard);
	delete g_pool;
	g_pool = nullptr;
}

LOG_BASE *prepare_zelologbuf()
{
	/* The file is opened and closed only at load and unload: with the log off no call takes the pool lock. */
	if (!zelolog_is_open())
		return nullptr;
	char *taken = nullptr;
	{
		std::lock_guard<std::mutex> guard(g_poolguard);
		if (!g_pool)
			return nullptr;
		for (int i = ZELOLOG_POOLBUFFERS - 1; i >= 0 && !taken; i--)
			if (g_pool->slots[i]) {
				taken = g_pool->slots[i];
				g_pool->slots[i] = nullptr;
			}
	}
	if (!taken) {
		g_unlogged.fetch_add(1, std::memory_order_relaxed);
		return nullptr;
	}
	zelolog_unlogged_comment();
	return reinterpret_cast<LOG_BASE *>(taken);
}

void zelolog_unlogged_comment()
{
	if (g_unlogged.load(std::memory_order_relaxed) == 0)
		return;
	const unsigned n = g_unlogged.exchange(0);
	if (n == 0)
		return;
	char text[80];
	snprintf(text, sizeof(text), "%u %s not logged: every record buffer was in use", n,
		 n == 1 ? "call was" : "calls were");
	alignas(8) char record[48 + sizeof(text)];
	write_comment(reinterpret_cast<LOG_BASE *>(record), sizeof(record), text);
}

void release_zelologbuf(LOG_BASE *buffer)
{
	if (!buffer)
		return;
	std::lock_guard<std::mutex> guard(g_poolguard);
	if (!g_pool)
		return;
	for (int i = ZELOLOG_POOLBUFFERS - 1; i >= 0; i--)
		if (!g_pool->slots[i]) {
			g_pool->slots[i] = reinterpret_cast<char *>(buffer);
			return;
		}
}

int make_zelolog_in(char *record, int capacity, ZELOMSG *msg)
{
	bodywriter w(record + ZELOLOG_APIHEADER, capacity);
	reinterpret_cast<LOG_BASE *>(record)->bodytype = before_body(w, msg);
	return w.size();
}

int make_zelolog_out(char *record, int capacity, ZELOMSG *msg, int result)
{
	bodywriter w(record + ZELOLOG_APIHEADER, capacity);
	reinterpret_cast<LOG_BASE *>(record)->bodytype = after_body(w, msg, result);
	return w.size();
}

int zelolog_before_zeloproc(LOG_BASE *buffer, HZELO handle, ZELOMSG *msg)
{
	int sequence = ++g_sequence;
	api_header(buffer, sequence, handle, msg, 0, 0);
	buffer->size += make_zelolog_in(reinterpret_cast<char *>(buffer), ZELOLOG_BODYCAPACITY, msg);
	zelolog_append(buffer);
	return sequence;
}

void zelolog_after_zeloproc(LOG_BASE *buffer, int sequence, int result, HZELO handle, ZELOMSG *msg)
{
	api_header(buffer, sequence, handle, msg, 1, result);
	buffer->size += make_zelolog_out(reinterpret_cast<char *>(buffer), ZELOLOG_BODYCAPACITY, msg, result);
	zelolog_append(buffer);
}

void zelolog_foundmodelinfo(LOG_BASE *buffer, int index, int strid, const char *text, int bytes)
{
	const int32_t textoffset = 308;
	system_header(buffer, ZELOLOG_SYSTEM_FOUNDMODELINFO, textoffset);
	char *p = reinterpret_cast<char *>(buffer);
	memcpy(p + 40, &index, 4);
	memcpy(p + 44, &strid, 4);
	bodywriter w(p + textoffset, ZELOLOG_BUFFERBYTES - textoffset);
	w.text(text ? text : "", bytes);
	buffer->size = textoffset + w.size();
	zelolog_append(buffer);
}

void zelolog_internal_comment(const char *text)
{
	LOG_BASE *buffer = prepare_zelologbuf();
	if (!buffer)
		return;
	write_comment(buffer, ZELOLOG_BUFFERBYTES, text);
	release_zelologbuf(buffer);
}

void zelolog_syspcidevinfo()
{
	/* The PCI device list of the host is not read on this platform. */
}
