/*
 * Adapter of old modules: unpacks each message into the call of the old
 * function that the message stands for, and turns its BOOL back into a code.
 */
#include "zelodll210.h"

#include <dlfcn.h>
#include <string.h>

namespace {

/* The four-word block in which property and string messages reach zelo_extended. */
struct extblock {
	int32_t param;
	int32_t extra;
	void *data;
	int32_t bytes;
};

int32_t low32(intptr_t v)
{
	return static_cast<int32_t>(v);
}

// Copies the bytes out instead of casting the pointer, so the caller's memory need not be aligned
// for T. The caller must have checked that sizeof(T) bytes are there.
template<typename T>
T read_at(const void *p)
{
	T v;
	memcpy(&v, p, sizeof(T));
	return v;
}

} /* namespace */

zelodll210::zelodll210()
	: m_devicecount(0), m_callobjs(nullptr)
{
	memset(&m_fn, 0, sizeof(m_fn));
}

zelodll210::~zelodll210()
{
	delete[] m_callobjs;
}

// Looks up each named row and stores the address in m_fn, null included, so an absent function
// stays detectable. Single functions may be missing, but not init, which start-up needs, nor
// getlasterror, which supplies the failure codes.
int zelodll210::resolve()
{
	if (!m_lib)
		return 0;
	int found = 0;
	for (const zelo210apientry *row = apientry; row->name; row++) {
		void *sym = dlsym(m_lib, row->name);
		// The slots have different function types, so the address is copied as raw bytes; a row's
		// offset must therefore be the exact offset of its member in zelo210functions.
		memcpy(reinterpret_cast<char *>(&m_fn) + row->offset, &sym, sizeof(sym));
		if (sym)
			found++;
	}
	return found > 0 && m_fn.getlasterror && m_fn.init;
}

ZELOERR zelodll210::answer(HZELO h, ZELOBOOL ok)
{
	return ok ? 1 : lasterror(h);
}

ZELOERR zelodll210::lasterror(HZELO handle)
{
	return m_fn.getlasterror ? m_fn.getlasterror(handle, nullptr, 0) : ZELOERR_NOTSUPPORT;
}

ZELOERR zelodll210::_getlasterror(HZELO handle, char *text, int bytes)
{
	return m_fn.getlasterror ? m_fn.getlasterror(handle, text, bytes) : ZELOERR_NOTSUPPORT;
}

// Answers 0 on failure, not an error code, and leaves the device count at 0, so get_callobj_index
// then hands out nothing. On success on_init builds the call objects.
ZELOERR zelodll210::init(void *instance, const char *option)
{
	m_devicecount = 0;
	int32_t count = 0;
	if (!m_fn.init || !m_fn.init(instance, &count, option))
		return 0;
	m_devicecount = count < 0 ? 0 : count;
	return on_init(m_devicecount);
}

// The old init function takes text, so the block form calls nothing and gives the same 0 as a
// failed init.
ZELOERR zelodll210::init(_ZELOAPI_INITOPTION)
{
	return 0;
}

ZELOERR zelodll210::uninit(void *instance, const char *option)
{
	if (!m_fn.uninit)
		return ZELOERR_NOTSUPPORT;
	return m_fn.uninit(instance, option) ? 1 : lasterror(nullptr);
}

ZELOERR zelodll210::open(HZELO &handle, int index, const char *option)
{
	if (!m_fn.open)
		return ZELOERR_NOTSUPPORT;
	// No handle exists when an open fails, so the error is asked for with null.
	return m_fn.open(&handle, index, option) ? 1 : lasterror(nullptr);
}

int zelodll210::getdevicecount()
{
	return m_devicecount;
}

int zelodll210::count_of_callobj()
{
	return m_devicecount;
}

// Rebuilds the call objects for a count held between 0 and ZELODLL_MAXDEVICES: -1 gives 0 and no
// array, 1500 gives 1024. Pointers handed out earlier by get_callobj_index are dead after this.
ZELOERR zelodll210::on_init(int count)
{
	delete[] m_callobjs;
	m_callobjs = nullptr;
	m_devicecount = count < 0 ? 0 : count;
	if (m_devicecount > ZELODLL_MAXDEVICES)
		m_devicecount = ZELODLL_MAXDEVICES;
	if (m_devicecount > 0) {
		m_callobjs = new zeloobj210[m_devicecount];
		for (int i = 0; i < m_devicecount; i++) {
			// The array's elements start without an owner, and callproc uses m_owner untested, so
			// both fields must be set before an object is handed out.
			m_callobjs[i].m_owner = this;
			m_callobjs[i].m_index = i;
		}
	}
	return 1;
}

