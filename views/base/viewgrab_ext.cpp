/*
 * Operations of the grabber-backed view that sit beside the frame path:
 * output orientation and rotation, the application's sub-array in sensor
 * coordinates, the line lists of the line-scan sensor modes, the data
 * reduction switches, GenICam features by name and the persistent network
 * settings of a network camera, and the switches of the inter-frame
 * processing.
 *
 * GenICam records and network blocks come from the application: every length,
 * pointer and name is checked before anything is read past the header, and a
 * fresh record of exactly the feature type's size is what reaches the
 * grabber.
 */
#include "viewgrab.h"

#include <stdarg.h>
#include <stddef.h>
#include <string.h>

#include "grabbase3.h"
#include "property.h"
#include "zeloerr.h"

namespace {

// SLOT_ values index m_baseprop and m_workprop. The line lists are runs of neighbouring slots:
// 1498 + 256 = 1754 ends the selected-line positions where their sizes begin, and 2011 + 512 =
// 2523 does the same for multiline. Raising SELECTEDLINES_MAX or MULTILINE_MAX without moving the
// slots would make a run overlap the next one.
enum {
	SLOT_ORIENTATION = 23,
	SLOT_ROTATION = 24,
	SLOT_SUBARRAY_HPOS = 1466,
	SLOT_SUBARRAY_HSIZE = 1467,
	SLOT_SUBARRAY_VPOS = 1468,
	SLOT_SUBARRAY_VSIZE = 1469,
	SLOT_NUMBEROF_SELECTEDLINES = 1497,
	SLOT_SELECTEDLINES_VPOS = 1498,
	SLOT_SELECTEDLINES_VSIZE = 1754,
	SLOT_NUMBEROF_MULTILINE = 2010,
	SLOT_MULTILINE_VPOS = 2011,
	SLOT_MULTILINE_VSIZE = 2523,
	SLOT_COMPRESSIONMODE = 4161,
	SLOT_EXTRACTIONMODE = 4162,
	SLOT_NUMBEROFVIEW = 6686,
	SELECTEDLINES_MAX = 256,
	MULTILINE_MAX = 512,
	SENSORMODE_SELECTEDLINES = 7,
	SENSORMODE_MULTILINE = 8,
	ID_INTERFRAMEALU_ENABLE = 0x380010,
	ID_RECURSIVEFILTER = 0x380110,
	ID_SPOTNOISEREDUCER = 0x380130,
	ID_FRAMEAVERAGING = 0x3803A0,
	ID_CAPTUREMODE = 0x380410,
};

// Bits of the first attribute word. The literal 0x230000 in initialize_linelist is
// ATTR_DATASTREAM, ATTR_WRITABLE and ATTR_READABLE together, so a change to one of these three has
// to be carried over there.
const uint32_t ATTR_EFFECTIVE = 0x200;
const uint32_t ATTR_READABLE = 0x10000;
const uint32_t ATTR_WRITABLE = 0x20000;
const uint32_t ATTR_DATASTREAM = 0x200000;

// A missing property counts as not readable, so callers can pass a slot or a work_property result
// without a null test of their own. Code guarded by this may then use the pointer directly.
bool readable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ATTR_READABLE);
}

bool writable(const zelo_property *p)
{
	return p != nullptr && (p->get_attribute() & ATTR_WRITABLE);
}

// The double is cut toward zero, and a missing property reads as 0. A caller for which 0 is a
// meaningful value has to test the pointer or readable() first.
int intvalue(const zelo_property *p)
{
	return p != nullptr ? (int)p->get_value(0) : 0;
}

/* Orientation code of a stream type in a stream already transformed (row d)
 * once the wanted transform c is applied on top. */
const uint8_t orientation_combined[3][8] = {
	{ 1, 0, 3, 2, 5, 4, 7, 6 },
	{ 2, 3, 0, 1, 7, 6, 5, 4 },
	{ 3, 2, 1, 0, 6, 7, 4, 5 },
};

/*
 * GenICam records.
 */

struct directgenicam {
	ZELODATA_HDR hdr;
	int32_t access; /* 0 feature value, 1 feature attributes */
	int32_t reserved;
	void *record;
};
// The header takes 16 bytes and the two words 8 more, which puts the pointer at 24. The
// application fills this block itself, so a shift in the layout must stop the build.
static_assert(offsetof(directgenicam, record) == 24, "direct GenICam block layout");

// Byte offsets into the records. A value record is size word, reserved word, name at 8 to 135,
// type at 136 and value from 140. An attribute record has a text at 136 instead, so its type sits
// at 136 + 128 = 264, and its second text ends at 312 + 64 = 376, the largest size.
enum {
	GIC_NAME = 8,
	GIC_NAMEBYTES = 128,
	GIC_TYPE = 136,
	GIC_VALUE = 140,
	GIC_SUBKIND_INTEGER = 144,
	GIC_SUBKIND_TEXT = 152,
	GIC_TEXTBYTES = 128,
	GIC_PARAM_MAX = 280,
	GICATTR_TEXT = 136,
	GICATTR_TYPE = 264,
	GICATTR_TEXT2 = 312,
	GICATTR_TEXT2BYTES = 64,
	GICATTR_MAX = 376,
};

/* Record size of a feature value of `type`; 0 for an unknown type. */
int gic_paramsize(int type)
{
	// Each size is the 140 bytes up to the value plus the value itself: 8 bytes for types 3 and 6,
	// 4 for type 4, none for type 5, 128 of text for type 7. Type 10 carries a sub-kind word, 8
	// bytes and a text, 4 + 8 + 128 = 140, giving 280.
	switch (type) {
	case 3:
	case 6:
		return 148;
	case 4:
		return 144;
	case 5:
		return 140;
	case 7:
		return 268;
	case 10:
		return 280;
	default:
		return 0;
	}
}

// Size of an attribute record by feature type, 0 for an unknown type. Unlike gic_paramsize it
// accepts type 0, with which the application asks for attributes without knowing the type. The
// smallest answer, 276, already covers the name, the type and the first 8 bytes of attributes.
int gic_attrsize(int type)
{
	switch (type) {
	case 0:
	case 4:
	case 5:
		return 276;
	case 3:
	case 6:
		return 376;
	case 7:
	case 10:
		return 284;
	default:
		return 0;
	}
}

// Goes through memcpy because the record is a plain byte pointer from the application with no
// promise of alignment.
int32_t rd32(const uint8_t *rec, int offset)
{
	int32_t v;
	memcpy(&v, rec + offset, sizeof v);
	return v;
}

void wr32(uint8_t *rec, int offset, int32_t v)
{
	memcpy(rec + offset, &v, sizeof v);
}

/* The name must be terminated inside its 128 bytes and not be empty. */
bool gic_name_valid(const uint8_t *rec)
{
	// Looks at up to 136 bytes of the record, so the caller has to compare the record's size word
	// with at least that much first. The callers do so on the left of the same || expression.
	return rec[GIC_NAME] != 0 && memchr(rec + GIC_NAME, 0, GIC_NAMEBYTES) != nullptr;
}

/* Copies a grabber text back: the whole field, zero after the text, so an
 * empty text leaves the application's field all zero. */
void gic_copytext(uint8_t *dst, const uint8_t *src, int bytes)
{
	const void *end = memchr(src, 0, (size_t)bytes);
	// Without a terminator the last byte is given up: of a full 128-byte field 127 bytes are
	// copied and the cleared last byte ends the text.
	const size_t n = end != nullptr ? (size_t)((const uint8_t *)end - src) : (size_t)bytes - 1;
	memset(dst, 0, (size_t)bytes);
	memcpy(dst, src, n);
}

/* Size word, reserved word and name of a fresh record. */
void gic_header(uint8_t *fresh, int size, const uint8_t *rec)
{
	// The size written is the exact one for the type, not the possibly larger size the application
	// declared. The reserved word is not written here and stays zero because callers pass a
	// cleared buffer.
	wr32(fresh, 0, size);
	memcpy(fresh + GIC_NAME, rec + GIC_NAME, GIC_NAMEBYTES);
}

/*
 * Network settings.
 */

struct ipaddrv4block {
	// The items word selects what a call acts on, in both directions. The switches word is input
	// when setting and output when getting, and its bits count only for the items selected.
	ZELODATA_HDR hdr;
	int32_t items; /* 0x1 persistent address, 0x2 address assignment */
	int32_t switches; /* 0x10 DHCP off, 0x20 on, 0x1 persistent off, 0x2 on */
	uint8_t address[4];
	uint8_t mask[4];
	uint8_t gateway[4];
};
static_assert(sizeof(ipaddrv4block) == 36, "IPv4 block layout");

// Item bits and capability bits are separate sets: DHCP is 0x2 as an item but 0x10 as a
// capability, so the two words can't be masked against each other. The IPADDR_ bits belong to the
// items word of _IPADDR, a different structure from ipaddrv4block.
enum {
	IPV4_ITEM_PERSISTENT = 0x1,
	IPV4_ITEM_DHCP = 0x2,
	IPV4_DHCP_OFF = 0x10,
	IPV4_DHCP_ON = 0x20,
	IPV4_PERSISTENT_OFF = 0x1,
	IPV4_PERSISTENT_ON = 0x2,
	IPV4_CAP_PERSISTENT = 0x1,
	IPV4_CAP_DHCP = 0x10,
	IPADDR_ADDRESS = 0x4,
	IPADDR_MASK = 0x8,
	IPADDR_GATEWAY = 0x10,
	IPADDR_MODE = 0x2,
};

/* Exactly one of the two switch bits. */
bool one_of(int32_t word, int32_t a, int32_t b)
{
	// Neither bit and both bits are refused alike. For the DHCP pair, 0x10 or 0x20 passes while 0
	// and 0x30 fail, so a block can't ask for on and off at once or leave the choice open.
	return ((word & a) != 0) != ((word & b) != 0);
}

} // namespace

/*
 * Output orientation and rotation.
 */

int viewgrab::update_properties_outputdatamode(int values, int attributes)
{
	return update_properties_outputdatamode_orientation_rotation(values, attributes);
}

