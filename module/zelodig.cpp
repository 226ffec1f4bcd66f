// The camera module object: initialisation, grabber modules, discovery and
// the device table.
#include "zelodig.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

#include "grabbase3.h"
#include "qArgumentA.h"
#include "qMisc.h"
#include "qRegistry.h"
#include "qThread_querycamera.h"
#include "zelobase.h"
#include "zelodig_view.h"
#include "zeloerr.h"
#include "zeloinitoption.h"
#include "zelowait.h"

#if defined(ZELO_HAVE_IMAGING)
#include "intelipp.h"
#include "streamcopy.h"
#endif

// This library's handle and the C++ runtime's exit registration, which ties
// a handler to the library that registers it.
extern "C" void *__dso_handle;
// Brings a camera module up and takes it down. Pre-initialisation settles the registry path and
// the grabber mode and tries to load one grabber module early; initialisation loads the others
// from the registry sections, collects their grabbers and queries them for cameras to fill the
// device table. Loaders sit in a linked list, while m_grabbers, m_grabregpaths, m_grabindexes and
// m_sharedports are parallel arrays under one index. Initialisation reads the registry path that
// pre-initialisation stored, so it has to come second. Uninitialising ends the devices first and
// leaves a flag that makes the next pre-initialisation reset counts and modes.
extern "C" int __cxa_atexit(void (*)(void *), void *, void *);

namespace {

// Copies src into dst when it fits; otherwise dst stays empty and the
// answer is false.
bool copy_bounded(char *dst, size_t size, const char *src)
{
	// size includes the terminating zero: a 260-byte buffer takes at most 259 characters.
	if (src == nullptr || strlen(src) >= size) {
		dst[0] = '\0';
		return false;
	}
	strcpy(dst, src);
	return true;
}

/*
 * At exit the grabber modules' static objects go before this module's own,
 * since they were loaded later: without an uninitialise, the devices would
 * lose their grabbers while their copy threads still call into them. A
 * handler registered once the grabber modules are loaded runs before
 * theirs and ends the devices first, as this module's destructor would
 * (that destructor, and unloading, then find nothing left). Each
 * initialisation loads the grabber modules anew, so each registers one.
 */
void end_devices_before_grabber_modules(void *)
{
	if (theModuleZELO != nullptr)
		theModuleZELO->uninitialize(1);
}

const char *base_name(const char *path)
{
	// "/a/b/libx.so" gives "libx.so"; a path without a slash is the name itself, and one that ends
	// in a slash gives an empty name.
	const char *slash = strrchr(path, '/');
	return slash != nullptr ? slash + 1 : path;
}

// The grabber module that pre-initialisation loads has its section in the
// module registry like every other; nothing is read from the working folder.
const char kPreinitSection[] = "1394OHCI.conf";

// Accepts the section with or without its ".conf" ending, in any letter case.
bool is_preinit_section(const char *name)
{
	return strcasecmp(name, kPreinitSection) == 0 || strcasecmp(name, "1394OHCI") == 0;
}

} // namespace

// m_firmwarestate starts at 1, the one value with which _load_fgdll loads anything.
module_zelodig::module_zelodig()
	: m_loaders(nullptr), m_preinitloader(nullptr), m_firmwarestate(1), m_grabbercount(0),
	  m_grabregpaths(nullptr), m_grabindexes(nullptr), m_grabbers(nullptr), m_sharedports(nullptr),
	  m_grabbermode(0), m_preinitmarker(0), m_threadprotection_off(0), m_uninitialised(0), m_apilevel(3200),
	  m_proxy(nullptr)
{
	m_modulepath[0] = '\0';
	m_regpath[0] = '\0';
	set_module_filename("zelodig.dll");
	register_view_propertytable();
	// Before this constructor ends, so that the wait state outlives the
	// devices deleted by the destructor below.
	ZELOWAIT::setup_process_state();
}

// The proxy is deleted here and not in uninitialize, which can run several times during the life
// of the module.
module_zelodig::~module_zelodig()
{
	uninitialize(1);
	delete m_proxy;
	m_proxy = nullptr;
}

