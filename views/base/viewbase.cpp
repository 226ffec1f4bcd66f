/*
 * Life cycle of the view base: construction with the values every view
 * starts from, the property table instantiated per view, open and close,
 * device messages, identification strings and error texts, the
 * camera-spec table, the back-focus bank texts and the frame and data
 * index bookkeeping.
 */
#include "viewbase.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <algorithm>

#include "callback_fromview.h"
#include "imageprocess.h"
#include "misctext.h"
#include "module_zelo.h"
#include "onetime_memory.h"
#include "properties.h"
#include "property.h"
#include "qBuffer.h"
#include "qIniPref.h"
#include "syncMutex.h"
#include "timestamp.h"
#include "valuetable.h"
#include "zeloerr.h"
#include "zeloinitoption.h"

namespace {

const int SCRATCH_BYTES = 65536;
const int NAMESTORE_BYTES = 4000;

enum {
	// Indexes into the property arrays. They are below VIEWBASE_PROPERTYSLOTS (7517), so the code
	// here uses them without a range check.
	SLOT_BACKFOCUS_LOAD = 5897,
	SLOT_BACKFOCUS_STORE = 5898,
	SLOT_FRAMESTAMP_PRODUCER = 6695,
};

// Linear search up to the row whose type is 0. Null for an unknown kind leaves initialize_all_prop
// with its defaults: a real value without unit or texts.
const PROPERTYKIND *kind_of(int kind)
{
	for (const PROPERTYKIND *k = propertykinds; k->type != 0; k++) {
		if (k->kind == kind)
			return k;
	}
	return nullptr;
}

/* Replaces a property's value-text table. */
struct valuetext_access : zelo_property {
	static void set(zelo_property *p, const PVT *texts)
	{
		// Naming texts_ through the derived struct passes the access check, yet yields a pointer
		// to member of zelo_property, so it can be applied to an object that is not a
		// valuetext_access.
		const PVT *zelo_property::*member = &valuetext_access::texts_;
		p->*member = texts;
	}
};

/* Module-wide back-focus bank texts: ten rows and a terminator. */
PVT g_pvt_backfocuspos[11];
// Nonzero while the table above is complete; refreshbackfocusposini clears it to force a rebuild.
int g_pvt_backfocuspos_built;
qBuffer localbuf;

size_t round8(size_t n)
{
	// Adding 7 and clearing the low three bits rounds up to a multiple of 8: 13 gives 20, then 16,
	// while 16 stays 16.
	return (n + 7) & ~(size_t)7;
}

} // namespace

