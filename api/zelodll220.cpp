/*
 * Adapter of a module that exports zeloproc: pre-initialise and initialise
 * with the argument text or the option block, the device count, the proxy
 * handle, and one call object per device that learns its module-side handle
 * on its first message.
 */
#include "zelodll220.h"

#include <string.h>

#include "zeloEntry.h"

zelodll220::zelodll220(ZELOPROC entry)
	: m_entry(entry), m_callobjs(nullptr), m_lookupcount(0), m_releasecount(0), m_initialized(0)
{
	memset(&m_block, 0, sizeof(m_block));
}

zelodll220::zelodll220(ZELOPROC entry, const _ZELOAPI_INITOPTION *block)
	: zelodll220(entry)
{
	if (block)
		keep_block(*block);
}

// The plain copy still points at the caller's path text, so the path is copied to m_regpath and
// the kept block redirected to it. The redirect must follow the assignment, which may move the
// string's buffer. A null path stays null.
void zelodll220::keep_block(const _ZELOAPI_INITOPTION &block)
{
	m_block = block;
	m_regpath = block.regpath ? block.regpath : "";
	if (block.regpath)
		m_block.regpath = m_regpath.c_str();
}

zelodll220::~zelodll220()
{
	free_callobjs();
}

// Clearing the pointer and counts lets on_init and the destructor both call this: a second call
// finds nothing and returns.
void zelodll220::free_callobjs()
{
	if (!m_callobjs)
		return;
	for (int i = 0; i < m_releasecount; i++)
		delete m_callobjs[i];
	delete[] m_callobjs;
	m_callobjs = nullptr;
	m_lookupcount = 0;
	m_releasecount = 0;
}

ZELOERR zelodll220::calldll(void *handle, int32_t id, int32_t iparam, void *structure, int32_t bytes, intptr_t extra)
{
	ZELOMSG msg;
	msg.id = id;
	msg.param = iparam;
	msg.data = structure;
	msg.bytes = bytes;
	msg.extra = extra;
	return m_entry(handle, &msg);
}

// Mode 0 only pre-initialises and keeps the text, which on_postinit can send later with mode 1.
// Another mode initialises, asks for the device count and builds the call objects: a count of 2
// gives two objects and the answer 1, a negative count is returned as the error.
ZELOERR zelodll220::initialize(unsigned mode, const char *text)
{
	if (mode == 0) {
		ZELOERR err = calldll(nullptr, ZELOMSG_ID_MODULE_PREINITIALIZE, 0, const_cast<char *>(text), 0, 0);
		m_text = text ? text : "";
		m_initialized = 0;
		return err;
	}
	ZELOERR err = calldll(nullptr, ZELOMSG_ID_MODULE_INITIALIZE, 0, const_cast<char *>(text), 0, 0);
	if (err >= 0) {
		int count = getdevicecount();
		err = count < 0 ? count : on_init(count);
	}
	m_initialized = static_cast<int>(mode);
	return err;
}

ZELOERR zelodll220::initialize(unsigned mode, _ZELOAPI_INITOPTION block)
{
	if (mode == 0) {
		ZELOERR err = calldll(nullptr, ZELOMSG_ID_MODULE_PREINITIALIZE_BLOCK, 0, &block, 0, 0);
		// Kept after the call, so whatever the module wrote into the block is part of what the
		// initialise sends.
		keep_block(block);
		m_initialized = 0;
		return err;
	}
	ZELOERR err = calldll(nullptr, ZELOMSG_ID_MODULE_INITIALIZE_BLOCK, 0, &block, 0, 0);
	if (err >= 0) {
		int count = getdevicecount();
		err = count < 0 ? count : on_init(count);
	}
	m_initialized = static_cast<int>(mode);
	return err;
}

ZELOERR zelodll220::on_postinit()
{
	if (m_initialized != 0)
		return 1;
	// A size of 0 means no block was kept, as the constructor zeroes m_block; the text form is
	// then used.
	if (m_block.size < 1)
		return initialize(1, m_text.c_str());
	return initialize(1, m_block);
}

