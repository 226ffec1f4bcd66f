/* Device message table: decoding, record checks, old-interface folding, last error. */
#include "zelobase.h"

#include <string.h>

#include "deverr.h"
#include "propertylock.h"
#include "recordfield.h"
#include "zelowait.h"

namespace {

using recordfield::rd32;
using recordfield::rdptr;
using recordfield::wr32;
using recordfield::wrptr;

double rddouble(const void *p)
{
	double v;
	memcpy(&v, p, sizeof(v));
	return v;
}

void wrdouble(void *p, double v)
{
	memcpy(p, &v, sizeof(v));
}

/* True when data is null or holds no more than bound bytes. */
bool too_small(const ZELOMSG *msg, int bound)
{
	return msg->data == nullptr || msg->bytes <= bound;
}

/* Records the view fills and zeroes up to their size: no more than the header's bound. */
bool too_large(const ZELOMSG *msg)
{
	return msg->bytes > ZELO_RECORD_MAXSIZE;
}

enum { PROPERTY_NONE, PROPERTY_READ, PROPERTY_WRITE };

/*
 * The device messages that read or write the property table: the property
 * calls, the old interface's parameter blocks, value maps and value calls,
 * the capability record (the capabilities a refresh rebuilds) and the data
 * blocks (regions, tables, direct access: what the properties describe).
 * A property read may run beside other reads; the others hold the lock alone.
 */
int property_access(int32_t id)
{
	/* The old interface's size, range, capability and update-flag reads
	 * (0x1308, 0x130A, 0x130C, 0x130D, 0x131E) read the property model and
	 * mark what they read, as property reads do. */
	static const int32_t writes[] = {
		0x1307, 0x1308, 0x1309, 0x130A, 0x130B, 0x130C, 0x130D, 0x130E, 0x130F, 0x1316, 0x1317,
		0x131E, 0x1320, 0x1321, 0x1322, 0x1323, 0x1324, 0x1325, 0x1326, 0x1327, 0x200,  0x201,
		0x202,  0x203,  0x204,  0x401,  0x2040, 0x2042, 0x2043, 0x2044, 0x2045, 0x2046, 0x2047,
		0x2420, 0x2422, 0x2423, 0x2424, 0x2425, 0x2426, 0x2427, 0x2416, 0x2480, 0x2481, 0,
	};
	if (id == 0x2041 || id == 0x2421)
		return PROPERTY_READ;
	for (const int32_t *w = writes; *w != 0; w++) {
		if (*w == id)
			return PROPERTY_WRITE;
	}
	return PROPERTY_NONE;
}

bool is_string_id(int32_t id)
{
	uint32_t u = (uint32_t)id;
	return (u >= 0x04000101 && u <= 0x0400011F) || u == 0x0400012C || u == 0x0400012D ||
	       (u >= 0x04001101 && u <= 0x04001105) || id < 0;
}

} // namespace

int32_t zelobase_fold_oldcode(int32_t code)
{
	uint32_t u = (uint32_t)code;
	if (u < 0x80000821 || u > 0x8000082D)
		return code;
	switch (u - 0x80000821) {
	case 0: case 1: case 2: case 3: case 6: case 8: case 9: case 12:
		return deverr::INVALIDPARAM;
	case 4:
		return deverr::NOTSUPPORT;
	default:
		return code;
	}
}

zelobase::zelobase()
	: m_lasterror(0), m_idprop_featuremode_temperature(0x00200320), m_idprop_featuremode_exposuretime(0),
	  m_roundup_subarray(0), m_overclock(0), m_optionbits(0)
{
}

zelobase::~zelobase()
{
	/* Wait handles on this device answer "invalid handle" from now on. */
	ZELOWAIT::forget_device(this);
}

int32_t zelobase::keep(int32_t result)
{
	if (result < 0)
		m_lasterror = result;
	return result;
}

int zelobase::open(HZELO &handle, const char *name)
{
	/*
	 * As a close does, an open runs alone: a call made meanwhile with the
	 * handle of before a close is refused rather than meet the property
	 * model and buffers the open is making. A device its pair opened
	 * may have an old wait inside: it is woken, as a close wakes it, so
	 * that the gate does not wait for it. A gate the module's
	 * uninitialise shut stays shut, and the device is not opened then.
	 */
	std::lock_guard<std::mutex> one(m_closemutex);
	if (is_opened(1))
		return deverr::FAILOPENCAMERA;
	if (m_calls.is_shut())
		return deverr::INVALIDHANDLE;
	empty_gate();
	int r = on_open(name, 1);
	reopen_gate();
	if (r < 0)
		return r;
	handle = (HZELO)this;
	return 1;
}

