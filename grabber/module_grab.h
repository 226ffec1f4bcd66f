// The module object of a grabber module: the grabbers it owns and the rules
// of its exported grabproc(handle, message). Module-level messages (null
// handle) are answered here; every other message goes to the grabber the
// handle names, through grabimpl::dispatch. A grabber's handle is the
// address of its grabimpl.
#pragma once

#include <vector>

#include "grabmsg.h"

class grabimpl;

class module_grab
{
public:
	module_grab();
	virtual ~module_grab();

	module_grab(const module_grab &) = delete;
	module_grab &operator=(const module_grab &) = delete;

	// The grabproc rules; `module` may be null (the module object is gone).
	// No exception leaves it: a failed allocation answers no memory, any
	// other exception the unknown error.
	static _graberr grabproc(module_grab *module, _grabbase *handle, _grabmsg *message);
	// The same rules without that edge.
	static _graberr grabproc_message(module_grab *module, _grabbase *handle, _grabmsg *message);

	static _grabbase *handle_of(grabimpl *g) { return reinterpret_cast<_grabbase *>(g); }

	// Hooks of the module-level messages. `regpath` is the module's own
	// section path (at most 259 characters kept).
	virtual _graberr initialize(const _grabmsg_init &init);
	virtual _graberr uninitialize();
	virtual _graberr terminate();
	virtual _graberr set_logsink(void *sink, int option);
	// The handle of grabber `message.index` into the record; the answer of
	// the message (1 here; a module may answer otherwise).
	virtual _graberr get_grabberhandle(_grabmsg_hgrab &message);

	int get_grabbercount() const { return (int)m_grabbers.size(); }
	grabimpl *get_grabber(int index) const;
	// The module owns the grabbers it is given.
	void add_grabber(grabimpl *g);
	// Grabbers reachable by handle without being owned (slaves, shared ports).
	void add_handle(grabimpl *g);
	int is_grabber(_grabbase *handle) const;
	const char *get_regpath() const { return m_regpath; }
	// The configuration directory of the library this module is built
	// into, followed by `name`; null (buffer empty) when it is not found.
	char *_get_filepath(char *buffer, int size, const char *name) const;

protected:
	void delete_grabbers();

	char m_regpath[260];
	void *m_logsink;
	std::vector<grabimpl *> m_grabbers;
	std::vector<grabimpl *> m_handles;
};
