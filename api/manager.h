/*
 * The manager: the entry object that answers module-level calls, keeps the
 * API state and routes device messages to the units, the module's proxy, the
 * last-error store and the API call log.
 */
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "qCallGate.h"
#include "zeloEntry.h"

class zelodll;
class zelounit;

/* API states: which interface initialised the library. */
enum {
	ZELOAPISTATE_NONE = 0,
	ZELOAPISTATE_OLD = 3200,
	ZELOAPISTATE_CURRENT = 4000
};

class zelomanager : public zeloentry
{
public:
	zelomanager();
	~zelomanager();

	zelomanager(const zelomanager &) = delete;
	zelomanager &operator=(const zelomanager &) = delete;

	ZELOERR zeloproc(void *handle, ZELOMSG *msg) override;
	virtual void freelibraries();
	virtual int loadlibraries(void *instance, const char *text, int pass) = 0;
	virtual int loadlibraries(_ZELOAPI_INITOPTION block, int pass) = 0;

	ZELOERR on_init(void *instance, int32_t *count, const char *text);
	ZELOERR on_init40(ZELOAPI_INIT *init);
	ZELOERR on_uninit(void *instance, const char *text);
	ZELOERR on_open(HZELO *out, int index, const char *option);
	ZELOERR on_getmodelinfo(int index, int strid, char *buffer, unsigned size);
	zelounit *_get_unit(const void *handle) const;
	ZELOERR check_apiver(int id) const;
	zelodll *find_adapter(const char *name) const;
	void on_foundunit(int index);
	void setLastError(ZELOERR code, const char *text);

	int apistate() const { return m_apistate; }

protected:
	/* Appends an adapter; 0 when the array is full. */
	int add_adapter(zelodll *adapter);
	int adaptercount() const { return m_adaptercount; }
	zelodll *adapter(int i) const { return m_adapters[i]; }
	int has_adapterarray() const { return m_adapters != nullptr; }

	int m_option;

private:
	/* How the old and the current initialise differ. */
	struct initkind;
	ZELOERR init_common(const initkind &kind);
	void build_units(int total);
	ZELOERR modulelevel(ZELOMSG *msg);
	ZELOERR devicestring(void *handle, ZELOMSG *msg);
	ZELOERR devicecall(zelounit *unit, ZELOMSG *msg, int checkapi);
	/* The index of the unit whose address the handle carries, or -1. */
	long unit_of(const void *handle) const;
	/* Whether the handle is the one the open of unit `index` gave out last. */
	bool is_current_handle(const void *handle, long index) const;
	void after_open(ZELOERR result, int index);

	/* The error text that module-level calls build; device strings read it. */
	std::string errtext();

	/*
	 * Threads: module-level calls (initialise, uninitialise, open, model
	 * information) hold the state mutex, one at a time; every device, proxy
	 * and last-error call passes the call gate, which initialise and
	 * uninitialise shut while they build or free the units and adapters.
	 * Lock order: state mutex, then the gate's drain, then the error-text
	 * mutex (held alone, never across a call).
	 */
	std::mutex m_statemutex;
	qCallGate m_calls;
	std::mutex m_errtextmutex;

	zelodll **m_adapters;
	int m_adaptercapacity;
	int m_adaptercount;
	zelounit *m_units;
	/* Opens of each unit: an open hands out a handle carrying its count
	 * (in the address's unused top bits, unithandle.h), so a handle from
	 * before a close names the unit no more once it is open again. */
	std::atomic<uint32_t> *m_unitopens;
	int m_unitsbuilt;
	int m_unitsconnected;
	std::atomic<int> m_apistate;
	std::string m_errtext;
	ZELOERR m_storedresult;
	ZELOERR m_lastanswer;
};
