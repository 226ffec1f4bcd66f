/*
 * zelologdump: prints the kit's binary API call log, one line per record.
 *
 *   zelologdump FILE
 *
 * The log (switched on in api/etc/zelolog.conf, see docs/calllog.md) is a
 * 16-byte "ZELOLOG" header and records back to back, each beginning with
 * its own size. Every line starts with the record's time (seconds and
 * microseconds since the epoch), process and thread id; then, for a call,
 * its sequence number, before or after, the message id and the function
 * that sends it, the handle, the answer (after the call) and the body's
 * fields; or a comment, a camera's identification string, a line of the
 * camera module's serial conversation or one of its debug records.
 *
 * No size read from the file is trusted: a file that is no call log, a
 * record cut short (the writing process ended during a write) or a record
 * whose fields reach past its end is named in one line on standard error,
 * after the whole records before it, and the exit status is 1. FILE "-"
 * is standard input.
 */
#include <errno.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The file header: "ZELOLOG", a zero byte, its own size (16) and 22. */
#define HEADER_BYTES 16

/* Record sizes the log's writers build: a 32-byte common header at least,
 * 64 KiB at most (the log refuses larger ones). */
#define RECORD_LEAST 32
#define RECORD_MOST 65536

/* Record kinds (the u16 at offset 12). */
enum { KIND_CALL = 46018, KIND_SERIAL = 46019, KIND_DEBUG = 46021, KIND_SYSTEM = 50000 };

/* An API call record's fields before its body, on this 64-bit build:
 * handle (8) at 32, message id at 40, phase at 44, answer at 48. */
#define CALL_HEADER 56

/* Fields of a line that are cut rather than printed whole. */
#define TEXT_SHOWN 120
#define BYTES_SHOWN 32
#define ITEMS_SHOWN 8

