// The module object of libzelodig: pre-initialisation and initialisation
// (options, grabber modules, discovery, device table, proxy),
// uninitialisation, and the module-level lookups.
#pragma once

#include <stdint.h>

#include "DLLgrab.h"
#include "module_zelo.h"

// Declares the object that holds the whole state of the camera module: grabber module loaders,
// grabbers, mode and proxy. The public overrides are the entry points, and the private steps run
// inside _initialize and uninitialize. The arrays are raw pointers that uninitialize frees by
// hand, so a new one needs its release there.
class grabbase3;
class qRegistry;
class qThread_querycamera;

class module_zelodig : public module_zelo
{
public:
	module_zelodig();
	~module_zelodig() override;

	void on_dllprocessattach(const char *path) override;
	int32_t _preinitialize(const char *argtext, _ZELOAPI_INITOPTION *block) override;
	int32_t _initialize(const char *argtext, _ZELOAPI_INITOPTION *block) override;
	int32_t uninitialize(unsigned surprise) override;
	int32_t setproperty(int id, void *data, int bytes, int extra) override;
	int32_t getproperty(int id, void *data, int bytes, int extra) override;
	zelobase *get_implobj_index(int index, int32_t &err) override;
	zelobase *get_implobj_name(const char *name, int32_t &err) override;
	zelobase *get_zelobase(void *handle) override;
	void *get_hzeloproxy() override;

	dllgrab *load_dllgrab(qRegistry &reg, const char *section, dllgrab_loadoption opt);
	dllgrab *_load_fgdll(const char *basename, const char *entry, const char *sectionpath,
			     const dllgrab_loadoption &opt);
	void append(dllgrab *loader);

	const char *get_modulepath() const { return m_modulepath; }
	const char *get_registrypath() const { return m_regpath; }
	int get_grabbercount() const { return m_grabbercount; }

private:
	// ports is an array of count entries, single ones of which can be null.
	struct sharedports {
		int32_t count;
		grabbase3 **ports;
	};

	int in_list(const dllgrab *loader) const;
	void enumerate_grabbermodules(const char *argtext, const int32_t *options);
	int32_t collect_grabbers();
	int32_t discover(const char *argtext, const int32_t *options);
	void apply_recording_alignment();
	void delete_devices();
	void delete_loaders(unsigned surprise);
	void delete_grabbers();
	void cleanup_preinit();

	char m_modulepath[260];
	char m_regpath[260];
	dllgrab *m_loaders;
	// Holds the early loaded module until the enumeration lists it; a loader is in this slot or in
	// m_loaders, not in both.
	dllgrab *m_preinitloader;
	int32_t m_firmwarestate;
	int32_t m_grabbercount;
	// The array is owned, the strings are not: they come from the loaders' get_regpath.
	const char **m_grabregpaths;
	int32_t *m_grabindexes;
	grabbase3 **m_grabbers;
	sharedports *m_sharedports;
	int32_t m_grabbermode;
	// Set while the grabber mode read by pre-initialisation still holds.
	int32_t m_preinitmarker;
	int32_t m_threadprotection_off;
	int32_t m_uninitialised;
	int32_t m_apilevel;
	zelobase *m_proxy;
};

extern module_zelodig aModule;
