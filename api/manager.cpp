/*
 * The manager: module-level calls, the API state, routing of device messages
 * and the bracket of call-log records and last errors around every call.
 */
#include "manager.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "makelog.h"
#include "manager_table.h"
#include "unit.h"
#include "unithandle.h"
#include "zelodll.h"
#include "zeloerr.h"
#include "zeloerrhandler.h"
#include "zelolog.h"

namespace {

const int ADAPTER_CAPACITY = 16;

/*
 * The proxy object belongs to the camera module and has a class of its own
 * there; the contract is only that its first virtual operation is
 * dispatch(ZELOMSG *). It is called through that slot of its table.
 */
ZELOERR call_proxy(void *proxy, ZELOMSG *msg)
{
	typedef ZELOERR (*dispatchfn)(void *self, ZELOMSG *msg);
	dispatchfn *table = *static_cast<dispatchfn **>(proxy);
	return table[0](proxy, msg);
}

/* A handle value standing for a device index; one that no int holds names no device. */
int handle_as_index(const void *handle)
{
	intptr_t value = reinterpret_cast<intptr_t>(handle);
	return value >= 0 && value <= INT_MAX ? static_cast<int>(value) : -1;
}

} /* namespace */

struct zelomanager::initkind {
	void *instance;
	const char *text;
	ZELOAPI_INIT *init;
	int current;
};

zelomanager::zelomanager()
	: m_option(0), m_adapters(nullptr), m_adaptercapacity(ADAPTER_CAPACITY), m_adaptercount(0),
	  m_units(nullptr), m_unitopens(nullptr), m_unitsbuilt(0), m_unitsconnected(0), m_apistate(ZELOAPISTATE_NONE),
	  m_storedresult(0), m_lastanswer(0)
{
	m_errtext.reserve(1024);
	if (!theEntry)
		theEntry = this;
}

zelomanager::~zelomanager()
{
	freelibraries();
	if (theEntry == this)
		theEntry = nullptr;
}

int zelomanager::add_adapter(zelodll *adapter)
{
	if (!m_adapters || m_adaptercount >= m_adaptercapacity)
		return 0;
	m_adapters[m_adaptercount++] = adapter;
	return m_adaptercount < m_adaptercapacity;
}

void zelomanager::setLastError(ZELOERR code, const char *text)
{
	m_storedresult = code;
	std::lock_guard<std::mutex> hold(m_errtextmutex);
	if (!m_errtext.empty())
		m_errtext += "\r\n";
	if (text)
		m_errtext += text;
}

std::string zelomanager::errtext()
{
	std::lock_guard<std::mutex> hold(m_errtextmutex);
	return m_errtext;
}

zelounit *zelomanager::_get_unit(const void *handle) const
{
	const long index = unit_of(handle);
	if (index < 0 || !is_current_handle(handle, index))
		return nullptr;
	return &m_units[index];
}

long zelomanager::unit_of(const void *handle) const
{
	if (!handle || !m_units || !m_unitopens || m_unitsconnected == 0)
		return -1;
	return unithandle::unit_index(reinterpret_cast<uintptr_t>(handle), reinterpret_cast<uintptr_t>(m_units),
				      sizeof(zelounit), m_unitsconnected);
}

bool zelomanager::is_current_handle(const void *handle, long index) const
{
	/* Exactly the handle the unit's last open gave out, tagged or not. */
	const uintptr_t unit = reinterpret_cast<uintptr_t>(&m_units[index]);
	const uintptr_t current = unithandle::of_open(unit, m_unitopens[index].load());
	return current != 0 && reinterpret_cast<uintptr_t>(handle) == current;
}

ZELOERR zelomanager::check_apiver(int id) const
{
	/* The current interface may send every message: no table walk per call. */
	if (m_apistate >= ZELOAPISTATE_CURRENT)
		return 1;
	for (const int32_t *p = apiver_ids; *p; p++)
		if (*p == id)
			return ZELOERR_NEWAPIREQUIRED;
	return 1;
}

zelodll *zelomanager::find_adapter(const char *name) const
{
	if (!name)
		return nullptr;
	for (int i = 0; i < m_adaptercount; i++) {
		zelodll *a = m_adapters[i];
		if (a && a->m_kind == "adapter" && a->m_sectionname == name)
			return a;
	}
	return nullptr;
}

