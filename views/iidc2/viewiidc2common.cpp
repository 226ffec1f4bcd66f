// The IIDC2 register views' life cycle, identification texts, the camera's
// version checks at open, the user access block and direct register access.
#include "viewiidc2common.h"

#include <stdio.h>
#include <string.h>

#include "camera_regparam.h"
#include "grabbase3.h"
#include "iidc2param.h"
#include "iidc2timinginfo.h"
#include "misctext.h"
#include "myIIDC2.h"
#include "properties.h"
#include "property.h"
#include "zelobase.h"
#include "zeloerr.h"

namespace {

// Register address of the user access block; word 2 marks it valid.
constexpr uint64_t USERACCESS_ADDRESS = 0xFFFFFF000000ull;
constexpr uint32_t USERACCESS_MARK = 0xA4100000u;

// The device strings are read into a block of this size.
constexpr unsigned int DEVSTRING_BYTES = 1024;

} // namespace

// The register settings copy exists from construction on, while m_iidc2 stays null until the
// camera's register map is set, so code that can run earlier has to test it, as read_devstring
// does. The view kind is fixed here for life and also sets how many image-format records are
// valid: 9 for the USB3 view, 6 for the generic one, although the array has room for 9 in both.
viewiidc2common::viewiidc2common(int usbview)
	: m_iidc2(nullptr), m_regparam(new CAMERA_REGPARAM), m_usbview(usbview), m_bus(), m_busdetail(),
	  m_busmanufacturer(), m_driverversion(), m_cameraversion(), m_vendor(), m_model(), m_cameraid(),
	  m_requiredruntime(), m_originalmodel(), m_ltvarray(nullptr), m_useraccess(nullptr),
	  m_exposureresolution(0), m_precapturemode(0), m_options(0), m_softdipswitch(0), m_currentpixelformat(0),
	  m_pixelformats(0), m_footerinq(0), m_footerbytes(0), m_headersize(0), m_externalsyncnumber(0),
	  m_storedtriggerdelay(0), m_masterpulseminimum(0), m_outputsourcedefault(0),
	  m_factorymode(0), m_openedonce(0), m_oemswitches(0), m_modelkind(0), m_withhold(0), m_lutcheck(0),
	  m_coolerswitches(0), m_coolertype(0), m_stopmasterpulse_for_exposure(0), m_timing(nullptr),
	  m_tick_temperature(0), m_tick_coolerstatus(0), m_temperature_read(0), m_coolerstatus_read(0), m_formatrecords(),
	  m_formatrecordcount(usbview ? IMAGEFORMAT_RECORDS : 6), m_footerblock(nullptr), m_footerpointers(nullptr),
	  m_footercount(0), m_footerinuse(0), m_footercounter(0), m_footerstamptype(1), m_footerformat(1),
	  m_appendfooteroffset(0), m_viewcopies(0)
{
	clear_camera_regparam(*m_regparam);
	m_waitidle = 1;
	m_hostcrop[0] = m_hostcrop[1] = 0;
	memset(m_viewgeometry, 0, sizeof(m_viewgeometry));
	m_viewgeometrycount = 0;
}

// The view owns the timing object, the user access block, the register map and the settings copy.
// Deleting a null pointer does nothing, so a view that was never opened is destroyed the same way.
// m_ltvarray is only borrowed and is not freed.
viewiidc2common::~viewiidc2common()
{
	if (m_footerblock != nullptr)
		release_footerarray();
	delete m_timing;
	delete[] m_useraccess;
	delete m_iidc2;
	delete m_regparam;
}

const double *viewiidc2common::get_imageformat_record(int index) const
{
	return index >= 0 && index < m_formatrecordcount ? m_formatrecords[index] : nullptr;
}

/*
 * Identification.
 */

void viewiidc2common::set_idtext(int slot, char *storage, int bytes, const char *text)
{
	/* Cut to the storage, always ended. */
	const size_t n = text != nullptr && bytes > 0 ? strnlen(text, (size_t)bytes - 1) : 0;
	// With 64 bytes of storage and a text of 70 characters, n is 63 and the terminator lands in
	// the last byte. A null text gives n = 0 and so an empty string.
	if (n > 0)
		memcpy(storage, text, n);
	if (bytes > 0)
		storage[n] = '\0';
	// The slot keeps the pointer, not a copy, so the storage must live as long as the slot is
	// read; the callers here pass member arrays.
	m_idstr[slot] = storage;
}