// Builds the ranges of the two properties in the attribute pass and has nothing to do for values.
// Output data mode 0 leaves both untouched, and a missing orientation property ends the work
// before rotation is set up.
int viewgrab::update_properties_outputdatamode_orientation_rotation(int, int attributes)
{
	int mode = m_outputdatamode;
	if (mode == 0)
		return 1;
	// Mode 4 is the one that offers quarter turns. Treating it as 3 under this option narrows the
	// rotation range below from 0, 90, 180, 270 to 0 and 180.
	if (mode == 4 && (m_grab_options2 & 0x01))
		mode = 3;
	if (!attributes)
		return 1;

	zelo_property *orientation = m_baseprop[SLOT_ORIENTATION];
	zelo_property *rotation = m_baseprop[SLOT_ROTATION];
	if (m_opening)
		support_property_outputdata_orientation();
	// Support is cleared before the view flag is tested, so a view without
	// VIEWFLAG_ORIENTATIONCOPIES is left with an orientation that has been reset rather than with
	// an earlier set of modes.
	if (orientation != nullptr)
		orientation->reset_support();
	if (!(m_viewflags & VIEWFLAG_ORIENTATIONCOPIES) || orientation == nullptr)
		return 1;

	const bool line = is_sensormode_line() != 0;
	static const int modes[] = { 1, 2, 3 };
	orientation->add_attribute(ATTR_READABLE | ATTR_WRITABLE);
	// A line mode passes two of the three entries, so orientation 3 is not offered, and the
	// rotation block below is skipped for it as well.
	orientation->support_modearray(modes, line ? 2 : 3);
	orientation->set_attribute_readylocked();
	orientation->set_attribute_busylocked();
	orientation->set_valuedefault(orientation->get_valuemin());

	if (!line && rotation != nullptr) {
		rotation->add_attribute(ATTR_READABLE | ATTR_WRITABLE);
		if (mode == 4)
			rotation->support_range(0, 270, 90);
		else
			rotation->support_range(0, 180, 180);
		rotation->set_valuedefault(0);
		rotation->set_attribute_readylocked();
		rotation->set_attribute_busylocked();
	}
	return 1;
}

// A null or read-only property is refused first, then a value outside its support, then a property
// that is neither orientation nor rotation. Both the base and the working copy are accepted, since
// the caller may hold either one.
int viewgrab::set_propertyvalue_outputdatamode(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	if (prop != m_baseprop[SLOT_ORIENTATION] && prop != m_baseprop[SLOT_ROTATION] &&
	    prop != m_workprop[SLOT_ORIENTATION] && prop != m_workprop[SLOT_ROTATION])
		return ZELOERR_NOTSUPPORT;
	// The sub-array must still fit under the transform now in force; the
	// new value is stored only when it does.
	const int r = reflect_propertyvalue_readoutarea();
	if (r < 0)
		return r;
	prop->set_value(value);
	mark_groupupdate(0x22400);
	m_geometry_changed = 1;
	return r;
}

// Folds the stored orientation and rotation into one transform code from 0 to 7 and places it in
// bits 24 to 26 of the stream word, combined with what those bits already hold. A property that
// isn't readable counts as no transform.
streamtype viewgrab::_process_orientation_rotation_streamtype(streamtype st) const
{
	const zelo_property *orientation = m_baseprop[SLOT_ORIENTATION];
	const zelo_property *rotation = m_baseprop[SLOT_ROTATION];
	int c = 0;
	if (readable(orientation)) {
		const int o = intvalue(orientation);
		c = o == 2 ? 1 : o == 3 ? 2 : 0;
	}
	if (readable(rotation) && c >= 0 && c <= 2) {
		// Indexed by the orientation code c, which is 0, 1 or 2 at this point. Orientation 2 gives
		// c = 1, and with rotation 90 the result is r90[1] = 5; at rotation 0 the orientation code
		// stays as it is.
		static const int r90[] = { 4, 5, 7 }, r180[] = { 3, 2, 1 }, r270[] = { 6, 7, 5 };
		switch (intvalue(rotation)) {
		case 90:
			c = r90[c];
			break;
		case 180:
			c = r180[c];
			break;
		case 270:
			c = r270[c];
			break;
		default:
			break;
		}
	}

	const uint32_t word = (uint32_t)st.value;
	const int d = (int)((word >> 24) & 0x7);
	// The combination table has rows for codes 1 to 3 only. A stream whose code is already 4 or
	// higher is handed back unchanged.
	if (d >= 4)
		return st;
	// Code 0 in the stream means no earlier transform, so c is used as it stands. Otherwise row d
	// - 1 applies: with d = 1 and c = 5 the result is orientation_combined[0][5] = 4.
	const int code = d == 0 ? c : orientation_combined[d - 1][c];
	st.value = (streamtype_value)((word & ~0x7000000u) | ((uint32_t)code << 24));
	return st;
}

int viewgrab::reconfirm_support_streamtype(int)
{
	return 1;
}

/*
 * The application's sub-array in sensor coordinates.
 */

int viewgrab::convert_subarrayparam(int &hpos, int &vpos, int &hsize, int &vsize)
{
	const zelo_property *ph = m_baseprop[SLOT_SUBARRAY_HPOS], *pw = m_baseprop[SLOT_SUBARRAY_HSIZE];
	const zelo_property *pv = m_baseprop[SLOT_SUBARRAY_VPOS], *pl = m_baseprop[SLOT_SUBARRAY_VSIZE];
	const int H = intvalue(ph), W = intvalue(pw), V = intvalue(pv), L = intvalue(pl);
	const int hmax = pw != nullptr ? (int)pw->get_valuemax() : 0;
	const int vmax = pl != nullptr ? (int)pl->get_valuemax() : 0;
	// Offsets measured from the opposite edge, used by the mirrored cases. With a largest width of
	// 2048, W = 512 and H = 100, mh is 2048 - 512 - 100 = 1436.
	const int mh = hmax - W - H, mv = vmax - L - V;

	switch (get_orientationtype()) {
	case 1:
		hpos = mh, vpos = V, hsize = W, vsize = L;
		break;
	case 2:
		hpos = H, vpos = mv, hsize = W, vsize = L;
		break;
	case 3:
		hpos = mh, vpos = mv, hsize = W, vsize = L;
		break;
	// Codes 4 to 7 exchange the axes, so width and height swap along with the positions. With H =
	// 100, W = 512, V = 40, L = 256 and a largest width of 2048, code 4 gives hpos 40, vpos 1436,
	// hsize 256 and vsize 512.
	case 4:
		hpos = V, vpos = mh, hsize = L, vsize = W;
		break;
	case 5:
		hpos = mv, vpos = mh, hsize = L, vsize = W;
		break;
	case 6:
		hpos = mv, vpos = H, hsize = L, vsize = W;
		break;
	case 7:
		hpos = V, vpos = H, hsize = L, vsize = W;
		break;
	default:
		hpos = H, vpos = V, hsize = W, vsize = L;
		break;
	}
	return 1;
}

int viewgrab::reflect_propertyvalue_readoutarea()
{
	// Translation is needed when at least one sub-array slot has a working property distinct from
	// the base one. If the two sets are the same objects, the application's values are already the
	// sensor's and the method reports success at once.
	static const int slots[] = { SLOT_SUBARRAY_HPOS, SLOT_SUBARRAY_HSIZE, SLOT_SUBARRAY_VPOS, SLOT_SUBARRAY_VSIZE };
	bool own = false;
	for (int s : slots)
		own = own || m_workprop[s] != m_baseprop[s];
	if (!own)
		return 1;

	const int hsize = intvalue(m_baseprop[SLOT_SUBARRAY_HSIZE]), hpos = intvalue(m_baseprop[SLOT_SUBARRAY_HPOS]);
	const int vsize = intvalue(m_baseprop[SLOT_SUBARRAY_VSIZE]), vpos = intvalue(m_baseprop[SLOT_SUBARRAY_VPOS]);
	int W = m_sensor_width, H = m_sensor_height;
	const int rotation = readable(m_baseprop[SLOT_ROTATION]) ? intvalue(m_baseprop[SLOT_ROTATION]) : 0;
	// The application's values are in output orientation, so after a quarter turn they are
	// compared with the sensor's sides exchanged. A 2048 x 1024 sensor accepts a width of up to
	// 1024 here.
	if (rotation == 90 || rotation == 270) {
		const int t = W;
		W = H;
		H = t;
	}
	// The sum is taken in long long because position plus size of two large ints could overflow
	// and slip under the limit.
	if ((long long)hpos + hsize > W)
		return ZELOERR_INVALIDSUBARRAY;
	// Line and TDI modes are exempt from the height check, as their vertical size isn't held to
	// the sensor height here.
	if (!is_sensormode_line() && !is_sensormode_tdi() && (long long)vpos + vsize > H)
		return ZELOERR_INVALIDSUBARRAY;

	int h, v, w, l;
	convert_subarrayparam(h, v, w, l);
	return on_set_propertysubarray(h, v, w, l);
}

int viewgrab::on_set_propertysubarray(int hpos, int vpos, int hsize, int vsize)
{
	zelo_property *ph = m_workprop[SLOT_SUBARRAY_HPOS], *pw = m_workprop[SLOT_SUBARRAY_HSIZE];
	zelo_property *pv = m_workprop[SLOT_SUBARRAY_VPOS], *pl = m_workprop[SLOT_SUBARRAY_VSIZE];
	// Each write goes through on_set_propertyvalue, so the capture-readiness test there also
	// applies to a sub-array change. Slots without a property are skipped.
	auto put = [this](zelo_property *p, int value) {
		if (p != nullptr)
			on_set_propertyvalue(p, p->get_id(), value);
	};
	// A region that shrinks takes its new size before it moves, one that
	// grows moves first, so the camera never sees a region off the sensor.
	if (hsize < intvalue(pw)) {
		// Going from position 0, size 2048 to position 1024, size 512 on a 2048-wide sensor passes
		// through 0 to 512. Moving first would ask for 1024 + 2048 = 3072 in between.
		put(pw, hsize);
		put(ph, hpos);
	} else {
		// Growing from position 1536, size 512 to position 0, size 2048 must move first, as size
		// 2048 at position 1536 would run off the sensor. An unchanged size also takes this
		// branch.
		put(ph, hpos);
		put(pw, hsize);
	}
	if (vsize < intvalue(pl)) {
		put(pl, vsize);
		put(pv, vpos);
	} else {
		put(pv, vpos);
		put(pl, vsize);
	}
	return 1;
}