ZELOERR zelomanager::on_open(HZELO *out, int index, const char *option)
{
	if (!out)
		return ZELOERR_INVALIDPARAM;
	if (index < 0 || index >= m_unitsconnected)
		return ZELOERR_NOCAMERA;
	zelounit *unit = &m_units[index];
	ZELOERR err = unit->open(option);
	if (err < 0) {
		*out = nullptr;
		return err;
	}
	/* The handles of the opens before are refused from here on. While an
	 * open fails (a second open of an open camera) the handle of the open
	 * one goes on working. Opens run one at a time (the state mutex). */
	const uint32_t opens = unithandle::next_open(m_unitopens[index].load());
	m_unitopens[index].store(opens);
	*out = reinterpret_cast<HZELO>(unithandle::of_open(reinterpret_cast<uintptr_t>(unit), opens));
	return 1;
}

ZELOERR zelomanager::on_getmodelinfo(int index, int strid, char *buffer, unsigned size)
{
	if (index < 0 || index >= m_unitsconnected)
		return ZELOERR_NOCAMERA;
	return m_units[index].getmodelinfo(strid, buffer, size);
}

void zelomanager::on_foundunit(int index)
{
	LOG_BASE *log = prepare_zelologbuf();
	if (!log)
		return;
	for (const int32_t *id = foundunit_strids; *id; id++) {
		char text[256];
		memset(text, 0, sizeof(text));
		if (on_getmodelinfo(index, *id, text, sizeof(text)) >= 0) {
			text[sizeof(text) - 1] = '\0';
			zelolog_foundmodelinfo(log, index, *id, text, sizeof(text));
		}
	}
	release_zelologbuf(log);
}

void zelomanager::build_units(int total)
{
	m_units = new zelounit[total];
	m_unitopens = new std::atomic<uint32_t>[total];
	for (int i = 0; i < total; i++)
		m_unitopens[i] = 0;
	int next = 0;
	for (int i = 0; i < m_adaptercount; i++) {
		zelodll *a = m_adapters[i];
		if (a->m_kind != "ZELO")
			continue;
		int n = a->getdevicecount();
		if (n < 0)
			n = 0;
		if (n > total - next)
			n = total - next;
		for (int k = 0; k < n; k++)
			m_units[next + k].m_camera = a->get_callobj_index(k);
		for (int s = 0;; s++) {
			const char *name = a->get_support_adapter(s);
			if (!name || !*name)
				break;
			zelodll *adapter = find_adapter(name);
			if (!adapter || n <= 0)
				continue;
			const char *option = a->get_support_adapter_option(s);
			for (int k = 0; k < n; k++) {
				callobj *obj = adapter->get_nextadapterobj();
				m_units[next + k].m_adapter = obj;
				if (obj && option && *option) {
					ZELOMSG msg = { ZELOMSG_ID_ZELO_SETPROPERTYVALUE, ZELOMSG_MODULEPROP_ADAPTEROPTION,
							const_cast<char *>(option), static_cast<int32_t>(strlen(option) + 1), 0 };
					obj->callproc(&msg);
				}
			}
		}
		next += n;
	}
	m_unitsbuilt = next;
	m_unitsconnected = 0;
	for (int i = 0; i < m_unitsbuilt; i++) {
		m_units[i].connect();
		m_unitsconnected++;
		on_foundunit(i);
	}
}

