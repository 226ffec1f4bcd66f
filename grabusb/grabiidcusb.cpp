// grabiidcusb's life and identity: construction from a device record (the
// transport, the bulk-read thread and its objects, the device unlocks, the
// per-model behaviour switches), initialisation through the model table,
// destruction; the identification strings, the OEM mode, the connection
// check, the device access words and the grabber-side properties it serves
// before the feature layer.
#include "grabiidcusb.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "LIBUSB.h"
#include "grabiidc_callback.h"
#include "grabusb_globals.h"
#include "grabusb_idstring.h"
#include "qMisc.h"
#include "qThreadBulkRead.h"
#include "syncEvent.h"
#include "syncMutex.h"

namespace {

// IDSTR_CAMERA_MODEL is never looked up on the device as such: getstring asks for IDSTR_MODEL in
// its place.
enum : int32_t {
	IDSTR_CAMERAID = 0x04000102,
	IDSTR_MODEL = 0x04000104,
	IDSTR_CAMERAVERSION = 0x04000105,
	IDSTR_BUS_DETAIL = 0x04000109,
	IDSTR_BUS_MANUFACTURER = 0x0400010B,
	IDSTR_CAMERA_MODEL = 0x04000129,
};

// The property numbers that the three zeloprop methods at the end treat by name; other numbers
// fall through to grabiidc.
enum : int32_t {
	PROP_TRIGGERMULTIFRAMECOUNT = 0x100280,
	PROP_INVALIDEXPOSUREPERIOD = 0x403070,
	PROP_FRAMESKIPNUMBER = 0x403080,
	PROP_GLOBALEXPOSUREDELAY = 0x403090,
	PROP_CAMERASTAMP = 0x420300,
	PROP_FRAMEBUNDLENUMBER = 0x421020,
};

// Version comparisons of the model rules: case-insensitive text, of the
// first four characters where `four` is set.
bool version_below(const char *version, const char *than, bool four = false)
{
	// Versions are compared as text, so they must have the same number of digits: "1.05" is below
	// "1.11", but "1.5" would not be. With four set, "3.40B" counts as equal to "3.40".
	return (four ? strncasecmp(version, than, 4) : strcasecmp(version, than)) < 0;
}

void pause_ms(int ms)
{
	timespec t;
	t.tv_sec = ms / 1000;
	t.tv_nsec = (long)(ms % 1000) * 1000000L;
	// nanosleep stores the time still left in t when a signal interrupts it, so the loop sleeps
	// only the remainder.
	while (nanosleep(&t, &t) != 0) {
	}
}

} // namespace

// A record without a handle gives an object with no transport, which construct leaves without
// thread, mutex or event.
grabiidcusb::grabiidcusb(const tagLIBUSBINFO &info)
	: m_usb(nullptr), m_thread(nullptr), m_regmutex(nullptr), m_startevent(nullptr), m_lastalive(0),
	  m_capturebuffers(nullptr), m_capturebuffercount(0), m_capturebufferbytes(0), m_capsofttrigger(0),
	  m_kind(info.kind)
{
	construct(info, info.handle ? LIBUSB::new_instance(info) : nullptr);
}

grabiidcusb::grabiidcusb(const tagLIBUSBINFO &info, LIBUSB *transport)
	: m_usb(nullptr), m_thread(nullptr), m_regmutex(nullptr), m_startevent(nullptr), m_lastalive(0),
	  m_capturebuffers(nullptr), m_capturebuffercount(0), m_capturebufferbytes(0), m_capsofttrigger(0),
	  m_kind(info.kind)
{
	construct(info, transport);
}