/*
 * Line lists of the selected-lines and multiline sensor modes.
 */

namespace {

// Gives the count property and the first `count` entries of both lists their attributes, ranges
// and starting values. The two list arguments point into the slot table, so `count` must not
// exceed the length of a run; the two callers cap it.
void initialize_linelist(zelo_property *number, zelo_property **vpos, zelo_property **vsize, int count, int lines)
{
	if (number != nullptr) {
		number->add_attribute(0x230000);
		number->set_attribute2(0x10000000, 0);
		number->support_range(1, count, 1);
		number->set_value(1);
		number->set_valuedefault(1);
	}
	for (int i = 0; i < count; i++) {
		const int element = i == 0 ? 0x8000000 : 0x4000000;
		if (vpos[i] != nullptr) {
			vpos[i]->add_attribute(0x230000);
			vpos[i]->set_attribute2(element, 0);
			vpos[i]->support_range(0, lines - 1, 1);
		}
		if (vsize[i] != nullptr) {
			vsize[i]->add_attribute(0x230000);
			vsize[i]->set_attribute2(element, 0);
			vsize[i]->support_range(1, lines, 1);
			vsize[i]->set_value(i == 0 ? lines : 1);
			vsize[i]->set_valuedefault(i == 0 ? lines : 1);
		}
	}
}

// Makes the first n entries effective while the sensor mode is active and the rest of the list
// ineffective. With a count of 3 and a largest count of 10, entries 0 to 2 are on and 3 to 9 off;
// in another sensor mode all ten are off.
void update_linelist(zelo_property *number, zelo_property **vpos, zelo_property **vsize, int max, bool active)
{
	if (number == nullptr)
		return;
	number->set_effective(active);
	int n = intvalue(number);
	if (n < 1)
		n = 0;
	// The bound is the largest count the property supports, so entries beyond those set up by
	// initialize_linelist are left alone. The second limit keeps the loop inside the slot run.
	int last = (int)number->get_valuemax();
	if (last > max)
		last = max;
	for (int i = 0; i < last; i++) {
		const bool on = active && i < n;
		if (vpos[i] != nullptr)
			vpos[i]->set_effective(on);
		if (vsize[i] != nullptr)
			vsize[i]->set_effective(on);
	}
}

} // namespace

void viewgrab::initialize_selectedlines_props(int count, int lines)
{
	// Entry 256 of the positions would be slot 1754, which is the first size property, so a larger
	// count would set up sizes as positions.
	if (count > SELECTEDLINES_MAX)
		count = SELECTEDLINES_MAX;
	initialize_linelist(m_workprop[SLOT_NUMBEROF_SELECTEDLINES], &m_workprop[SLOT_SELECTEDLINES_VPOS],
			    &m_workprop[SLOT_SELECTEDLINES_VSIZE], count, lines);
}

void viewgrab::initialize_multiline_props(int count, int lines)
{
	if (count > MULTILINE_MAX)
		count = MULTILINE_MAX;
	initialize_linelist(m_workprop[SLOT_NUMBEROF_MULTILINE], &m_workprop[SLOT_MULTILINE_VPOS],
			    &m_workprop[SLOT_MULTILINE_VSIZE], count, lines);
}

// Mode and count are read at the moment of the call, so a change to either shows in the list
// entries once this has run again. The multiline version works the same way.
void viewgrab::update_effective_selectedlines_props()
{
	update_linelist(m_workprop[SLOT_NUMBEROF_SELECTEDLINES], &m_workprop[SLOT_SELECTEDLINES_VPOS],
			&m_workprop[SLOT_SELECTEDLINES_VSIZE], SELECTEDLINES_MAX,
			get_sensormode() == SENSORMODE_SELECTEDLINES);
}

void viewgrab::update_effective_multiline_props()
{
	update_linelist(m_workprop[SLOT_NUMBEROF_MULTILINE], &m_workprop[SLOT_MULTILINE_VPOS],
			&m_workprop[SLOT_MULTILINE_VSIZE], MULTILINE_MAX, get_sensormode() == SENSORMODE_MULTILINE);
}

/*
 * Data reduction.
 */

int viewgrab::get_support_datareduciton(int &) const
{
	// Zero means there is no capability to report, and update_properties_datareduction then skips
	// its whole attribute part.
	return 0;
}

int viewgrab::is_enable_extraction() const
{
	return 0;
}

int viewgrab::is_enable_combination_of_extraction_compression()
{
	return 0;
}

int viewgrab::get_view2voffset_on_extraction(int &) const
{
	return 0;
}

int viewgrab::get_propvalue_tavo_dxo(int &)
{
	// Zero means no value was obtained. The value pass of update_properties_datareduction leaves
	// the property as it is on this answer.
	return 0;
}

int viewgrab::set_propvalue_tavo_dxo(int)
{
	// The error result makes set_propertyvalue_datareduction return before it stores the value, so
	// the property doesn't show a mode that was not set.
	return ZELOERR_UNREACH;
}

int viewgrab::get_propvalue_tavo_dco(int &)
{
	return 0;
}

int viewgrab::set_propvalue_tavo_dco(int)
{
	return ZELOERR_UNREACH;
}

// The attribute pass decides which modes are offered and which of the two switches may be written;
// the value pass then reads the current modes back. Bit 0x2 of the capability word stands for
// extraction, and either bit of 0xC for compression.
int viewgrab::update_properties_datareduction(int values, int attributes)
{
	zelo_property *extraction = m_workprop[SLOT_EXTRACTIONMODE];
	zelo_property *compression = m_workprop[SLOT_COMPRESSIONMODE];
	int capability = 0;
	if (attributes && get_support_datareduciton(capability) && capability != 0) {
		const int combinable = is_enable_combination_of_extraction_compression();
		if ((capability & 0x2) && extraction != nullptr) {
			if (is_set_regionmask()) {
				const zelo_property *nv = m_workprop[SLOT_NUMBEROFVIEW];
				const int views = readable(nv) ? intvalue(nv) : 1;
				// The region lists belong to one number of views.
				if (views != get_regionviews()) {
					// A mask drawn for another number of views no longer fits, so it is dropped
					// and extraction goes back to mode 1 before the offered modes are worked out
					// below.
					drop_regionmask();
					set_propvalue_tavo_dxo(1);
					clear_groupupdate(0x2000000);
				}
			}
			int modes[2] = { 1, 2 };
			// Mode 2 is offered only with a region mask present and extraction enabled. The mask
			// is asked for again because the lines above may just have dropped it.
			const int n = is_set_regionmask() && is_enable_extraction() ? 2 : 1;
			extraction->support_modearray(modes, n);
			// Adding attributes sets bits but clears none. Without this removal a property
			// writable in an earlier pass would stay writable after its mask was gone.
			extraction->remove_attribute(ATTR_WRITABLE);
			extraction->add_attribute(ATTR_READABLE | ATTR_DATASTREAM | (n == 2 ? ATTR_WRITABLE : 0));
			extraction->set_attribute_readylocked();
			extraction->set_attribute_busylocked();
		}
		if ((capability & 0xC) && compression != nullptr) {
			if (m_opening) {
				static const int modes[] = { 1, 2 };
				compression->support_modearray(modes, 2);
			}
			// Writability is granted anew in each attribute pass, which undoes a removal made
			// below while extraction was in use.
			compression->add_attribute(ATTR_READABLE | ATTR_WRITABLE | ATTR_DATASTREAM);
			compression->set_attribute_readylocked();
			compression->set_attribute_busylocked();
		}
		// When the two can't run together, the one standing at 2 takes write access from the
		// other. The application has to return it to 1 before the other opens up, and extraction
		// is looked at first.
		if (!combinable && writable(extraction) && writable(compression)) {
			if (intvalue(extraction) == 2)
				compression->remove_attribute(ATTR_WRITABLE);
			else if (intvalue(compression) == 2)
				extraction->remove_attribute(ATTR_WRITABLE);
		}
	}
	if (values) {
		int v = 0;
		if (readable(extraction) && get_propvalue_tavo_dxo(v))
			extraction->set_value(v);
		if (readable(compression) && get_propvalue_tavo_dco(v))
			compression->set_value(v);
	}
	return 1;
}

// The mode goes to the unit first and is stored in the property after success, so a refusal leaves
// the old value. The property may be the working or the base copy.
int viewgrab::set_propertyvalue_datareduction(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	int r;
	if (prop == m_workprop[SLOT_EXTRACTIONMODE] || prop == m_baseprop[SLOT_EXTRACTIONMODE])
		r = set_propvalue_tavo_dxo((int)value);
	else if (prop == m_workprop[SLOT_COMPRESSIONMODE] || prop == m_baseprop[SLOT_COMPRESSIONMODE])
		r = set_propvalue_tavo_dco((int)value);
	else
		return ZELOERR_NOTSUPPORT;
	if (r < 0)
		return r;
	prop->set_value(value);
	mark_groupupdate(0x2020400);
	return r;
}

/*
 * GenICam features by name.
 */