viewbase::viewbase()
{
	// An entry left null makes getstring answer ZELOERR_NOTSUPPORT; one pointed at m_emptytext
	// counts as present.
	for (int i = 0; i < IDSTR_COUNT; i++)
		m_idstr[i] = nullptr;
	m_emptytext[0] = '\0';
	m_apiversiontext[0] = '\0';
	m_idstr[IDSTR_MODEL] = m_emptytext;
	m_idstr[IDSTR_BUS_DETAIL] = m_emptytext;
	m_idstr[IDSTR_FGDEVICE_PROPERTIES] = m_emptytext;
	m_idstr[IDSTR_MODULEVERSION] = get_zelodig_version();

	m_capability_functions[0] = m_capability_functions[1] = 0;
	m_capability_datatype = 0;
	m_capability_bitstype = 0;
	m_capability_event = 0;
	m_capability_capflag = 0;
	m_capability_region_type = 0;
	m_capability_lut_type = 0;
	m_capability_directio_type = 0;
	m_capability_auxdata_type = 0;
	m_capability_ipaddrv4 = 0;
	m_capability_bufproctype = 0;

	m_apiversion = 3200;
	m_apilog = 0;
	m_partner = nullptr;
	m_cameracode = 0;
	m_cameraspec = 0;
	m_camerastamp = 0;
	m_option = 0;
	m_captureoption = 0;
	m_framestart = 0;
	m_lostframe_param = 1;
	m_frameset = nullptr;

	m_scratch = new char[SCRATCH_BYTES];
	// The level starts at 220 or at the module's minimum, whichever is higher.
	m_propertyapilevel = g_minimum_support_apiver > 220 ? g_minimum_support_apiver : 220;

	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++)
		m_baseprop[s] = m_workprop[s] = nullptr;
	m_names = nullptr;
	m_exposed = nullptr;
	m_exposedcount = 0;
	for (int i = 0; i < VIEWBASE_MULTIPROPS; i++)
		m_multiprop[i] = nullptr;
	for (int k = 0; k < VIEWBASE_SEPARATEDKINDS; k++) {
		m_separated[k] = nullptr;
		m_separatedcount[k] = 0;
	}
	m_separatedchannels = 0;

	m_updatemask_readoutspeed = 0;
	m_updatemask_sensormode = 0;
	m_updatemask_binning = 0;
	m_updatemask_hsubarray = 0;
	m_updatemask_vsubarray = 0;
	m_pendingupdate = 0;
	m_emgainlist = nullptr;
	m_emgaincount = 0;
	m_directgainlist = nullptr;
	m_directgaincount = 0;
	m_paramids = nullptr;
	m_paramidcount = 0;
	m_multiprop_pending = 1;

	memset(&m_dimension, 0, sizeof m_dimension);
	m_refresh_range = m_refresh_value = 0x7FFFFFFF;
	memset(m_subarray_shown, 0, sizeof m_subarray_shown);
	m_subarray_shown_known = 0;
	m_standing_range = m_standing_value = 0x7FFFFFFF;
	m_datatype = 0;
	m_bitstype = 0;
	m_packedmono12_pixeltype = 3;
	m_preferred_pixeltypes = nullptr;

	m_viewflags = 0;
	m_opening = 0;
	m_storedsensormode = 1;
	m_frameeventscheme = 1;
	m_callback = nullptr;
	m_lutinput_min = m_lutinput_max = 0;
	m_lutoutput_min = 0;
	m_lutoutput_max = 255;
	m_lutreload = 0;
	m_reloadpasses = 3;
	m_xml = nullptr;
	// -1 stands for no frame or data yet, since 0 is a valid index.
	m_updated_frameindex = -1;
	m_updated_dataindex = -1;
	m_hrec = nullptr;
	m_filledring = nullptr;
	m_filledcount = 0;
	// One before the start, so that the first store in set_bufferfilledindex lands at (-1 + 1) %
	// count = 0.
	m_filledpos = -1;
	m_footerunit = 16;
	m_recproplist = nullptr;
	m_copybuffer_threadcount = 0;
	m_required_runtimeversion = nullptr;
	m_stampsets = 0;
	m_stampcount = 0;
	m_zeloframecount = 0;
	m_regionsets = nullptr;
	m_regionsetcount = 0;
	m_regionmask = nullptr;
	m_regionmaskbytes = 0;
	m_regionviews = 0;
	m_luttable = nullptr;
	m_groupupdate[0] = m_groupupdate[1] = 0;
	m_recmargin = 1;
	m_reclastdistance = 0;
	m_attachbuffer_support = 0;
	for (int i = 0; i < 4; i++)
		m_interalloc[i] = 0;
	m_waitidle = 0;
	m_keepexposure_disabled = 0;

	m_frameindexlock = new syncMutex;
	m_frameindexlock->create();
	m_imageprocess = new imageprocess;
	m_timestamp = new timestamp;
	m_recalignment = 8;
}