// On failure `text` is left untouched, so callers must look at the result before using it.
bool viewiidc2common::read_devstring(unsigned int id, char *text, int bytes)
{
	if (m_iidc2 == nullptr || text == nullptr || bytes <= 0)
		return false;
	// A register as long as the whole block leaves no terminator in it:
	// the block has a word more, always 0.
	unsigned int block[DEVSTRING_BYTES / 4 + 1];
	memset(block, 0, sizeof(block));
	if (!m_iidc2->get_dev_string(block, DEVSTRING_BYTES, id))
		return false;
	const char *s = reinterpret_cast<const char *>(block);
	// The search stops at the caller's limit or at the block's extra zero word, whichever comes
	// first, so it stays inside the block even when `bytes` exceeds 1024.
	const size_t n = strnlen(s, (size_t)bytes - 1);
	memcpy(text, s, n);
	text[n] = '\0';
	return true;
}

void viewiidc2common::read_grabberstrings(const grabberstring *rows, int count)
{
	for (int i = 0; i < count; i++) {
		const grabberstring &s = rows[i];
		// Clearing the whole storage and then offering one byte less keeps the last byte 0. The
		// grabber's answer is not looked at: the slot points to the storage either way. Each row
		// needs at least one byte.
		memset(s.text, 0, (size_t)s.bytes);
		m_grabber->getstring(s.id, s.text, s.bytes - 1);
		m_idstr[s.slot] = s.text;
	}
}

void viewiidc2common::read_versiontexts()
{
	char text[DEVSTRING_BYTES];
	if (read_devstring(IIDC2ID_MINIMUM_ZELO_VERSION, text, sizeof(text))) {
		set_idtext(IDSTR_REQUIREDRUNTIMEVERSION, m_requiredruntime, sizeof(m_requiredruntime), text);
		m_required_runtimeversion = m_requiredruntime;
	}
	if (read_devstring(IIDC2ID_ORIGINAL_MODEL_NAME, text, sizeof(text)))
		set_idtext(IDSTR_ORIGINALMODELNAME, m_originalmodel, sizeof(m_originalmodel), text);
}

/*
 * Versions checked at open.
 */

int viewiidc2common::datatype_pixelformat(int type, unsigned int &format)
{
	// Asked before the comparison with the present type, so a refusal is returned even when
	// nothing would change.
	const int r = check_status_writable();
	if (r < 0)
		return r;
	if (type == m_datatype)
		return 0;
	// Packed 12-bit has its own support query and is not looked up in the capability mask below.
	if (type == 4) {
		if (!is_support_pixeltype_packedmono12())
			return ZELOERR_INVALIDPARAM;
		format = 3;
		return 1;
	}
	// The type value doubles as its bit in the mask: type 1 tests bit 0, type 2 tests bit 1.
	if (!((uint32_t)type & m_capability_datatype))
		return ZELOERR_INVALIDPARAM;
	switch (type) {
	case 1:
		format = 1;
		return 1;
	// Format code n is offered by bit n - 1 of the support word: with 0x6 the test for 0x8 fails,
	// 0x4 matches and the format is 3.
	case 2:
		// The widest container the camera offers.
		if (m_pixelformats & 0x8)
			format = 4;
		else if (m_pixelformats & 0x4)
			format = 3;
		else if (m_pixelformats & 0x2)
			format = 2;
		else
			return ZELOERR_UNREACH;
		return 1;
	default:
		return ZELOERR_UNKNOWNDATATYPE;
	}
}

int viewiidc2common::check_camera_requestversion()
{
	char text[DEVSTRING_BYTES + 1];
	// A camera without the text, or with all zeros in it, sets no requirement and passes.
	if (!read_devstring(IIDC2ID_MINIMUM_ZELO_VERSION, text, sizeof(text)) || strcmp(text, "00.00.0000") == 0)
		return 1;
	int numbers[3] = { 0, 0, 0 };
	version_str2long(text, numbers, 3);
	return check_zelolimitedversion(numbers) ? 1 : ZELOERR_NEWRUNTIMEREQUIRED;
}

