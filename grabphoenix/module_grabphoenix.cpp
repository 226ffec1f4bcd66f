// Initialisation and uninitialisation of libgrabphoenix and its module-level
// answers.
#include "module_grabphoenix.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "PHXAPI.h"
#include "firmwareupdate.h"
#include "grabber_phoenix.h"
#include "grabphoenix_globals.h"
#include "myPHX.h"
#include "qMisc.h"
#include "qRegistry.h"

module_grab *theModuleGrabPhoenix = nullptr;

namespace {

const char SECTION[] = "grabphoenix.conf";
constexpr int32_t ERR_NOGRABBER = (int32_t)0x80000207;
constexpr int32_t ERR_NEEDSFIRMWAREUPDATE = (int32_t)0x80001002;

} // namespace

module_grabphoenix::module_grabphoenix()
{
	theModuleGrabPhoenix = this;
}

module_grabphoenix::~module_grabphoenix()
{
	// The call resolves to this class's own uninitialize, so the grabbers close and the log
	// finishes while the members still exist.
	uninitialize();
	if (theModuleGrabPhoenix == this)
		theModuleGrabPhoenix = nullptr;
}

void module_grabphoenix::on_dllprocessattach()
{
}

const char *module_grabphoenix::get_fgmodule_version() const
{
	return g_cbFgModuleVersion;
}

char *module_grabphoenix::get_filepath(char *buffer, int size, const char *name) const
{
	if (m_configfolder.empty())
		return _get_filepath(buffer, size, name);
	if (!buffer || size <= 0)
		return nullptr;
	// snprintf returns the length it wanted, so a result equal to `size` already means the end was
	// cut: the buffer is emptied and null returned.
	if (snprintf(buffer, (size_t)size, "%s%s", m_configfolder.c_str(), name ? name : "") >= size) {
		buffer[0] = 0;
		return nullptr;
	}
	return buffer;
}

// The cast holds because initialize adds only grabber_phoenix objects.
grabber_phoenix *module_grabphoenix::get_phxgrabber(int index) const
{
	return static_cast<grabber_phoenix *>(get_grabber(index));
}

_graberr module_grabphoenix::initialize(const _grabmsg_init &init)
{
	// A second initialise while grabbers exist changes nothing: the camera
	// module's handles stay valid.
	if (get_grabbercount() > 0)
		return 1;
	module_grab::initialize(init);

	// The board configuration lies in the configuration folder, which may
	// be as long as a path can be; a path that does not fit is refused
	// rather than cut to another file.
	char configdir[PHX_CONFIGPATHBYTES] = "";
	const bool fits = get_filepath(configdir, sizeof(configdir), "") != nullptr &&
			  snprintf(g_szConfigFile, sizeof(g_szConfigFile), "%saslphx/tarnoweli_zelo.pcf", configdir) <
				  (int)sizeof(g_szConfigFile);
	if (!fits) {
		g_szConfigFile[0] = 0;
		return ERR_NOGRABBER;
	}

	// The module's own section: the registry file the camera module named,
	// else the library's.
	qRegistry *reg = m_regpath[0] ? new qRegistry(m_regpath, 0) : new qRegistry(0);
	// A registry file named by the camera module is read with a null section; the library's own is
	// read under SECTION.
	const char *section = m_regpath[0] ? nullptr : SECTION;
	const int enable = reg->getLong(section, "phxlog.enable", 0);
	if (enable != 0) {
		char output[261] = "";
		reg->getString(section, "phxlog.output", output, 260, nullptr);
		char path[261] = "";
		qMisc::expand_environment_strings(output, path, 260);
		if (!m_phxlog.is_valid()) {
			unlink(path);
			// The upper 16 bits of phxlog.enable give the cache size and the whole value only
			// switches the log on: 0x00400001 asks for a cache of 64, while 1 leaves the cache
			// alone.
			if ((unsigned)enable >> 16)
				m_phxlog.use_cache((int)((unsigned)enable >> 16));
			m_phxlog.start(path, "%s", "start libgrabphoenix.so");
		}
		m_phxlog.setup_overwrite_message("--- overwrite cache ---\r\n", 25);
	}
	delete reg;

	snprintf(myPHX::szConfigFile, sizeof(myPHX::szConfigFile), "%s", g_szConfigFile);
	if (!phxapi().is_loaded() && !phxapi().load())
		return ERR_NOGRABBER;
	int n = myPHX::preinitialize();

	// The check runs before any grabber is made, so one mismatched channel stops the whole module
	// and leaves no grabber to undo.
	for (int i = 0; i < n; i++) {
		if (g_myPHX[i].is_firmware_mismatch()) {
			launch_firmwareupdate(configdir);
			return ERR_NEEDSFIRMWAREUPDATE;
		}
	}
	if (n == 0)
		return ERR_NOGRABBER;

	// `n` is the number of grabbers still aimed for, not an index limit: `i` walks the whole table
	// because slave channels are skipped. A master that fails lowers it, so with n = 4 and one
	// failure the loop ends at 3 grabbers or at the table's end.
	for (int i = 0; i < g_n_myPHX && get_grabbercount() < n && get_grabbercount() < MAXGRABBERS; i++) {
		myPHX *channel = myPHX::get_handle(i);
		if (!channel || channel->is_slave_channel())
			continue;
		grabber_phoenix *g = new grabber_phoenix(channel);
		if (init.flags & GRABINIT_SELECTOR)
			g->enable_selectormode(1);
		if (!g->initialize(m_regpath, 1)) {
			delete g;
			n--;
			continue;
		}
		add_grabber(g);
		// The limit is tested again between master and slave: a master that takes the eighth place
		// goes without its slave's grabber.
		if (get_grabbercount() >= MAXGRABBERS)
			break;
		myPHX *slavechannel = channel->get_slave_myPHX();
		if (!slavechannel)
			continue;
		grabber_phoenix *slave = new grabber_phoenix(slavechannel);
		// A slave that fails costs only itself: its master is already in the list and stays. The
		// two are linked after this succeeds, so a master never points at a deleted grabber.
		if (!slave->initialize(m_regpath, 0)) {
			delete slave;
			continue;
		}
		slave->m_slavetype = 1;
		g->set_slave_grabimpl(slave);
		add_grabber(slave);
	}
	if (get_grabbercount() == 0)
		return ERR_NOGRABBER;
	myPHX::enable_abortcontrol(m_regpath);
	return 1;
}

// The order matters: grabbers close, then are deleted, and the log finishes last so that the lines
// written while closing still reach it.
_graberr module_grabphoenix::uninitialize()
{
	// Each grabber closes its channel before its buffers go.
	for (int i = 0; i < get_grabbercount(); i++)
		get_phxgrabber(i)->uninitialize();
	delete_grabbers();
	if (m_phxlog.is_valid())
		m_phxlog.finish();
	return 1;
}

_graberr module_grabphoenix::get_grabberhandle(_grabmsg_hgrab &message)
{
	const _graberr r = module_grab::get_grabberhandle(message);
	return r < 0 ? r : 32;
}