/* The function that sends each message id the log names. */
static const struct message {
	int32_t id;
	const char *name;
} messages[] = {
	{ 0x1301, "zelo_allocframe" },
	{ 0x1302, "zelo_attachbuffer" },
	{ 0x1303, "zelo_capture" },
	{ 0x1304, "zelo_close" },
	{ 0x1306, "zelo_freeframe" },
	{ 0x1307, "zelo_getbinning" },
	{ 0x1308, "zelo_getbitssize" },
	{ 0x1309, "zelo_getbitstype" },
	{ 0x130A, "zelo_getcapability" },
	{ 0x130B, "zelo_getdataframebytes" },
	{ 0x130C, "zelo_getdatarange" },
	{ 0x130D, "zelo_getdatasize" },
	{ 0x130E, "zelo_getdatatype" },
	{ 0x130F, "zelo_getexposuretime" },
	{ 0x1310, "zelo_getframecount" },
	{ 0x1311, "zelo_getlasterror" },
	{ 0x1312, "zelo_getmodelinfo" },
	{ 0x1313, "zelo_getstatus" },
	{ 0x1314, "zelo_getstring" },
	{ 0x1315, "zelo_gettransferinfo" },
	{ 0x1316, "zelo_gettriggermode" },
	{ 0x1317, "zelo_gettriggerpolarity" },
	{ 0x1318, "zelo_idle" },
	{ 0x1319, "zelo_init" },
	{ 0x131A, "zelo_lockbits" },
	{ 0x131B, "zelo_lockdata" },
	{ 0x131C, "zelo_open" },
	{ 0x131D, "zelo_precapture" },
	{ 0x131E, "zelo_queryupdate" },
	{ 0x131F, "zelo_releasebuffer" },
	{ 0x1320, "zelo_setbinning" },
	{ 0x1321, "zelo_setbitsinputlutrange" },
	{ 0x1322, "zelo_setbitsoutputlutrange" },
	{ 0x1323, "zelo_setbitstype" },
	{ 0x1324, "zelo_setdatatype" },
	{ 0x1325, "zelo_setexposuretime" },
	{ 0x1326, "zelo_settriggermode" },
	{ 0x1327, "zelo_settriggerpolarity" },
	{ 0x1328, "zelo_showpanel" },
	{ 0x1329, "zelo_uninit" },
	{ 0x132A, "zelo_unlockbits" },
	{ 0x132B, "zelo_unlockdata" },
	{ 0x132C, "zelo_wait" },
	{ 0x132D, "zelo_firetrigger" },
	{ 0x2040, "zelo_getpropertyattr" },
	{ 0x2041, "zelo_getpropertyvalue" },
	{ 0x2042, "zelo_setpropertyvalue" },
	{ 0x2043, "zelo_setgetpropertyvalue" },
	{ 0x2044, "zelo_querypropertyvalue" },
	{ 0x2045, "zelo_getpropertyvaluetext" },
	{ 0x2046, "zelo_getpropertyname" },
	{ 0x2047, "zelo_getnextpropertyid" },
	{ 0x2106, "zelo_(un)lockusermemory" },
	{ 0x2401, "zeloapi_init" },
	{ 0x2402, "zeloapi_uninit" },
	{ 0x2413, "zelodev_open" },
	{ 0x2414, "zelodev_close" },
	{ 0x2415, "zelodev_showpanel" },
	{ 0x2416, "zelodev_getcapability" },
	{ 0x2417, "zelodev_getstring" },
	{ 0x2418, "zelowait_open" },
	{ 0x2420, "zeloprop_getattr" },
	{ 0x2421, "zeloprop_getvalue" },
	{ 0x2422, "zeloprop_setvalue" },
	{ 0x2423, "zeloprop_setgetvalue" },
	{ 0x2424, "zeloprop_queryvalue" },
	{ 0x2425, "zeloprop_getnextid" },
	{ 0x2426, "zeloprop_getname" },
	{ 0x2427, "zeloprop_getvaluetext" },
	{ 0x2441, "zelobuf_alloc" },
	{ 0x2442, "zelobuf_attach" },
	{ 0x2443, "zelobuf_release" },
	{ 0x2444, "zelobuf_lockphysical" },
	{ 0x2445, "zelobuf_unlockphysical" },
	{ 0x2446, "zelobuf_setlut" },
	{ 0x2448, "zelobuf_lockframe" },
	{ 0x2449, "zelobuf_copyframe" },
	{ 0x2450, "zelobuf_copymetadata" },
	{ 0x2460, "zelocap_status" },
	{ 0x2461, "zelocap_start" },
	{ 0x2462, "zelocap_stop" },
	{ 0x2465, "zelocap_firetrigger" },
	{ 0x2468, "zelocap_record" },
	{ 0x246F, "zelocap_transferinfo" },
	{ 0x2480, "zelodev_setdata" },
	{ 0x2481, "zelodev_getdata" },
	{ 0x24C3, "zelorec_close" },
	{ 0x24C5, "zelorec_resume" },
	{ 0x24C6, "zelorec_pause" },
	{ 0x24C8, "zelorec_lockframe" },
	{ 0x24C9, "zelorec_copyframe" },
	{ 0x24CA, "zelorec_writeuserdata" },
	{ 0x24CB, "zelorec_status" },
	{ 0x24CC, "zelorec_getuserdata" },
	{ 0x24CE, "zelorec_copymetadata" },
	{ 0x24CF, "zelorec_writemetadata" },
	{ 0x24D0, "zelorec_lockmetadata" },
	{ 0x24D1, "zelorec_copymetadatablock" },
	{ 0x24D2, "zelorec_lockmetadatablock" },
	{ 0x24F2, "zelowait_close" },
	{ 0x24F3, "zelowait_start" },
	{ 0x24F4, "zelowait_abort" },
	{ 0, NULL },
};

/*
 * The fields of each body type (the u16 at offset 14 of a call record), one
 * letter each in their order: i int32, p 8-byte pointer or word, d 8-byte
 * double, b int32 byte count and those bytes, t text and its terminator
 * (none at all when the call gave no room), s nibble-swapped text and its
 * terminator (absent when the call passed no text), f u16 count and the 18
 * frame bytes it counts from, c chain of items, x the rest as bytes.
 */