int zelobase::close(int mode)
{
	/*
	 * The calls inside leave before the device closes under them; later
	 * calls are refused while it closes and then find it closed. A gate
	 * the module's uninitialise shut stays shut.
	 */
	std::lock_guard<std::mutex> one(m_closemutex);
	const bool reopen = !m_calls.is_shut();
	empty_gate();
	int r = on_close(mode, 1);
	if (reopen)
		reopen_gate();
	return r;
}

void zelobase::shut_calls()
{
	std::lock_guard<std::mutex> one(m_closemutex);
	empty_gate();
}

void zelobase::empty_gate()
{
	m_calls.refuse();
	wake_calls();
	m_calls.drain();
}

void zelobase::reopen_gate()
{
	calls_resumed();
	m_calls.open();
}

int zelobase::get_propertyvalue_long(int id, int &value, int option)
{
	double d = 0;
	int r = get_propertyvalue(1, id, d, option);
	if (r >= 0)
		value = (int)d;
	return r;
}

int zelobase::_wait_open(ZELOWAIT_OPEN *rec)
{
	if (rec == nullptr || rec->size <= 23)
		return deverr::INVALIDPARAM;
	rec->supportevent = getvalue_capability_event();
	rec->hwait = (HZELOWAIT) new ZELOWAIT(this);
	return 1;
}

viewbase *zelobase::get_view()
{
	return nullptr;
}

int zelobase::dev_getcapability(ZELODEV_CAPABILITY &) { return deverr::NOTIMPLEMENT; }
int zelobase::cap_record(void *) { return deverr::NOTIMPLEMENT; }
int zelobase::on_closed_zelorec() { return deverr::NOTIMPLEMENT; }
int zelobase::buf_lockframe(ZELOBUF_FRAME &) { return deverr::NOTIMPLEMENT; }
int zelobase::buf_copyframe(ZELOBUF_FRAME &) { return deverr::NOTIMPLEMENT; }
int zelobase::buf_getmetadata(ZELO_METADATAHDR &) { return deverr::NOTIMPLEMENT; }
int zelobase::get_targetbuffer(int, int, void **) { return deverr::NOTIMPLEMENT; }
int zelobase::get_targetbuffer(int, int, void **, uint32_t &) { return deverr::NOTIMPLEMENT; }
int zelobase::get_recording_src(int, void **) { return deverr::NOTIMPLEMENT; }
int zelobase::get_recording_src(int, void **, uint32_t &) { return deverr::NOTIMPLEMENT; }
int zelobase::get_recording_marker(int, uint32_t &) { return deverr::NOTIMPLEMENT; }
int zelobase::getvalue_gating_supporttrigger(int32_t &) { return deverr::NOTSUPPORT; }

int zelobase::setexposuretime(double value)
{
	double control = 0;
	if (get_propertyvalue(1, 0x001F0130, control, 0) >= 0 && control == 1.0)
		set_propertyvalue(1, 0x001F0130, 2.0, 0);
	return set_propertyvalue(1, 0x001F0110, value, 0);
}

int zelobase::valuemap(void *data)
{
	int32_t kind = 0, count = 0;
	const void *map = nullptr;
	int r = getvaluemap(rd32(data, 0), kind, map, count);
	if (r < 0)
		return r;
	if (kind != 3)
		return deverr::INVALIDPROPERTYID;
	wr32(data, 4, 3);
	wr32(data, 8, count);
	wr32(data, 12, count * 8);
	wrptr(data, 16, map);
	return r;
}

int zelobase::getpropertyvalue_or_string(ZELOMSG *msg)
{
	if (msg->param & 0x00F00000) {
		double value = rddouble(msg->data);
		int r = get_propertyvalue(0, msg->param, value, (int32_t)msg->extra);
		wrdouble(msg->data, value);
		return r;
	}
	if (!is_string_id(msg->param))
		return deverr::INVALIDPARAM;
	return getstring(msg->param, (char *)msg->data, msg->bytes);
}

int zelobase::attach_record(ZELOMSG *msg)
{
	int r;
	if (too_small(msg, 23)) {
		r = deverr::INVALIDPARAM;
	} else {
		void **frames = (void **)rdptr(msg->data, 8);
		int32_t count = rd32(msg->data, 16);
		/* Past half of INT_MAX frames the byte count would overflow. */
		if (count < 0 || count > 0x0FFFFFFF)
			r = deverr::INVALIDPARAM;
		else
			r = attachbuffer(frames, count * 8, rd32(msg->data, 4));
		if (r >= 0)
			return r;
	}
	/* No half-attached buffer may remain: every refused attach, of frames
	 * or of stamp targets, releases the frames first. */
	buf_release(0);
	return r;
}

