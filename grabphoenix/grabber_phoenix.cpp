// The Phoenix grabber's life: construction with its GRABSPEC record,
// the settings of initialise, the open step and open, close, the slave
// channel, the identification strings, the parameter access by name and the
// look-up table.
#include "grabber_phoenix.h"

#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "grabphoenix_globals.h"
#include "misctext.h"
#include "qMisc.h"
#include "qRegistry.h"

namespace {

constexpr int32_t ERR_NOGRABBER = (int32_t)0x80000207;
constexpr int32_t ERR_FAILIOACCESS = (int32_t)0x8300100A;

// The GRABSPEC word 3 capability bits.
enum : uint32_t {
	SPEC3_ALWAYS = 0xE0000000u,
	SPEC3_FRAMEBUNDLE = 0x01000000u,
	SPEC3_NEGONLY = 0x02000000u,
	SPEC3_DISTRIBUTION = 0x04000000u,
	SPEC3_NEWDRIVER = 0x08000000u,
};

// Copies `text` as getstring answers it: the text and its terminator and
// the length plus one; a buffer too short holds what fits, terminated.
int copy_string(const char *text, char *buffer, int size)
{
	// "abc" into 8 bytes gives 4; into 3 bytes it leaves "ab" and gives 3. An empty or null text
	// gives 0 and, like the other cases, leaves the buffer terminated.
	if (!buffer || size <= 0)
		return 0;
	if (!text || !text[0]) {
		buffer[0] = 0;
		return 0;
	}
	const int len = (int)strlen(text);
	if (size < len + 1) {
		memcpy(buffer, text, (size_t)size - 1);
		buffer[size - 1] = 0;
		return size;
	}
	memcpy(buffer, text, (size_t)len + 1);
	return len + 1;
}

// The decimal number after a prefix of the driver text.
int number_after(const char *text, size_t prefix)
{
	return atoi(text + prefix);
}

} // namespace

grabber_phoenix::grabber_phoenix(myPHX *channel)
	: m_channel(channel), m_callback_object(nullptr), m_interfacetrigger_type(0), m_open_state(0), m_fire_state(0),
	  m_ignore_firmwaremismatch(0), m_directmode(0), m_framestartcount(-1), m_triggercount(-1), m_comm_speed(9600),
	  m_comm_databits(8), m_comm_parity(0), m_comm_stopbits(0), m_comm_ready(0), m_sendrecv_mutex(nullptr),
	  m_comm_timeout(1000)
{
	m_callback_object = new grabphnx_callback(this);
	m_callbacksupport |= 2;
	m_grabspec.word[3] |= SPEC3_ALWAYS;
	m_cameratype = 0;
	m_supporttriggerperiod = 1;
	m_legacymodulesupport = 1;
	// Words 0, 1, 8 and 9 stay zero until on_initialize and on_attached fill them from the board.
	m_grabspec.word[0] = m_grabspec.word[1] = m_grabspec.word[2] = 0;
	m_grabspec.word[8] = m_grabspec.word[9] = 0;
	if (m_channel && m_channel->is_support_framebundle())
		m_grabspec.word[3] |= SPEC3_FRAMEBUNDLE;
	m_grabspec.word[4] = m_grabspec.word[5] = 0xFFFF;
	m_grabspec.word[6] = 16000;
	m_grabspec.word[7] = 0x200000;
	m_grabspec.word[12] = 0x1F80000;
	m_driver_text[0] = 0;
	m_registry_path[0] = 0;
}

grabber_phoenix::~grabber_phoenix()
{
	// Runs while m_channel is still set, because it shuts the channel down. The channel itself is
	// only dropped, not deleted; the callback object is owned here and is deleted last.
	uninitialize();
	m_channel = nullptr;
	delete m_callback_object;
}

int grabber_phoenix::initialize(const char *path, int full)
{
	if (!m_channel)
		return 0;
	char entry[16];
	m_channel->getregentry(entry, sizeof(entry));
	qRegistry reg(path ? path : "", 0);
	// "disable" is read under this channel's own entry, so one channel can be switched off alone;
	// the other settings are read without an entry name.
	if (reg.getLong(entry, "disable", 0) >= 1)
		return 0;
	const int enable = reg.getLong(nullptr, "phxlog.enable", 0);
	if (enable > 0) {
		char output[261] = "";
		reg.getString(nullptr, "phxlog.output", output, 260, nullptr);
		// Only bit 1 asks for the dumps: 2 or 3 sets the folder, 1 does not.
		if (enable & 2) {
			// The configuration dumps go beside the log, or beside the board
			// configuration file without a log file name. The log file's
			// name is expanded as the module opens it ("~" the home folder).
			char path[261] = "";
			// If the expansion fails, the name is used as it was written. This inner path hides
			// the parameter of the same name, which is needed again after the block.
			if (output[0] && !qMisc::expand_environment_strings(output, path, sizeof(path)))
				snprintf(path, sizeof(path), "%s", output);
			const char *from = path[0] ? path : g_szConfigFile;
			char folder[PHX_CONFIGPATHBYTES];
			snprintf(folder, sizeof(folder), "%s", from);
			char *slash = strrchr(folder, '/');
			// The folder keeps its last separator: "/var/log/phx.log" gives "/var/log/". A name
			// without a separator gives an empty folder.
			if (slash)
				slash[1] = 0;
			else
				folder[0] = 0;
			m_channel->set_folder_for_debug_phxcfg(folder);
		}
	}
	m_ignore_firmwaremismatch = reg.getLong(nullptr, "ignore.firmwaremismatch", 0);
	// Kept because on_initialize opens the registry again from this member. With full at 0 the
	// work ends here, with the settings read and the board untouched.
	snprintf(m_registry_path, sizeof(m_registry_path), "%s", path ? path : "");
	return full ? on_initialize() : 1;
}