int viewgrab::devsetdata_directgenicam(void *rec, int bytes)
{
	// The record is rebuilt instead of passed on: sizes and name are checked, then the fields
	// belonging to the type are copied into a cleared buffer. The application's own record is not
	// modified.
	if (rec == nullptr || bytes < (int)sizeof(directgenicam))
		return ZELOERR_INVALIDPARAM;
	const directgenicam *block = (const directgenicam *)rec;
	const uint8_t *app = (const uint8_t *)block->record;
	if (block->access != 0 || app == nullptr)
		return ZELOERR_INVALIDPARAM;
	// 140 bytes is the least that holds the name and the type word at 136 to 139, so both can be
	// read after this test. The size needed for the actual type is checked once the type is known.
	const int appsize = rd32(app, 0);
	if (appsize < GIC_VALUE || !gic_name_valid(app))
		return ZELOERR_INVALIDPARAM;
	const int type = rd32(app, GIC_TYPE);
	const int size = gic_paramsize(type);
	// A larger record than needed is accepted and its extra bytes are ignored; a smaller one is
	// refused. Type 7, for example, needs at least 268.
	if (size == 0 || appsize < size)
		return ZELOERR_INVALIDPARAM;
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;

	alignas(8) uint8_t fresh[GIC_PARAM_MAX] = {};
	gic_header(fresh, size, app);
	wr32(fresh, GIC_TYPE, type);
	if (type == 10) {
		const int sub = rd32(app, GIC_VALUE);
		wr32(fresh, GIC_VALUE, sub);
		// Sub-kind 0 carries both the 8-byte part and the text, 1 the former alone and 2 the text
		// alone. A part not selected goes to the grabber as zeros.
		if (sub == 0 || sub == 1)
			memcpy(fresh + GIC_SUBKIND_INTEGER, app + GIC_SUBKIND_INTEGER, 8);
		if (sub == 0 || sub == 2)
			memcpy(fresh + GIC_SUBKIND_TEXT, app + GIC_SUBKIND_TEXT, GIC_TEXTBYTES);
	} else {
		// The length follows from the type: 268 - 140 = 128 bytes for type 7, and 140 - 140 = 0
		// for type 5, which has no value.
		memcpy(fresh + GIC_VALUE, app + GIC_VALUE, (size_t)(size - GIC_VALUE));
	}
	return m_grabber->set_genicam_feature_value((GICParamHdr *)fresh);
}

// Serves two requests: access 0 reads a feature's value and access 1 its attributes. In both, the
// grabber works on a fresh record and the application's record is written only after it has
// succeeded, so a failure leaves that record unchanged.
int viewgrab::devgetdata_directgenicam(void *rec, int bytes)
{
	if (rec == nullptr || bytes < (int)sizeof(directgenicam))
		return ZELOERR_INVALIDPARAM;
	const directgenicam *block = (const directgenicam *)rec;
	uint8_t *app = (uint8_t *)block->record;
	if ((block->access != 0 && block->access != 1) || app == nullptr)
		return ZELOERR_INVALIDPARAM;
	const int appsize = rd32(app, 0);

	if (block->access == 0) {
		if (appsize < GIC_VALUE || !gic_name_valid(app))
			return ZELOERR_INVALIDPARAM;
		const int type = rd32(app, GIC_TYPE);
		// Type 5 has a record size but no value bytes, so it can be sent but there is nothing to
		// read.
		if (type == 5)
			return ZELOERR_NOTREADABLE;
		const int size = gic_paramsize(type);
		if (size == 0 || appsize < size)
			return ZELOERR_INVALIDPARAM;
		if (m_grabber == nullptr)
			return ZELOERR_UNREACH;

		alignas(8) uint8_t fresh[GIC_PARAM_MAX] = {};
		gic_header(fresh, size, app);
		wr32(fresh, GIC_TYPE, type);
		// The sub-kind is the one part of the value area that is input on a read, as it tells
		// which parts of a type 10 value are wanted. The rest of the fresh record stays zero.
		const int sub = type == 10 ? rd32(app, GIC_VALUE) : 0;
		if (type == 10)
			wr32(fresh, GIC_VALUE, sub);
		const int r = m_grabber->get_genicam_feature_value((GICParamHdr *)fresh);
		if (r < 0)
			return r;
		switch (type) {
		case 3:
		case 6:
			memcpy(app + GIC_VALUE, fresh + GIC_VALUE, 8);
			break;
		case 4:
			app[GIC_VALUE] = fresh[GIC_VALUE];
			break;
		case 7:
			gic_copytext(app + GIC_VALUE, fresh + GIC_VALUE, GIC_TEXTBYTES);
			break;
		case 10:
			if (sub == 0 || sub == 1)
				memcpy(app + GIC_SUBKIND_INTEGER, fresh + GIC_SUBKIND_INTEGER, 8);
			if (sub == 0 || sub == 2)
				gic_copytext(app + GIC_SUBKIND_TEXT, fresh + GIC_SUBKIND_TEXT, GIC_TEXTBYTES);
			break;
		default:
			break;
		}
		return r;
	}

	// 276 bytes cover the name and the type word at 264 to 267, which is needed before the size
	// for the real type can be looked up.
	if (appsize < gic_attrsize(0) || !gic_name_valid(app))
		return ZELOERR_INVALIDPARAM;
	const int type = rd32(app, GICATTR_TYPE);
	const int size = gic_attrsize(type);
	if (size == 0 || appsize < size)
		return ZELOERR_INVALIDPARAM;
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;

	alignas(8) uint8_t fresh[GICATTR_MAX] = {};
	gic_header(fresh, size, app);
	wr32(fresh, GICATTR_TYPE, type);
	const int r = m_grabber->get_genicam_feature_attribute((GICAttrHdr *)fresh);
	if (r < 0)
		return r;
	// An application that doesn't know the type sends 0 in a 276-byte record and gets the type
	// back. It can then ask again with the larger record that type needs.
	if (type == 0)
		memcpy(app + GICATTR_TYPE, fresh + GICATTR_TYPE, 4);
	gic_copytext(app + GICATTR_TEXT, fresh + GICATTR_TEXT, GIC_TEXTBYTES);
	memcpy(app + 268, fresh + 268, 8);
	// From here on the requested type decides, not the one the grabber reported. A type 0 request
	// has room for 276 bytes, so nothing beyond that offset may be written.
	if (type == 3 || type == 6 || type == 7 || type == 10)
		memcpy(app + 276, fresh + 276, 8);
	if (type == 3 || type == 6) {
		// Copies the 312 - 284 = 28 bytes between the fixed part and the second text, which exist
		// only in the 376-byte record of types 3 and 6.
		memcpy(app + 284, fresh + 284, GICATTR_TEXT2 - 284);
		gic_copytext(app + GICATTR_TEXT2, fresh + GICATTR_TEXT2, GICATTR_TEXT2BYTES);
	}
	return r;
}

/*
 * Persistent network settings.
 */

int viewgrab::devsetdata_ipaddrv4(void *rec, int bytes)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	const int capability = getvalue_capability_ipaddrv4();
	if (capability == 0)
		return ZELOERR_NOTSUPPORT;
	if (rec == nullptr || bytes < (int)sizeof(ipaddrv4block))
		return ZELOERR_INVALIDPARAM;
	ipaddrv4block *block = (ipaddrv4block *)rec;
	// An item the camera can't do refuses the whole block, including an item it could do, before
	// anything is sent.
	if (((block->items & IPV4_ITEM_DHCP) && !(capability & IPV4_CAP_DHCP)) ||
	    ((block->items & IPV4_ITEM_PERSISTENT) && !(capability & IPV4_CAP_PERSISTENT)))
		return ZELOERR_NOTSUPPORT;
	// Both switch words are checked before the camera is touched, so a
	// refused block leaves the camera's settings as they were.
	if ((block->items & IPV4_ITEM_DHCP) && !one_of(block->switches, IPV4_DHCP_OFF, IPV4_DHCP_ON))
		return ZELOERR_INVALIDVALUE;
	if ((block->items & IPV4_ITEM_PERSISTENT) &&
	    !one_of(block->switches, IPV4_PERSISTENT_OFF, IPV4_PERSISTENT_ON))
		return ZELOERR_INVALIDVALUE;

	int r;
	if (block->items & IPV4_ITEM_DHCP) {
		r = m_grabber->gige_set_dhcpenableflag((block->switches & IPV4_DHCP_ON) ? 1 : 0);
		if (r < 0)
			return r;
	}
	if (!(block->items & IPV4_ITEM_PERSISTENT))
		return 1;
	if ((r = m_grabber->gige_set_persistentipaddress(block->address)) < 0)
		return r;
	if ((r = m_grabber->gige_set_persistentsubnetmask(block->mask)) < 0)
		return r;
	if ((r = m_grabber->gige_set_persistentgateway(block->gateway)) < 0)
		return r;
	// The enable flag is sent after address, mask and gateway have been accepted. If one of those
	// fails, the flag is not changed, so the persistent setting isn't switched on with
	// half-written values.
	r = m_grabber->gige_set_persistentenableflag((block->switches & IPV4_PERSISTENT_ON) ? 1 : 0);
	return r < 0 ? r : 1;
}

int viewgrab::devgetdata_ipaddrv4(void *rec, int bytes)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	const int capability = getvalue_capability_ipaddrv4();
	if (capability == 0)
		return ZELOERR_NOTSUPPORT;
	if (rec == nullptr || bytes < (int)sizeof(ipaddrv4block))
		return ZELOERR_INVALIDPARAM;
	ipaddrv4block *block = (ipaddrv4block *)rec;
	if (((block->items & IPV4_ITEM_DHCP) && !(capability & IPV4_CAP_DHCP)) ||
	    ((block->items & IPV4_ITEM_PERSISTENT) && !(capability & IPV4_CAP_PERSISTENT)))
		return ZELOERR_NOTSUPPORT;

	// Cleared first, as the switches are output here; afterwards they hold bits for the items
	// asked for and nothing else.
	block->switches = 0;
	int r, on = 0;
	if (block->items & IPV4_ITEM_DHCP) {
		if ((r = m_grabber->gige_get_dhcpenableflag(on)) < 0)
			return r;
		block->switches |= on ? IPV4_DHCP_ON : IPV4_DHCP_OFF;
	}
	if (block->items & IPV4_ITEM_PERSISTENT) {
		if ((r = m_grabber->gige_get_persistentenableflag(on)) < 0)
			return r;
		// One bit per item is set, so a block that was read satisfies one_of and can be written
		// back. DHCP on with the persistent address off gives 0x20 + 0x1 = 0x21.
		block->switches |= on ? IPV4_PERSISTENT_ON : IPV4_PERSISTENT_OFF;
		if ((r = m_grabber->gige_get_persistentipaddress(block->address)) < 0)
			return r;
		if ((r = m_grabber->gige_get_persistentsubnetmask(block->mask)) < 0)
			return r;
		if ((r = m_grabber->gige_get_persistentgateway(block->gateway)) < 0)
			return r;
	}
	return 1;
}

