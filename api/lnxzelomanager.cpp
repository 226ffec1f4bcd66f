/*
 * Module registry and library loading: the section "zelodig" (and, for the
 * old interface, every other section file of the registry) names a module
 * library; it is opened, given its adapter and pre-initialised.
 */
#include "lnxzelomanager.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "modulefile.h"
#include "qArgumentA.h"
#include "qPushDirectory.h"
#include "qRegistry.h"
#include "zelodll210.h"
#include "zelodll220.h"
#include "zeloerr.h"
#include "zelolog.h"

namespace {

// The result points into path and lives only as long as it does; a path without a slash comes back
// whole.
const char *file_part(const char *path)
{
	const char *slash = strrchr(path, '/');
	return slash ? slash + 1 : path;
}

std::string format_error(ZELOERR code, const char *name)
{
	// The cast shows a negative code as eight hex digits, -1 as 0xFFFFFFFF, and snprintf cuts a
	// longer text at 511 characters.
	char text[512];
	snprintf(text, sizeof(text), "0x%08X: %s: %s", static_cast<unsigned>(code), name, zeloerr2text(code));
	return text;
}

/*
 * The library file of a section: "entry" (file@n with n > 0), else "path".
 * Any path the system takes fits; a value that does not fit is refused (no
 * library), never cut into the name of another file.
 */
std::string library_file(qRegistry &reg, const char *section, int &entrynumber)
{
	char value[PATH_MAX];
	entrynumber = 0;
	int got = reg.getString(section, "entry", value, sizeof(value), nullptr);
	if (got >= static_cast<int>(sizeof(value)))
		return std::string();
	if (got > 0) {
		// The trailing digits are walked over from the end. For "lib.so@2" the walk stops at 7,
		// value[6] is the '@', n is 2 and the first 6 characters, "lib.so", are the file. Without
		// digits, with "@0" or with nothing before the '@', "path" decides.
		size_t len = strlen(value);
		size_t digits = len;
		while (digits > 0 && value[digits - 1] >= '0' && value[digits - 1] <= '9')
			digits--;
		long n = digits < len ? strtol(value + digits, nullptr, 10) : 0;
		if (digits > 1 && value[digits - 1] == '@' && n > 0) {
			entrynumber = static_cast<int>(n);
			return std::string(value, digits - 1);
		}
	}
	got = reg.getString(section, "path", value, sizeof(value), nullptr);
	if (got <= 0 || got >= static_cast<int>(sizeof(value)))
		return std::string();
	return value;
}

int has_prefix_nocase(const char *text, const char *prefix)
{
	return strncasecmp(text, prefix, strlen(prefix)) == 0;
}

} /* namespace */

lnxzelomanager::lnxzelomanager()
{
	m_option |= 1;
}

char *lnxzelomanager::_get_filepath(char *dst, int size, const char *name)
{
	return get_filepath(dst, size, name);
}

int lnxzelomanager::loadlibraries(void *instance, const char *text, int pass)
{
	loadargs args = { instance, text, nullptr };
	return loadlibraries_common(args, pass);
}

int lnxzelomanager::loadlibraries(_ZELOAPI_INITOPTION block, int pass)
{
	loadargs args = { nullptr, nullptr, &block };
	return loadlibraries_common(args, pass);
}

// Settles the registry root first, then loads one fixed section in pass 0 or walks the section
// files in any other pass. The result is the manager's whole adapter count, not the number this
// pass added, so a later pass that loads nothing can still return more than 0.
int lnxzelomanager::loadlibraries_common(const loadargs &args, int pass)
{
	qRegistry reg(0);
	const char *base = reg.get_path();
	std::string root = base ? base : "";

	if (!args.block && args.text) {
		qArgumentA arg;
		arg.add_source(args.text);
		const char *regpath = arg.get("regpath");
		if (regpath) {
			// Copied into root because the argument parser goes out of scope with this block.
			root = regpath;
			reg.set_path(root.c_str());
		}
	}

	char current[256];
	current[0] = '\0';
	reg.getString(nullptr, "current", current, sizeof(current), "");
	current[sizeof(current) - 1] = '\0';
	if (current[0] && reg.getLong(nullptr, "current.disable", 0) == 0) {
		// The value is appended as it stands, with no separator put in: "/a/" and "b/" give
		// "/a/b/". Every section read after this comes from the new root.
		root += current;
		reg.set_path(root.c_str());
	}

	// Cleared by load_a_library once it has set an error of its own, so that the general "no
	// module" error below does not overwrite the more exact one.
	int report = 1;
	if (root.empty()) {
		/* Without a configuration directory there is no registry: never read sections from the working directory. */
	} else if (pass == 0) {
		load_a_library(root.c_str(), "zelodig", reg, args, report, 0);
	} else {
		/* Every other section file of the registry names a further module. */
		qRegistry walk(root.c_str(), 0);
		// The walk keeps its position in a registry object of its own, while load_a_library reads
		// values through reg between two steps.
		char name[260];
		int more = walk.findfirst(root.c_str(), name, sizeof(name));
		while (more) {
			name[sizeof(name) - 1] = '\0';
			size_t len = strlen(name);
			int sectionfile = len > 5 && strcmp(name + len - 5, ".conf") == 0;
			if (sectionfile && strcasecmp(name, "digital") != 0 && strcasecmp(name, "digital.conf") != 0) {
				// A 0 ends the walk: the section names no usable library file, or the manager did
				// not take the adapter. A library that fails to load still answers 1, and the walk
				// goes on.
				if (!load_a_library(root.c_str(), name, reg, args, report, pass))
					break;
			}
			more = walk.findnext(name, sizeof(name));
		}
	}

	if (adaptercount() == 0 && report) {
		char text[256];
		snprintf(text, sizeof(text), "0x%08X: zeloapi.dll: %s", static_cast<unsigned>(ZELOERR_NOMODULE),
			 zeloerr2text(ZELOERR_NOMODULE));
		setLastError(ZELOERR_NOMODULE, text);
	}
	return adaptercount();
}