ZELOERR zelodll210::on_postinit()
{
	return 1;
}

callobj *zelodll210::get_callobj_index(int index)
{
	if (!m_callobjs || index < 0 || index >= m_devicecount)
		return nullptr;
	return &m_callobjs[index];
}

ZELOERR zelodll210::on_extended(HZELO h, int32_t command, void *data, int32_t bytes)
{
	// Handle and command range are tested before the slot, so a message on an unopened device gets
	// the unknown-message code even when the module has no extended function.
	if (!h || command < 0x200)
		return ZELOERR_UNKNOWNMSGID;
	if (!m_fn.extended)
		return ZELOERR_NOTSUPPORT;
	return answer(h, m_fn.extended(h, command, data, bytes));
}

ZELOERR zelodll210::on_getmodelinfo(int index, int32_t strid, char *buffer, int32_t bytes)
{
	if (!m_fn.getmodelinfo)
		return ZELOERR_NOTSUPPORT;
	if (get_dllspecified_string(strid, buffer, bytes))
		return 1;
	return answer(nullptr, m_fn.getmodelinfo(index, strid, buffer, bytes));
}

ZELOERR zelodll210::on_getstring(HZELO h, int32_t strid, char *buffer, int32_t bytes)
{
	if (!m_fn.getstring)
		return ZELOERR_NOTSUPPORT;
	if (get_dllspecified_string(strid, buffer, bytes))
		return 1;
	return answer(h, m_fn.getstring(h, strid, buffer, bytes));
}

/* Calls an old function through its slot; a missing one is not supported. */
#define CALL210(fn, ...) (m_fn.fn ? answer(h, m_fn.fn(__VA_ARGS__)) : ZELOERR_NOTSUPPORT)

// Most cases recast data, param and extra to the argument types of one old function. The handle
// may be null here, because callproc forwards messages for an unopened device too.
ZELOERR zelodll210::calldll(HZELO h, ZELOMSG *msg)
{
	void *data = msg->data;
	int32_t param = msg->param;
	intptr_t extra = msg->extra;
	/* Set-value messages carry the value in the caller's memory; a missing one is a calling error. */
	auto need = [&](size_t n) { return data != nullptr && msg->bytes >= static_cast<int32_t>(n); };

	switch (msg->id) {
	case 0x1301: return CALL210(allocframe, h, param);
	case 0x1302: return CALL210(attachbuffer, h, static_cast<void **>(data), msg->bytes);
	case 0x1303: return CALL210(capture, h);
	case 0x1304: return CALL210(close, h);
	case 0x1306: return CALL210(freeframe, h);
	// This function returns a code already, so it must not pass through answer, which would take
	// any non-zero code for success.
	case 0x1307: return CALL210(getbinning, h, static_cast<int32_t *>(data));
	case 0x1308: return CALL210(getbitssize, h, static_cast<ZELO_SIZE *>(data));
	case 0x1309: return CALL210(getbitstype, h, static_cast<int32_t *>(data));
	case 0x130A: return CALL210(getcapability, h, static_cast<uint32_t *>(data), param);
	case 0x130B: return CALL210(getdataframebytes, h, static_cast<int32_t *>(data));
	// Two results need two pointers: data holds the first and extra the second.
	case 0x130C: return CALL210(getdatarange, h, static_cast<int32_t *>(data), reinterpret_cast<int32_t *>(extra));
	case 0x130D: return CALL210(getdatasize, h, static_cast<ZELO_SIZE *>(data));
	case 0x130E: return CALL210(getdatatype, h, static_cast<int32_t *>(data));
	case 0x130F: return CALL210(getexposuretime, h, static_cast<double *>(data));
	case 0x1310: return CALL210(getframecount, h, static_cast<int32_t *>(data));
	case 0x1311: return _getlasterror(h, static_cast<char *>(data), msg->bytes);
	case 0x1312: return on_getmodelinfo(low32(extra), param, static_cast<char *>(data), msg->bytes);
	case 0x1313: return CALL210(getstatus, h, static_cast<int32_t *>(data));
	case 0x1314: return on_getstring(h, param, static_cast<char *>(data), msg->bytes);
	case 0x1315: return CALL210(gettransferinfo, h, static_cast<int32_t *>(data), reinterpret_cast<int32_t *>(extra));
	case 0x1316: return CALL210(gettriggermode, h, static_cast<int32_t *>(data));
	case 0x1317: return CALL210(gettriggerpolarity, h, static_cast<int32_t *>(data));
	case 0x1318: return CALL210(idle, h);
	case 0x131A: return CALL210(lockbits, h, static_cast<uint8_t **>(data), reinterpret_cast<int32_t *>(extra), param);
	case 0x131B: return CALL210(lockdata, h, static_cast<void **>(data), reinterpret_cast<int32_t *>(extra), param);
	case 0x131D: return CALL210(precapture, h, param);
	case 0x131E: return CALL210(queryupdate, h, static_cast<uint32_t *>(data), low32(extra));
	case 0x131F: return CALL210(releasebuffer, h);
	case 0x1320:
	case 0x1323:
	case 0x1324:
	case 0x1326:
	case 0x1327: {
		// The size is tested before the read: 4 bytes or more pass and the first four are the
		// value; null data or 3 bytes end here without a call.
		if (!need(sizeof(int32_t)))
			return ZELOERR_INVALIDPARAM;
		int32_t v = read_at<int32_t>(data);
		switch (msg->id) {
		case 0x1320: return CALL210(setbinning, h, v);
		case 0x1323: return CALL210(setbitstype, h, v);
		case 0x1324: return CALL210(setdatatype, h, v);
		case 0x1326: return CALL210(settriggermode, h, v);
		default: return CALL210(settriggerpolarity, h, v);
		}
	}
	case 0x1321: return CALL210(setbitsinputlutrange, h, param, low32(extra));
	case 0x1322:
		return CALL210(setbitsoutputlutrange, h, static_cast<uint8_t>(param & 0xFF), static_cast<uint8_t>(extra & 0xFF));
	case 0x1325:
		if (!need(sizeof(double)))
			return ZELOERR_INVALIDPARAM;
		return CALL210(setexposuretime, h, read_at<double>(data));
	case 0x1328: return ZELOERR_NOTSUPPORT;
	case 0x132A: return CALL210(unlockbits, h);
	case 0x132B: return CALL210(unlockdata, h);
	case 0x132C: return CALL210(wait, h, static_cast<uint32_t *>(data), param, reinterpret_cast<void *>(extra));
	case 0x132D: return CALL210(firetrigger, h);
	default: return on_extended(h, msg->id, data, msg->bytes);
	}
}