// Frees what the view owns. Pointers it merely borrows, such as the callback, the XML, the
// session, the gain lists and the recording property list, are left alone.
viewbase::~viewbase()
{
	// Working slots that hold the base object of any slot are shared;
	// the others are the view's own camera-side copies.
	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++) {
		// A copy that is in no base slot must sit in one working slot only, because each slot
		// holding it would delete it.
		zelo_property *w = m_workprop[s];
		if (w == nullptr || w == m_baseprop[s])
			continue;
		bool shared = false;
		for (int b = 0; b < VIEWBASE_PROPERTYSLOTS && !shared; b++)
			shared = m_baseprop[b] == w;
		if (!shared)
			delete w;
	}
	// The base objects go second: the loop above needs their pointers to tell shared working slots
	// from the view's own copies.
	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++) {
		delete m_baseprop[s];
		m_baseprop[s] = m_workprop[s] = nullptr;
	}

	delete[] m_scratch;
	for (int i = 0; i < VIEWBASE_MULTIPROPS; i++)
		delete m_multiprop[i];
	delete m_frameindexlock;
	delete m_imageprocess;
	delete m_timestamp;
	// Released after the properties, which were initialized with names handed out by this store.
	delete m_names;
	delete[] m_regionmask;
	delete[] m_luttable;
	if (m_regionsets != nullptr) {
		for (int i = 0; i < m_regionsetcount; i++)
			delete[] m_regionsets[i].entries;
		delete[] m_regionsets;
	}
	for (int k = 0; k < VIEWBASE_SEPARATEDKINDS; k++) {
		if (m_separated[k] == nullptr)
			continue;
		for (int i = 0; i < m_separatedcount[k]; i++)
			delete m_separated[k][i];
		delete[] m_separated[k];
	}
	delete[] m_paramids;
	delete[] m_filledring;
	delete[] m_exposed;
}

// Virtual, so that a derived view can supply its own property class. initialize_all_prop creates
// its objects through it and so must not run in this constructor, where the derived override is
// not yet in effect.
zelo_property *viewbase::new_zelo_property()
{
	return new zelo_property;
}

zelo_property *viewbase::new_zelo_property(const zelo_property *src)
{
	return src != nullptr ? new zelo_property(*src) : new zelo_property;
}

// A slot out of range answers null just as an empty slot does, so callers need a single test.
zelo_property *viewbase::get_baseprop(int slot) const
{
	return slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_baseprop[slot] : nullptr;
}

zelo_property *viewbase::get_workprop(int slot) const
{
	return slot >= 0 && slot < VIEWBASE_PROPERTYSLOTS ? m_workprop[slot] : nullptr;
}

// Fills the slots in two passes, first the single definitions, then the array families, and
// finally lets the working slots share the base objects. A derived view may later put its own copy
// into a working slot; the destructor tells the two cases apart.
void viewbase::initialize_all_prop()
{
	if (m_names != nullptr)
		return; // built once per view

	for (const PROPERTYDEF *row = properties; row->name != nullptr; row++) {
		if (row->slot < 0 || row->slot >= VIEWBASE_PROPERTYSLOTS)
			continue;
		int type = ZPROP_TYPE_REAL, unit = 0;
		const PVT *texts = nullptr;
		if (const PROPERTYKIND *k = kind_of(row->kind)) {
			type = k->type;
			unit = k->unit;
			texts = k->texts;
		}
		zelo_property *p = new_zelo_property();
		p->initialize(row->name, row->group, row->id, row->level, type, unit, texts);
		// A later row for the same slot replaces the earlier object; on an empty slot the delete
		// does nothing.
		delete m_baseprop[row->slot];
		m_baseprop[row->slot] = p;
	}

	// Besides holding the element names, the non-null pointer marks the table as built for the
	// check at the top.
	m_names = new onetime_memory(NAMESTORE_BYTES);

	for (const PROPERTYARRAYDEF *fam = propertyarrays; fam->format != nullptr; fam++) {
		for (int i = 0; i < fam->count; i++) {
			// Elements take consecutive slots, while their ids advance by the family's step: with
			// step 16, element 2 sits at firstslot + 2 and has the id firstid + 32.
			const int slot = fam->firstslot + i;
			if (slot < 0 || slot >= VIEWBASE_PROPERTYSLOTS)
				continue;
			char name[64];
			snprintf(name, sizeof name, fam->format, i);
			zelo_property *p = new_zelo_property();
			// The name is duplicated because the local buffer ends with this pass of the loop.
			p->initialize(m_names->duplicate(name), fam->group, fam->firstid + i * fam->step, fam->level,
				      fam->type, fam->unit, fam->texts);
			p->initialize_arrayinfo(fam->countid, fam->firstid, fam->step);
			delete m_baseprop[slot];
			m_baseprop[slot] = p;
		}
	}

	for (int s = 0; s < VIEWBASE_PROPERTYSLOTS; s++)
		m_workprop[s] = m_baseprop[s];
}