ZELOERR zelomanager::init_common(const initkind &kind)
{
	zelolog_syspcidevinfo();
	m_adapters = new zelodll *[m_adaptercapacity]();
	m_adaptercount = 0;

	int n;
	if (kind.current) {
		_ZELOAPI_INITOPTION block;
		memset(&block, 0, sizeof(block));
		block.size = sizeof(block);
		block.init = kind.init;
		n = loadlibraries(block, 0);
	} else {
		n = loadlibraries(kind.instance, kind.text, 0);
		n += loadlibraries(kind.instance, kind.text, 1);
	}
	if (n < 1)
		return m_storedresult;
	if (m_adaptercount == 0) {
		m_storedresult = ZELOERR_NOCAMERA;
		return ZELOERR_NOCAMERA;
	}

	for (int i = 0; i < m_adaptercount; i++) {
		ZELOERR err = m_adapters[i]->on_postinit();
		/* A grabber that needs new firmware stops the initialise at once. */
		if (kind.current && err == ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE)
			return err;
	}

	int total = 0;
	for (int i = 0; i < m_adaptercount; i++)
		if (m_adapters[i]->m_kind == "ZELO") {
			int c = m_adapters[i]->getdevicecount();
			if (c > 0)
				total += c;
		}
	if (total == 0) {
		m_storedresult = ZELOERR_NOCAMERA;
		return ZELOERR_NOCAMERA;
	}

	for (int i = 0; i < m_adaptercount; i++) {
		zelodll *a = m_adapters[i];
		if (a->m_kind != "adapter")
			continue;
		int sum = 0;
		for (int j = 0; j < m_adaptercount; j++) {
			zelodll *c = m_adapters[j];
			if (c->m_kind == "ZELO" && c->is_adapter_user_of(a->m_sectionname.c_str())) {
				int d = c->getdevicecount();
				if (d > 0)
					sum += d;
			}
		}
		a->allocate_adapter(sum);
	}

	build_units(total);

	if (m_unitsconnected == 0) {
		m_storedresult = ZELOERR_NOCAMERA;
		return ZELOERR_NOCAMERA;
	}
	m_storedresult = 1;
	return 1;
}

ZELOERR zelomanager::on_init(void *instance, int32_t *count, const char *text)
{
	if (m_adapters) {
		m_lastanswer = m_storedresult;
		if (m_storedresult >= 0 && count)
			*count = m_unitsconnected;
		return m_storedresult;
	}
	initkind kind = { instance, text, nullptr, 0 };
	/* Stray device calls wait outside while the units are built. */
	m_calls.shut();
	ZELOERR err = init_common(kind);
	m_calls.open();
	if (err >= 0 && count)
		*count = m_unitsconnected;
	m_lastanswer = err;
	return err;
}

ZELOERR zelomanager::on_init40(ZELOAPI_INIT *init)
{
	if (m_adapters) {
		m_lastanswer = m_storedresult;
		if (m_storedresult >= 0 && init)
			init->iDeviceCount = m_unitsconnected;
		return m_storedresult;
	}
	initkind kind = { nullptr, nullptr, init, 1 };
	m_calls.shut();
	ZELOERR err = init_common(kind);
	m_calls.open();
	if (err == ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE && m_unitsbuilt == 0)
		return err;
	if (err >= 0 && init)
		init->iDeviceCount = m_unitsconnected;
	m_lastanswer = err;
	return err;
}

ZELOERR zelomanager::on_uninit(void *instance, const char *text)
{
	/*
	 * Later calls are refused from here. The modules' uninitialise wakes
	 * the calls that wait inside them and waits for the calls inside its
	 * devices; the calls still on their way through this library leave
	 * before the units go and the modules are unloaded.
	 */
	m_calls.refuse();
	for (int i = m_unitsbuilt - 1; i >= 0; i--)
		m_units[i].disconnect();
	for (int i = m_adaptercount - 1; i >= 0; i--)
		m_adapters[i]->uninit(instance, text);
	m_calls.drain();
	freelibraries();
	m_calls.open();
	return 1;
}

void zelomanager::freelibraries()
{
	/* Nothing may reach the proxy of a library that is about to be unloaded. */
	if (m_adapters)
		g_hzeloproxy = nullptr;
	for (int i = m_adaptercount - 1; i >= 0; i--)
		delete m_adapters[i];
	delete[] m_adapters;
	m_adapters = nullptr;
	m_adaptercount = 0;
	delete[] m_units;
	m_units = nullptr;
	delete[] m_unitopens;
	m_unitopens = nullptr;
	m_unitsbuilt = 0;
	m_unitsconnected = 0;
}

void zelomanager::after_open(ZELOERR result, int index)
{
	if (result == ZELOERR_NEWRUNTIMEREQUIRED) {
		char version[32];
		memset(version, 0, sizeof(version));
		on_getmodelinfo(index, ZELO_IDSTR_REQUIREDRUNTIMEVERSION, version, sizeof(version));
		version[sizeof(version) - 1] = '\0';
		if (version[0]) {
			char text[96];
			snprintf(text, sizeof(text), "Required runtime version is %s!", version);
			std::lock_guard<std::mutex> hold(m_errtextmutex);
			if (!m_errtext.empty())
				m_errtext += "\r\n";
			m_errtext += text;
		}
	} else if (result == ZELOERR_RUNAS_FACTORYMODE) {
		std::lock_guard<std::mutex> hold(m_errtextmutex);
		if (!m_errtext.empty())
			m_errtext += "\r\n";
		m_errtext += "Running as factory mode!";
	}
}