int viewgrab::set_ipaddr(_IPADDR &addr)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	if (addr.kind != 1)
		return ZELOERR_INVALIDVALUE;
	if (!(getvalue_capability_ipaddrv4() & IPV4_CAP_PERSISTENT))
		return ZELOERR_NOTSUPPORT;
	// Collects the parts that were really sent. On success the items word is replaced by it, so
	// the application can see what was applied; on an error the items word keeps the request.
	int done = 0, r;
	if (addr.items & IPADDR_ADDRESS) {
		if ((r = m_grabber->gige_set_persistentipaddress(addr.address)) < 0)
			return r;
		done |= IPADDR_ADDRESS;
	}
	if (addr.items & IPADDR_MASK) {
		if ((r = m_grabber->gige_set_persistentsubnetmask(addr.mask)) < 0)
			return r;
		done |= IPADDR_MASK;
	}
	if (addr.items & IPADDR_GATEWAY) {
		if ((r = m_grabber->gige_set_persistentgateway(addr.gateway)) < 0)
			return r;
		done |= IPADDR_GATEWAY;
	}
	if (addr.items & IPADDR_MODE) {
		// Mode 1 turns the persistent address off and 2 turns it on. With 0 or 3 the flag isn't
		// touched and IPADDR_MODE is missing from the returned items, though the call still
		// succeeds.
		const int mode = addr.mode & 0x3;
		if (mode == 1 || mode == 2) {
			if ((r = m_grabber->gige_set_persistentenableflag(mode == 2 ? 1 : 0)) < 0)
				return r;
			done |= IPADDR_MODE;
		}
	}
	addr.items = done;
	return 1;
}

int viewgrab::get_ipaddr(_IPADDR &addr)
{
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	if (addr.kind != 1)
		return ZELOERR_INVALIDVALUE;
	if (!(getvalue_capability_ipaddrv4() & IPV4_CAP_PERSISTENT))
		return ZELOERR_NOTSUPPORT;
	// As in set_ipaddr, the returned items name the parts that were filled in. An error ends the
	// call with the request word unchanged, though earlier parts may already have been written to
	// the structure.
	int done = 0, r;
	if (addr.items & IPADDR_ADDRESS) {
		if ((r = m_grabber->gige_get_persistentipaddress(addr.address)) < 0)
			return r;
		done |= IPADDR_ADDRESS;
	}
	if (addr.items & IPADDR_MASK) {
		if ((r = m_grabber->gige_get_persistentsubnetmask(addr.mask)) < 0)
			return r;
		done |= IPADDR_MASK;
	}
	if (addr.items & IPADDR_GATEWAY) {
		if ((r = m_grabber->gige_get_persistentgateway(addr.gateway)) < 0)
			return r;
		done |= IPADDR_GATEWAY;
	}
	if (addr.items & IPADDR_MODE) {
		int on = 0;
		if ((r = m_grabber->gige_get_persistentenableflag(on)) < 0)
			return r;
		// Uses the same coding as set_ipaddr expects, so a value read here can be handed back to
		// it.
		addr.mode = on ? 2 : 1;
		done |= IPADDR_MODE;
	}
	addr.items = done;
	return 1;
}

/*
 * Trigger and processing switches.
 */

int viewgrab::is_trigger_softwarestart_emulated()
{
	return m_softstart_supported != 0 && m_softstart_active != 0 ? 1 : 0;
}

int viewgrab::enable_interframealu_in_triggermode(int on)
{
	// Only the lowest bit of the argument counts, so 2 switches it off. The flag is read by
	// update_inhibit_properties_alu, and a change shows in the properties the next time that runs.
	m_alu_flags = (uint8_t)((m_alu_flags & ~0x8) | ((on & 1) ? 0x8 : 0));
	return 1;
}

// Decides whether the inter-frame operations are inhibited; the first matching rule wins. A
// capture mode other than 1 inhibits them outright. After that an enable value of 2 allows, 1
// inhibits and 3 follows the trigger; with no usable enable value the trigger or the flag from
// enable_interframealu_in_triggermode decides.
int viewgrab::update_inhibit_properties_alu()
{
	zelo_property *capturemode = work_property(ID_CAPTUREMODE);
	zelo_property *enable = work_property(ID_INTERFRAMEALU_ENABLE);
	const bool allowed_by_trigger = is_triggersource_internal() || is_triggermode_start();
	int inhibit;
	if (readable(capturemode) && intvalue(capturemode) != 1)
		inhibit = 1;
	else if (readable(enable) && intvalue(enable) == 2)
		inhibit = 0;
	else if (readable(enable) && intvalue(enable) == 1)
		inhibit = 1;
	else if (readable(enable) && intvalue(enable) == 3)
		inhibit = allowed_by_trigger ? 0 : 1;
	else
		inhibit = allowed_by_trigger || (m_alu_flags & 0x8) ? 0 : 1;

	static const int operations[] = { ID_RECURSIVEFILTER, ID_FRAMEAVERAGING, ID_SPOTNOISEREDUCER };
	for (int id : operations) {
		zelo_property *p = work_property(id);
		if (readable(p))
			p->set_inhibit(inhibit);
	}
	return inhibit;
}

// Adds one or more parameter ids to m_paramids, which is kept sorted and free of duplicates. The
// list of arguments ends at 0 or at the first id not in the table below. The first id is inserted
// without being looked up.
int viewgrab::support_extended_param(int id, ...)
{
	static const uint32_t known[] = {
		0x800001A5, 0xC00001E5, 0xC00181E1, 0xC00181E2, 0xC00181E5, 0xC00181E7, 0xC00181E8,
		0xC00181E9, 0xC00181EA, 0xC00181EB, 0xC00181EC, 0xC00181EE, 0xC00181EF, 0xC00281E3,
		0xC00281E5, 0xC00281E6, 0xC00281E7, 0xC00281EA, 0xC00281ED, 0xC00381EB, 0,
	};
	// Finds the place by a linear search and leaves the list alone if the value is already there.
	// Values compare as signed numbers, so ids with the top bit set come before those without it.
	auto insert = [this](int32_t value) {
		int at = 0;
		while (at < m_paramidcount && m_paramids[at] < value)
			at++;
		if (at < m_paramidcount && m_paramids[at] == value)
			return;
		// The list grows in steps of 8 entries; a list set up elsewhere is
		// taken as full.
		if (m_paramids != nullptr && m_paramidcapacity < m_paramidcount)
			m_paramidcapacity = m_paramidcount;
		if (m_paramidcount >= m_paramidcapacity) {
			m_paramidcapacity = m_paramidcount + 8;
			int32_t *grown = new int32_t[m_paramidcapacity];
			if (m_paramidcount > 0)
				memcpy(grown, m_paramids, sizeof(int32_t) * (size_t)m_paramidcount);
			delete[] m_paramids;
			m_paramids = grown;
		}
		// Moves the tail up by one place to open a gap at `at`; the capacity step above guarantees
		// room for it. With three entries and at = 1, two entries move. The ranges overlap, which
		// is why memmove is used.
		memmove(m_paramids + at + 1, m_paramids + at, sizeof(int32_t) * (size_t)(m_paramidcount - at));
		m_paramids[at] = value;
		m_paramidcount++;
	};
	auto is_known = [](uint32_t v) {
		for (int i = 0; known[i] != 0; i++)
			if (known[i] == v)
				return true;
		return false;
	};

	insert(id);
	va_list args;
	va_start(args, id);
	for (;;) {
		const uint32_t next = (uint32_t)va_arg(args, int);
		// An argument outside the table stops the scan, so nothing after it is read. A new
		// extended id has to be added to the table before it can be passed behind the first
		// argument.
		if (next == 0 || !is_known(next))
			break;
		insert((int32_t)next);
	}
	va_end(args);
	return 1;
}

/*
 * Processing group.
 */