// Looks through the exposed properties only, ignoring case, and hands back the base object, not
// the working one. When nothing matches, prop keeps the caller's value.
int viewbase::find_property(zelo_property *&prop, const char *name)
{
	if (name == nullptr)
		return 0;
	for (int i = 0; i < m_exposedcount; i++) {
		zelo_property *p = m_baseprop[m_exposed[i].slot];
		if (p != nullptr && p->get_name() != nullptr && strcasecmp(p->get_name(), name) == 0) {
			prop = p;
			return 1;
		}
	}
	return 0;
}

/*
 * Open and close.
 */

void viewbase::set_xml(qXml *xml)
{
	m_xml = xml;
}

// The order matters: the defaults come first, then the XML may override them, and only then are
// the last values, the update marks and the capabilities brought in line with the result. A
// negative result from the defaults ends the open before the callback is stored.
int viewbase::open(callback_fromview *callback)
{
	m_viewflags |= VIEWFLAG_OPENED;
	m_opening = 1;
	m_updated_frameindex = -1;
	m_updated_dataindex = -1;

	int r = setup_default_propertyvalues();
	if (r < 0)
		return r;

	m_callback = callback;
	if (m_xml != nullptr)
		xml_override_property("zelo_open()|zelodev_open()");

	refresh_userset_lastvalue();
	reset_all_property_value_updated();
	update_capabilities();
	return 1;
}

int viewbase::closeex(int, int)
{
	return 1;
}

// Drops the exposed list, after which find_property by name finds nothing. The property objects
// stay until the destructor. Nulling the pointer keeps a second close and the destructor from
// freeing the list again.
int viewbase::close(int)
{
	delete[] m_exposed;
	m_exposed = nullptr;
	m_exposedcount = 0;
	m_viewflags &= ~VIEWFLAG_OPENED;
	return 1;
}

void viewbase::detach()
{
}

int viewbase::on_open()
{
	return 1;
}

int viewbase::is_opened()
{
	return (m_viewflags & VIEWFLAG_OPENED) ? 1 : 0;
}

int viewbase::xml_override_property(const char *)
{
	return 1;
}

int viewbase::dispatch(ZELOMSG *msg)
{
	if (msg == nullptr)
		return ZELOERR_INVALIDPARAM;
	switch (msg->id) {
	case 0xFFC:
		return refreshbackfocusposini();
	// The marks are reset, yet the message is still reported as unknown, so this code does not
	// tell the caller that nothing was done.
	case 0xFFB:
		reset_all_property_value_updated();
		return ZELOERR_UNKNOWNMSGID;
	default:
		return ZELOERR_UNKNOWNMSGID;
	}
}

// Goes through the owner's callback instead of calling idle here; until an open has stored one,
// the answer is ZELOERR_UNREACH.
int viewbase::do_idle(int flag)
{
	if (m_callback == nullptr)
		return ZELOERR_UNREACH;
	return m_callback->call_idle_internally(flag);
}

/*
 * Strings.
 */