int lnxzelomanager::load_a_library(const char *root, const char *section, qRegistry &reg, const loadargs &args,
				   int &report, unsigned pass)
{
	// A disabled section counts as dealt with, so the walk continues.
	if (reg.getLong(section, "disable", 0) != 0)
		return 1;

	int entrynumber = 0;
	std::string file = library_file(reg, section, entrynumber);
	if (file.empty())
		return 0;
	/* Grabber modules are the camera module's to load. */
	if (strstr(file_part(file.c_str()), "libgrab"))
		return 1;

	qPushDirectory keepdir(nullptr);

	char loadat[260];
	char moduleversion[64];
	reg.getString(section, "load.at", loadat, sizeof(loadat), "");
	reg.getString(section, "module.version", moduleversion, sizeof(moduleversion), "");

	std::string regpath = std::string(root) + section;

	std::string moduletext;
	_ZELOAPI_INITOPTION moduleblock;
	memset(&moduleblock, 0, sizeof(moduleblock));
	if (args.block) {
		moduleblock = *args.block;
		// Points into the local string above, so the block is good only until this method returns.
		moduleblock.regpath = regpath.c_str();
	} else {
		std::string quoted(strlen_with_quote(regpath.c_str()), '\0');
		char *out = &quoted[0];
		strcpy_with_quote(out, regpath.c_str());
		// The module's text starts with its own registry path; the caller's arguments follow, each
		// behind a '|', and then those of the section.
		moduletext = "regpath=" + (regpath.empty() ? std::string() : quoted);
		if (args.text) {
			qArgumentA arg;
			arg.add_source(args.text);
			for (int i = 0; arg.get_wholearg(i); i++) {
				moduletext += "|";
				moduletext += arg.get_wholearg(i);
			}
		}
		if (reg.getLong(section, "init.cmdline", 0) == 1) {
			qRegistry keys(root, 0);
			char key[260];
			for (int more = keys.findfirst(section, key, sizeof(key)); more;
			     more = keys.findnext(key, sizeof(key))) {
				key[sizeof(key) - 1] = '\0';
				if (!has_prefix_nocase(key, "init.cmdline."))
					continue;
				char value[1024];
				value[0] = '\0';
				reg.getString(section, key, value, sizeof(value), "");
				value[sizeof(value) - 1] = '\0';
				moduletext += "|";
				// 13 is the length of "init.cmdline.": the key "init.cmdline.speed" adds "|speed="
				// and then its value. An empty value leaves the name and '=' alone.
				moduletext += key + 13;
				moduletext += "=";
				if (value[0]) {
					std::string q(strlen_with_quote(value), '\0');
					char *o = &q[0];
					strcpy_with_quote(o, value);
					moduletext += q;
				}
			}
		}
	}

	zelodll *adapter = nullptr;
	ZELOERR err = load_library(pass, adapter, file.c_str(), args, moduletext.c_str(),
				   args.block ? &moduleblock : nullptr);
	(void)entrynumber;
	// Only a negative code is an error; a module that was loaded before gives 1 and no adapter,
	// which passes here silently.
	if (err < 0) {
		setLastError(err, format_error(err, file_part(file.c_str())).c_str());
		report = 0;
	}
	if (adapter) {
		// The registry details are filled in before the manager gets the adapter.
		load_reginfo(adapter, reg, section);
		if (!add_adapter(adapter))
			return 0;
	}
	return 1;
}

// The loader gives the same handle for a library that is already open, so comparing handles finds
// it even under another path. Adapters of other classes are passed over.
int lnxzelomanager::is_loaded_library(void *lib) const
{
	for (int i = 0; i < adaptercount(); i++) {
		lnxzelodll *a = dynamic_cast<lnxzelodll *>(adapter(i));
		if (a && a->library() == lib)
			return 1;
	}
	return 0;
}

