// Initialisation, uninitialisation and the module-level answers of libgrabusb.
#include "module_grabiidcusb.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "LIBUSB.h"
#include "dbglog.h"
#include "grabiidc2.h"
#include "grabiidcusb_factory.h"
#include "grabusb_globals.h"
#include "qLogText.h"
#include "qMisc.h"
#include "qRegistry.h"

// Runs the module's life cycle: settings are read first, then the cameras are enumerated and each
// one that can be set up gets a grabber, paired with a waiting one of its kind. The kind stored
// for each grabber index decides later which class it is cast to when it is shut down. The module
// object publishes itself through this pointer while it is constructed and withdraws it while it
// is destroyed.
module_grab *theModuleGrabUsb = nullptr;

namespace {

const char SECTION[] = "grabusb.conf";
const int DEFAULT_BULKSIZE = 0xA20000;

// "bulksize" as a number: decimal or "0x" hexadecimal, truncated; missing,
// empty or 0 gives the default. Values beyond 32 bits are held at the ends.
int bulksize_of(const char *text, int length)
{
	if (length <= 0 || !text[0])
		return DEFAULT_BULKSIZE;
	const double v = strtod(text, nullptr);
	// Only NaN differs from itself, so a text such as "nan" falls back to the default.
	if (!(v == v))
		return DEFAULT_BULKSIZE;
	const double t = trunc(v);
	// The ends are tested before the cast because converting a double outside the range of int is
	// undefined. "0x1000" gives 4096, while "0.5" truncates to 0 and so gives the default.
	const int n = t >= 2147483647.0 ? 2147483647 : t <= -2147483648.0 ? (-2147483647 - 1) : (int)t;
	return n == 0 ? DEFAULT_BULKSIZE : n;
}

// The IIDC cameras' unlock words: hexadecimal keys; an absent or unreadable
// key leaves its word unset (nothing is sent for it).
void read_unlockwords(qRegistry *reg)
{
	static const struct
	{
		const char *key;
		int word;
	} keys[] = {
		{ "unlock.accesscontrol1", IIDCUNLOCKWORDS::ACCESSCONTROL1 },
		{ "unlock.accesscontrol2", IIDCUNLOCKWORDS::ACCESSCONTROL2 },
		{ "unlock.debugaddress", IIDCUNLOCKWORDS::DEBUGADDRESS },
		{ "unlock.sendcomm", IIDCUNLOCKWORDS::SENDCOMM },
		{ "unlock.slidescanner", IIDCUNLOCKWORDS::SLIDESCANNER },
		{ "unlock.wholeversion", IIDCUNLOCKWORDS::WHOLEVERSION },
		{ "advancedfeature.timeout", IIDCUNLOCKWORDS::ADVANCEDTIMEOUT },
		{ nullptr, 0 },
	};
	// Clearing the whole table first keeps a word from an earlier read from surviving once its key
	// is gone.
	g_iidcunlock = IIDCUNLOCKWORDS();
	auto hex = [reg](const char *key, unsigned long long &value) {
		char text[261] = "";
		if (reg->getString(SECTION, key, text, 260, nullptr) <= 0 || !text[0])
			return false;
		char *end = nullptr;
		value = strtoull(text, &end, 16);
		// Some digits must have been read and only the end or white space may follow: "1F " is
		// accepted as 0x1F, "1Fx" is refused.
		return end != text && (*end == 0 || *end == ' ' || *end == '\t' || *end == '\r' || *end == '\n');
	};
	for (int i = 0; keys[i].key; i++) {
		unsigned long long v = 0;
		if (hex(keys[i].key, v)) {
			g_iidcunlock.word[keys[i].word] = (uint32_t)v;
			g_iidcunlock.present[keys[i].word] = 1;
		}
	}
	unsigned long long id = 0;
	if (hex("advancedfeature.id", id)) {
		// The one 64-bit key fills two words: "123456789" gives 1 for the high word and 0x23456789
		// for the low one, and both become present together.
		g_iidcunlock.word[IIDCUNLOCKWORDS::ADVANCEDID_HIGH] = (uint32_t)(id >> 32);
		g_iidcunlock.word[IIDCUNLOCKWORDS::ADVANCEDID_LOW] = (uint32_t)id;
		g_iidcunlock.present[IIDCUNLOCKWORDS::ADVANCEDID_HIGH] = 1;
		g_iidcunlock.present[IIDCUNLOCKWORDS::ADVANCEDID_LOW] = 1;
	}
}

} // namespace

module_grabiidcusb::module_grabiidcusb()
{
	memset(m_kinds, 0, sizeof m_kinds);
	theModuleGrabUsb = this;
}

module_grabiidcusb::~module_grabiidcusb()
{
	// The grabbers are closed and deleted before the USB layer is terminated. Within a destructor
	// this call runs this class's own uninitialize.
	uninitialize();
	LIBUSB::terminate();
	if (theModuleGrabUsb == this)
		theModuleGrabUsb = nullptr;
}

void module_grabiidcusb::on_dllprocessattach()
{
	snprintf(g_cbDriverVersion, sizeof g_cbDriverVersion, "%s", "1.2.6.0");
}

int module_grabiidcusb::get_kind(int index) const
{
	return index >= 0 && index < get_grabbercount() ? m_kinds[index] : 0;
}