void module_zelodig::on_dllprocessattach(const char *path)
{
	if (path == nullptr)
		return;
	// A path that does not fit is not kept: no grabber module is then
	// loaded, rather than one from a cut directory.
	copy_bounded(m_modulepath, sizeof m_modulepath, path);

	char target[256];
	memset(target, 0, sizeof target);
	ssize_t got = readlink(path, target, sizeof target - 1);
	if (got < 0)
		got = 0;
	target[got] = '\0';

	int counters[4] = { 0, 0, 0, 0 };
	size_t n = strlen(base_name(path));
	// The version is what follows the link's own name in the target: for libx.so pointing to
	// libx.so.4.1.22.3, n is 7, target[7] is the dot, and the scan from index 8 gives 4, 1, 22 and
	// 3.
	if (n < (size_t)got && target[n] != '\0') {
		int i = 0;
		// A character that is no digit moves on to the next counter; the test i <= 3 ends the scan
		// before a fifth group could write past the array.
		for (const char *p = target + n + 1; *p != '\0' && i <= 3; p++) {
			if (*p >= '0' && *p <= '9') {
				// The largest value that still grows is 99999999, which becomes at most 999999999
				// and fits an int; further digits are dropped.
				if (counters[i] < 100000000)
					counters[i] = counters[i] * 10 + (*p - '0');
			} else {
				i++;
			}
		}
	}
	char version[64];
	snprintf(version, sizeof version, "%d.%d.%d.%d", counters[0], counters[1], counters[2], counters[3]);
	set_zelodig_version(version);
}

// ---------------------------------------------------------------------------
// Grabber modules

int module_zelodig::in_list(const dllgrab *loader) const
{
	for (dllgrab *l = m_loaders; l != nullptr; l = l->m_nextgrab) {
		if (l == loader)
			return 1;
	}
	return 0;
}

// Appending at the tail keeps the load order, which later decides the order of the grabbers.
// _load_fgdll hands back a listed loader when two sections name the same library; without the
// in_list test, clearing its m_nextgrab would cut off the rest of the list.
void module_zelodig::append(dllgrab *loader)
{
	if (loader == nullptr || in_list(loader))
		return;
	loader->m_nextgrab = nullptr;
	dllgrab **tail = &m_loaders;
	while (*tail != nullptr)
		tail = &(*tail)->m_nextgrab;
	*tail = loader;
}

// Reads one registry section, splits its path into library name and entry point, and leaves the
// loading to _load_fgdll. opt comes by value, so what is filled in here does not reach the
// caller's next section. Null covers a disabled, incomplete or refused section as well as a failed
// load.
dllgrab *module_zelodig::load_dllgrab(qRegistry &reg, const char *section, dllgrab_loadoption opt)
{
	if (section == nullptr)
		return nullptr;
	if (reg.getLong(section, "disable", 0) != 0)
		return nullptr;
	char path[260];
	memset(path, 0, sizeof path);
	int len = reg.getString(section, "path", path, sizeof path, nullptr);
	// A text of 259 characters fills the buffer and cannot be told from a cut one, so 258 is the
	// longest path taken.
	if (len <= 0 || len >= (int)sizeof path - 1 || path[0] == '\0')
		return nullptr;
	char expanded[260];
	memset(expanded, 0, sizeof expanded);
	int r = qMisc::expand_environment_strings(path, expanded, sizeof expanded);
	if (r <= 0 || expanded[0] == '\0' || strlen(expanded) >= sizeof expanded - 1)
		return nullptr;

	const char *entry = "grabproc";
	// "libgrabx.so@myproc" loads libgrabx.so with the entry point myproc; without an "@" the entry
	// point is grabproc.
	char *at = strchr(expanded, '@');
	if (at != nullptr) {
		*at = '\0';
		entry = at + 1;
		// The platform looks symbols up by name only.
		if (*entry == '\0' || (*entry >= '0' && *entry <= '9'))
			return nullptr;
	}
	const char *basename = base_name(expanded);
	// Pre-initialisation leaves by_initialize at 0, so this module can only come in through the
	// enumeration.
	if (opt.by_initialize == 0 && strcasecmp(basename, "grabdisk.dll") == 0)
		return nullptr;

	const char *base = reg.get_path();
	if (base == nullptr)
		base = "";
	size_t blen = strlen(base);
	std::string sectionpath = base;
	// The registry path may end in a slash or not: "/a/modules" and "/a/modules/" both give
	// "/a/modules/gige.conf" for section "gige.conf".
	if (blen == 0 || base[blen - 1] != '/')
		sectionpath += "/";
	sectionpath += section;
	if (sectionpath.size() >= 260)
		return nullptr;
	if (strcasecmp(section, "zelodig.conf") == 0)
		return nullptr;

	// "load.at" named a folder made current during the load; the library is
	// loaded by its absolute path instead, so the process-wide working
	// folder is never changed.
	int level = reg.getLong(section, "enable.property2", g_minimum_support_apiver);
	// A 0 in the section stands only when the root key disable.property2 is set as well; otherwise
	// the minimum version replaces it.
	if (level == 0 && reg.getLong(nullptr, "disable.property2", 0) == 0)
		level = g_minimum_support_apiver;
	opt.selector = m_grabbermode == 2 ? 1 : 0;
	opt.property_apilevel = level;
	opt.guidflags = g_zeloinitoption.guidflags;
	opt.optionwords = g_zeloinitoption.get_optionarray();
	return _load_fgdll(basename, entry, sectionpath.c_str(), opt);
}