/* Old-interface rows; results are folded unless the row says otherwise. */
int32_t zelobase::dispatch_old(ZELOMSG *msg, bool &known)
{
	void *data = msg->data;
	int32_t param = msg->param;
	int32_t extra = (int32_t)msg->extra;
	bool fold = true;
	int r;
	known = true;

	switch (msg->id) {
	case 0x1301: r = allocframe(param); break;
	case 0x1302:
		/* The array is read through: it must be there and hold a pointer. */
		if (too_small(msg, 7))
			return keep(deverr::INVALIDPARAM);
		r = attachbuffer((void **)data, msg->bytes, 0);
		break;
	case 0x1303: r = capture(); break;
	case 0x1304: r = close(0); fold = false; break;
	case 0x1306: r = freeframe(); break;
	case 0x1307:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_binning(*(int32_t *)data);
		break;
	case 0x1308:
	case 0x130D: {
		if (too_small(msg, 7)) return keep(deverr::INVALIDPARAM);
		int32_t *wh = (int32_t *)data;
		r = msg->id == 0x1308 ? getbitssize(wh[0], wh[1]) : getdatasize(wh[0], wh[1]);
		fold = false;
		break;
	}
	case 0x1309:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_bitstype(*(int32_t *)data);
		break;
	case 0x130A: {
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		switch (param) {
		case 0: r = getvalue_capability_functions(); break;
		case 1: r = getvalue_capability_datatype(); break;
		case 2: r = getvalue_capability_bitstype(); break;
		case 3: r = getvalue_capability_event(); break;
		default: r = deverr::INVALIDPARAM; break;
		}
		if (r >= 0) {
			wr32(data, 0, r);
			r = 1;
		}
		fold = false;
		break;
	}
	case 0x130B:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_dataframebytes(*(int32_t *)data);
		break;
	case 0x130C:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getdatarange(*(int32_t *)data);
		if (r >= 0 && msg->extra != 0)
			wr32((void *)msg->extra, 0, 0);
		fold = false;
		break;
	case 0x130E:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_datatype(*(int32_t *)data);
		break;
	case 0x130F: {
		if (too_small(msg, 7)) return keep(deverr::INVALIDPARAM);
		double value = rddouble(data);
		r = get_propertyvalue(1, 0x001F0110, value, 0);
		wrdouble(data, value);
		break;
	}
	case 0x1310:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_framecount(*(int32_t *)data);
		break;
	case 0x1311:
		if (data == nullptr) return keep(deverr::INVALIDPARAM);
		return keep(m_lasterror);
	case 0x1312:
	case 0x1314:
		if (data == nullptr) return keep(deverr::INVALIDPARAM);
		r = getstring(param, (char *)data, msg->bytes);
		fold = false;
		break;
	case 0x1313:
		/* The status is written through data. */
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_status(*(int32_t *)data, 0);
		break;
	case 0x1315: {
		if (data == nullptr && msg->extra == 0) return keep(deverr::INVALIDPARAM);
		/* The newest frame's index is written through data. */
		if (data != nullptr && msg->bytes < 4) return keep(deverr::INVALIDPARAM);
		int32_t newest = 0, count = 0;
		r = getvalue_transferinfo(newest, count);
		if (r >= 0) {
			if (data != nullptr) wr32(data, 0, newest);
			if (msg->extra != 0) wr32((void *)msg->extra, 0, count);
		}
		break;
	}
	case 0x1316:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_triggermode(*(int32_t *)data);
		break;
	case 0x1317:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_triggerpolarity(*(int32_t *)data);
		break;
	case 0x1318: r = idle(); break;
	case 0x131A:
	case 0x131B:
		/* The frame's address is written through data. */
		if (too_small(msg, (int)sizeof(void *) - 1)) return keep(deverr::INVALIDPARAM);
		if (msg->id == 0x131A)
			r = lockbits((char **)data, (int32_t *)msg->extra, param);
		else
			r = lockdata((void **)data, (int32_t *)msg->extra, param);
		break;
	case 0x131C: {
		/* The handle is written through data when there is one. */
		if (data != nullptr && msg->bytes < (int)sizeof(HZELO)) return keep(deverr::INVALIDPARAM);
		HZELO handle = nullptr;
		r = open(handle, (const char *)data);
		if (r >= 0 && data != nullptr)
			wrptr(data, 0, handle);
		fold = false;
		break;
	}
	case 0x131D: r = precapture(param); break;
	case 0x131E:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = queryupdate(*(uint32_t *)data, extra);
		fold = false;
		break;
	case 0x131F: r = releasebuffer(); break;
	case 0x1320:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = setvalue_binning(rd32(data, 0));
		break;
	case 0x1321: r = setvalue_lutbitsinputrange(param, extra); break;
	case 0x1322: r = setvalue_lutbitsoutputrange((uint8_t)param, (uint8_t)extra); break;
	case 0x1323:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = setvalue_bitstype(rd32(data, 0));
		break;
	case 0x1324:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = setvalue_datatype(rd32(data, 0));
		break;
	case 0x1325:
		if (too_small(msg, 7)) return keep(deverr::INVALIDPARAM);
		r = setexposuretime(rddouble(data));
		break;
	case 0x1326:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = setvalue_triggermode(rd32(data, 0));
		break;
	case 0x1327:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = setvalue_triggerpolarity(rd32(data, 0));
		break;
	case 0x132A: r = unlockbits(); break;
	case 0x132B: r = unlockdata(); break;
	case 0x132C:
		/* The event word is read and written through data. */
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		/*
		 * The caller's fourth argument is not slept on: it is the
		 * application's own object, not one of the module's wait blocks.
		 */
		r = wait((uint32_t *)data, param, nullptr);
		break;
	case 0x132D:
	case 0x400: r = firetrigger(0, 0); break;
	case 0x200:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = queryparamcount(*(int32_t *)data);
		break;
	case 0x201:
	case 0x202:
	case 0x203:
		if (too_small(msg, 15) || msg->bytes < rd32(data, 0))
			return keep(deverr::INVALIDPARAM);
		r = setgetparam((_ZELO_HDR_PARAM *)data, msg->bytes, msg->id - 0x200);
		break;
	case 0x204:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = queryparamid((int32_t *)data, msg->bytes >> 2);
		break;
	case 0x401:
		if (too_small(msg, 23)) return keep(deverr::INVALIDPARAM);
		r = valuemap(data);
		fold = false;
		break;
	case 0x2100: r = allocframe(param); break;
	case 0x2101: r = freeframe(); break;
	case 0x2102: r = captureex(param > 0 ? param : -1); break;
	case 0x2103: r = idle(); break;
	case 0x2106: r = usermemory(param, data, (void *)msg->extra); break;
	default:
		known = false;
		return 0;
	}
	if (fold)
		r = zelobase_fold_oldcode(r);
	return keep(r);
}