// The shared body of both constructors. Virtual calls made from here reach this class's own
// versions, not those of a class derived from it.
void grabiidcusb::construct(const tagLIBUSBINFO &info, LIBUSB *transport)
{
	m_cameratype = 11;
	// The bulk-read thread reports the start of each frame it asks for
	// (a V-valid begin): the callback support answers it by the camera
	// type, which announces it for type 11. The resident thread of the
	// K30910-57U reports none; its model rule takes the bit back.
	m_callbacksupport |= 2;
	// From here on a transport is required. Without one the pointers stay null, which is why the
	// destructor tests them.
	if (!transport)
		return;
	m_usb = transport;
	// The mutex belongs to the register path, so it has to exist before the first register access
	// further down.
	m_regmutex = new syncMutex;
	m_regmutex->create();
	m_startevent = new syncEvent;
	m_startevent->create();
	m_thread = new qThreadBulkRead(m_usb);
	// The thread is handed the mutex and event but this object owns them, so they must outlive the
	// thread object.
	m_thread->set_syncobj(m_regmutex, m_startevent);

	// The results are not checked: with no configured unlock words these calls return notsupport
	// and construction goes on.
	enable_access_control();
	iidc_unlockdebugaddress();
	transit_to_capture_ready(0);
	int h = 0, v = 0, w = 0, ht = 0;
	iidc_getsubarray(h, v, w, ht);
	// These strings must be read before apply_model_rules, which chooses by model and version.
	getstring(IDSTR_CAMERA_MODEL, m_var.model, sizeof m_var.model);
	getstring(IDSTR_CAMERAVERSION, m_var.cameraversion, sizeof m_var.cameraversion);
	getstring(IDSTR_BUS_DETAIL, m_var.busdetail, sizeof m_var.busdetail);

	if (info.method == 1) {
		// 0x41 is FLAG_SPLITWRITE together with FLAG_TRIGGERREAD.
		m_var.flags |= 0x41;
		char manufacturer[256] = "";
		getstring(IDSTR_BUS_MANUFACTURER, manufacturer, sizeof manufacturer);
		const char *d = m_var.busdetail;
		const bool renesas = (strstr(d, "PCI\\VEN_1912&DEV_0015") || strstr(d, "PCI\\VEN_1912&DEV_0014") ||
				      strstr(d, "PCI\\VEN_1033&DEV_0194")) &&
				     strstr(manufacturer, "Renesas Electronics");
		// One frame per poll is the default for this method. Only a controller that matches both a
		// listed device and the manufacturer text escapes it, so an empty bus string also sets the
		// flag.
		if (!renesas)
			m_var.flags |= _var_grabiidcusb::FLAG_ONEPERPOLL;
	}
	apply_model_rules();
}

// Turns model and version into behaviour switches. The rules run in order and add to one another,
// so a model that fits several blocks collects the settings of each; only the K43896 group is
// exclusive.
void grabiidcusb::apply_model_rules()
{
	const char *model = m_var.model;
	const char *version = m_var.cameraversion;
	_var_grabiidcusb &p = m_var;
	// Turns on reset recovery along with the transfer time-out. Passing false does not clear
	// endpointresetfirst, it just leaves it as it is.
	auto recover = [&p](bool epfirst) {
		p.recovery = 1;
		if (epfirst)
			p.endpointresetfirst = 1;
		p.transfertimeout = 100;
	};
	if (match_model("K30910-22CU*", model)) {
		if (g_bEnableSendcomm_for_DebugUse)
			enable_sendcomm_for_debuguse();
		// Bit 28 of register 0x1020 decides the recovery form. If the read fails m_fx3 keeps its
		// value, and when that is zero only the two listed versions get recovery.
		uint32_t v = 0;
		if (iidc_regread(0x1020, v) >= 0)
			m_fx3 = (v >> 28) & 1;
		if (m_fx3)
			recover(true);
		else if (strncasecmp(version, "2.77", 4) == 0 || strncasecmp(version, "3.24", 4) == 0)
			recover(false);
	}
	if (match_model("K72455-01", model) && !version_below(version, "3.40", true)) {
		recover(true);
		p.refreshnotifications = 1;
	}
	if ((match_model("K30910-50U-52", model) && !version_below(version, "1.10")) ||
	    match_model("K30910-50U-54", model)) {
		p.flags |= 0x01;
		recover(true);
		p.rereadafterreset = 1;
	}
	if ((match_model("K30910-36U-*", model) || match_model("K30910-36U", model)) &&
	    !version_below(version, "1.05")) {
		// 0x18 is FLAG_EMPTYFAILS with FLAG_READY11A0. The version steps build up: 1.05 gets these
		// flags and the purge by reset, while 1.11 gets recovery as well.
		p.flags |= 0x18;
		p.purgebyreset = 1;
		if (!version_below(version, "1.11"))
			recover(true);
	}
	if (match_model("K30910-57U-*", model)) {
		// 0x0C is FLAG_RESIDENT with FLAG_EMPTYFAILS.
		p.flags |= 0x0C;
		m_callbacksupport &= ~2u;
	}
	// The order of this chain matters: "K43896-*" also covers the -03 and -52 models, so their own
	// rules must be tested first. An -03 below 1.01 ends here with no setting at all.
	if ((match_model("K43896-03-*", model) || match_model("K43896-03", model))) {
		if (!version_below(version, "1.01")) {
			p.purgebyreset = 1;
			if (!version_below(version, "1.11"))
				recover(true);
		}
	} else if (match_model("K43896-52", model)) {
		p.purgebyreset = 1;
	} else if (match_model("K43896-*", model)) {
		p.purgebyreset = 1;
		recover(true);
	}
	if (match_model("K78178-*", model)) {
		p.purgebyreset = 1;
		if (!version_below(version, "1.01"))
			recover(true);
	}
	if (match_model("K30910QX1U", model) || match_model("Slide Scanning Device", model)) {
		set_password_slidescanner();
		p.flags |= _var_grabiidcusb::FLAG_SLIDESCANNER;
		p.startwait = 10000;
		p.pretransferpause = 10;
		// This can hold up the constructor for about a minute while the camera starts.
		wait_initialized();
	}
	// "K57813-01" wants its capture buffers in blocks of at most
	// 0x10000000 bytes: the frame buffer set's own blocks are smaller.
}