// Answers a loader that is already listed, the pre-initialised one, or a newly loaded and
// initialised one, in that order. The caller has to list or keep the result, since nothing here
// holds on to a new loader.
dllgrab *module_zelodig::_load_fgdll(const char *basename, const char *entry, const char *sectionpath,
				     const dllgrab_loadoption &opt)
{
	// Once a module has asked for a firmware update, no further module is loaded.
	if (m_firmwarestate != 1)
		return nullptr;
	// The file name must hold the grabber-module prefix "libgrab": its
	// fourth to seventh characters are overwritten, so a shorter name is
	// refused.
	if (basename == nullptr || strlen(basename) < 7 || m_modulepath[0] == '\0')
		return nullptr;
	const char *slash = strrchr(m_modulepath, '/');
	std::string libpath = slash != nullptr ? std::string(m_modulepath, (size_t)(slash - m_modulepath) + 1) : "";
	size_t nameat = libpath.size();
	libpath += basename;
	// The folder is that of this library, not one named in the section: with
	// /opt/lib/libzelodig.so as module path, "libGRABx.so" becomes /opt/lib/libgrabx.so.
	libpath.replace(nameat + 3, 4, "grab");
	if (libpath.size() >= 260)
		return nullptr;
	std::string filename = libpath.substr(nameat);

	// Loaders are told apart by full library path alone. When a second section names the same
	// library, its entry point and section path are not used.
	for (dllgrab *l = m_loaders; l != nullptr; l = l->m_nextgrab) {
		if (strcmp(l->get_librarypath(), libpath.c_str()) == 0)
			return l;
	}
	if (m_preinitloader != nullptr && strcmp(m_preinitloader->get_librarypath(), libpath.c_str()) == 0) {
		// The caller lists the loader: it leaves the pre-initialisation
		// slot, so that one owner unloads and deletes it.
		dllgrab *loader = m_preinitloader;
		m_preinitloader = nullptr;
		return loader;
	}

	dllgrab *loader = new dllgrab(libpath.c_str());
	if (!loader->load(entry)) {
		delete loader;
		return nullptr;
	}
	std::string permodule;
	bool has_permodule = false;
	if (opt.argtext != nullptr) {
		// The argument text can hold an argument named after the library file, whose value goes to
		// this module only. It is copied because args ends with this block, and the flag keeps an
		// empty value apart from a missing one.
		qArgumentA args;
		args.add_source(opt.argtext);
		const char *v = args.get(filename.c_str());
		if (v != nullptr) {
			permodule = v;
			has_permodule = true;
		}
	}
	// Level 1 counts as supported but not new, 305 and above as both, and 0 or 304 as neither.
	loader->m_apiflag_new = opt.property_apilevel > 304;
	loader->m_apiflag_supported = opt.property_apilevel == 1 || opt.property_apilevel > 304;

	int32_t err = 0;
	if (loader->initialize(err, sectionpath, opt, has_permodule ? permodule.c_str() : nullptr))
		return loader;
	loader->unload(0);
	delete loader;
	// Other failures only lose this one module. This one is remembered, stops further loading and
	// becomes the answer of _initialize when there are no devices.
	if (err == ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE)
		m_firmwarestate = ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE;
	return nullptr;
}