ZELOERR zelomanager::modulelevel(ZELOMSG *msg)
{
	/* One initialise, uninitialise or open at a time: a second initialise
	 * from another thread waits and answers the first one's result. */
	std::lock_guard<std::mutex> state(m_statemutex);
	{
		std::lock_guard<std::mutex> hold(m_errtextmutex);
		m_errtext.clear();
	}
	ZELOERR result;
	switch (msg->id) {
	case ZELOMSG_ID_ZELO_INIT:
		/* The count is written through data: it must have room for it. */
		if (msg->data && msg->bytes < static_cast<int32_t>(sizeof(int32_t))) {
			result = ZELOERR_INVALIDPARAM;
			break;
		}
		result = on_init(reinterpret_cast<void *>(static_cast<intptr_t>(msg->param)),
				 static_cast<int32_t *>(msg->data), reinterpret_cast<const char *>(msg->extra));
		if (result >= 0)
			m_apistate = ZELOAPISTATE_OLD;
		break;
	case ZELOMSG_ID_ZELOAPI_INIT:
		if (!msg->data || msg->bytes < static_cast<int32_t>(sizeof(ZELOAPI_INIT)))
			result = ZELOERR_INVALIDPARAM;
		else
			result = on_init40(static_cast<ZELOAPI_INIT *>(msg->data));
		if (result >= 0)
			m_apistate = ZELOAPISTATE_CURRENT;
		break;
	case ZELOMSG_ID_ZELO_UNINIT:
		result = on_uninit(reinterpret_cast<void *>(static_cast<intptr_t>(msg->param)),
				   reinterpret_cast<const char *>(msg->extra));
		if (result >= 0)
			m_apistate = ZELOAPISTATE_NONE;
		break;
	case ZELOMSG_ID_ZELOAPI_UNINIT:
		result = on_uninit(nullptr, nullptr);
		if (result >= 0)
			m_apistate = ZELOAPISTATE_NONE;
		break;
	case ZELOMSG_ID_ZELO_OPEN:
		/* The handle is written through data: it must have room for one. */
		if (msg->data && msg->bytes < static_cast<int32_t>(sizeof(HZELO))) {
			result = ZELOERR_INVALIDPARAM;
			break;
		}
		result = on_open(static_cast<HZELO *>(msg->data), msg->param, reinterpret_cast<const char *>(msg->extra));
		after_open(result, msg->param);
		break;
	case ZELOMSG_ID_ZELODEV_OPEN:
		/* The handle member lies behind the index; the record must reach it. */
		if (!msg->data || msg->bytes < static_cast<int32_t>(sizeof(ZELODEV_OPEN))) {
			result = ZELOERR_INVALIDPARAM;
		} else {
			ZELODEV_OPEN *rec = static_cast<ZELODEV_OPEN *>(msg->data);
			result = on_open(&rec->hzelo, rec->index, nullptr);
			after_open(result, rec->index);
		}
		break;
	case ZELOMSG_ID_ZELOWAIT_OPEN:
		/* zelowait_open sends a record too short to hold its device member
		 * with the null handle: the record is at fault, not a handle. A
		 * whole record naming no device, or none at all, names no handle. */
		if (msg->data && msg->bytes < static_cast<int32_t>(sizeof(ZELOWAIT_OPEN)))
			result = ZELOERR_INVALIDPARAM;
		else
			result = ZELOERR_INVALIDHANDLE;
		break;
	case ZELOMSG_ID_ZELO_GETMODELINFO:
		result = on_getmodelinfo(static_cast<int>(msg->extra), msg->param, static_cast<char *>(msg->data),
					 msg->bytes < 0 ? 0 : static_cast<unsigned>(msg->bytes));
		break;
	default:
		result = ZELOERR_INVALIDHANDLE;
		break;
	}
	if (result < 0)
		theErrorHandler.set_lasterror(nullptr, result, errtext().c_str());
	return result;
}