namespace {

/* Copies text cut to bytes, always terminated when anything is written. */
void copy_cut(char *dst, int bytes, const char *src)
{
	if (dst == nullptr || bytes <= 0)
		return;
	// src must not be null. With bytes 4 and the text "abcde", n drops from 5 to 3, and "abc" plus
	// the terminator fill the buffer.
	size_t n = strlen(src);
	if (n >= (size_t)bytes)
		n = (size_t)bytes - 1;
	memcpy(dst, src, n);
	dst[n] = '\0';
}

} // namespace

// Maps the public id to an index of m_idstr and copies the text. A text cut to the buffer still
// answers 1, so the caller is not told of the cut.
int viewbase::getstring(int id, char *text, int bytes)
{
	int index;
	// The subtraction works only while the IDSTR_ names keep the order of the public ids, from the
	// bus to the grabber device properties.
	if (id >= ZELO_IDSTR_BUS && id <= ZELO_IDSTR_FGDEVICE_PROPERTIES)
		index = id - ZELO_IDSTR_BUS;
	else if (id >= ZELO_IDSTR_SUBUNIT_INFO1 && id <= ZELO_IDSTR_SUBUNIT_INFO4)
		index = IDSTR_SUBUNIT_INFO1 + (id - ZELO_IDSTR_SUBUNIT_INFO1);
	else if (id == ZELO_IDSTR_CAMERA_SERIESNAME)
		index = IDSTR_CAMERA_SERIESNAME;
	else
		return ZELOERR_UNKNOWNSTRID;

	const char *src = m_idstr[index];
	if (index == IDSTR_ZELOAPIVERSION) {
		const int level = m_propertyapilevel;
		// The last digit of the level is dropped and written as 0: 220 gives "2.20", and 426 gives
		// "4.20".
		snprintf(m_apiversiontext, sizeof m_apiversiontext, "%d.%1d0", level / 100, (level % 100) / 10);
		src = m_apiversiontext;
	} else if (index == IDSTR_REQUIREDRUNTIMEVERSION) {
		// Asked through the virtual method, so that a derived view's answer counts. Null becomes
		// an empty text, which makes this id succeed where other null entries are refused.
		src = get_required_runtimeversion();
		if (src == nullptr)
			src = m_emptytext;
	}
	if (src == nullptr)
		return ZELOERR_NOTSUPPORT;

	copy_cut(text, bytes, src);
	return 1;
}

// Answers 1 for unknown codes too, with an empty text. The runtime-version message is built here
// because it contains the version the view asks for.
int viewbase::geterrstring(int code, char *text, int bytes)
{
	if (code == ZELOERR_NEWRUNTIMEREQUIRED) {
		const char *version = get_required_runtimeversion();
		char buf[256];
		snprintf(buf, sizeof buf, "Required runtime version is %s or newer!", version != nullptr ? version : "");
		copy_cut(text, bytes, buf);
		return 1;
	}
	const char *t = zeloerr2text(code);
	copy_cut(text, bytes, t != nullptr ? t : "");
	return 1;
}

const char *viewbase::get_required_runtimeversion()
{
	return m_required_runtimeversion;
}

/*
 * Camera-spec table.
 */

int viewbase_match_modelpattern(const char *pattern, const char *model)
{
	if (pattern == nullptr || model == nullptr)
		return 0;
	// Unsigned bytes keep characters above 127 from counting as below 32 and keep isdigit's
	// argument in range.
	const unsigned char *p = (const unsigned char *)pattern;
	const unsigned char *m = (const unsigned char *)model;
	for (; *p != 0; p++, m++) {
		// Tested before the end of the model, so "AB*" also matches plain "AB", whereas "AB?"
		// needs a third character.
		if (*p == '*')
			return 1;
		// Any character below 32 ends the model, so a trailing carriage return or line feed does
		// not spoil a match. "C#-2*" matches "C7-20": 7 passes as the digit, and the star takes
		// the final 0.
		if (*m < 32)
			return 0;
		if (*p == '?')
			continue;
		if (*p == '#') {
			if (!isdigit(*m))
				return 0;
			continue;
		}
		if (*p != *m)
			return 0;
	}
	return *m < 32;
}