void module_grabiidcusb::read_settings()
{
	qRegistry *reg = m_registryfolder.empty() ? new qRegistry(0) : new qRegistry(m_registryfolder.c_str(), 0);
	g_nEnableLibusbLog = reg->getLong(SECTION, "usblog.enable", 0);
	g_bEnableSendcomm_for_DebugUse = reg->getLong(SECTION, "use.cameralinkcommand", 0);
	if (g_nEnableLibusbLog != 0) {
		char output[261] = "";
		reg->getString(SECTION, "usblog.output", output, 260, nullptr);
		char path[261] = "";
		qMisc::expand_environment_strings(output, path, 260);
		// Only a log that is not yet running deletes the old file and starts a new one, so reading
		// the settings again leaves a running log's file in place.
		if (!g_libusblog.is_valid()) {
			unlink(path);
			if (!g_libusblog.start(path, "%s", "start libgrabusb.so"))
				g_nEnableLibusbLog = -1;
		}
		g_libusblog.setup_overwrite_message("--- overwrite cache ---\r\n", 25);
	}
	read_unlockwords(reg);
	char text[261] = "";
	const int n = reg->getString(SECTION, "bulksize", text, 260, nullptr);
	LIBUSB::g_max_bulksize = bulksize_of(text, n);
	delete reg;
}

_graberr module_grabiidcusb::initialize(const _grabmsg_init &init)
{
	// A second initialise while grabbers exist changes nothing: the camera
	// module's handles stay valid and the cameras stay claimed once.
	if (get_grabbercount() > 0)
		return 1;
	module_grab::initialize(init);
	// The settings come before the enumeration, so the bulk size, the log switch and the unlock
	// words are in place before any grabber is created.
	read_settings();

	tagLIBUSBINFO *found = nullptr;
	int count = 0;
	if (LIBUSB::gethandles(found, count) != 0 || count <= 0)
		return (int32_t)0x80000207;
	// The records by value: the list may be enumerated again meanwhile.
	tagLIBUSBINFO records[LIBUSB_MAXDEVICES];
	if (count > LIBUSB_MAXDEVICES)
		count = LIBUSB_MAXDEVICES;
	memcpy(records, found, sizeof(tagLIBUSBINFO) * (size_t)count);

	grabimpl *pending[2] = { nullptr, nullptr };  // IIDC, USB3 Vision
	for (int i = 0; i < count; i++) {
		const tagLIBUSBINFO &rec = records[i];
		// m_kinds has MAXGRABBERS entries, so a further camera gets no grabber: its transport
		// object is made only to be closed and deleted.
		if (get_grabbercount() >= MAXGRABBERS) {
			LIBUSB *usb = LIBUSB::new_instance(rec);
			usb->close(0);
			delete usb;
			continue;
		}
		grabimpl *g;
		const int vision = rec.kind == 2 ? 1 : 0;
		if (vision) {
			grabiidc2 *u = new grabiidc2;
			u->setup(rec);
			if (!u->initialize(m_regpath)) {
				delete u;
				// A camera that fails its setup is skipped before the pairing and takes no index,
				// so the next one of its kind can fill its place.
				continue;
			}
			g = u;
		} else {
			g = new_grabiidcusb(rec, m_regpath, (int)init.guidflags);
			if (!g)
				continue;
		}
		// Pairs form in enumeration order within a kind. With three IIDC cameras A, B and C, B
		// becomes the slave of A and clears the pending entry, then C waits there and stays
		// single. A slave is still added as a grabber of its own.
		if (!pending[vision]) {
			pending[vision] = g;
		} else {
			g->m_slavetype = 8;
			if (vision)
				static_cast<grabiidc2 *>(pending[vision])->set_slave_grabimpl(static_cast<grabiidc2 *>(g));
			else
				set_slave_grabiidcusb(pending[vision], g);
			pending[vision] = nullptr;
		}
		// The count before the addition is the index the new grabber takes, which keeps m_kinds in
		// step with the grabber list.
		m_kinds[get_grabbercount()] = rec.kind;
		add_grabber(g);
	}
	return get_grabbercount() > 0 ? 1 : (int32_t)0x80000207;
}

_graberr module_grabiidcusb::uninitialize()
{
	for (int i = 0; i < get_grabbercount(); i++) {
		grabimpl *g = get_grabber(i);
		g->close(1);
		// The stored kind must match the real class here, as static_cast checks nothing at run
		// time. The kinds are therefore cleared only after the grabbers are deleted.
		if (m_kinds[i] == 2)
			static_cast<grabiidc2 *>(g)->uninitialize();
		else
			uninitialize_grabiidcusb(g);
	}
	delete_grabbers();
	memset(m_kinds, 0, sizeof m_kinds);
	// The log is finished last, after the grabbers are closed and deleted.
	if (g_libusblog.is_valid())
		g_libusblog.finish();
	return 1;
}

_graberr module_grabiidcusb::set_logsink(void *sink, int option)
{
	debuglog_setup(static_cast<I_ZELOLOG *>(sink), option);
	return 24;
}

_graberr module_grabiidcusb::get_grabberhandle(_grabmsg_hgrab &message)
{
	const _graberr r = module_grab::get_grabberhandle(message);
	// An error of the base class passes through unchanged; any other result is replaced by 32.
	return r < 0 ? r : 32;
}
