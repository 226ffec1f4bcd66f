// The module object of libgrabusb: reads the module's settings and USB log
// switch, enumerates the supported cameras, creates one grabber per camera
// (USB3 Vision: grabiidc2; IIDC: the kind-1 factory), pairs grabbers of a
// kind two by two, and answers the module-level grabber messages through
// module_grab's rules, with the answers of its own where they differ.
#pragma once

#include <string>

#include "module_grab.h"

class module_grabiidcusb;

// The one module object of the library (null once it is destroyed).
extern module_grab *theModuleGrabUsb;

class module_grabiidcusb : public module_grab
{
public:
	// Most grabbers the module holds.
	static constexpr int MAXGRABBERS = 24;

	module_grabiidcusb();
	~module_grabiidcusb() override;

	_graberr initialize(const _grabmsg_init &init) override;
	_graberr uninitialize() override;
	_graberr set_logsink(void *sink, int option) override;
	_graberr get_grabberhandle(_grabmsg_hgrab &message) override;
	void on_dllprocessattach();

	// The device kind of grabber `index` (2 USB3 Vision, else IIDC).
	int get_kind(int index) const;
	// The settings file is read from this registry folder instead of the
	// library's own (tests).
	void set_registry_folder(const std::string &folder) { m_registryfolder = folder; }

private:
	void read_settings();

	int m_kinds[MAXGRABBERS];
	std::string m_registryfolder;
};