// Walks the registry sections and lists each module that loads. A failing section is passed over,
// so the list can stay empty, which _initialize answers with ZELOERR_NOMODULE.
void module_zelodig::enumerate_grabbermodules(const char *argtext, const int32_t *options)
{
	qRegistry reg(m_regpath, 0);
	dllgrab_loadoption opt;
	memset(&opt, 0, sizeof opt);
	opt.by_initialize = 1;
	opt.guidflags = g_zeloinitoption.guidflags;
	opt.argtext = argtext;
	opt.optionwords = options;

	char name[256];
	bool gige2 = false;
	char gige2name[256] = "";
	for (int ok = reg.findfirst("", name, sizeof name); ok; ok = reg.findnext(name, sizeof name)) {
		name[sizeof name - 1] = '\0';
		if (is_preinit_section(name)) {
			// The loader moves from its slot into the list, at the place its section has in the
			// registry; left in both, it would be unloaded and deleted twice. With an empty slot
			// the section is skipped, not loaded late.
			if (m_preinitloader != nullptr) {
				append(m_preinitloader);
				m_preinitloader = nullptr;
			}
			continue;
		}
		if (strcasecmp(name, "gige2") == 0) {
			gige2 = true;
			snprintf(gige2name, sizeof gige2name, "%s", name);
			continue;
		}
		if (strchr(name, '~') != nullptr)
			continue;
		dllgrab *loader = load_dllgrab(reg, name, opt);
		if (loader != nullptr)
			append(loader);
	}
	// This section waits until the others are done, so a module it newly loads stands last in the
	// list and its grabbers get the highest indexes.
	if (gige2) {
		dllgrab *loader = load_dllgrab(reg, gige2name, opt);
		if (loader != nullptr)
			append(loader);
	}
}

// Asks the listed modules for their grabbers and fills the parallel arrays. The counts are kept
// per loader in list order, so the second walk steps li along with the list.
int32_t module_zelodig::collect_grabbers()
{
	std::vector<int> counts;
	int sum = 0;
	for (dllgrab *l = m_loaders; l != nullptr; l = l->m_nextgrab) {
		int c = l->getgrabbercount();
		counts.push_back(c);
		// A negative count adds nothing, and one that would lift the sum above 65536 is left out:
		// modules answering 2, -1 and 3 give 5.
		if (c > 0 && sum <= 0x10000 - c)
			sum += c;
	}
	if (m_grabbercount == 0)
		m_grabbercount = sum;
	if (m_grabbercount <= 0) {
		m_grabbercount = 0;
		return ZELOERR_NOGRABBER;
	}
	int n = m_grabbercount;
	// The empty parentheses zero the arrays, and this matters: a grabber without a handle is
	// passed over and the next one moves up. With 5 counted and one failing, slots 0 to 3 are
	// filled and slot 4 stays null, so code that walks m_grabbers has to test for null.
	m_grabregpaths = new const char *[n]();
	m_grabindexes = new int32_t[n]();
	m_grabbers = new grabbase3 *[n]();
	m_sharedports = new sharedports[n]();
	int k = 0;
	size_t li = 0;
	for (dllgrab *l = m_loaders; l != nullptr && k < n; l = l->m_nextgrab, li++) {
		for (int index = 0; index < counts[li] && k < n; index++) {
			grabbase3 *g = nullptr;
			if (!l->getgrabberhandle(index, g) || g == nullptr)
				continue;
			m_grabbers[k] = g;
			m_grabregpaths[k] = l->get_regpath();
			m_grabindexes[k] = index;
			k++;
		}
	}
	return 1;
}

// ---------------------------------------------------------------------------
// Pre-initialisation and initialisation

void module_zelodig::cleanup_preinit()
{
	m_preinitmarker = 0;
}