const CAMERASPEC *get_cameraspec(const char *model, const char *version)
{
	if (model == nullptr)
		return nullptr;
	// The first fitting row wins, so a row with a lowest version must stand before a general row
	// for the same models. The versions are compared as text, and an unknown camera version fits
	// only rows that name none.
	for (const CAMERASPEC *row = cameraspec; row->pattern != nullptr; row++) {
		if (!viewbase_match_modelpattern(row->pattern, model))
			continue;
		if (row->version == nullptr)
			return row;
		if (version != nullptr && strcasecmp(version, row->version) >= 0)
			return row;
	}
	return nullptr;
}

int CAMERASPEC::get_specvalue(int key) const
{
	if (items == nullptr)
		return 0;
	// Keys are the items' high halves in place (0x10000, 0x20000, ...).
	for (const uint32_t *item = items; *item != 0; item++) {
		// The item 0x20004 asked with the key 0x20000 gives 4. An absent key gives 0, the same as
		// an item whose value is 0.
		if ((*item & 0xFFFF0000u) == (uint32_t)key)
			return (int)(*item & 0xFFFF);
	}
	return 0;
}

// Needs the model and version texts set beforehand. Without a matching row nothing changes;
// otherwise the series name and the recording list point into the table and are not owned by the
// view.
void viewbase::initialize_cameraspec_from_modelname()
{
	const CAMERASPEC *row = get_cameraspec(m_idstr[IDSTR_MODEL], m_idstr[IDSTR_CAMERAVERSION]);
	if (row == nullptr)
		return;
	m_idstr[IDSTR_CAMERA_SERIESNAME] = row->name;
	m_recproplist = row->recprops;

	const int mode = row->get_specvalue(0x20000);
	// Clears just the four bits decided here, so a repeated call leaves no stale mode bit and the
	// other flags survive. A mode of 4 ends with 0x20 set and both 0x02 and 0x04 clear.
	uint8_t flags = m_cameraspec & ~(0x01 | 0x02 | 0x04 | 0x20);
	if (row->get_specvalue(0x10000) != 0)
		flags |= 0x01;
	if (mode == 1)
		flags |= 0x02;
	if (mode == 2)
		flags |= 0x04;
	if (mode == 4)
		flags |= 0x20;
	m_cameraspec = flags;
}

// Compares only the third number of the module version: 30 against limit[2] = 25 answers 1. limit
// must therefore have at least three elements. The zeroes set beforehand stand for parts the text
// lacks.
int viewbase::check_zelolimitedversion(const int *limit)
{
	if (limit == nullptr)
		return 0;
	int numbers[4] = { 0, 0, 0, 0 };
	const char *version = m_idstr[IDSTR_MODULEVERSION];
	version_str2long(version != nullptr ? version : "", numbers, 4);
	return numbers[2] >= limit[2] ? 1 : 0;
}

// Needs bit 0x01 of the camera-spec flags and no attached recording session.
int viewbase::is_enable_luttype_accessbusy()
{
	return (m_cameraspec & 0x01) && m_hrec == nullptr ? 1 : 0;
}

/*
 * Back-focus bank texts.
 */

