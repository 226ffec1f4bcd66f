// Grabber module loader and its module-level grabber messages.
#include "DLLgrab.h"

#include <stdio.h>
#include <string.h>

#include "grabbridge.h"

dllgrab::dllgrab(const char *librarypath)
	: dyndll(librarypath), m_nextgrab(nullptr), m_apiflag_new(0), m_apiflag_supported(0), m_moduleflags(0),
	  m_regpath(nullptr), m_entry(nullptr)
{
	// Keeps its own copy, cut to 259 characters if longer; a null path is stored as empty text.
	snprintf(m_librarypath, sizeof m_librarypath, "%s", librarypath != nullptr ? librarypath : "");
}

dllgrab::~dllgrab()
{
	delete[] m_regpath;
	m_regpath = nullptr;
}

int dllgrab::load(const char *entry)
{
	// A missing entry name is refused before the library is touched.
	if (entry == nullptr || *entry == '\0')
		return 0;
	if (!dyndll::load(0))
		return 0;
	void *proc = nullptr;
	if (!getproc(&proc, entry) || proc == nullptr) {
		dyndll::unload();
		return 0;
	}
	m_entry = (GRABPROC)proc;
	return 1;
}

int32_t dllgrab::grabproc(_grabbase *handle, _grabmsg *message)
{
	// The code is negative as an int32_t, so callers that test for < 0 see a module without an
	// entry as a failed call.
	if (m_entry == nullptr)
		return (int32_t)0x80000F04;
	return m_entry(handle, message);
}

// Sends one 48-byte record: size at 0, id at 4, section path at 8, flags at 16, argument text at
// 24 and guidflags at 32. Fields are copied in by offset, so these offsets are the layout the
// module reads.
int dllgrab::initialize(int32_t &err, const char *sectionpath, const dllgrab_loadoption &opt, const char *argtext)
{
	alignas(8) unsigned char rec[48];
	memset(rec, 0, sizeof rec);
	int32_t size = 48, id = 0x1800;
	int32_t flags = 0;
	if (opt.by_preinitialize)
		flags |= 0x2;
	if (m_apiflag_supported)
		flags |= 0x4;
	if (opt.selector)
		flags |= 0x8;
	if (m_apiflag_new || opt.guidflags == 3)
		flags |= 0x10;
	if (opt.flags & 1)
		flags |= 0x20;
	memcpy(rec + 0, &size, 4);
	memcpy(rec + 4, &id, 4);
	memcpy(rec + 8, &sectionpath, sizeof(void *));
	memcpy(rec + 16, &flags, 4);
	memcpy(rec + 24, &argtext, sizeof(void *));
	memcpy(rec + 32, &opt.guidflags, 4);

	err = grabproc(nullptr, (_grabmsg *)rec);
	if (err < 0)
		return 0;
	// The flags word goes both ways: the module answers in the same field, and bit 30 of it is
	// what is_multigrabber reports.
	memcpy(&flags, rec + 16, 4);
	if (flags & 0x40000000)
		m_moduleflags |= 1;
	// The old copy is dropped first, so a repeated initialise does not leak it; a null section
	// path leaves get_regpath null.
	delete[] m_regpath;
	m_regpath = nullptr;
	if (sectionpath != nullptr) {
		size_t n = strlen(sectionpath);
		m_regpath = new char[n + 1];
		memcpy(m_regpath, sectionpath, n + 1);
	}

	alignas(8) unsigned char sink[24];
	memset(sink, 0, sizeof sink);
	size = 24;
	id = 0x1AB0;
	memcpy(sink + 0, &size, 4);
	memcpy(sink + 4, &id, 4);
	// The answer is not looked at, so a module that refuses this message still counts as
	// initialised.
	grabproc(nullptr, (_grabmsg *)sink);
	return 1;
}

int dllgrab::getgrabbercount()
{
	alignas(8) unsigned char rec[16];
	memset(rec, 0, sizeof rec);
	int32_t size = 16, id = 0x1C02, attr = 0x01000002;
	memcpy(rec + 0, &size, 4);
	memcpy(rec + 4, &id, 4);
	memcpy(rec + 8, &attr, 4);
	// A failed call and a negative count both come out as 0.
	if (grabproc(nullptr, (_grabmsg *)rec) < 0)
		return 0;
	int32_t count;
	memcpy(&count, rec + 12, 4);
	return count > 0 ? count : 0;
}

int dllgrab::getgrabberhandle(int index, grabbase3 *&grabber)
{
	if (m_entry == nullptr)
		return 0;
	alignas(8) unsigned char rec[32];
	memset(rec, 0, sizeof rec);
	int32_t size = 32, id = 0x1820, idx = index;
	memcpy(rec + 0, &size, 4);
	memcpy(rec + 4, &id, 4);
	memcpy(rec + 8, &idx, 4);
	if (grabproc(nullptr, (_grabmsg *)rec) < 0)
		return 0;
	_grabbase *handle;
	memcpy(&handle, rec + 16, sizeof handle);
	// The bridge is allocated here and not kept; grabber is left untouched when 0 is returned.
	grabber = new grabbridge(m_entry, 0, handle);
	return 1;
}

void dllgrab::unload(unsigned surprise)
{
	// The module must get this message before the library goes, since m_entry points into it.
	// Clearing m_entry afterwards keeps a second unload from sending it again.
	if (m_entry != nullptr) {
		alignas(8) unsigned char rec[8];
		int32_t size = 8, id = surprise ? 0x1811 : 0x1810;
		memcpy(rec + 0, &size, 4);
		memcpy(rec + 4, &id, 4);
		m_entry(nullptr, (_grabmsg *)rec);
	}
	m_entry = nullptr;
	dyndll::unload();
	delete[] m_regpath;
	m_regpath = nullptr;
	m_apiflag_new = m_apiflag_supported = 0;
	m_moduleflags = 0;
}
