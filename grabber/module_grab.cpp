/*
 * Answers the messages of a grabber module. grabproc runs grabproc_message inside cboundary_call;
 * with a null handle the message id picks one of the virtual hooks, and with any other handle the
 * message is dispatched only after is_grabber finds that handle in m_grabbers or m_handles. Record
 * sizes are checked before the fields behind them are read. The initialize hook keeps the settings
 * path, and uninitialize, terminate and the destructor all end in delete_grabbers.
 */
#include "module_grab.h"

#include <stdio.h>
#include <string.h>

#include "cboundary.h"
#include "grabimpl.h"
#include "qRegistry.h"
#if defined(ZELO_HAVE_IMAGING)
#include "streamcopy.h"
#endif

module_grab::module_grab()
	: m_logsink(nullptr)
{
	m_regpath[0] = 0;
}

module_grab::~module_grab()
{
	delete_grabbers();
}

// Only m_grabbers is owned, so the entries of m_handles are dropped without a delete. Emptying
// both lists makes old handles fail is_grabber and lets the destructor run this again after
// uninitialize without deleting twice.
void module_grab::delete_grabbers()
{
	for (grabimpl *g : m_grabbers)
		delete g;
	m_grabbers.clear();
	m_handles.clear();
}

grabimpl *module_grab::get_grabber(int index) const
{
	if (index < 0 || index >= (int)m_grabbers.size())
		return nullptr;
	return m_grabbers[index];
}

// A grabber must be added once only, since a duplicate entry would be deleted twice. Null is
// ignored.
void module_grab::add_grabber(grabimpl *g)
{
	if (g)
		m_grabbers.push_back(g);
}

void module_grab::add_handle(grabimpl *g)
{
	if (g)
		m_handles.push_back(g);
}

// Compares addresses and never reads through the handle, so a handle whose grabber is already
// deleted can still be tested.
int module_grab::is_grabber(_grabbase *handle) const
{
	if (!handle)
		return 0;
	for (grabimpl *g : m_grabbers) {
		if (handle_of(g) == handle)
			return 1;
	}
	for (grabimpl *g : m_handles) {
		if (handle_of(g) == handle)
			return 1;
	}
	return 0;
}

char *module_grab::_get_filepath(char *buffer, int size, const char *name) const
{
	return get_filepath(buffer, size, name);
}

_graberr module_grab::initialize(const _grabmsg_init &init)
{
	// A longer path is cut to 259 characters.
	snprintf(m_regpath, sizeof(m_regpath), "%s", init.regpath ? init.regpath : "");
#if defined(ZELO_HAVE_IMAGING)
	// "copy.streaming.threshold": bytes from which this module's frame
	// copies stream past the cache ("never", or absent: the machine's).
	char text[64] = "";
	if (m_regpath[0]) {
		qRegistry reg(m_regpath, 0);
		reg.getString(nullptr, "copy.streaming.threshold", text, sizeof(text), "");
	}
	streamcopy_set_threshold_text(text);
#endif
	return 1;
}

_graberr module_grab::uninitialize()
{
	delete_grabbers();
	return 1;
}

_graberr module_grab::terminate()
{
	// This is a virtual call, so a module that overrides uninitialize has its own version run on
	// terminate too.
	return uninitialize();
}

_graberr module_grab::set_logsink(void *sink, int /*option*/)
{
	m_logsink = sink;
	return 24;
}

_graberr module_grab::get_grabberhandle(_grabmsg_hgrab &message)
{
	// A bad index returns before the record is written, so message.handle keeps what the caller
	// put there.
	grabimpl *g = get_grabber(message.index);
	if (!g)
		return graberr::invalidparam;
	message.handle = handle_of(g);
	return 1;
}

_graberr module_grab::grabproc(module_grab *module, _grabbase *handle, _grabmsg *message)
{
	return cboundary_call<_graberr>("grabber module", graberr::nomemory, (_graberr)0x80000F0B /* unknown error */,
					[&] { return grabproc_message(module, handle, message); });
}

_graberr module_grab::grabproc_message(module_grab *module, _grabbase *handle, _grabmsg *message)
{
	if (!message || message->size < 8)
		return graberr::badmessage;
	if (!module)
		return graberr::nomodule;
	if (handle) {
		if (!module->is_grabber(handle))
			return graberr::invalidhandle;
		return reinterpret_cast<grabimpl *>(handle)->dispatch(message);
	}

	switch (message->id) {
	case GRABMSG_INITIALIZE: {
		if (message->size < 20)
			return graberr::badmessage;
		// The copy lets callers pass a record shorter or longer than _grabmsg_init: missing fields
		// stay zero and extra bytes are dropped. A size of 20 copies 20 bytes and leaves the rest
		// of init null or 0.
		_grabmsg_init init;
		memset(&init, 0, sizeof(init));
		memcpy(&init, message, (size_t)message->size < sizeof(init) ? (size_t)message->size : sizeof(init));
		return module->initialize(init);
	}
	case GRABMSG_UNINITIALIZE:
		return module->uninitialize();
	case GRABMSG_TERMINATE:
		return module->terminate();
	case GRABMSG_HGRAB:
		if (message->size < 32)
			return graberr::badmessage;
		return module->get_grabberhandle(*reinterpret_cast<_grabmsg_hgrab *>(message));
	case GRABMSG_NEWGRABMULTI:
		return message->size < 32 ? graberr::badmessage : graberr::notsupport;
	case GRABMSG_NEWGRABMULTIEX:
		return message->size < 25 ? graberr::badmessage : graberr::notsupport;
	case GRABMSG_LOGSINK: {
		auto *m = reinterpret_cast<_grabmsg_logsink *>(message);
		// The size test must stay first, as m->sink is only read once the record is known to reach
		// that far.
		if (message->size < 24 || !m->sink)
			return graberr::badmessage;
		return module->set_logsink(m->sink, m->option);
	}
	case GRABMSG_GETLONG: {
		if (message->size < 16)
			return graberr::badmessage;
		auto *m = reinterpret_cast<_grabmsg_long *>(message);
		if (m->attribute != GRABATTR_GRABBERCOUNT)
			return graberr::badmessage;
		m->value = module->get_grabbercount();
		return 16;
	}
	default:
		return graberr::invalidhandle;
	}
}