const PVT *viewbase::_getpvt_backfocuspos()
{
	// Built on the first call and then shared by the views of the module. One pass measures the
	// ten names, a second writes them into a single block, and the table rows point into that
	// block.
	if (g_pvt_backfocuspos_built)
		return g_pvt_backfocuspos;

	qIniPref pref;
	pref.set_zeloprefpath("backfocuspos");
	pref.set_section("backfocuspos");

	size_t sizes[10];
	size_t total = 0;
	for (int j = 0; j < 10; j++) {
		char key[32], def[16], probe[256];
		snprintf(key, sizeof key, "bankname%d", j);
		snprintf(def, sizeof def, "%d", j);
		probe[0] = '\0';
		int n = pref.get_string(probe, (int)sizeof probe, key, def);
		// With no length reported, the default text (the bank's number) sets the size. A name of 9
		// characters needs 10 bytes with its terminator and gets 16.
		size_t len = n > 0 ? (size_t)n : strlen(def);
		sizes[j] = round8(len + 1);
		total += sizes[j];
	}

	char *block = (char *)localbuf.alloc((unsigned)total);
	if (block == nullptr)
		return nullptr;
	memset(block, 0, total);

	char *cur = block;
	for (int j = 0; j < 10; j++) {
		char key[32], def[16];
		snprintf(key, sizeof key, "bankname%d", j);
		snprintf(def, sizeof def, "%d", j);
		pref.get_string(cur, (int)sizes[j], key, def);
		// Forces an end inside the bank's own share, whatever the second read wrote.
		cur[sizes[j] - 1] = '\0';
		g_pvt_backfocuspos[j].value = j;
		g_pvt_backfocuspos[j].text = cur;
		cur += sizes[j];
	}
	g_pvt_backfocuspos[10].value = 0;
	g_pvt_backfocuspos[10].text = nullptr;
	// Set only once the table is complete, so that a failed allocation is tried again on the next
	// call.
	g_pvt_backfocuspos_built = 1;
	return g_pvt_backfocuspos;
}

// Reads the names again and gives the table to the load and store properties.
int viewbase::refreshbackfocusposini()
{
	g_pvt_backfocuspos_built = 0;
	const PVT *table = _getpvt_backfocuspos();
	if (table == nullptr)
		return ZELOERR_NOTIMPLEMENT;

	for (int slot : { SLOT_BACKFOCUS_LOAD, SLOT_BACKFOCUS_STORE }) {
		// Base and working slot may hold the same object; setting it twice changes nothing.
		// Properties that cannot be written are left without the texts.
		for (zelo_property *p : { m_baseprop[slot], m_workprop[slot] }) {
			if (p == nullptr || !(p->get_attribute() & ZPROP_ATTR_WRITABLE))
				continue;
			valuetext_access::set(p, table);
			p->add_attribute(ZPROP_ATTR_HASVALUETEXT);
		}
	}
	return 1;
}

/*
 * Frame and data index bookkeeping.
 */

void viewbase::lock_access_frameindex()
{
	m_frameindexlock->lock();
}

void viewbase::unlock_access_frameindex()
{
	m_frameindexlock->unlock();
}

int viewbase::set_updated_frameindex(viewbase *, int index, void *)
{
	m_updated_frameindex = index;
	return 1;
}

int viewbase::set_updated_childframeinfo(int index, void *)
{
	m_updated_frameindex = index;
	return 1;
}

// A nonzero argument makes this method take the lock itself; it does not mean that the caller
// already holds it. While the index is flagged invalid, the answer is -1 and the stored index
// stays as it is.
int viewbase::get_updated_frameindex(int locked)
{
	if (m_viewflags & VIEWFLAG_FRAMEINDEX_INVALID)
		return -1;
	if (!locked)
		return m_updated_frameindex;
	lock_access_frameindex();
	const int index = m_updated_frameindex;
	unlock_access_frameindex();
	return index;
}

void viewbase::reset_framecount()
{
	m_updated_frameindex = -1;
}

int viewbase::set_updated_dataindex(viewbase *, int index, void *)
{
	m_updated_dataindex = index;
	return 1;
}

int viewbase::get_updated_dataindex()
{
	return m_updated_dataindex;
}

void viewbase::reset_datacount()
{
	m_updated_dataindex = -1;
}