// Tears down in order of dependence: the debug range is locked while the transport still works,
// the thread is ended, the transport is closed and deleted, and the mutex and event go after the
// thread object that was given them.
grabiidcusb::~grabiidcusb()
{
	if (m_usb)
		iidc_lockdebugaddress();
	// The thread ends before the transport it reads from.
	if (m_thread) {
		m_var.stoprequest = 1;
		m_thread->destroy();
	}
	if (m_usb) {
		m_usb->close(0);
		delete m_usb;
		m_usb = nullptr;
	}
	delete m_thread;
	m_thread = nullptr;
	if (m_regmutex)
		m_regmutex->destroy();
	delete m_regmutex;
	delete m_startevent;
	free_pointers();
}

int grabiidcusb::initialize(const char *text)
{
	return grabiidc::initialize(text);
}

int grabiidcusb::uninitialize()
{
	// Ends a running thread before the base class lets go of its state. The stop request is
	// cleared afterwards, as it would otherwise still stand when the next capture begins.
	if (m_thread && !m_thread->is_destroyed()) {
		m_var.stoprequest = 1;
		m_thread->on_terminate_capture();
		m_thread->_wait_destroyed(5000, 1);
		m_var.stoprequest = 0;
	}
	return grabiidc::uninitialize();
}

// Strings

int grabiidcusb::getstring(int id, char *buffer, int bytes)
{
	if (!buffer || bytes <= 0)
		return 0;
	// For model kind 20 a serial of "000000" is a placeholder, so "N/A" is returned instead, with
	// a result of 4: the length plus the terminator.
	if (id == IDSTR_CAMERAID && m_usb && m_modelkind == 20) {
		char serial[256] = "";
		if (m_usb->getstring(7, serial, sizeof serial) == 0 && strcmp(serial, "000000") == 0) {
			snprintf(buffer, (size_t)bytes, "%s", "N/A");
			return (int)strlen(buffer) + 1;
		}
	}
	const int r = _getstring(m_usb, id == IDSTR_CAMERA_MODEL ? IDSTR_MODEL : id, buffer, bytes);
	if (r > 0)
		return r;
	// Strings the device does not supply come from the base class.
	return grabimpl::getstring(id, buffer, bytes);
}

// OEM mode: the USB grabber keeps 3 as it is (the feature layer stores it
// as 0), which turns the reset recovery of the register path off.
int grabiidcusb::set_oem_mode(int value)
{
	// Values without bit 30 are taken as they are. A value with it must equal the oemword of one
	// of the video modes, otherwise the current mode is kept and notsupport is returned.
	if (value == 3 || !((uint32_t)value & 0x40000000u)) {
		m_oemmode = value;
		return 1;
	}
	for (int i = 0; i <= m_vmodecount && i < MAXMODES; i++) {
		if (m_vmode[i].oemword == (uint32_t)value) {
			m_oemmode = value;
			return 1;
		}
	}
	return graberr::notsupport;
}

// Connection check