zeloobj210::zeloobj210()
	: m_owner(nullptr), m_index(0), m_handle(nullptr)
{
}

ZELOERR zeloobj210::callproc(ZELOMSG *msg)
{
	switch (msg->id) {
	case ZELOMSG_ID_UNIT_OPEN:
		return m_owner->open(m_handle, m_index, nullptr);
	case 0x2042:
	case 0x2043:
	case 0x2044: {
		// The module gets a pointer to this stack block, valid only during the call. The size
		// passed is that of the block; the length of the caller's data travels inside it.
		extblock block = { msg->param, low32(msg->extra), msg->data, msg->bytes };
		return m_owner->on_extended(m_handle, msg->id, &block, sizeof(block));
	}
	case 0x2041:
		if (msg->param >= ZELO_IDSTR_BUS && msg->param <= ZELO_IDSTR_ZELOAPIVERSION) {
			// An open device is asked by handle, an unopened one by its index.
			if (m_handle)
				return m_owner->on_getstring(m_handle, msg->param, static_cast<char *>(msg->data), msg->bytes);
			return m_owner->on_getmodelinfo(m_index, msg->param, static_cast<char *>(msg->data), msg->bytes);
		} else {
			extblock block = { msg->param, 0, msg->data, msg->bytes };
			return m_owner->on_extended(m_handle, 0x2041, &block, sizeof(block));
		}
	case 0x2047:
		return m_owner->on_extended(m_handle, 0x2047, msg, sizeof(*msg));
	case ZELOMSG_ID_UNIT_CLOSE:
	case ZELOMSG_ID_ZELO_CLOSE: {
		// The call needs the handle, so it is cleared afterwards, and cleared even when the close
		// reports an error. Later messages then carry null.
		ZELOERR err = m_owner->calldll(m_handle, msg);
		m_handle = nullptr;
		return err;
	}
	default:
		return m_owner->calldll(m_handle, msg);
	}
}

const char *zeloobj210::getModuleName() const
{
	return m_owner ? m_owner->module_filename() : "";
}