// Brings the camera's limited version to the first listed level that its own version reaches. The
// list must therefore run from the highest level down. With levels "3.00" and "2.00", a camera at
// "2.50" skips the first and is set to the second. A camera below every level is left as it is and
// passes.
int viewiidc2common::check_zelo_limitedversion()
{
	char current[DEVSTRING_BYTES + 1];
	if (!read_devstring(IIDC2ID_DEVICE_LIMTED_VERSION, current, sizeof(current)) || m_ltvarray == nullptr)
		return 1;
	// The USB3 view keeps cameras whose version text is not a number alone.
	if (m_usbview && !(m_cameraversion[0] >= '0' && m_cameraversion[0] <= '9'))
		return 1;
	for (const char *const *level = m_ltvarray; *level != nullptr && **level != '\0'; level++) {
		const size_t n = strlen(*level);
		// This compares text, not numbers, over the level's length, so both sides need the same
		// digit widths: "10" sorts before "9".
		if (strncmp(m_cameraversion, *level, n) < 0)
			continue;
		if (strncmp(current, *level, n) == 0)
			return 1;
		// Zero-filled, so a level shorter than 16 characters is written with a terminator; only
		// the first 16 characters of a longer one are written.
		unsigned int block[4] = { 0, 0, 0, 0 };
		memcpy(block, *level, n < sizeof(block) ? n : sizeof(block));
		if (!m_iidc2->set_dev_string(block, sizeof(block), IIDC2ID_DEVICE_LIMTED_VERSION))
			return ZELOERR_FAILWRITECAMERA;
		// The level is read back, because an accepted write alone does not show that the camera
		// now reports it.
		if (!read_devstring(IIDC2ID_DEVICE_LIMTED_VERSION, current, sizeof(current)) ||
		    strncmp(current, *level, n) != 0)
			return ZELOERR_VERSIONMISMATCH;
		// The camera may present another register set at this level.
		m_iidc2->_setcontroldefault();
		return 1;
	}
	return 1;
}

/*
 * The user access block and direct register access.
 */

int viewiidc2common::getuseraccessinfo(uint32_t *buffer, int bytes)
{
	if (m_grabber == nullptr || buffer == nullptr || bytes <= 0)
		return ZELOERR_INVALIDPARAM;
	const int r = m_grabber->iidc2_getregister(USERACCESS_ADDRESS, buffer, (uint32_t)bytes, -1, 1);
	return r < 0 ? r : 1;
}

// Besides the mark, the block gives the low and high halves of the area's address in words 4 and 5
// and its size in bytes in word 6, so it must hold at least seven words.
int viewiidc2common::is_support_directio_user()
{
	return !m_usbview && (m_oemswitches & 0x2) && m_useraccess != nullptr && m_useraccess[2] == USERACCESS_MARK &&
		       m_useraccess[6] > 0
		       ? 1
		       : 0;
}

int viewiidc2common::is_support_directio_highoffset()
{
	return m_regparam->directio_highoffset ? 1 : 0;
}

int viewiidc2common::getvalue_capability_directio_size(int &a, int &b, int &unit)
{
	// The user area takes precedence when both kinds are available. With neither, the three
	// outputs stay unset.
	if (is_support_directio_user()) {
		a = 0;
		b = (int)m_useraccess[6];
	} else if (is_support_directio_highoffset()) {
		a = 4;
		b = 1024;
	} else {
		return 0;
	}
	unit = 4;
	return 1;
}

