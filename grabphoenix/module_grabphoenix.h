// The module object of libgrabphoenix: at initialise it enumerates the
// Phoenix and FireBird boards and their channels, refuses to start (and
// launches the firmware update tool) when a FireBird board's firmware does
// not match the Phoenix library, and otherwise makes one grabber per usable
// channel (at most 8), a Camera Link slave channel's grabber right after its
// master's. It owns the Phoenix log and answers the module-level grabber
// messages through module_grab's rules.
#pragma once

#include <string>

#include "module_grab.h"

class grabber_phoenix;

// The one module object of the library (null once it is destroyed).
extern module_grab *theModuleGrabPhoenix;

class module_grabphoenix : public module_grab
{
public:
	// Most grabbers the module holds.
	static constexpr int MAXGRABBERS = 8;

	module_grabphoenix();
	~module_grabphoenix() override;

	_graberr initialize(const _grabmsg_init &init) override;
	_graberr uninitialize() override;
	_graberr get_grabberhandle(_grabmsg_hgrab &message) override;
	// Runs when the library is loaded, before the module object exists.
	static void on_dllprocessattach();

	const char *get_fgmodule_version() const;
	// The configuration directory followed by `name`.
	char *get_filepath(char *buffer, int size, const char *name) const;
	grabber_phoenix *get_phxgrabber(int index) const;
	// The configuration directory the module uses instead of its library's
	// (tests; it must end with "/").
	void set_configuration_folder(const std::string &folder) { m_configfolder = folder; }

private:
	std::string m_configfolder;
};