/* Property and current-interface rows; nothing is folded except 0x2443. */
int32_t zelobase::dispatch_current(ZELOMSG *msg, bool &known)
{
	void *data = msg->data;
	int32_t param = msg->param;
	int32_t option = (int32_t)msg->extra;
	int r;
	known = true;

	switch (msg->id) {
	case 0x2040:
	case 0x2420:
		if (too_small(msg, 63) || too_large(msg)) return keep(deverr::INVALIDPARAM);
		r = propertyattr(0, (ZELOPROP_ATTR *)data, msg->bytes);
		break;
	case 0x2041:
	case 0x2421:
		if (too_small(msg, 7)) return keep(deverr::INVALIDPARAM);
		r = getpropertyvalue_or_string(msg);
		break;
	case 0x2042:
	case 0x2422:
		if (too_small(msg, 7)) return keep(deverr::INVALIDPARAM);
		r = set_propertyvalue(0, param, rddouble(data), option);
		break;
	case 0x2043:
	case 0x2423:
	case 0x2044:
	case 0x2424: {
		if (too_small(msg, 7)) return keep(deverr::INVALIDPARAM);
		double value = rddouble(data);
		if (msg->id == 0x2043 || msg->id == 0x2423)
			r = setget_propertyvalue(0, param, value, option);
		else
			r = query_propertyvalue(0, param, value, option);
		wrdouble(data, value);
		break;
	}
	case 0x2045:
	case 0x2427:
		if (too_small(msg, 39)) return keep(deverr::INVALIDPARAM);
		r = propertyvaluetext(0, data, msg->bytes);
		break;
	case 0x2046:
	case 0x2426:
		if (too_small(msg, 23)) return keep(deverr::INVALIDPARAM);
		r = propertyname(0, data, msg->bytes);
		break;
	case 0x2047:
	case 0x2425:
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getnextpropertyid(0, param, *(int32_t *)data, option);
		break;
	case 0x2080:
	case 0x2413: {
		HZELO handle = nullptr;
		r = open(handle, nullptr);
		break;
	}
	case 0x2081:
	case 0x2414: r = close(0); break;
	case 0x2416:
		/* The record's size word says how many result words it takes. */
		if (too_small(msg, 15) || msg->bytes < rd32(data, 0))
			return keep(deverr::INVALIDPARAM);
		r = dev_getcapability(*(ZELODEV_CAPABILITY *)data);
		break;
	case 0x2417:
		if (too_small(msg, 23)) return keep(deverr::INVALIDPARAM);
		r = getstring(rd32(data, 4), (char *)rdptr(data, 8), rd32(data, 16));
		break;
	case 0x2418:
		if (too_small(msg, 23)) return keep(deverr::INVALIDPARAM);
		r = _wait_open((ZELOWAIT_OPEN *)data);
		break;
	case 0x2441: r = allocframe(param); break;
	case 0x2442: r = attach_record(msg); break;
	case 0x2443: r = zelobase_fold_oldcode(buf_release(param)); break;
	case 0x2444: r = usermemory(1, data, (void *)msg->extra); break;
	case 0x2445: r = usermemory(0, data, (void *)msg->extra); break;
	/* The frame and metadata records are filled as far as their size words say. */
	case 0x2448:
		if (too_small(msg, 47) || too_large(msg) || msg->bytes < rd32(data, 0))
			return keep(deverr::INVALIDPARAM);
		r = buf_lockframe(*(ZELOBUF_FRAME *)data);
		break;
	case 0x2449:
		if (too_small(msg, 47) || too_large(msg) || msg->bytes < rd32(data, 0))
			return keep(deverr::INVALIDPARAM);
		r = buf_copyframe(*(ZELOBUF_FRAME *)data);
		break;
	case 0x2450:
		if (too_small(msg, 15) || msg->bytes < rd32(data, 0)) return keep(deverr::INVALIDPARAM);
		r = buf_getmetadata(*(ZELO_METADATAHDR *)data);
		break;
	case 0x2460:
		/* The status is written through data. */
		if (too_small(msg, 3)) return keep(deverr::INVALIDPARAM);
		r = getvalue_status(*(int32_t *)data, 0);
		break;
	case 0x2461:
		if (param == -1)
			r = cap_start(1);
		else if (param == 0)
			r = cap_start(0);
		else
			return param == 1 ? deverr::NOTSUPPORT : deverr::INVALIDPARAM;
		break;
	case 0x2462: r = idle(); break;
	case 0x2465:
		if (param > 0)
			return 1;
		r = firetrigger(0, param);
		break;
	case 0x2468: r = cap_record((void *)msg->extra); break;
	case 0x246F:
		if (too_small(msg, 15)) return keep(deverr::INVALIDPARAM);
		r = getvalue_transferinfo((ZELOCAP_TRANSFERINFO *)data);
		break;
	case 0x2480:
	case 0x2481:
		if (too_small(msg, 15) || msg->bytes < rd32(data, 0))
			return keep(deverr::INVALIDPARAM);
		if (msg->id == 0x2480)
			r = devsetdata((ZELODATA_HDR *)data, msg->bytes);
		else
			r = devgetdata((ZELODATA_HDR *)data, msg->bytes);
		break;
	default:
		known = false;
		return 0;
	}
	return keep(r);
}

int32_t zelobase::dispatch(ZELOMSG *msg)
{
	if (msg == nullptr)
		return keep(deverr::INVALIDPARAM);
	const int access = property_access(msg->id);
	if (access == PROPERTY_READ && (msg->param & 0x00F00000) && !too_small(msg, 7) &&
	    ((uint32_t)msg->extra & 0xFF000000) == 0) {
		double value = 0;
		if (read_cached_propertyvalue(msg->param, value)) {
			wrdouble(msg->data, value);
			return 1;
		}
	}
	/* Writes, refreshes and reads that change anything run one at a time. */
	propertylock *lock = access != PROPERTY_NONE ? property_lock() : nullptr;
	if (lock != nullptr)
		lock->lock();
	bool known = false;
	int32_t r = dispatch_old(msg, known);
	if (!known)
		r = dispatch_current(msg, known);
	if (lock != nullptr)
		lock->unlock();
	if (known)
		return r;
	return keep(deverr::UNKNOWNMSGID);
}