// Errors come from the options and the registry path only; a grabber module that does not load
// still gives 1.
int32_t module_zelodig::_preinitialize(const char *argtext, _ZELOAPI_INITOPTION *block)
{
	// What the last run left is cleared here, not in uninitialize. The proxy is not touched, so
	// the same object serves the next run.
	if (m_uninitialised) {
		m_grabbercount = 0;
		delete[] m_devices;
		m_devices = nullptr;
		m_devicecount = 0;
		m_grabbermode = 0;
		m_regpath[0] = '\0';
		m_preinitmarker = 0;
		set_module_filename("zelodig.dll");
		m_apilevel = 3200;
		m_uninitialised = 0;
	}

	int grabberword = 0;
	const char *path = "";
	if (block != nullptr) {
		int32_t err = g_zeloinitoption.setinitoption(block->regpath, block->init, grabberword);
		if (err < 0)
			return err;
		path = g_zeloinitoption.regpath;
	} else if (argtext != nullptr) {
		g_zeloinitoption.setargA(argtext);
		path = g_zeloinitoption.regpath;
	}
	g_zeloinitoption.get_minimum_support_apiver(g_minimum_support_apiver);
	// A call with neither block nor text also ends here, as path is then still the empty string.
	if (path[0] == '\0')
		return ZELOERR_UNREACH;

	char stem[300];
	memset(stem, 0, sizeof stem);
	// When the path equals the one get_filepath gives for "modules/zelodig", the folder around it
	// becomes the registry path: "/a/modules/zelodig" leaves "/a/modules/", closing slash
	// included.
	if (get_filepath(stem, sizeof stem, "modules/zelodig") != nullptr && stem[0] != '\0' &&
	    strcasecmp(path, stem) == 0) {
		char *slash = strrchr(stem, '/');
		if (slash != nullptr)
			slash[1] = '\0';
		if (!copy_bounded(m_regpath, sizeof m_regpath, stem))
			return ZELOERR_UNREACH;
	} else if (!copy_bounded(m_regpath, sizeof m_regpath, path)) {
		return ZELOERR_UNREACH;
	}

	qRegistry reg(m_regpath, 0);
	g_zeloinitoption.set_enable_multiview(reg.getLong(nullptr, "enable.multiview", 0));
	g_zeloinitoption.set_disable_multiview(reg.getLong(nullptr, "disable.multiview", 0));
#if defined(ZELO_HAVE_IMAGING)
	// Bytes from which this library's frame copies stream past the cache
	// (each grabber module reads the same key from its own section).
	char streaming[64] = "";
	reg.getString(nullptr, "copy.streaming.threshold", streaming, sizeof(streaming), "");
	streamcopy_set_threshold_text(streaming);
#endif

	// The mode is read once for each initialisation. Further pre-initialisations leave it alone
	// until _initialize or uninitialize clears the marker.
	if (!m_preinitmarker) {
		m_grabbermode = 0;
		m_threadprotection_off = 0;
		if (block != nullptr) {
			// Both forms lead to the same modes: 0xFE0001 or GRABBER with DIRECT gives 1, 0xFE0002
			// or SELECTOR gives 2, and anything else stays 0.
			if (grabberword == 0xFE0001)
				m_grabbermode = 1;
			else if (grabberword == 0xFE0002)
				m_grabbermode = 2;
		} else if (argtext != nullptr) {
			qArgumentA args;
			args.add_source(argtext);
			const char *v = args.get("GRABBER");
			if (v != nullptr && strcasecmp(v, "DIRECT") == 0)
				m_grabbermode = 1;
			else if (v != nullptr && strcasecmp(v, "SELECTOR") == 0)
				m_grabbermode = 2;
			if (args.get("disable.threadprotection_lockdata") != nullptr)
				m_threadprotection_off = 1;
		}
		m_preinitmarker = 1;
	}

	// A loader from an earlier call is kept; after a failed load the slot is still null, so the
	// next call tries again.
	if (m_preinitloader == nullptr) {
		dllgrab_loadoption opt;
		memset(&opt, 0, sizeof opt);
		opt.by_preinitialize = 1;
		opt.argtext = argtext;
		opt.flags = m_threadprotection_off ? 1 : 0;
		m_preinitloader = load_dllgrab(reg, kPreinitSection, opt);
	}
	return 1;
}