namespace {

// The BUFPROC_ values serve both as the type passed to is_enable_bufproctype and as its bit in the
// capability words, so a new one has to be a single free bit. HANDLER_NOTSTORED is a handler
// result, not a property id.
enum {
	ID_SUBTRACT = 0x380210,
	ID_SUBTRACT_MEMORY = 0x380220,
	ID_STORE_SUBTRACT = 0x380230,
	ID_SUBTRACT_OFFSET = 0x380240,
	ID_RECURSIVEFILTER_FRAMES = 0x380120,
	ID_SHADING = 0x380310,
	ID_SHADING_MEMORY = 0x380320,
	ID_STORE_SHADING = 0x380330,
	ID_SHADING_METHOD = 0x380340,
	ID_SHADING_TARGET = 0x380350,
	ID_SHADING_SAMPLES = 0x380370,
	ID_FRAMEAVERAGING_FRAMES = 0x3803B0,
	ID_DARKCALIB_SAMPLES = 0x3803D0,
	ID_IMAGEOP_MODE = 0x380420,
	ID_IMAGEOP_FRAMES = 0x380430,
	ID_SHADING_CHANNEL = 0x380440,
	ID_LINEAVERAGING = 0x380450,
	ID_IMAGEFILTER = 0x380460,
	ID_LUT_MODE = 0x380510,
	ID_LUT_WHITECLIP = 0x380530,
	ID_LUT_BLACKCLIP = 0x380540,
	ID_HIGHCONTRAST = 0x380550,
	ID_GAMMA = 0x380560,
	ID_SENSORGAP = 0x380620,
	ID_EDGE_MODE = 0x380630,
	ID_EDGE_LEVEL = 0x380640,
	ID_LINES_ACCUMULATE = 0x380650,
	ID_LINES_AVERAGING = 0x380660,
	ID_DISTORTION = 0x380670,
	ID_DEFECTCORRECT = 0x470010,
	ID_HOTPIXEL_LEVEL = 0x470030,
	ID_ANALYSIS_HPOS = 0x501100,
	ID_ANALYSIS_HSIZE = 0x501200,
	ID_ANALYSIS_VPOS = 0x501300,
	ID_ANALYSIS_VSIZE = 0x501400,
	ID_CAMERASTATUS_CALIBRATION = 0x4D1130,
	ID_SYSTEMALIVE = 0xFF0010,
	ID_BITPERCHANNEL = 0x420130,
	ID_BINNING = 0x401110,
	ID_CONFOCAL_SCANMODE = 0x910010,
	ID_CONFOCAL_SCANLINES = 0x910020,
	ID_CONFOCAL_ZOOM = 0x910030,
	ID_CONVERSIONFACTOR_OFFSET = 0xFFE020,
	BUFPROC_HIGHCONTRAST = 16,
	BUFPROC_SECOND = 32,
	HANDLER_NOTSTORED = 4,
};

const uint32_t ATTR_BUSYACCESS = 0x1000;
const uint32_t ATTR2_INHIBIT = 0x80000000;

// 3 x 3 weights whose entries add up to 9 in both tables: 4 x 0.25 + 4 x 1 + 4 here, and 4 x
// 0.0625 + 4 x 0.625 + 6.25 below. get_highcontrast_param hands out a pointer to the table itself,
// so a caller that writes through it changes the weights for everyone.
double highcontrast_binning2[9] = { 0.25, 1, 0.25, 1, 4, 1, 0.25, 1, 0.25 };
double highcontrast_binning4[9] = { 0.0625, 0.625, 0.0625, 0.625, 6.25, 0.625, 0.0625, 0.625, 0.0625 };

// Lets set_propertyvalue_alu tell a store property that has no data behind it from one that is
// merely inhibited; the latter still passes. The property must not be null, which the writable()
// test there ensures.
bool effective_or_inhibited(const zelo_property *p)
{
	return (p->get_attribute() & ATTR_EFFECTIVE) || (p->get_attribute2() & ATTR2_INHIBIT);
}

} // namespace

// Checks the property, sends the value to the handler for its id and stores it only once the
// handler has succeeded. Most handlers get the value cut to int; gamma and distortion correction
// take the double.
int viewgrab::set_propertyvalue_alu(zelo_property *prop, double value)
{
	if (!writable(prop))
		return ZELOERR_NOTWRITABLE;
	if (!prop->is_support(value))
		return ZELOERR_INVALIDPARAM;
	const int v = (int)value;
	int r;
	switch (prop->get_id()) {
	case ID_CAPTUREMODE:
		r = set_propertyvalue_alu_capturemode(v);
		break;
	case ID_INTERFRAMEALU_ENABLE:
		r = set_propertyvalue_alu_interframealu_enable(v);
		// This handler has already stored the new value in the working property, so the inhibit
		// rules can be worked out again from it here.
		if (r >= 0)
			update_inhibit_properties_alu();
		break;
	case ID_FRAMEAVERAGING:
		r = set_propertyvalue_to_interframealu(prop, v, 'A');
		break;
	case ID_RECURSIVEFILTER:
		r = set_propertyvalue_to_interframealu(prop, v, 'R');
		break;
	case ID_SPOTNOISEREDUCER:
		r = set_propertyvalue_to_interframealu(prop, v, 'S');
		break;
	case ID_FRAMEAVERAGING_FRAMES:
		r = set_propvalue_tavo_avn(v);
		break;
	case ID_RECURSIVEFILTER_FRAMES:
		r = set_propvalue_tavo_rcn(v);
		break;
	case ID_LINEAVERAGING:
		r = set_propertyvalue_alu_lineaveraging(v);
		break;
	case ID_IMAGEFILTER:
		r = set_propertyvalue_alu_imagefilter(v);
		break;
	case ID_SUBTRACT:
		r = set_propvalue_tavo_bgc(v);
		break;
	case ID_SUBTRACT_MEMORY:
		r = set_propvalue_tavo_bgp(v);
		break;
	case ID_SUBTRACT_OFFSET:
		r = set_propvalue_tavo_bgo(v);
		break;
	case ID_DARKCALIB_SAMPLES:
		r = set_propvalue_tavo_bgn(v);
		break;
	case ID_STORE_SUBTRACT:
		// Nothing to store until a dark calibration has been taken.
		if (!effective_or_inhibited(prop))
			return ZELOERR_NOCORRECTIONDATA;
		r = set_propvalue_tavo_bgd(v);
		break;
	case ID_SHADING_CHANNEL:
		r = set_propertyvalue_alu_shadingcalib_capturechannel(v);
		break;
	case ID_SHADING:
		r = set_propvalue_tavo_shc(v);
		break;
	case ID_SHADING_MEMORY:
		r = set_propvalue_tavo_shp(v);
		break;
	case ID_SHADING_SAMPLES:
		r = set_propvalue_tavo_shn(v);
		break;
	case ID_SHADING_METHOD:
		r = set_propvalue_tavo_shc_method(v);
		break;
	case ID_SHADING_TARGET:
		r = set_propvalue_tavo_shc_target(v);
		break;
	case ID_STORE_SHADING:
		if (!effective_or_inhibited(prop))
			return ZELOERR_NOCORRECTIONDATA;
		r = set_propvalue_tavo_shd(v);
		break;
	case ID_LUT_MODE:
	case ID_LUT_WHITECLIP:
	case ID_LUT_BLACKCLIP:
		r = set_propertyvalue_alu_intensitylut(prop, v);
		break;
	case ID_GAMMA:
		r = set_propertyvalue_alu_intensity_gamma(value);
		break;
	case ID_DEFECTCORRECT:
		r = set_propertyvalue_alu_defectcorrect_mode(v);
		break;
	case ID_HOTPIXEL_LEVEL:
		r = set_propertyvalue_alu_hotpixelcorrect_level(v);
		break;
	case ID_IMAGEOP_MODE:
		r = set_propertyvalue_alu_imageop_mode(v);
		break;
	case ID_IMAGEOP_FRAMES:
		r = set_propertyvalue_alu_imageop_frames(v);
		break;
	case ID_LINES_ACCUMULATE:
	case ID_LINES_AVERAGING:
		r = set_propertyvalue_alu_imageop_lines(prop, v);
		break;
	case ID_ANALYSIS_HPOS:
	case ID_ANALYSIS_HSIZE:
	case ID_ANALYSIS_VPOS:
	case ID_ANALYSIS_VSIZE:
		r = set_propertyvalue_alu_analysisregion(prop, v);
		break;
	case ID_HIGHCONTRAST:
		r = set_propertyvalue_alu_highcontrastmode(v);
		break;
	case ID_SENSORGAP:
		r = set_propertyvalue_alu_sensorgapcorrect_mode(v);
		break;
	case ID_EDGE_MODE:
	case ID_EDGE_LEVEL:
		r = set_propertyvalue_alu_advancededgeenhancement(prop, v);
		break;
	case ID_DISTORTION:
		r = set_propertyvalue_alu_distortioncorrection(prop, value);
		break;
	default:
		return ZELOERR_INVALIDPROPERTYID;
	}
	// The handler has done its work but the value is not to be kept in the property. The caller
	// sees plain success, without a group update or a refresh of the capabilities.
	if (r == HANDLER_NOTSTORED)
		return 1;
	if (r < 0)
		return r;
	prop->set_value(value);
	mark_groupupdate(0x41000);
	update_capabilities();
	return r;
}

// Value 1 means off and is sent as 0; another value is sent as 1, with the letter choosing the
// operation. The property itself is stored by set_propertyvalue_alu after this returns.
int viewgrab::set_propertyvalue_to_interframealu(zelo_property *prop, int value, char letter)
{
	const int r = set_value_tavo_ipr(letter, value != 1 ? 1u : 0u);
	if (r < 0)
		return r;
	// At most one inter-frame operation runs at a time.
	static const int operations[] = { ID_FRAMEAVERAGING, ID_RECURSIVEFILTER, ID_SPOTNOISEREDUCER };
	for (int id : operations) {
		zelo_property *p = work_property(id);
		// The id is compared as well as the pointer, so that the working property isn't switched
		// off when the caller passed another object with the same id. The others are set back to 1
		// in the model without a command of their own.
		if (p != nullptr && p != prop && p->get_id() != prop->get_id() && writable(p))
			p->set_value(1);
	}
	update_inhibit_properties_alu();
	return r;
}