// Records filled buffers in a ring, but only while the producer property is 2 and a ring exists.
// Otherwise there is nothing to do, which still counts as success.
int viewbase::set_bufferfilledindex(int index)
{
	zelo_property *producer = m_workprop[SLOT_FRAMESTAMP_PRODUCER];
	if (producer == nullptr || producer->get_value(0) != 2)
		return 1;
	if (m_filledring == nullptr || m_filledcount <= 0)
		return 1;

	// Advances first, then writes, so m_filledpos names the newest entry; past the end it wraps
	// and overwrites the oldest.
	auto store = [this](int value) {
		m_filledpos = (m_filledpos + 1) % m_filledcount;
		if (m_filledpos < 0)
			m_filledpos = 0;
		m_filledring[m_filledpos] = value;
	};
	const int n = m_stampsets;
	if (n < 2 || is_framebundle_emulation()) {
		store(index);
		return 1;
	}
	// Each stamp set gets an entry of its own: index 5 with 3 sets stores 15, 16 and 17.
	for (int i = 0; i < n; i++)
		store(i + index * n);
	return 1;
}

int viewbase::set_copybuffer_threadcount(int count)
{
	// Refused before the cast, since a negative count would turn into a huge unsigned one.
	if (count < 0)
		return ZELOERR_INVALIDVALUE;
	m_copybuffer_threadcount = (uint32_t)count;
	return 1;
}

void viewbase::set_recording_alignmentsize(int bytes)
{
	// Only a grabber that writes aligned files takes a new alignment.
	if (bytes >= 0 && is_enable_recording_alignment())
		m_recalignment = bytes;
}

/*
 * Extraction information and frames in the maker's encoded format.
 */

int viewbase::get_extractinformation(int index, int &kind, void *&data, int &bytes)
{
	// Nulled first, so a caller sees no stale pointer on the paths that answer 0. There, kind
	// tells an index without a region set (0) from a set without rectangles (1).
	data = nullptr;
	if (index < 0 || index >= m_regionsetcount || m_regionsets == nullptr) {
		kind = 0;
		bytes = 0;
		return 0;
	}
	const regionset &set = m_regionsets[index];
	if (set.entries == nullptr || set.count <= 0) {
		kind = 1;
		bytes = 0;
		return 0;
	}

	// One record per entry kept, in the order kept: duplicates the
	// application gave were dropped, so its own positions may run past the
	// records.
	const int n = set.count;
	// The caller takes over this array and must free it with delete[] as int16_t. Each rectangle
	// takes four 16-bit values, so 3 entries make 24 bytes.
	int16_t *records = new int16_t[(size_t)n * 4];
	for (int i = 0; i < n; i++)
		memcpy(records + (size_t)i * 4, set.entries[i].rect, sizeof set.entries[i].rect);
	kind = 2;
	bytes = 8 * n;
	data = records;
	return 1;
}

int viewbase::is_cameraoutput_qvtformat()
{
	return is_compression_data() || is_extraction_data() ? 1 : 0;
}

int viewbase::check_qvtformat_errorstatus(const void *frame, int apierror)
{
	// The signature is checked before any field is read. A frame that passes must be at least 74
	// bytes long, as the last field read covers bytes 72 and 73.
	const unsigned char *p = (const unsigned char *)frame;
	if (p == nullptr || memcmp(p, "QVTI", 4) != 0)
		return apierror ? ZELOERR_IMAGE_UNKNOWNSIGNATURE : (int)0x91000000;

	uint16_t w8, w16, w72;
	// Copied bytewise, so the frame needs no particular alignment.
	memcpy(&w8, p + 8, 2);
	memcpy(&w16, p + 16, 2);
	memcpy(&w72, p + 72, 2);

	int status;
	// A zero at offset 8 means no error. Otherwise a 1 at offset 16 adds the detail from offset
	// 72: a detail of 5 gives 0x91010005. Other values give the general code.
	if (w8 == 0)
		status = 1;
	else if (w16 == 1)
		status = (int)(0x91010000u + w72);
	else
		status = (int)0x91000001;

	if (!apierror)
		return status;
	// The error codes have their top bit set and so are negative as int; the sign alone separates
	// them from the 1 of a good frame.
	return status < 0 ? ZELOERR_IMAGE_ERRORSTATUSEXIST : 1;
}