// A library that exports "zeloproc" gets the message adapter, any other must resolve the older set
// of functions. From set_library on the adapter owns the handle, so the failure paths only delete
// the adapter, which closes the library. On success the caller receives the adapter in out.
ZELOERR lnxzelomanager::load_library(unsigned pass, zelodll *&out, const char *file, const loadargs &args,
				     const char *moduletext, const _ZELOAPI_INITOPTION *moduleblock)
{
	out = nullptr;
	void *lib = modulefile_dlopen(file, RTLD_LAZY | RTLD_GLOBAL);
	if (!lib) {
		// Reading the loader's error text also clears it, so it cannot turn up in a later check.
		dlerror();
		return ZELOERR_NOMODULE;
	}
	/* A module that is loaded already is not loaded and initialised a second time. */
	if (is_loaded_library(lib)) {
		// The loader counts its opens: this drops the extra one, and the adapter that holds the
		// library keeps its own.
		dlclose(lib);
		return 1;
	}

	void *entry = dlsym(lib, "zeloproc");
	if (entry) {
		ZELOPROC proc;
		// Copying the bytes avoids a cast from object to function pointer, which C++ supports only
		// conditionally.
		memcpy(&proc, &entry, sizeof(proc));
		zelodll220 *a = new zelodll220(proc);
		a->set_library(lib, file);
		ZELOERR err = moduleblock ? a->initialize(pass, *moduleblock) : a->initialize(pass, moduletext);
		if (err == 0) {
			char text[256];
			text[0] = '\0';
			// The error has to be fetched before the delete, which closes the library that answers
			// it.
			ZELOERR code = a->_getlasterror(text, sizeof(text));
			delete a;
			return code;
		}
		zelolog_hand_sink(proc);
		out = a;
		return 1;
	}

	zelodll210 *a = new zelodll210();
	a->set_library(lib, file);
	if (!a->resolve()) {
		delete a;
		return ZELOERR_INVALIDMODULE;
	}
	ZELOERR ok = moduleblock ? a->init(*moduleblock) : a->init(args.instance, nullptr);
	if (ok == 0) {
		ZELOERR code = a->_getlasterror(nullptr, nullptr, 0);
		delete a;
		return code;
	}
	out = a;
	return 1;
}

// Loads one library directly: the block goes to the module unchanged, and the adapter is neither
// given registry details nor added to the manager here. A null error is allowed; otherwise it gets
// the returned code.
ZELOERR lnxzelomanager::load_zeloso(unsigned pass, zelodll *&out, const char *file, int, const char *, const char *,
				    _ZELOAPI_INITOPTION block, int *error)
{
	loadargs args = { nullptr, nullptr, &block };
	ZELOERR err = load_library(pass, out, file, args, nullptr, &block);
	if (error)
		*error = err;
	return err;
}

ZELOERR lnxzelomanager::load_zeloso(unsigned pass, zelodll *&out, void *instance, const char *file, int,
				    const char *, const char *, const char *text, int *error)
{
	loadargs args = { instance, text, nullptr };
	ZELOERR err = load_library(pass, out, file, args, text, nullptr);
	if (error)
		*error = err;
	return err;
}

void lnxzelomanager::load_reginfo(zelodll *adapter, qRegistry &reg, const char *section)
{
	adapter->m_sectionname = file_part(section);

	char value[256];
	value[0] = '\0';
	reg.getString(section, "kind", value, sizeof(value), "");
	value[sizeof(value) - 1] = '\0';
	adapter->m_kind = value[0] ? value : "ZELO";
	value[0] = '\0';
	reg.getString(section, "require", value, sizeof(value), "");
	// An empty value leaves the adapter's member as it was, unlike the kind, which falls back to
	// "ZELO".
	if (value[0])
		adapter->m_require = value;
	value[0] = '\0';
	reg.getString(section, "option", value, sizeof(value), "");
	if (value[0])
		adapter->m_option = value;

	/* The names "adapter.<name>" that are switched on name the adapters of this module's devices. */
	const char *base = reg.get_path();
	qRegistry walk(base ? base : "", 0);
	char key[260];
	for (int more = walk.findfirst(section, key, sizeof(key)); more; more = walk.findnext(key, sizeof(key))) {
		key[sizeof(key) - 1] = '\0';
		if (!has_prefix_nocase(key, "adapter."))
			continue;
		const char *name = key + 8;
		// "adapter.cam" set to 1 is taken as "cam"; "adapter.cam.option" is passed over because of
		// its second dot, as it only holds the option read below.
		if (!*name || strchr(name, '.') || reg.getLong(section, key, 0) == 0)
			continue;
		char option[256];
		option[0] = '\0';
		std::string optkey = std::string(key) + ".option";
		reg.getString(section, optkey.c_str(), option, sizeof(option), "");
		option[sizeof(option) - 1] = '\0';
		adapter->m_adapternames.push_back(name);
		// Pushed even when empty, so that a name and its option keep the same index in both lists.
		adapter->m_adapteroptions.push_back(option);
	}
}