void grabber_phoenix::uninitialize()
{
	// The serial line is taken down before the channel it works through.
	phnxcomm_uninit();
	if (m_channel)
		m_channel->uninitialize_phoenix();
	if (m_phxlog.is_valid())
		m_phxlog.flush();
	m_open_state = 0;
}

int grabber_phoenix::on_initialize()
{
	qRegistry reg(m_registry_path, 0);
	// Both are static members of myPHX, so they hold for every channel and the grabber initialised
	// last decides them. They are set before initialize_phoenix opens the board.
	myPHX::bUseDefaultPhxErrorHandle = reg.getLong(nullptr, "use.phoenixerrorhandler", 0);
	snprintf(myPHX::szConfigFile, sizeof(myPHX::szConfigFile), "%s", g_szConfigFile);
	if (!m_channel->initialize_phoenix()) {
		phnxcomm_init();
		return 0;
	}
	const int attached = m_channel->on_attached();
	// The serial set-up runs on every path, including both failures, but only after the attach
	// attempt has finished.
	phnxcomm_init();
	if (!attached)
		return 0;
	snprintf(m_fgdeviceproperties, sizeof(m_fgdeviceproperties), "%s", m_channel->get_fgdevice_properties());
	m_grabspec.word[1] = (uint32_t)m_channel->get_max_bitsperpixel();
	m_grabspec.word[8] = m_channel->get_max_input_pixelrate();
	m_grabspec.word[9] = m_channel->get_max_output_datarate();
	// Fills word 0 of the record and moves the open state to 1.
	on_attached(m_registry_path);
	if (m_channel->is_support_framebundle())
		m_grabspec.word[3] |= SPEC3_FRAMEBUNDLE;
	return 1;
}

int grabber_phoenix::on_attached(const char *)
{
	if (!m_channel || !m_channel->on_attached())
		return graberr::unreach;
	if (m_channel->is_interface_coax())
		m_cameratype = 16;
	m_open_state = 1;
	// Word 0 collects the interface bits from the input types the channel accepts. A master that
	// accepts 0x1 and 0x4 gets 0x3700 | 0x30000 = 0x33700; a slave with the same answers gets
	// 0x3700, since 0x4 is asked of masters only. enable_selectormode later tests the two lowest
	// bits of this word.
	uint32_t w = 0;
	if (m_channel->query_support_inputtype(0x1000))
		w |= 0x3;
	if (m_channel->query_support_inputtype(0x1))
		w |= 0x3700;
	if (is_channel_master() && m_channel->query_support_inputtype(0x4))
		w |= 0x30000;
	if (m_channel->query_support_inputtype(0x8))
		w |= 0x300000;
	if (m_channel->query_support_inputtype(0x10))
		w |= 0x200000;
	if (m_channel->is_interface_coax()) {
		if (m_channel->is_cxp_masterlink())
			w |= 0x10000000;
		else if (m_channel->is_cxp_extensionlink())
			w |= 0x20000000;
	}
	m_grabspec.word[0] = w;
	return 1;
}

int grabber_phoenix::initializeslave()
{
	return 1;
}