int grabiidcusb::iidc_getsystemalive(int &value)
{
	// A lost connection is final for this method: it answers at once and does not try the camera
	// again.
	if (m_var.connection.load() == _var_grabiidcusb::CONNECTION_LOST) {
		value = 1;
		return 1;
	}
	const uint64_t now = qMisc::tickcount64();
	// A known state is reused for 1000 ms, so frequent callers do not load the bus. An unknown
	// state is checked straight away.
	if (m_var.connection.load() != _var_grabiidcusb::CONNECTION_UNKNOWN && now - m_lastalive.load() < 1000) {
		value = m_var.connection.load();
		return 1;
	}
	m_lastalive = now;
	// Where the temperature status register is readable, one read shows both that the camera
	// answers and whether it has stopped; otherwise register 0x400 serves as a plain sign of life.
	const uint64_t alive = m_reg_tempstatus.readable() ? m_reg_tempstatus.address : 0x400;
	uint32_t v = 0;
	if (iidc_regread(alive, v) < 0) {
		m_var.connection = _var_grabiidcusb::CONNECTION_LOST;
	} else if (alive == 0x482C && (v & (1u << 29))) {
		// The camera stopped itself (its temperature): the capture ends.
		m_var.stoprequest = 1;
		on_terminate_capturethread();
		transit_to_capture_ready(0);
		m_var.connection = _var_grabiidcusb::CONNECTION_LOST;
	} else {
		m_var.connection = _var_grabiidcusb::CONNECTION_ALIVE;
	}
	value = m_var.connection.load();
	return 1;
}

int grabiidcusb::is_support_devicereset()
{
	return m_var.recovery;
}

int grabiidcusb::is_exposuretime_effective()
{
	return 1;
}

int grabiidcusb::get_maxallocatesize()
{
	// For model kind 23 the limit is 0x10000000 bytes, which is 256 MiB; other kinds answer 0.
	return m_modelkind == 23 ? 0x10000000 : 0;
}

int grabiidcusb::get_support_callback()
{
	const int r = grabimpl::get_support_callback();
	return m_var.refreshnotifications ? r + 0x30000 : r;
}

int grabiidcusb::firetrigger(int value)
{
	if (!m_capsofttrigger)
		return graberr::notsupport;
	// The value is compared as unsigned because 0xFE011428 does not fit a positive int: a caller's
	// int holding those bits is negative.
	return iidc_regwrite(0x62C, (uint32_t)value == 0xFE011428u ? 0x80000004u : 0x80000000u);
}

// Device access: the maker's unlock words, from the module's settings.

int grabiidcusb::write_unlock(int which, uint32_t address, bool node)
{
	uint32_t word = 0;
	if (!g_iidcunlock.get(which, word))
		return graberr::notsupport;
	// Node writes take an offset without the top four address bits: 0xF0E00000 becomes 0x00E00000,
	// the same node that iidc_lockdebugaddress clears.
	return node ? iidc_nodewrite(address & 0x0FFFFFFFu, word) : iidc_regwrite(address, word);
}

int grabiidcusb::enable_access_control()
{
	// The second word is sent only after the first was accepted.
	const int r = write_unlock(IIDCUNLOCKWORDS::ACCESSCONTROL1, 0xF0F01000u, false);
	if (r < 0)
		return r;
	return write_unlock(IIDCUNLOCKWORDS::ACCESSCONTROL2, 0xF0F01004u, false);
}

int grabiidcusb::iidc_unlockdebugaddress()
{
	return write_unlock(IIDCUNLOCKWORDS::DEBUGADDRESS, 0xF0E00000u, true);
}

int grabiidcusb::iidc_lockdebugaddress()
{
	// Locking writes 0 and needs no configured word, so it works even when the unlock had none to
	// send.
	return iidc_nodewrite(0xE00000, 0);
}

int grabiidcusb::enable_sendcomm_for_debuguse()
{
	return write_unlock(IIDCUNLOCKWORDS::SENDCOMM, 0xF0E00010u, true);
}

int grabiidcusb::set_password_slidescanner()
{
	return write_unlock(IIDCUNLOCKWORDS::SLIDESCANNER, 0xF0F10000u, false);
}

int grabiidcusb::set_password_wholecameraversion()
{
	return write_unlock(IIDCUNLOCKWORDS::WHOLEVERSION, 0xF0F04C00u, false);
}