int viewiidc2common::directio(void *rec, int bytes, int write)
{
	const int r = write ? viewbase::devsetdata_directio(rec, bytes) : viewbase::devgetdata_directio(rec, bytes);
	if (r < 0)
		return r;
	ZELODATA_DIRECTIO *block = static_cast<ZELODATA_DIRECTIO *>(rec);
	uint64_t address;
	// The top 8 bits of the type are ignored when the kind of access is chosen.
	switch (block->type & 0xFFFFFF) {
	case ZELODATA_DIRECTIOTYPE__USER:
		// In the bounds check below, a negative datasize counts as a large unsigned number: -4
		// becomes 4294967292 and is refused for any smaller area. An access ending exactly at the
		// area's size is accepted.
		if (m_useraccess == nullptr)
			return ZELOERR_INVALIDPARAM;
		// Summed in 64 bits: an offset near 4 GiB must not wrap back
		// into the user area.
		if ((uint64_t)block->offset + (uint64_t)(uint32_t)block->datasize > m_useraccess[6])
			return ZELOERR_INVALIDPARAM;
		// Added rather than joined with OR, so a carry reaches the high half: words 5 and 4 of 0x1
		// and 0xF0000000 with offset 0x20000000 give 0x210000000.
		address = ((uint64_t)m_useraccess[5] << 32) + m_useraccess[4] + block->offset;
		break;
	case ZELODATA_DIRECTIOTYPE__USEHIGHOFFSET:
		address = ((uint64_t)block->high_offset << 32) | block->offset;
		break;
	default:
		return ZELOERR_INVALIDVALUE;
	}
	uint32_t *data = static_cast<uint32_t *>(block->data);
	const int g = write ? m_grabber->iidc2_setregister(address, data, (uint32_t)block->datasize, -1, 1)
			    : m_grabber->iidc2_getregister(address, data, (uint32_t)block->datasize, -1, 1);
	return g < 0 ? g : 1;
}

int viewiidc2common::get_buffer_frameorder(int &order)
{
	if (is_onecamera_multiview_mode()) {
		order = 1;
		return 1;
	}
	return viewbase::get_buffer_frameorder(order);
}

int viewiidc2common::setgetparam(_ZELO_HDR_PARAM *block, int bytes, int mode)
{
	// The id is read only from a block that holds a full header; null and short blocks go to the
	// base view, which gives the answer.
	if (block != nullptr && bytes >= (int)sizeof(_ZELO_HDR_PARAM)) {
		switch (block->id) {
		case 0x40108161: // IO1394 write
		case 0x801081A1: // IO1394 info
		case 0x801081A2: // IO1394 read
			return m_grabber->_setgetparam(block, bytes, mode);
		default:
			break;
		}
	}
	return viewbase::setgetparam(block, bytes, mode);
}

int viewiidc2common::is_camera_freerun()
{
	return is_triggersource_internal() || is_triggermode_start() ? 1 : 0;
}

/*
 * Property helpers.
 */

bool viewiidc2common::readable(const zelo_property *p)
{
	// Null counts as not readable, so the result of prop() can be passed straight in; the two
	// helpers below do the same.
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_READABLE);
}

bool viewiidc2common::writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_WRITABLE);
}

bool viewiidc2common::effective(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ZPROP_ATTR_EFFECTIVE);
}

// Ids of an array are spaced by its step. With first id 0x1000, step 0x10, count 4 and first slot
// 20, id 0x1020 is element 2 in slot 22. An id between steps or past the count moves the search on
// to the next row.
zelo_property *viewiidc2common::arrayelement(int id)
{
	for (const PROPERTYARRAYDEF *a = propertyarrays; a->format != nullptr; a++) {
		if (a->step <= 0 || id < a->firstid || (id - a->firstid) % a->step != 0)
			continue;
		const int i = (id - a->firstid) / a->step;
		if (i < a->count && a->firstslot + i < VIEWBASE_PROPERTYSLOTS)
			return m_workprop[a->firstslot + i];
	}
	return nullptr;
}

void viewiidc2common::hide_property(int id)
{
	zelo_property *p = prop(id);
	// All else is handed back as it was, so only the interface level changes.
	if (p != nullptr)
		p->initialize(p->get_name(), p->get_group(), p->get_id(), 9999, (int)p->get_attribute(), p->get_unit(),
			      p->get_valuetexts());
}

double viewiidc2common::value_of(int id, double fallback)
{
	zelo_property *p = prop(id);
	return readable(p) ? p->get_value(0) : fallback;
}

bool viewiidc2common::value_is(int id, double v)
{
	zelo_property *p = prop(id);
	// An exact comparison, suited to properties holding whole codes; an unreadable property
	// matches nothing.
	return readable(p) && p->get_value(0) == v;
}

void viewiidc2common::offer(zelo_property *p, const array_long &list, bool busylocked)
{
	if (p == nullptr)
		return;
	// An empty list is treated like a single value: readable, with nothing to choose.
	p->set_attribute(list.count() < 2 ? ZPROP_ATTR_READABLE : ZPROP_ATTR_READABLE | ZPROP_ATTR_WRITABLE);
	if (busylocked)
		p->set_attribute_busylocked();
	p->reset_support();
	p->support_modearray(list);
}