ZELOERR zelomanager::devicecall(zelounit *unit, ZELOMSG *msg, int checkapi)
{
	if (!unit) {
		theErrorHandler.set_lasterror(nullptr, ZELOERR_INVALIDHANDLE, nullptr);
		return ZELOERR_INVALIDHANDLE;
	}
	ZELOERR result;
	if (!unit->m_active) {
		result = ZELOERR_UNREACH;
	} else if (checkapi && (result = check_apiver(msg->id)) < 0) {
		/* result holds the refusal */
	} else if (msg->id == ZELOMSG_ID_ZELO_GETPROPERTYVALUETEXT && !msg->data) {
		/* The old value-text call has no record to fill. */
		result = ZELOERR_INVALIDPARAM;
	} else {
		result = unit->m_active->callproc(msg);
	}
	if (result < 0)
		theErrorHandler.set_lasterror(unit, result, nullptr);
	return result;
}

ZELOERR zelomanager::devicestring(void *handle, ZELOMSG *msg)
{
	ZELODEV_STRING *rec = static_cast<ZELODEV_STRING *>(msg->data);
	const int32_t need = sizeof(ZELODEV_STRING);

	if (m_apistate == ZELOAPISTATE_NONE) {
		/* Before initialisation the string of an error code tells why init failed. */
		if (!rec || msg->bytes < need || !rec->text || rec->textbytes < 1)
			return ZELOERR_INVALIDPARAM;
		char text[256];
		text[0] = '\0';
		ZELOERR code = theErrorHandler.get_lasterror(nullptr, text, sizeof(text));
		if (rec->iString != code)
			return ZELOERR_INVALIDPARAM;
		const char *deliver = text[0] ? text : zeloerr2text(code);
		size_t n = strlen(deliver);
		if (n > static_cast<size_t>(rec->textbytes - 1))
			n = rec->textbytes - 1;
		memcpy(rec->text, deliver, n);
		rec->text[n] = '\0';
		return 1;
	}
	if (m_apistate == ZELOAPISTATE_OLD)
		return ZELOERR_NEWAPIREQUIRED;

	const long index = unit_of(handle);
	if (index >= 0) {
		/* A unit's handle of an earlier open is refused as every call refuses it. */
		if (!is_current_handle(handle, index))
			return devicecall(nullptr, msg, 0);
		return devicecall(&m_units[index], msg, 0);
	}
	/* Before a device is opened, its index may stand in place of the handle. */
	ZELOERR result;
	if (!rec || msg->bytes < need)
		result = ZELOERR_INVALIDPARAM;
	else
		result = on_getmodelinfo(handle_as_index(handle), rec->iString, rec->text,
					 rec->textbytes < 0 ? 0 : static_cast<unsigned>(rec->textbytes));
	if (result < 0)
		theErrorHandler.set_lasterror(nullptr, result, errtext().c_str());
	return result;
}

ZELOERR zelomanager::zeloproc(void *handle, ZELOMSG *msg)
{
	if (!msg)
		return ZELOERR_INVALIDPARAM;
	if (msg->id == ZELOMSG_ID_ZELO_GETLASTERROR) {
		qCallGate::pass inside(m_calls);
		zelounit *unit = inside ? _get_unit(handle) : nullptr;
		return theErrorHandler.get_lasterror(unit, static_cast<char *>(msg->data), msg->bytes);
	}

	LOG_BASE *log = prepare_zelologbuf();
	int sequence = 0;
	if (log)
		sequence = zelolog_before_zeloproc(log, static_cast<HZELO>(handle), msg);

	ZELOERR result;
	if (!handle && msg->id != ZELOMSG_ID_ZELODEV_GETSTRING) {
		result = modulelevel(msg);
	} else {
		/* The units, the adapters and the module stay while this call is inside. */
		qCallGate::pass inside(m_calls);
		if (!inside) {
			result = ZELOERR_INVALIDHANDLE;
			theErrorHandler.set_lasterror(nullptr, result, nullptr);
		} else if (msg->id == ZELOMSG_ID_ZELODEV_GETSTRING) {
			result = devicestring(handle, msg);
		} else if (handle == g_hzeloproxy.load()) {
			result = call_proxy(handle, msg);
		} else {
			result = devicecall(_get_unit(handle), msg, 1);
		}
	}

	if (log) {
		zelolog_after_zeloproc(log, sequence, result, static_cast<HZELO>(handle), msg);
		release_zelologbuf(log);
	}
	return result;
}