int zelodll220::getdevicecount()
{
	int32_t count = 0;
	ZELOERR err = calldll(nullptr, ZELOMSG_ID_ZELO_GETPROPERTYVALUE, ZELOMSG_MODULEPROP_DEVICECOUNT, &count,
			      sizeof(count), 0);
	if (err < 0)
		return err;
	return count > ZELODLL_MAXDEVICES ? ZELOERR_NORESOURCE : count;
}

int zelodll220::count_of_callobj()
{
	return getdevicecount();
}

ZELOERR zelodll220::on_init(int count)
{
	free_callobjs();
	if (count > ZELODLL_MAXDEVICES)
		count = ZELODLL_MAXDEVICES;
	if (count > 0) {
		m_callobjs = new zeloobj220 *[count];
		for (int i = 0; i < count; i++)
			m_callobjs[i] = new zeloobj220(this, i);
		m_lookupcount = count;
		m_releasecount = count;
	}
	void *proxy = nullptr;
	ZELOERR err = calldll(nullptr, ZELOMSG_ID_MODULE_GETPROXY, 0, &proxy, sizeof(proxy), 0);
	// A module that gives no proxy is no failure: the global keeps its earlier value and the
	// answer is still 1.
	if (err >= 0)
		g_hzeloproxy = proxy;
	return 1;
}

callobj *zelodll220::get_callobj_index(int index)
{
	if (!m_callobjs || index < 0 || index >= m_lookupcount)
		return nullptr;
	return m_callobjs[index];
}

ZELOERR zelodll220::allocate_adapter(int count)
{
	int32_t wanted = count;
	ZELOERR err = calldll(nullptr, ZELOMSG_ID_ZELO_SETPROPERTYVALUE, ZELOMSG_MODULEPROP_DEVICECOUNT, &wanted,
			      sizeof(wanted), 0);
	if (err < 0)
		return err;
	// The module got the address of wanted, so the objects follow the count it left there, which
	// may differ from the request.
	on_init(wanted);
	m_nextadapterindex = 0;
	return 1;
}

callobj *zelodll220::get_nextadapterobj()
{
	// The index stops at the end: with two objects the calls give object 0, object 1, then null
	// until allocate_adapter starts over.
	callobj *obj = get_callobj_index(m_nextadapterindex);
	if (obj)
		m_nextadapterindex++;
	return obj;
}

ZELOERR zelodll220::uninit(void *, const char *)
{
	return calldll(nullptr, ZELOMSG_ID_MODULE_UNINITIALIZE, 0, nullptr, 0, 0);
}

ZELOERR zelodll220::_getlasterror(char *buffer, int bytes)
{
	return calldll(nullptr, ZELOMSG_ID_ZELO_GETLASTERROR, 0, buffer, bytes, 0);
}

zeloobj220::zeloobj220(zelodll220 *owner, int index)
	: m_owner(owner), m_handle(nullptr), m_index(index), m_asked(0)
{
}

ZELOERR zeloobj220::callproc(ZELOMSG *msg)
{
	void *handle = m_handle.load();
	if (!handle) {
		/* Two first messages at once must not both ask, nor see a half-written handle. */
		std::lock_guard<std::mutex> lock(m_askmutex);
		// Another thread may have stored the handle while this one waited for the lock.
		handle = m_handle.load();
		if (!handle) {
			// The module is asked once per object. If that fails, the first sender gets the reason
			// and later messages get the invalid-handle code.
			if (m_asked)
				return ZELOERR_INVALIDHANDLE;
			m_asked = 1;
			void *slot = nullptr;
			ZELOERR err = m_owner->calldll(nullptr, ZELOMSG_ID_MODULE_GETDEVICEHANDLE, m_index, &slot,
						       sizeof(slot), 0);
			if (err < 0)
				return err;
			if (!slot)
				return ZELOERR_INVALIDHANDLE;
			m_handle.store(slot);
			handle = slot;
		}
	}
	return m_owner->calldll(handle, msg->id, msg->param, msg->data, msg->bytes, msg->extra);
}

const char *zeloobj220::getModuleName() const
{
	return m_owner ? m_owner->module_filename() : "";
}