int grabiidcusb::get_wholecameraversion(char *text, int size)
{
	// Room for 63 words of four characters and a terminator, 253 bytes, so the loop below cannot
	// run past the end.
	char t[63 * 4 + 1];
	int n = 0;
	for (int i = 0; i < 63; i++) {
		uint32_t w = 0;
		// A zero word or a failed read ends the text; what was read before it is still returned.
		if (iidc_regread(0xF0F04C04u + 4 * (uint32_t)i, w) < 0 || w == 0)
			break;
		// The first character is in the highest byte: 0x312E3035 gives "1.05".
		for (int k = 3; k >= 0; k--)
			t[n++] = (char)((w >> (8 * k)) & 0xFF);
	}
	t[n] = 0;
	const int length = (int)strlen(t);
	// Without a buffer the full length is returned, so a caller can ask first and then provide
	// that length plus one.
	if (!text || size <= 0)
		return length;
	// A text cut to the caller's size still ends in its terminator.
	const int copy = length < size - 1 ? length : size - 1;
	memcpy(text, t, (size_t)copy);
	text[copy] = 0;
	return copy;
}

// Waits for bit 31 of register 0, which marks a camera that has finished starting. It returns 1
// after the 60-second limit too, so the result does not tell whether the camera is ready.
int grabiidcusb::wait_initialized()
{
	uint32_t v = 0;
	if (iidc_regread(0, v) >= 0 && (v & 0x80000000u))
		return 1;
	const uint64_t start = qMisc::tickcount64();
	while (qMisc::tickcount64() - start < 60000) {
		pause_ms(100);
		// During the first second the loop only sleeps; after that it reads the register about
		// every 100 ms.
		if (qMisc::tickcount64() - start < 1000)
			continue;
		if (iidc_regread(0, v) >= 0 && (v & 0x80000000u))
			break;
	}
	return 1;
}

// Properties served here before the feature layer

int grabiidcusb::get_zeloprop_attr(int id, double &min, double &max, double &step, double &def)
{
	switch (id) {
	case PROP_TRIGGERMULTIFRAMECOUNT:
		return iidc_getpropertyattr_triggermultiframe_count(min, max, step, def);
	case PROP_GLOBALEXPOSUREDELAY:
	case PROP_INVALIDEXPOSUREPERIOD: {
		const int k = m_modelkind;
		if (k != 17 && k != 19 && k != 23 && k != 24 && k != 25)
			return graberr::notsupport;
		// These model kinds know both properties but have a fixed value of 0. get_zeloprop_value
		// repeats the same list, and the two must stay equal or a property would have a range but
		// no value.
		min = max = step = def = 0;
		return 1;
	}
	case PROP_FRAMESKIPNUMBER:
		return grabiidc::get_zeloprop_attr(id, min, max, step, def);
	case PROP_CAMERASTAMP:
	case PROP_FRAMEBUNDLENUMBER:
		return grabiidc::get_zeloprop_attr(id, min, max, step, def);
	default:
		return grabiidc::get_zeloprop_attr(id, min, max, step, def);
	}
}

int grabiidcusb::get_zeloprop_value(int id, double &value)
{
	switch (id) {
	case PROP_TRIGGERMULTIFRAMECOUNT:
		return iidc_getpropertyvalue_triggermultiframe_count(value);
	case PROP_GLOBALEXPOSUREDELAY:
	case PROP_INVALIDEXPOSUREPERIOD: {
		const int k = m_modelkind;
		if (k != 17 && k != 19 && k != 23 && k != 24 && k != 25)
			return graberr::notsupport;
		value = 0;
		return 1;
	}
	default:
		return grabiidc::get_zeloprop_value(id, value);
	}
}

int grabiidcusb::set_zeloprop_value(int id, double value)
{
	switch (id) {
	case PROP_TRIGGERMULTIFRAMECOUNT:
		return iidc_setpropertyvalue_triggermultiframe_count(value);
	// Goes straight to this class's own setter, while the range and the current value still come
	// through the feature layer. The two timing properties fixed at 0 have no case here, so
	// writing them is left to grabiidc.
	case PROP_FRAMESKIPNUMBER:
		return iidc_setpropertyvalue_timing_frameskipnumber(value);
	default:
		return grabiidc::set_zeloprop_value(id, value);
	}
}