// Queries in two passes, channel masters first and second connectors after them, with one thread
// object for each grabber and, in selector mode, one for each shared port. Each pass starts its
// queries before it asks for the first result, so that they can run side by side.
int32_t module_zelodig::discover(const char *argtext, const int32_t *options)
{
	const int n = m_grabbercount;
	const bool selector = m_grabbermode == 2;
	qRegistry reg(m_regpath, 0);

	int portsum = 0;
	if (selector) {
		for (int i = 0; i < n; i++) {
			grabbase3 *g = m_grabbers[i];
			if (g == nullptr)
				continue;
			int c = g->get_countofsharedcomm();
			// A count outside 1 to 256 leaves the entry at count 0, and the grabber is then
			// queried directly, like one without shared ports.
			if (c <= 0 || c > 256)
				continue;
			m_sharedports[i].ports = new grabbase3 *[c]();
			for (int j = 0; j < c; j++)
				m_sharedports[i].ports[j] = g->get_grabsharedcomm(j);
			m_sharedports[i].count = c;
			portsum += c;
		}
	}

	int timeout = reg.getLong(nullptr, "initialize.inquiry.timeout", 300);
	std::vector<qThread_querycamera *> own(n), portthreads(portsum);
	for (auto &t : own)
		t = new qThread_querycamera(argtext, options, timeout);
	for (auto &t : portthreads)
		t = new qThread_querycamera(argtext, options, timeout);
	std::vector<bool> started(n, false);

	// First pass: the grabbers that are channel masters.
	int next = 0;
	for (int i = 0; i < n; i++) {
		grabbase3 *g = m_grabbers[i];
		if (g == nullptr || !g->is_channel_master())
			continue;
		if (selector && m_sharedports[i].count > 0) {
			for (int j = 0; j < m_sharedports[i].count; j++) {
				// next moves on even for a port that is skipped below. The result loop walks the
				// same masters and ports and relies on meeting the same thread objects.
				qThread_querycamera *t = portthreads[next++];
				grabbase3 *port = m_sharedports[i].ports[j];
				if (port == nullptr) {
					t->start_query_camera(m_grabregpaths[i], m_grabindexes[i], g, nullptr);
					continue;
				}
				char id[65];
				memset(id, 0, sizeof id);
				port->getstring(0x04000102, id, 64);
				if (strchr(id, ':') != nullptr)
					continue;
				t->start_query_camera(m_grabregpaths[i], m_grabindexes[i], g, port);
			}
		} else {
			own[i]->start_query_camera(m_grabregpaths[i], m_grabindexes[i], g, nullptr);
			started[i] = true;
		}
	}
	int sum = 0;
	next = 0;
	for (int i = 0; i < n; i++) {
		grabbase3 *g = m_grabbers[i];
		if (g == nullptr || !g->is_channel_master())
			continue;
		if (selector && m_sharedports[i].count > 0) {
			for (int j = 0; j < m_sharedports[i].count; j++)
				sum += portthreads[next++]->result_query_camera();
		} else if (own[i]->result_query_camera()) {
			sum++;
			own[i]->get_view();
		}
	}

	// Second pass: second connectors.
	int mask = reg.getLong(nullptr, "disable.connector2", 0) != 0 ? 6 : 15;
	std::vector<int> second;
	for (int i = 0; i < n; i++) {
		grabbase3 *g = m_grabbers[i];
		if (g == nullptr || started[i])
			continue;
		// Mask 6 drops the slave types that have only bits 1 or 8: type 1 passes mask 15 but not
		// 6, type 2 passes both. initializeslave stands last, so it runs only for a wanted type on
		// a free channel.
		if ((g->get_slave_type() & mask) && g->is_channel_free() && g->initializeslave() >= 0) {
			own[i]->start_query_camera(m_grabregpaths[i], m_grabindexes[i], g, nullptr);
			started[i] = true;
			second.push_back(i);
		}
	}
	for (int i : second)
		sum += own[i]->result_query_camera();

	if (sum > 0) {
		// sum counts the successful queries and is the capacity of the table; m_devicecount then
		// counts the devices really taken. A device beyond the capacity is deleted instead of
		// stored.
		m_devices = new zelobase *[sum]();
		m_devicecount = 0;
		for (int i = 0; i < n; i++) {
			zelobase *device = own[i]->get_zelobase(0);
			if (device != nullptr) {
				device->set_xml(nullptr);
				if (m_devicecount < sum)
					m_devices[m_devicecount++] = device;
				else
					delete device;
			}
			own[i]->result_query_camera();
		}
		for (int i = 0; i < m_devicecount; i++) {
			viewbase *vi = device_get_view(m_devices[i]);
			if (vi == nullptr)
				continue;
			view_set_apilevel(vi, m_apilevel);
			for (int j = 0; j < m_devicecount; j++) {
				viewbase *vj = device_get_view(m_devices[j]);
				if (j == i || vj == nullptr)
					continue;
				view_set_apilevel(vj, m_apilevel);
				// Views are matched by address. The relation is set from the side of device i
				// only; its partner gets its own when the outer loop reaches it, provided its view
				// names this one in turn.
				if (vj == view_get_partner(vi)) {
					m_devices[i]->set_relation(m_devices[j]);
					break;
				}
			}
		}
	}

	// Close the grabbers that found nothing.
	for (int i = 0; i < n; i++) {
		grabbase3 *g = m_grabbers[i];
		if (g == nullptr)
			continue;
		for (qThread_querycamera *t : own) {
			if (t->get_grabber() != g)
				continue;
			// The slot is nulled because uninitialize deletes whatever m_grabbers still holds.
			// This has to happen before the thread objects are deleted below, as they tell whether
			// a view was assigned.
			if (!t->is_view_assigned()) {
				g->close(1);
				delete g;
				m_grabbers[i] = nullptr;
			}
			break;
		}
	}
	for (auto *t : own)
		delete t;
	for (auto *t : portthreads)
		delete t;
	return 1;
}