int grabber_phoenix::open()
{
	if (!m_channel)
		return graberr::unreach;
	// A channel left open by an earlier close(0) skips this part and goes straight to the base
	// class. Each failure from here on sets the open state to 0, and 3 is reached only after the
	// base open has succeeded.
	if (!m_channel->is_opened()) {
		if (!m_channel->initialize_phoenix()) {
			m_open_state = 0;
			return ERR_NOGRABBER;
		}
		// A channel opened again learns its board and camera again: the
		// open forgot the CoaXPress links and bootstrap (the IIDC2 base
		// among them), and a camera no longer there leaves it unusable.
		if (!m_channel->on_attached()) {
			m_channel->uninitialize_phoenix();
			m_open_state = 0;
			return graberr::unreach;
		}
	}
	const int r = grabimpl::open();
	if (r < 0) {
		// The channel must not stay open when the base class refuses, or the next open would find
		// it opened and skip the attach.
		m_channel->uninitialize_phoenix();
		m_open_state = 0;
		return r;
	}
	m_channel->on_open();
	m_open_state = 3;

	m_driver_text[0] = 0;
	if (m_channel->get_driver_version(m_driver_text, sizeof(m_driver_text)))
		replace_last_version_digit(m_driver_text, sizeof(m_driver_text), g_cbFgModuleVersion);
	// Six bytes take in the terminator of "5.57.", so any text going on after that prefix counts
	// as newer and is kept. A missing text, an older one such as "5.56.10", or one starting
	// "5.58.00." is replaced by the module's own driver version.
	if (!m_driver_text[0] || memcmp(m_driver_text, "5.57.", 6) < 0 || strncmp(m_driver_text, "5.58.00.", 8) == 0)
		snprintf(m_driver_text, sizeof(m_driver_text), "%s", g_cbDriverVersion);
	// The versions compare as text, character by character. "5.79.1" gets both bits and "5.70.1"
	// only SPEC3_NEWDRIVER. Below "5.68" the third number decides: "5.58.110" and "5.57.40" get
	// the bit, "5.58.90" does not.
	if (memcmp(m_driver_text, "5.79", 5) >= 0)
		m_grabspec.word[3] |= SPEC3_DISTRIBUTION | SPEC3_NEWDRIVER;
	else if (memcmp(m_driver_text, "5.68", 5) >= 0)
		m_grabspec.word[3] |= SPEC3_NEWDRIVER;
	else if ((strncmp(m_driver_text, "5.58.", 5) == 0 && number_after(m_driver_text, 5) >= 110) ||
		 (strncmp(m_driver_text, "5.57.", 5) == 0 && number_after(m_driver_text, 5) >= 40))
		m_grabspec.word[3] |= SPEC3_NEWDRIVER;
	if (m_channel->is_triggerpolarity_negonly())
		m_grabspec.word[3] |= SPEC3_NEGONLY;
	return 1;
}

int grabber_phoenix::close(int force)
{
	grabimpl::close(force);
	// Without force the channel stays initialised, so the next open can skip the board set-up. The
	// base class closes first, while the channel is still up.
	if (force && m_channel) {
		m_channel->uninitialize_phoenix();
		m_open_state = 0;
	}
	return 1;
}

int grabber_phoenix::set_openstatus(int value)
{
	// 2 gives up the channel even though close is called without force; use_grabspec_as uses this
	// to release the slave. 1 only clears the serial line. The base class is told the value in
	// every case.
	if (value == 2) {
		close(0);
		if (m_channel)
			m_channel->uninitialize_phoenix();
	} else if (value == 1) {
		clear_phxcomm();
	}
	return grabimpl::set_openstatus(value);
}

int grabber_phoenix::use_grabspec_as(GRABSPEC_INTERFACE value)
{
	// The 0x3000 part matches bits that on_attached sets for input type 0x1, the 0x30000 part
	// those for 0x4. A master choosing such an interface makes its slave give up its channel,
	// unless the board supports both streams together.
	if (is_channel_master() && m_slave && (value & 0x33000) && !m_channel->is_support_dual_2stream())
		m_slave->set_openstatus(2);
	return 1;
}

void grabber_phoenix::enable_selectormode(int flag)
{
	if (!flag) {
		m_selectormode = nullptr;
		m_directmode = 0;
		return;
	}
	// A word 0 still at zero, as before attaching, selects the selector mode, and so does 0x3. A
	// word such as 0x3700 has neither low bit and selects the direct mode instead.
	const uint32_t w = m_grabspec.word[0];
	if (w == 0 || (w & 3))
		m_selectormode = this;
	else
		m_directmode = 1;
}

void grabber_phoenix::set_slave_grabimpl(grabber_phoenix *slave)
{
	if (!slave)
		return;
	// The link is made twice, between the channels and between the grabbers. A null slave leaves
	// an existing link in place.
	m_channel->set_slave_myPHX(slave->m_channel);
	m_slave = slave;
}

int grabber_phoenix::has_2nd_channel()
{
	return is_channel_master() && m_channel->has_2nd_channel() ? 1 : 0;
}

int grabber_phoenix::get_countofchannel()
{
	return m_channel->get_countofchannel();
}

int grabber_phoenix::is_necessary_firmwareupdate()
{
	// A mismatch counts only for CoaXPress boards, and the "ignore.firmwaremismatch" setting
	// silences it.
	if (!m_channel->is_interface_coax() || m_ignore_firmwaremismatch)
		return 0;
	return m_channel->is_firmware_mismatch();
}