static const struct body {
	uint16_t type;
	const char *fields;
} bodies[] = {
	{ 257, "b" },
	{ 258, "i" },
	{ 259, "p" },
	{ 260, "t" },
	{ 261, "d" },
	{ 262, "ii" },
	{ 263, "pp" },
	{ 264, "c" },
	{ 266, "ipps" },
	{ 267, "pips" },
	{ 268, "p" },
	{ 269, "ips" },
	{ 271, "ip" },
	{ 272, "iipi" },
	{ 273, "ipi" },
	{ 274, "piip" },
	{ 275, "ppi" },
	{ 276, "pi" },
	{ 277, "b" },
	{ 278, "iipdp" },
	{ 279, "id" },
	{ 280, "x" },
	{ 282, "pip" },
	{ 283, "i" },
	{ 284, "iipiid" },
	{ 286, "pif" },
	{ 287, "ipp" },
	{ 0, NULL },
};

/* The 64 letters of the encoded items (kinds above 0x3FFFFFFF). */
static const char LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

/* One output line in the making, or what is wrong with the record. */
struct line {
	char text[4096];
	size_t used;
	char fault[200];
};

static void put(struct line *l, const char *format, ...)
{
	if (l->used >= sizeof(l->text) - 1)
		return;
	va_list args;
	va_start(args, format);
	const int n = vsnprintf(l->text + l->used, sizeof(l->text) - l->used, format, args);
	va_end(args);
	if (n < 0)
		return;
	l->used += (size_t)n < sizeof(l->text) - l->used ? (size_t)n : sizeof(l->text) - 1 - l->used;
}

/* Says what is wrong with the record; answers 0 for the caller to return. */
static int fault(struct line *l, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	vsnprintf(l->fault, sizeof(l->fault), format, args);
	va_end(args);
	return 0;
}

/* Little-endian fields of the file, read without regard to alignment. */
static uint16_t u16at(const unsigned char *p)
{
	return (uint16_t)(p[0] | p[1] << 8);
}