void module_zelodig::apply_recording_alignment()
{
	qRegistry reg(m_regpath, 0);
	int nobuffering = reg.getLong("Settings", "inhibit.nobuffering", 0);
	// inhibit.nobuffering only changes the default: set to 1 without an alignment key it gives 0
	// and nothing is done, while an explicit 512 still applies.
	int alignment = reg.getLong("Settings", "zelorec.alignment", nobuffering == 0 ? 512 : 0);
	if (alignment != 512)
		return;
	proxy_set_recording_alignment(m_proxy, 512);
	for (int i = 0; i < m_devicecount; i++)
		view_set_recording_alignmentsize(device_get_view(m_devices[i]), 512);
}

// The block form works at API level 4000 and the text form at 3200; discover hands this level to
// the views. A firmware request skips collection and discovery.
int32_t module_zelodig::_initialize(const char *argtext, _ZELOAPI_INITOPTION *block)
{
	m_apilevel = block != nullptr ? 4000 : 3200;
#if defined(ZELO_HAVE_IMAGING)
	iipp_init();
#endif
	// Only the marker goes: the grabber mode stays for the loading below, and the next
	// pre-initialisation reads it anew.
	cleanup_preinit();

	// The option words come from the option object, which kept its own
	// copy; the text form passes its argument text instead.
	const int32_t *options = block != nullptr ? g_zeloinitoption.get_optionarray() : nullptr;
	const char *text = block != nullptr ? nullptr : argtext;
	enumerate_grabbermodules(text, options);

	if (m_firmwarestate != ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE) {
		if (m_loaders == nullptr)
			return ZELOERR_NOMODULE;
		// While the grabber arrays of an earlier initialisation still stand, discovery is skipped
		// and the present devices are kept.
		if (m_grabbers == nullptr) {
			int32_t err = collect_grabbers();
			if (err < 0)
				return err;
			discover(text, options);
		}
	}

	if (m_devicecount > 0) {
		// Tied to this library, as its static objects are: run at its
		// unload too, never after it.
		__cxa_atexit(end_devices_before_grabber_modules, nullptr, &__dso_handle);
		// A second initialisation keeps the proxy the front already holds.
		if (m_proxy == nullptr)
			m_proxy = new_module_proxy();
		if (block != nullptr)
			apply_recording_alignment();
		return 1;
	}
	delete_loaders(0);
	return m_firmwarestate == ZELOERR_FRAMEGRABBER_NEEDS_FIRMWAREUPDATE ? m_firmwarestate : ZELOERR_NOCAMERA;
}

// ---------------------------------------------------------------------------
// Uninitialisation

void module_zelodig::delete_devices()
{
	for (int i = 0; i < m_devicecount; i++) {
		if (m_devices[i] != nullptr) {
			// uninitialize calls this method first, so the devices close while grabbers and
			// grabber modules are still there.
			m_devices[i]->close(1);
			delete m_devices[i];
		}
	}
	delete[] m_devices;
	m_devices = nullptr;
	m_devicecount = 0;
}