int grabber_phoenix::get_systemalive(int &value)
{
	int connected = 0;
	if (!m_channel->get_camera_connect_status(connected))
		return graberr::notsupport;
	// 2 means a camera is connected, 1 that none is. When the status cannot be read, value is left
	// unchanged.
	value = connected ? 2 : 1;
	return 1;
}

int grabber_phoenix::getstring(int id, char *buffer, int bytes)
{
	const bool coax = m_channel->is_interface_coax() != 0;
	const char *text;
	switch (id) {
	case 0x4000001:
		text = m_channel->get_identifier();
		break;
	case 0x4000101:
		text = m_channel->get_modelname();
		break;
	case 0x4000102:
		if (!buffer || bytes <= 0)
			return 0;
		// Written straight into the caller's buffer; the answer is the length without the
		// terminator, which copy_string would count.
		m_channel->getportname(buffer, bytes);
		return (int)strlen(buffer);
	case 0x4000103:
		text = coax ? m_channel->get_cxpbootstrap_device_vendorname() : "ActiveSilicon";
		break;
	case 0x4000104:
		if (!coax)
			return grabimpl::getstring(id, buffer, bytes);
		text = m_channel->get_cxpbootstrap_device_modelname();
		break;
	case 0x4000105:
		if (!coax)
			return grabimpl::getstring(id, buffer, bytes);
		text = m_channel->get_cxpbootstrap_device_version();
		break;
	case 0x4000106:
		// open fills the channel's own text. Before that, the module-wide text is used, and it is
		// read from the driver only while it is still empty.
		if (m_driver_text[0]) {
			text = m_driver_text;
		} else {
			if (!g_cbDriverVersion[0])
				m_channel->get_driver_version(g_cbDriverVersion, sizeof(g_cbDriverVersion));
			text = g_cbDriverVersion;
		}
		break;
	case 0x4000107:
		text = g_cbFgModuleVersion;
		break;
	default:
		return grabimpl::getstring(id, buffer, bytes);
	}
	return copy_string(text, buffer, bytes);
}

int grabber_phoenix::setget_feature(_GRAB_FEATURE &value)
{
	PHXFEATURE f;
	static_assert(sizeof(PHXFEATURE) <= sizeof(_GRAB_FEATURE), "the feature record fits");
	memcpy(&f, &value, sizeof(f));
	// 0x100 writes, 0x200 reads and 0x300 writes and then reads back. A control word of 0x00300300
	// is such a write and read, with value type 0x30.
	const uint32_t mode = f.control & 0xFF00;
	if (mode != 0x100 && mode != 0x200 && mode != 0x300)
		return ERR_FAILIOACCESS;
	const char *name = f.name;
	size_t run = 0;
	// Only the name's first word counts, so "abc def" looks up "abc". A null or blank name leaves
	// run at 0, which skips the search and ends as invalidparam.
	while (name && name[run] && !isspace((unsigned char)name[run]))
		run++;
	const PHXDICT *entry = nullptr;
	for (const PHXDICT *d = dicts; run && d->length; d++) {
		// Lengths must be equal, so the start of a longer name does not match; case is ignored. An
		// entry of length 0 ends the table.
		if ((size_t)d->length == run && strncasecmp(d->name, name, run) == 0) {
			entry = d;
			break;
		}
	}
	// Pointers, handlers and texts do not pass through a 32-bit value.
	if (!entry || entry->notvalue)
		return graberr::invalidparam;
	if ((f.control >> 16 & 0xFF) != 0x30)
		return graberr::invalidargument;
	if ((mode & 0x100) && !m_channel->phx_parameterset(entry->param, (uint32_t)f.value, 0))
		return ERR_FAILIOACCESS;
	if (mode & 0x200) {
		uint32_t got = 0;
		if (!m_channel->phx_parameterget(entry->param, &got))
			return ERR_FAILIOACCESS;
		f.value = (int32_t)got;
		// Only a read changes the caller's record; after a plain write it stays as it was.
		memcpy(&value, &f, sizeof(f));
	}
	return 1;
}

int grabber_phoenix::support_lutinfo(int &value)
{
	value = 16;
	return 1;
}

int grabber_phoenix::set_lutparam(GRAB_LUTPARAM &value)
{
	const int r = grabimpl::set_lutparam(value);
	if (r < 0)
		return r;
	// An error from the base class has already returned, leaving the channel's table alone.
	// Negative flags hand m_lut to the channel, which needs a table to be present; any other flags
	// hand it null.
	if (value.flags < 0) {
		if (!m_lut)
			return graberr::invalidparam;
		m_channel->set_luttable(m_lut);
	} else {
		m_channel->set_luttable(nullptr);
	}
	return r;
}

int grabber_phoenix::enable_shared_commport(uint32_t)
{
	return graberr::notimplement;
}