static int32_t i32at(const unsigned char *p)
{
	return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

static uint64_t u64at(const unsigned char *p)
{
	return (uint64_t)(uint32_t)i32at(p) | (uint64_t)(uint32_t)i32at(p + 4) << 32;
}

static double f64at(const unsigned char *p)
{
	uint64_t bits = u64at(p);
	double v;
	memcpy(&v, &bits, sizeof(v));
	return v;
}

static const char *message_name(int32_t id)
{
	for (const struct message *m = messages; m->name != NULL; m++)
		if (m->id == id)
			return m->name;
	return NULL;
}

/* Small numbers in decimal, ids and codes in hexadecimal. */
static void put_int(struct line *l, int32_t v)
{
	if (v > -65536 && v < 65536)
		put(l, " %d", (int)v);
	else
		put(l, " 0x%08X", (unsigned)v);
}

/* The shortest of 15 or 17 digits that reads back as the same value. */
static void put_double(struct line *l, double v)
{
	char text[40];
	snprintf(text, sizeof(text), "%.15g", v);
	if (strtod(text, NULL) != v)
		snprintf(text, sizeof(text), "%.17g", v);
	put(l, " %s", text);
}

static void put_hex(struct line *l, const unsigned char *p, size_t n)
{
	put(l, " ");
	for (size_t i = 0; i < n && i < BYTES_SHOWN; i++)
		put(l, "%02x", p[i]);
	if (n > BYTES_SHOWN)
		put(l, "...");
}

/* A text in double quotes, cut at TEXT_SHOWN characters; anything but
 * printable ASCII is written as \xNN, so a record stays one line. */
static void put_text(struct line *l, const unsigned char *p, size_t n, int swapped)
{
	put(l, " \"");
	for (size_t i = 0; i < n && i < TEXT_SHOWN; i++) {
		unsigned c = p[i];
		if (swapped)
			c = (c << 4 | c >> 4) & 0xFF;
		if (c == '"' || c == '\\')
			put(l, "\\%c", c);
		else if (c >= 0x20 && c < 0x7F)
			put(l, "%c", c);
		else
			put(l, "\\x%02x", c);
	}
	put(l, n > TEXT_SHOWN ? "\"..." : "\"");
}

/* The length up to the terminator within n bytes; -1 when there is none. */
static long text_length(const unsigned char *p, size_t n)
{
	const unsigned char *end = memchr(p, 0, n);
	return end != NULL ? (long)(end - p) : -1;
}

/* An encoded item's bytes, when every letter is one of LETTERS: the first
 * letter gives the offset r, each other letter a 6-bit value plus r. */
static int put_decoded(struct line *l, const unsigned char *p, size_t n)
{
	unsigned char bytes[BYTES_SHOWN + 3];
	size_t made = 0;
	unsigned bits = 0, have = 0;
	if (n < 1)
		return 0;
	const char *first = memchr(LETTERS, p[0], 64);
	if (first == NULL)
		return 0;
	const unsigned r = (unsigned)(first - LETTERS);
	for (size_t i = 1; i < n; i++) {
		const char *at = memchr(LETTERS, p[i], 64);
		if (at == NULL)
			return 0;
		bits = (bits << 6 | (((unsigned)(at - LETTERS) + 64 - r) & 63)) & 0xFFFF;
		have += 6;
		if (have >= 8) {
			have -= 8;
			if (made < sizeof(bytes))
				bytes[made] = (unsigned char)(bits >> have);
			made++;
		}
	}
	put(l, " decoded");
	put_hex(l, bytes, made < sizeof(bytes) ? made : sizeof(bytes));
	return 1;
}

/* The extended body: items of {offset to the next (0 in the last), kind,
 * length, data}; every item lies inside the body and after the one before. */
static int put_chain(struct line *l, const unsigned char *p, size_t n)
{
	size_t pos = 0, shown = 0;
	for (;;) {
		if (n - pos < 12)
			return fault(l, "an item at byte %zu of the body has no room for its 12-byte head", pos);
		const int32_t next = i32at(p + pos);
		const int32_t kind = i32at(p + pos + 4);
		const int32_t length = i32at(p + pos + 8);
		if (length < 0 || (size_t)length > n - pos - 12)
			return fault(l, "an item of %d bytes at byte %zu of the body reaches past the record's end",
				     (int)length, pos);
		if (shown++ < ITEMS_SHOWN) {
			put(l, "%s item 0x%X, %d bytes", shown > 1 ? ";" : "", (unsigned)kind, (int)length);
			if (kind <= 0x3FFFFFFF || !put_decoded(l, p + pos + 12, (size_t)length))
				put_hex(l, p + pos + 12, (size_t)length);
		} else if (shown == ITEMS_SHOWN + 1) {
			put(l, "; ...");
		}
		if (next == 0)
			return 1;
		if (next < 12 + length || (size_t)next >= n - pos)
			return fault(l, "an item at byte %zu of the body names its next one %d bytes on, past %s", pos,
				     (int)next, next < 12 + length ? "its own data" : "the record's end");
		pos += (size_t)next;
	}
}

/* The body of a call record by the fields of its type. */
static int put_body(struct line *l, uint16_t type, const unsigned char *p, size_t n)
{
	const char *fields = NULL;
	for (const struct body *b = bodies; b->fields != NULL; b++)
		if (b->type == type)
			fields = b->fields;
	if (type == 0)
		return 1;
	put(l, " body %u:", (unsigned)type);
	if (fields == NULL) {
		put(l, " %zu bytes", n);
		put_hex(l, p, n);
		return 1;
	}
	size_t pos = 0;
	for (const char *f = fields; *f != '\0'; f++) {
		const size_t left = n - pos;
		const size_t need = *f == 'p' || *f == 'd' ? 8 : *f == 'i' || *f == 'b' ? 4 : *f == 'f' ? 20 : 0;
		if (left < need)
			return fault(l, "body %u of %zu bytes ends inside its fields", (unsigned)type, n);
		switch (*f) {
		case 'i':
			put_int(l, i32at(p + pos));
			break;
		case 'p':
			put(l, " 0x%llx", (unsigned long long)u64at(p + pos));
			break;
		case 'd':
			put_double(l, f64at(p + pos));
			break;
		case 'b': {
			const int32_t count = i32at(p + pos);
			if (count < 0 || (size_t)count > left - 4)
				return fault(l, "body %u says %d bytes, the record holds %zu after the count", (unsigned)type,
					     (int)count, left - 4);
			put(l, " %d bytes", (int)count);
			if (count > 0)
				put_hex(l, p + pos + 4, (size_t)count);
			pos += 4 + (size_t)count;
			continue;
		}
		case 't':
		case 's': {
			if (left == 0) {
				if (*f == 't')
					put(l, " \"\"");
				break;
			}
			const long length = text_length(p + pos, left);
			if (length < 0)
				return fault(l, "body %u: the text runs past the record's end", (unsigned)type);
			put_text(l, p + pos, (size_t)length, *f == 's');
			pos += (size_t)length + 1;
			continue;
		}
		case 'f': {
			const uint16_t count = u16at(p + pos);
			if (count > 18)
				return fault(l, "body %u says %u frame bytes, it holds 18", (unsigned)type, (unsigned)count);
			put(l, " %u bytes", (unsigned)count);
			if (count > 0)
				put_hex(l, p + pos + 2, count);
			break;
		}
		case 'c':
			return put_chain(l, p + pos, left);
		case 'x':
			put_hex(l, p + pos, left);
			break;
		}
		pos += need;
	}
	return 1;
}

static int put_call(struct line *l, const unsigned char *r, size_t size)
{
	if (size < CALL_HEADER)
		return fault(l, "a call record of %zu bytes, at least %d expected", size, CALL_HEADER);
	const int32_t id = i32at(r + 40);
	const int32_t phase = i32at(r + 44);
	const char *name = message_name(id);
	put(l, " #%d %s 0x%04X%s%s handle 0x%llx", (int)i32at(r + 4),
	    phase == 0 ? "before" : phase == 1 ? "after" : "phase?", (unsigned)id, name ? " " : "", name ? name : "",
	    (unsigned long long)u64at(r + 32));
	if (phase != 0)
		put(l, " answer 0x%08X", (unsigned)i32at(r + 48));
	return put_body(l, u16at(r + 14), r + CALL_HEADER, size - CALL_HEADER);
}

/* A text that starts at `offset` and ends with its terminator inside the record. */
static int put_record_text(struct line *l, const unsigned char *r, size_t size, int32_t offset, size_t least)
{
	if (offset < (int32_t)least || (size_t)offset >= size)
		return fault(l, "its text at byte %d lies outside the record of %zu bytes", (int)offset, size);
	const long length = text_length(r + offset, size - (size_t)offset);
	if (length < 0)
		return fault(l, "its text runs past the record's end");
	put_text(l, r + offset, (size_t)length, 0);
	return 1;
}

/* Comments and the identification strings of each camera found. */
static int put_system(struct line *l, const unsigned char *r, size_t size)
{
	if (size < 40)
		return fault(l, "a system record of %zu bytes, at least 40 expected", size);
	const int32_t offset = i32at(r + 32);
	const int32_t code = i32at(r + 36);
	if (code == 1) {
		put(l, " comment");
		return put_record_text(l, r, size, offset, 40);
	}
	if (code == 2) {
		if (size < 48)
			return fault(l, "a found-camera record of %zu bytes, at least 48 expected", size);
		put(l, " found camera %d string 0x%08X", (int)i32at(r + 40), (unsigned)i32at(r + 44));
		return put_record_text(l, r, size, offset, 48);
	}
	put(l, " system record, code %d", (int)code);
	return 1;
}

/* The camera module's serial conversation: a command sent, an answer received. */
static int put_serial(struct line *l, const unsigned char *r, size_t size)
{
	if (size < 44)
		return fault(l, "a serial record of %zu bytes, at least 44 expected", size);
	const int32_t direction = i32at(r + 36);
	const uint16_t length = u16at(r + 40);
	const uint16_t offset = u16at(r + 42);
	if (offset < 44 || offset > size || length > size - offset)
		return fault(l, "its %u data bytes at byte %u reach past the record of %zu bytes", (unsigned)length,
			     (unsigned)offset, size);
	put(l, " serial #%d port %d %s", (int)i32at(r + 4), (int)i32at(r + 32),
	    direction == 1 ? "sent" : direction == 2 ? "received" : "direction?");
	put_text(l, r + offset, length, 0);
	return 1;
}

static int put_debug(struct line *l, const unsigned char *r, size_t size)
{
	if (size < 40)
		return fault(l, "a debug record of %zu bytes, at least 40 expected", size);
	const uint16_t type = u16at(r + 14);
	const uint16_t length = u16at(r + 34);
	if (length > size - 40)
		return fault(l, "its %u payload bytes reach past the record of %zu bytes", (unsigned)length, size);
	put(l, " debug #%d tag %d", (int)i32at(r + 4), (int)i32at(r + 36));
	if (type == 1025) {
		const long text = text_length(r + 40, length);
		put_text(l, r + 40, text < 0 ? length : (size_t)text, 0);
	} else {
		put(l, " %u bytes", (unsigned)length);
		if (length > 0)
			put_hex(l, r + 40, length);
	}
	return 1;
}

/* One whole record of `size` bytes into a line; 0 with the fault when its
 * fields do not fit it. */
static int describe(const unsigned char *r, size_t size, struct line *l)
{
	const uint64_t time = u64at(r + 24);
	l->used = 0;
	l->text[0] = '\0';
	l->fault[0] = '\0';
	put(l, "%llu.%06u pid %d tid %d", (unsigned long long)(time / 1000000000u),
	    (unsigned)(time % 1000000000u / 1000u), (int)i32at(r + 16), (int)i32at(r + 20));
	switch (u16at(r + 12)) {
	case KIND_CALL:
		return put_call(l, r, size);
	case KIND_SYSTEM:
		return put_system(l, r, size);
	case KIND_SERIAL:
		return put_serial(l, r, size);
	case KIND_DEBUG:
		return put_debug(l, r, size);
	default:
		put(l, " record kind %u, body type %u, %zu bytes", (unsigned)u16at(r + 12), (unsigned)u16at(r + 14), size);
		return 1;
	}
}

/* Where the records and the one line of a failure go. */
struct output {
	FILE *records;
	FILE *failure;
};

/* The one line of a failure, after the lines printed so far. */
static int complain(const struct output *o, const char *name, const char *format, ...)
{
	fflush(o->records);
	va_list args;
	va_start(args, format);
	fprintf(o->failure, "zelologdump: %s: ", name);
	vfprintf(o->failure, format, args);
	fputc('\n', o->failure);
	va_end(args);
	return 1;
}

/* Reads exactly n bytes unless the file ends or fails first. */
static size_t read_bytes(FILE *in, unsigned char *p, size_t n)
{
	size_t got = 0;
	while (got < n) {
		const size_t k = fread(p + got, 1, n - got, in);
		if (k == 0)
			break;
		got += k;
	}
	return got;
}

/*
 * One record after its first RECORD_LEAST bytes (`head`), read into a block
 * of exactly its size, so that nothing read past the record's end goes
 * unnoticed by a memory checker; 0 when it is whole and printed.
 */
static int dump_record(FILE *in, const char *name, const struct output *out, unsigned long long offset,
		       const unsigned char *head)
{
	static struct line line;
	const int32_t size = i32at(head);
	if (size < RECORD_LEAST || size > RECORD_MOST)
		return complain(out, name, "record at byte %llu: a size of %d bytes, no record is below %d or above %d",
				offset, (int)size, RECORD_LEAST, RECORD_MOST);
	unsigned char *record = malloc((size_t)size);
	if (record == NULL)
		return complain(out, name, "out of memory");
	memcpy(record, head, RECORD_LEAST);
	const size_t got = read_bytes(in, record + RECORD_LEAST, (size_t)size - RECORD_LEAST);
	int failed = 0;
	if (ferror(in))
		failed = complain(out, name, "cannot read: %s", strerror(errno));
	else if (got < (size_t)size - RECORD_LEAST)
		failed = complain(out, name,
				  "record at byte %llu is cut: %zu of its %d bytes are in the file "
				  "(the writing process ended during the write)",
				  offset, got + RECORD_LEAST, (int)size);
	else if (!describe(record, (size_t)size, &line))
		failed = complain(out, name, "record at byte %llu: %s", offset, line.fault);
	free(record);
	if (!failed) {
		fputs(line.text, out->records);
		fputc('\n', out->records);
	}
	return failed;
}

/* Prints every record of the log in `in`; 0 when the file was a whole log. */
static int dump(FILE *in, const char *name, const struct output *out)
{
	unsigned char head[RECORD_LEAST];
	size_t got = read_bytes(in, head, HEADER_BYTES);
	if (ferror(in))
		return complain(out, name, "cannot read: %s", strerror(errno));
	if (got == 0)
		return complain(out, name, "empty, no API call log");
	if (got < HEADER_BYTES || memcmp(head, "ZELOLOG", 8) != 0)
		return complain(out, name, "no API call log: it does not begin with the \"ZELOLOG\" header");
	if (u16at(head + 8) != HEADER_BYTES)
		return complain(out, name, "a \"ZELOLOG\" header of %u bytes, this reader knows the 16-byte one",
				(unsigned)u16at(head + 8));

	for (unsigned long long offset = HEADER_BYTES;; offset += (unsigned long long)i32at(head)) {
		got = read_bytes(in, head, RECORD_LEAST);
		if (ferror(in))
			return complain(out, name, "cannot read: %s", strerror(errno));
		if (got == 0)
			break;
		if (got < RECORD_LEAST)
			return complain(out, name,
					"record at byte %llu is cut: %zu bytes of its %d-byte header are in the file "
					"(the writing process ended during the write)",
					offset, got, RECORD_LEAST);
		if (dump_record(in, name, out, offset, head))
			return 1;
	}
	fflush(out->records);
	if (ferror(out->records))
		return complain(out, name, "cannot write the records: %s", strerror(errno));
	return 0;
}

static const char USAGE[] = "usage: zelologdump FILE\n";

/* One line saying what is wrong with the arguments; exit status 1. */
static int bad_argument(const char *what, const char *text)
{
	fprintf(stderr, "zelologdump: %s: \"%s\" (zelologdump -h for help)\n", what, text);
	return 1;
}

int main(int argc, char **argv)
{
	const char *path = NULL;
	int options = 1;
	for (int i = 1; i < argc; i++) {
		const char *a = argv[i];
		if (options && (strcmp(a, "-h") == 0 || strcmp(a, "--help") == 0)) {
			fputs(USAGE, stdout);
			printf("Prints the API call log FILE (\"-\": standard input), one line per record.\n");
			return 0;
		} else if (options && strcmp(a, "--") == 0) {
			options = 0;
		} else if (options && a[0] == '-' && a[1] != '\0') {
			return bad_argument("unknown option", a);
		} else if (path != NULL) {
			return bad_argument("one log file only, a second one", a);
		} else if (a[0] == '\0') {
			return bad_argument("the log file needs a name", a);
		} else {
			path = a;
		}
	}
	if (path == NULL) {
		fprintf(stderr, "zelologdump: no log file named (zelologdump -h for help)\n");
		return 1;
	}

	const int standard = strcmp(path, "-") == 0;
	FILE *in = standard ? stdin : fopen(path, "rb");
	if (in == NULL) {
		fprintf(stderr, "zelologdump: %s: cannot open: %s\n", path, strerror(errno));
		return 1;
	}
	const struct output out = { stdout, stderr };
	const int failed = dump(in, standard ? "standard input" : path, &out);
	if (!standard)
		fclose(in);
	return failed ? 1 : 0;
}