void module_zelodig::delete_loaders(unsigned surprise)
{
	while (m_loaders != nullptr) {
		dllgrab *l = m_loaders;
		// The head moves on before the loader is deleted, since the link to the next one lies
		// inside it.
		m_loaders = l->m_nextgrab;
		l->m_nextgrab = nullptr;
		l->unload(surprise);
		delete l;
	}
}

void module_zelodig::delete_grabbers()
{
	if (m_sharedports != nullptr) {
		// Only the port arrays are freed here, not the grabbers they point to. Entries without
		// ports hold null, which delete[] accepts.
		int n = m_grabbercount;
		for (int i = 0; i < n; i++)
			delete[] m_sharedports[i].ports;
		delete[] m_sharedports;
		m_sharedports = nullptr;
	}
}

// Each step nulls what it frees, so a repeated call finds nothing to do. m_grabbercount keeps its
// value because the port arrays and the grabber array are both walked with it; the next
// _preinitialize sets it to 0.
int32_t module_zelodig::uninitialize(unsigned surprise)
{
	delete_devices();
	delete_grabbers();
	delete_loaders(surprise);
	if (m_preinitloader != nullptr) {
		m_preinitloader->unload(surprise);
		delete m_preinitloader;
		m_preinitloader = nullptr;
	}
	delete[] m_grabregpaths;
	m_grabregpaths = nullptr;
	delete[] m_grabindexes;
	m_grabindexes = nullptr;
	if (m_grabbers != nullptr) {
		for (int i = 0; i < m_grabbercount; i++)
			delete m_grabbers[i];
		delete[] m_grabbers;
		m_grabbers = nullptr;
	}
	// The proxy stays until the library goes: the front may still be on
	// its way into it with a wait call, which then finds its handle gone.
	cleanup_preinit();
	m_uninitialised = 1;
	return 1;
}

// ---------------------------------------------------------------------------
// Lookups

zelobase *module_zelodig::get_implobj_index(int index, int32_t &err)
{
	// err is written on failure only; on success it keeps what the caller put there.
	if (m_devices == nullptr || m_devicecount <= 0) {
		err = ZELOERR_NOCAMERA;
		return nullptr;
	}
	if (index < 0 || index >= m_devicecount) {
		err = ZELOERR_INVALIDPARAM;
		return nullptr;
	}
	return m_devices[index];
}

zelobase *module_zelodig::get_implobj_name(const char *name, int32_t &err)
{
	// A name without the prefix gives null and leaves err untouched, unlike a bad index.
	if (name == nullptr || strncasecmp(name, "ZELO", 4) != 0)
		return nullptr;
	// "ZELO2" gives 2, and plain "ZELO" gives 0, the first device, because strtol finds no digits.
	long index = strtol(name + 4, nullptr, 10);
	// A number that does not fit an int becomes -1, which the index lookup refuses; a bare cast
	// could turn 4294967296 into device 0.
	if (index < -0x7FFFFFFF || index > 0x7FFFFFFF)
		index = -1;
	return get_implobj_index((int)index, err);
}

zelobase *module_zelodig::get_zelobase(void *handle)
{
	// The handle is only compared as an address and not followed, so one that is not in the table
	// gives null.
	for (int i = 0; i < m_devicecount; i++) {
		if ((void *)m_devices[i] == handle)
			return m_devices[i];
	}
	return nullptr;
}

// Null until an initialisation has found a device; after that it outlasts uninitialize.
void *module_zelodig::get_hzeloproxy()
{
	return m_proxy;
}

int32_t module_zelodig::getproperty(int id, void *data, int bytes, int)
{
	if (id != 0xF0010)
		return ZELOERR_UNKNOWNPARAMID;
	if (data == nullptr || bytes < 4)
		return ZELOERR_INVALIDPARAM;
	int32_t count = m_devicecount;
	// Four bytes are written however large the buffer is, and memcpy lets it start at any address.
	memcpy(data, &count, sizeof count);
	return 1;
}

int32_t module_zelodig::setproperty(int, void *, int, int)
{
	return ZELOERR_UNKNOWNPARAMID;
}