int viewgrab::set_propertyvalue_alu_capturemode(int)
{
	// A handler that answers with an error like this makes set_propertyvalue_alu return before it
	// stores anything, so the property keeps its old value. The handlers below with the same
	// answer work alike.
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_interframealu_enable(int value)
{
	zelo_property *p = work_property(ID_INTERFRAMEALU_ENABLE);
	if (p != nullptr)
		p->set_value(value);
	return 1;
}

int viewgrab::set_propertyvalue_alu_lineaveraging(int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_imagefilter(int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_hotpixelcorrect_level(int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_imageop_mode(int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_imageop_frames(int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_imageop_lines(zelo_property *, int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_intensitylut(zelo_property *, int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_intensity_gamma(double)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_analysisregion(zelo_property *, int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_shadingcalib_capturechannel(int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_highcontrastmode(int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_sensorgapcorrect_mode(int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_advancededgeenhancement(zelo_property *, int)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_distortioncorrection(zelo_property *, double)
{
	return ZELOERR_UNREACH;
}

int viewgrab::set_propertyvalue_alu_defectcorrect_mode(int value)
{
	return set_propvalue_tavo_pec(value);
}

int viewgrab::inquire_propertyvalue_camerastatus(zelo_property *prop)
{
	if (prop == nullptr || prop->get_id() != ID_CAMERASTATUS_CALIBRATION)
		return ZELOERR_NOTSUPPORT;
	// The low five bits of the state are compared with 4, so higher bits don't matter: 0x24 still
	// gives 1. Any other low part gives 2.
	prop->set_value((m_calib_state & 0x1F) == 4 ? 1 : 2);
	return 1;
}

int viewgrab::inquire_propertyvalue_alu(zelo_property *)
{
	return ZELOERR_UNREACH;
}

int viewgrab::inquire_propertyvalue_system(zelo_property *prop)
{
	if (prop == nullptr || prop->get_id() != ID_SYSTEMALIVE)
		return ZELOERR_NOTIMPLEMENT;
	if (m_grabber == nullptr)
		return ZELOERR_UNREACH;
	int alive = 0;
	const int r = m_grabber->get_systemalive(alive);
	if (r < 0)
		return r;
	prop->set_value(alive);
	return r;
}

/*
 * Buffer processing.
 */

int viewgrab::is_enable_bufproctype(int type)
{
	// Support is what the camera can do at all; the tests below decide whether the present
	// settings allow it. The spec bits are tried in the order 0x2, 0x4, 0x20 and the first one set
	// decides.
	if (!is_support_bufproctype(type))
		return 0;
	double v = 0;
	if (m_cameraspec & 0x2) {
		if (type != BUFPROC_HIGHCONTRAST || is_cameraoutput_qvtformat())
			return 0;
		// A property that can't be read raises no objection. One that can must have the required
		// value: 1 for the LUT mode, 16 bits per channel, and 1 for binning.
		if (read_property(ID_LUT_MODE, v) && v != 1)
			return 0;
		if (read_property(ID_BITPERCHANNEL, v) && v != 16)
			return 0;
		if (read_property(ID_BINNING, v) && v != 1)
			return 0;
		return 1;
	}
	if (m_cameraspec & 0x4)
		return 1;
	if (m_cameraspec & 0x20) {
		// The three properties only have to be readable; the values placed in v are not looked at.
		return !is_cameraoutput_qvtformat() && read_property(ID_CONFOCAL_SCANLINES, v) &&
				       read_property(ID_CONFOCAL_SCANMODE, v) && read_property(ID_CONFOCAL_ZOOM, v)
			       ? 1
			       : 0;
	}
	return 0;
}

// Rebuilds the stored capability word from nothing, so a type that the current settings rule out
// loses its bit. set_propertyvalue_alu and others change settings that is_enable_bufproctype
// reads, so the word is valid as of the last call.
int viewgrab::update_capability_bufproctype()
{
	uint32_t bits = 0;
	if (is_enable_bufproctype(BUFPROC_HIGHCONTRAST))
		bits |= BUFPROC_HIGHCONTRAST;
	if (is_enable_bufproctype(BUFPROC_SECOND))
		bits |= BUFPROC_SECOND;
	m_capability_bufproctype = bits;
	return 1;
}

// Unlike update_capability_bufproctype this reports what is supported regardless of the current
// settings, and it returns the bits without storing them.
int viewgrab::getvalue_capability_support_bufproctype()
{
	int bits = 0;
	if (is_support_bufproctype(BUFPROC_HIGHCONTRAST))
		bits |= BUFPROC_HIGHCONTRAST;
	if (is_support_bufproctype(BUFPROC_SECOND))
		bits |= BUFPROC_SECOND;
	return bits;
}

// Returns 0 and leaves the outputs untouched when high contrast isn't enabled; otherwise it fills
// all four. Null weights are a possible result and mean that no table is supplied, so the caller
// has to test for them.
int viewgrab::get_highcontrast_param(int &size, double *&weights, int &level, int &factor)
{
	if (!is_enable_bufproctype(BUFPROC_HIGHCONTRAST))
		return 0;
	if (m_cameraspec & 0x2) {
		int hbin = 1, vbin = 1;
		get_binning(hbin, vbin);
		size = 3;
		weights = hbin == 2 ? highcontrast_binning2 : hbin == 4 ? highcontrast_binning4 : nullptr;
		const int c = read_property_int(ID_CONVERSIONFACTOR_OFFSET, 0);
		const int bits = read_property_int(ID_BITPERCHANNEL, 16);
		if (bits == 8)
			level = (int)((c + 1) * 2.5 - 1);
		else if (bits == 12)
			level = (int)(c * 4.17);
		else
			level = c * 9;
		factor = 4;
		return 1;
	}
	if (m_cameraspec & 0x4) {
		size = 3;
		weights = nullptr;
		level = 0;
		factor = 1;
		return 1;
	}
	return 0;
}

int viewgrab::on_set_propertyvalue(zelo_property *prop, int id, double value)
{
	// Changing a data stream property depends on the state of the grabber. Without a connection
	// the change is refused; if the grabber isn't ready, m_capture_prepared is cleared before the
	// value goes on to the base class. Other answers don't stop the change.
	if (prop != nullptr && (prop->get_attribute() & ATTR_DATASTREAM)) {
		const int r = is_grabber_captureready(0);
		if (r == (int)ZELOERR_NOCONNECTION)
			return r;
		if (r == (int)ZELOERR_NOTREADY)
			m_capture_prepared = 0;
	}
	return viewbase::on_set_propertyvalue(prop, id, value);
}

/*
 * Property model of the TAVO processing units.
 */

int viewgrab::update_properties_alu_luvari(int values, int attributes)
{
	return build_properties_alu(values, attributes, 0);
}

int viewgrab::update_properties_alu_emulate(int values, int attributes)
{
	return build_properties_alu(values, attributes, 1);
}

// Builds the processing properties in two passes: attributes sets access, modes and ranges from
// what the unit reports, and values reads the current settings. Outside the area sensor modes the
// corrections lose write access. With emulate set, defect correction gets no attributes here, and
// several values are set only on properties that are already readable.
int viewgrab::build_properties_alu(int values, int attributes, int emulate)
{
	const bool area = is_tavo_sensormode_area() != 0;
	zelo_property *capturemode = work_property(ID_CAPTUREMODE);
	zelo_property *averaging = work_property(ID_FRAMEAVERAGING);
	zelo_property *recursive = work_property(ID_RECURSIVEFILTER);
	zelo_property *spotnoise = work_property(ID_SPOTNOISEREDUCER);
	zelo_property *subtract = work_property(ID_SUBTRACT);
	zelo_property *offset = work_property(ID_SUBTRACT_OFFSET);
	zelo_property *shading = work_property(ID_SHADING);
	zelo_property *status = work_property(ID_CAMERASTATUS_CALIBRATION);
	static const int onoff[] = { 1, 2 };
	auto lockedmode = [](zelo_property *p) {
		p->add_attribute(ATTR_READABLE | ATTR_WRITABLE);
		p->remove_attribute(ATTR_BUSYACCESS);
		p->support_modearray(onoff, 2);
	};
	auto framelist = [](zelo_property *p, const array_long *list, int value, bool answered) {
		if (p == nullptr || list == nullptr)
			return;
		p->add_attribute(ATTR_READABLE | ATTR_WRITABLE);
		p->remove_attribute(ATTR_BUSYACCESS);
		p->support_modearray(*list);
		// The first entry of the unit's list is the default, or -1 if the list is empty. The
		// current value is set only if the unit answered, so a failed query doesn't put a stray
		// number in the property.
		p->set_valuedefault(list->count() > 0 ? list->values()[0] : -1);
		if (answered)
			p->set_value(value);
	};
	// Calibration memories: pages, attribute and effectiveness.
	auto memory = [&](zelo_property *page, zelo_property *store, int attr, const array_long *pages, int pv,
			  bool pvanswered, bool inhibit, bool storeanswered, int sattr, const array_long *spages,
			  int done) {
		if (page != nullptr && pages != nullptr) {
			// The write bit is masked out before use, and the old access bits are removed first
			// because adding can't take one away.
			if (!area)
				attr &= ~(int)ATTR_WRITABLE;
			page->remove_attribute(ATTR_READABLE | ATTR_WRITABLE);
			page->add_attribute(attr);
			page->support_modearray(*pages);
			page->set_resendcommand();
			if (pvanswered)
				page->set_value(pv);
			if (inhibit)
				page->set_attribute2(0x1, 0);
		}
		if (store != nullptr && storeanswered && spages != nullptr) {
			store->remove_attribute(ATTR_READABLE | ATTR_WRITABLE);
			store->add_attribute(area ? sattr : sattr & ~(int)ATTR_WRITABLE);
			store->support_modearray(*spages);
			store->set_attribute2(0x1, 0);
			// Storing makes sense only after a calibration has finished, so the property is
			// effective in area mode with `done` set and not otherwise. set_propertyvalue_alu
			// relies on this when it answers ZELOERR_NOCORRECTIONDATA.
			store->set_effective(area && done != 0);
		}
		// Applies even if the unit gave no store attributes, so a store property left over from an
		// earlier pass is still switched off.
		if (store != nullptr) {
			if (done == 0)
				store->set_effective(0);
			if (!area)
				store->remove_attribute(ATTR_WRITABLE);
		}
	};

	if (attributes) {
		// Mode 1 is always present; 2 is added if the dark calibration may be written and 3 if the
		// shading one may. With shading alone the list is {1, 3} and n = 2. If only mode 1 is left
		// the property is read-only.
		int modes[3] = { 1 }, n = 1;
		if (area && is_tavo_bgs_writable())
			modes[n++] = 2;
		if (area && is_tavo_shs_writable())
			modes[n++] = 3;
		if (capturemode != nullptr) {
			capturemode->remove_attribute(ATTR_READABLE | ATTR_WRITABLE);
			capturemode->add_attribute(n == 1 ? ATTR_READABLE : ATTR_READABLE | ATTR_WRITABLE);
			capturemode->remove_attribute(ATTR_BUSYACCESS);
			capturemode->support_modearray(modes, n);
			if (m_opening)
				capturemode->set_value(1);
		}

		int support = 0;
		// Each bit of the support word opens one feature: 0x2 averaging, 0x4 recursive filter, 0x8
		// spot noise reducer, 0x10 subtraction, 0x20 shading, 0x40 defect correction.
		if (get_support_imageop(support) && support != 0) {
			bool interframe = false;
			const array_long *list = nullptr;
			int attr = 0, v = 0;
			if ((support & 0x2) && averaging != nullptr) {
				lockedmode(averaging);
				if (get_propattr_tavo_avn(attr, list)) {
					const bool got = get_propvalue_tavo_avn(v) != 0;
					framelist(work_property(ID_FRAMEAVERAGING_FRAMES), list, v, got);
				}
				interframe = true;
			}
			if ((support & 0x4) && recursive != nullptr) {
				lockedmode(recursive);
				if (get_propattr_tavo_rcn(attr, list)) {
					const bool got = get_propvalue_tavo_rcn(v) != 0;
					framelist(work_property(ID_RECURSIVEFILTER_FRAMES), list, v, got);
				}
				interframe = true;
			}
			if ((support & 0x8) && spotnoise != nullptr) {
				lockedmode(spotnoise);
				interframe = true;
			}
			if (m_opening && status != nullptr) {
				static const int done[] = { 1, 2 };
				status->add_attribute(0x90000);
				status->support_modearray(done, 2);
				status->set_effective(intvalue(capturemode) != 1);
			}
			if ((support & 0x10) && subtract != nullptr) {
				subtract->add_attribute(ATTR_READABLE | ATTR_WRITABLE);
				subtract->support_modearray(onoff, 2);
				const array_long *pages = nullptr, *spages = nullptr;
				int pattr = 0, sattr = 0, pv = 0;
				const bool haspages = get_propattr_tavo_bgp(pattr, pages) != 0;
				const bool pvgot = haspages && get_propvalue_tavo_bgp(pv) != 0;
				int omin = 0, omax = 0, ostep = 0, odef = 0, ov = 0, oattr = 0;
				// Range and current value must both be available before the offset is set up. It
				// then counts as effective only in area mode while subtraction stands at 2.
				if (offset != nullptr && get_propattr_tavo_bgo(oattr, omin, omax, ostep, odef) &&
				    get_propvalue_tavo_bgo(ov)) {
					offset->add_attribute(oattr);
					offset->support_range(omin, omax, ostep);
					offset->set_valuedefault(odef);
					offset->set_value(ov);
					if (!area) {
						offset->remove_attribute(ATTR_WRITABLE);
						offset->set_effective(0);
					} else {
						offset->set_effective(intvalue(subtract) == 2);
					}
				}
				const bool hasstore = get_propattr_tavo_bgd(sattr, spages) != 0;
				// Pages are passed as null when the unit gave none, which makes the helper skip
				// the memory property and deal with the store property alone.
				memory(work_property(ID_SUBTRACT_MEMORY), work_property(ID_STORE_SUBTRACT), pattr,
				       haspages ? pages : nullptr, pv, pvgot, is_tavo_bgp_initialize_inhibit() != 0,
				       hasstore, sattr, spages, m_dark_calib_done);
			}
			if ((support & 0x20) && shading != nullptr) {
				shading->add_attribute(ATTR_READABLE | ATTR_WRITABLE);
				shading->support_modearray(onoff, 2);
				if (!area)
					shading->remove_attribute(ATTR_WRITABLE);
				const array_long *pages = nullptr, *spages = nullptr;
				int pattr = 0, sattr = 0, pv = 0;
				const bool haspages = get_propattr_tavo_shp(pattr, pages) != 0;
				const bool pvgot = haspages && get_propvalue_tavo_shp(pv) != 0;
				const bool hasstore = get_propattr_tavo_shd(sattr, spages) != 0;
				memory(work_property(ID_SHADING_MEMORY), work_property(ID_STORE_SHADING), pattr,
				       haspages ? pages : nullptr, pv, pvgot, is_tavo_shp_initialize_inhibit() != 0,
				       hasstore, sattr, spages, m_shading_calib_done);
			}
			zelo_property *defect = work_property(ID_DEFECTCORRECT);
			if (!emulate && (support & 0x40) && defect != nullptr && get_propattr_tavo_pec(attr, list) &&
			    list != nullptr) {
				defect->add_attribute(attr);
				defect->support_modearray(*list);
			}
			zelo_property *enable = work_property(ID_INTERFRAMEALU_ENABLE);
			// The enable switch is offered only if at least one inter-frame operation was found.
			// Its default, 3, is the setting under which update_inhibit_properties_alu follows the
			// trigger.
			if (interframe && enable != nullptr) {
				static const int enables[] = { 1, 2, 3 };
				enable->add_attribute(ATTR_READABLE | ATTR_WRITABLE);
				enable->remove_attribute(ATTR_BUSYACCESS);
				enable->support_modearray(enables, 3);
				enable->set_valuedefault(3);
			}
		}
	}

	if (values) {
		int code = 0, v = 0;
		// The unit reports one running operation as 2, 4 or 8, the same bits as in the support
		// word. The matching property becomes 2 and the other two 1; another code switches all
		// three off in the model.
		if (get_value_imageop(code)) {
			if (averaging != nullptr)
				averaging->set_value(code == 2 ? 2 : 1);
			if (recursive != nullptr)
				recursive->set_value(code == 4 ? 2 : 1);
			if (spotnoise != nullptr)
				spotnoise->set_value(code == 8 ? 2 : 1);
		}
		// These are starting values for the opening phase. Later passes leave them alone, so a
		// capture mode, memory page or enable setting chosen by the application isn't overwritten.
		if (m_opening) {
			if (writable(capturemode))
				capturemode->set_value(1);
			zelo_property *page = work_property(ID_SUBTRACT_MEMORY);
			if (writable(page) && get_propvalue_tavo_bgp(v))
				page->set_value(v);
			page = work_property(ID_SHADING_MEMORY);
			if (writable(page) && get_propvalue_tavo_shp(v))
				page->set_value(v);
			if (readable(status))
				status->set_value(2);
			zelo_property *defect = work_property(ID_DEFECTCORRECT);
			if (emulate && writable(defect) && get_propvalue_tavo_pec(v))
				defect->set_value(v);
		}
		// Outside area mode the unit isn't asked and the switch shows 1, as it also does when the
		// unit gives no answer. Shading below follows the same rule.
		if (subtract != nullptr && (!emulate || readable(subtract)))
			subtract->set_value(area && get_propvalue_tavo_bgc(v) ? v : 1);
		if (offset != nullptr && (!emulate || readable(offset)) && get_propvalue_tavo_bgo(v))
			offset->set_value(v);
		if (shading != nullptr && (!emulate || readable(shading)))
			shading->set_value(area && get_propvalue_tavo_shc(v) ? v : 1);
		zelo_property *enable = work_property(ID_INTERFRAMEALU_ENABLE);
		if (m_opening && writable(enable))
			enable->set_value(3);
	}
	return 1;
}

/*
 * What the frame copy asks of the processing.
 */

namespace {

/* Colour kind of the process type from the top nibble of the stream word. */
uint32_t colourkind(uint32_t word)
{
	// A nibble outside this list yields 0, which get_imageprocess_type takes as having no colour
	// kind to add.
	switch (word >> 28) {
	case 3:
		return 0x10000000;
	case 2:
		return 0x20000000;
	case 8:
		return 0x30000000;
	case 9:
		return 0x40000000;
	default:
		return 0;
	}
}

} // namespace

int viewgrab::get_imageprocess_type(int &type, int flag)
{
	// The checks run from the most general case to the most specific: this format has a type of
	// its own, then the plain case without direct allocation returns 1, and only the rest depends
	// on the grabber's stream word.
	if (is_cameraoutput_qvtformat()) {
		type = 4;
		return 1;
	}
	if (!is_necessary_alloc_direct(0)) {
		// Type 1 is final here if packed 12-bit output isn't supported, or if the camera runs at
		// 12 bits in a packing other than the requested one and unpacking isn't delayed. Otherwise
		// the stream word decides.
		if (!is_support_pixeltype_packedmono12() ||
		    (read_property_int(ID_BITPERCHANNEL, 0) == 12 &&
		     read_property_int(0x420270, 0) != m_packedmono12_pixeltype && !is_delayed_unpack_12bitpack())) {
			type = 1;
			return 1;
		}
	}

	streamtype st;
	if (m_grabber != nullptr)
		m_grabber->get_grabout_streamtype(st);
	const uint32_t w = (uint32_t)st.value;
	uint32_t t;
	// Tests for a 12-bit stream of one family while ignoring bits 8 and 9: 0x300C passes, and so
	// does 0x310C.
	if ((w & 0xFC80) == 0x3000 && (w & 0x7F) == 12) {
		if ((w & 0xFF0000) == 0x280000) {
			t = 0x102;
		} else {
			// The property's value chooses the packing. For 3 and 5 the packed type is given only
			// if the caller set flag, otherwise 1; for other values the type follows
			// m_packedmono12_pixeltype whatever the flag.
			switch (read_property_int(0x420270, 0)) {
			case 3:
				t = flag ? 0x202 : 1;
				break;
			case 5:
				t = flag ? 0x302 : 1;
				break;
			default:
				t = m_packedmono12_pixeltype == 5 ? 0x302 : 0x202;
				break;
			}
		}
		t += colourkind(w);
	} else {
		const uint32_t kind = colourkind(w);
		t = kind != 0 ? kind | 1 : 1;
	}
	// Carries the transform code from bits 24 to 26 of the stream word to bits 16 to 18 of the
	// type. An unpacked word with top nibble 2 and code 5 gives 0x20000001 + 0x50000 = 0x20050001.
	t += (w & 0x7000000) >> 8;
	type = (int)t;
	return 1;
}

int viewgrab::is_enable_recording_alignment()
{
	if (m_grabber == nullptr)
		return 0;
	// The structure is cleared first, so fields the grabber doesn't fill read as zero and the bit
	// tested below then counts as not set. A grabber that gives no specification is answered with
	// 0 as well.
	GRABSPEC spec = {};
	if (!m_grabber->get_grabspec(&spec, sizeof spec))
		return 0;
	return (spec.word[0] & 0x10000000) ? 1 : 0;
}
