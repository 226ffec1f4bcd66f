/*
 * viewiidcusb: the sequential trigger with its presets (registers 0x5000,
 * 0x5004 and 0x5100 upwards) and the per-frame footers the camera appends,
 * from which each frame gets its microsecond stamp and two stamp words and
 * the multi-frame lock its option data.
 */
#include "viewiidcusb.h"

#include <string.h>

#include <new>

#include "grabbase3.h"
#include "grabdef.h"
#include "property.h"
#include "timestamp.h"
#include "valuetable.h"
#include "zeloerr.h"

namespace {

// Register 0x5000 packs the trigger state into one word: presence in bit 31, the on switch in bit
// 30, the number of presets in bits 8 to 15 and the start index in bits 0 to 7. Each setter
// therefore reads the word, changes its own field and writes it back. The inquiry register holds
// the largest number of presets in bits 8 to 15 and the status in its top four bits.
enum : uint32_t {
	REG_SEQUENTIAL = 0x5000,
	REG_SEQUENTIAL_INQUIRY = 0x5004,
	REG_PRESET_FIRST = 0x5100,
	SEQUENTIAL_PRESENT = 0x80000000u,
	SEQUENTIAL_ON = 0x40000000u,
};

/* First ids of the three preset arrays; element i is 16 × i further. */
enum : int {
	// 256 elements of 16 ids each fill 0x1000, exactly the distance between two bases, so an id
	// belongs to one array at most. The last contrast gain element, for instance, is 0x00901FF0.
	PRESET_CONTRASTGAIN = 0x00901000,
	PRESET_EXPOSURETIME = 0x00902000,
	PRESET_TRIGGERDELAY = 0x00903000,
	PRESET_ELEMENTS = 256,
};

// The closing zero ends the walk in presetarray_of, so a new array has to go in front of it.
const int presetarrays[] = { PRESET_CONTRASTGAIN, PRESET_EXPOSURETIME, PRESET_TRIGGERDELAY, 0 };

/* One preset map entry: the element property and its register. */
struct presetentry {
	zelo_property *p;
	// An address of 0 marks an entry not set up yet, which both register lookups pass over.
	uint64_t address;
};

/* Which preset array an element id belongs to (0 when none). */
int presetarray_of(int id)
{
	for (const int *a = presetarrays; *a != 0; a++) {
		// The remainder test refuses ids between two elements: 0x00901020 is element 2 of the
		// contrast gain array, while 0x00901028 leaves 8 and ends in 0.
		if (id >= *a && id < *a + 16 * PRESET_ELEMENTS && (id - *a) % 16 == 0)
			return *a;
	}
	return 0;
}

uint32_t float_bits(double v)
{
	const float f = (float)v;
	uint32_t w;
	memcpy(&w, &f, sizeof w);
	return w;
}

double float_of(uint32_t w)
{
	float f;
	memcpy(&f, &w, sizeof f);
	return f;
}

// Building the word from single bytes works at odd addresses and on a host of either byte order:
// 0x34 0x12 gives 0x1234 here and 0x3412 in be16.
uint16_t le16(const uint8_t *b)
{
	return (uint16_t)(b[0] | b[1] << 8);
}

uint16_t be16(const uint8_t *b)
{
	return (uint16_t)(b[0] << 8 | b[1]);
}

/* The footer bytes the stamps need for either layout. */
const int STAMP_FOOTER_BYTES = 20;

/* The most frames one bundle holds: the camera gives its frames per bundle
 * in the low 16 bits of its bundle register, so a grabber answer above
 * them is no camera's bundle and counts as none. */
const int BUNDLE_FRAMES_MAX = 0xFFFF;

} // namespace

/*
 * The sequential trigger registers.
 */

int viewiidcusb::iidc_getsupportsequentialtrigger_numberofpreset(double &min, double &max, double &step, double &def)
{
	uint32_t w = 0;
	int r = m_grabber->iidc_regread(REG_SEQUENTIAL, w);
	if (r < 0)
		return r;
	if (!(w & SEQUENTIAL_PRESENT))
		return ZELOERR_NOTSUPPORT;
	r = m_grabber->iidc_regread(REG_SEQUENTIAL_INQUIRY, w);
	if (r < 0)
		return r;
	const int largest = (int)((w >> 8) & 0xFF);
	// A camera that answers 0 or 1 gets no range. The four outputs are assigned only after the
	// last check, so a failure leaves them as they were.
	if (largest < 2)
		return ZELOERR_INVALIDPARAM;
	min = 1;
	max = largest;
	step = largest > 1 ? 1 : 0;
	def = 1;
	return 1;
}

int viewiidcusb::iidc_getsequentialtrigger_numberofpreset(double &n)
{
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_SEQUENTIAL, w);
	if (r < 0)
		return r;
	n = (w >> 8) & 0xFF;
	return 1;
}

int viewiidcusb::iidc_setsequentialtrigger_numberofpreset(double n)
{
	uint32_t w = 0;
	int r = m_grabber->iidc_regread(REG_SEQUENTIAL, w);
	if (r < 0)
		return r;
	// Only bits 8 to 15 change, which keeps the on switch and the start index: 0x80000005 with
	// three presets becomes 0x80000305.
	w = (w & ~0xFF00u) | ((uint32_t)(int)n & 0xFF) << 8;
	r = m_grabber->iidc_regwrite(REG_SEQUENTIAL, w);
	return r < 0 ? r : 1;
}

int viewiidcusb::iidc_getsequentialtrigger_onoff(double &v)
{
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_SEQUENTIAL, w);
	if (r < 0)
		return r;
	// The property codes on as 2 and off as 1; the setter treats every value but 2 as off.
	v = (w & SEQUENTIAL_ON) ? 2 : 1;
	return 1;
}

int viewiidcusb::iidc_setsequentialtrigger_onoff(double v)
{
	uint32_t w = 0;
	int r = m_grabber->iidc_regread(REG_SEQUENTIAL, w);
	if (r < 0)
		return r;
	w = v == 2 ? (w | SEQUENTIAL_ON) : (w & ~SEQUENTIAL_ON);
	r = m_grabber->iidc_regwrite(REG_SEQUENTIAL, w);
	return r < 0 ? r : 1;
}

int viewiidcusb::iidc_getsequentialtrigger_startindex(double &i)
{
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_SEQUENTIAL, w);
	if (r < 0)
		return r;
	i = w & 0xFF;
	return 1;
}

int viewiidcusb::iidc_setsequentialtrigger_startindex(double i)
{
	uint32_t w = 0;
	int r = m_grabber->iidc_regread(REG_SEQUENTIAL, w);
	if (r < 0)
		return r;
	w = (w & ~0xFFu) | ((uint32_t)(int)i & 0xFF);
	r = m_grabber->iidc_regwrite(REG_SEQUENTIAL, w);
	return r < 0 ? r : 1;
}

int viewiidcusb::iidc_getsequentialtrigger_status()
{
	uint32_t w = 0;
	const int r = m_grabber->iidc_regread(REG_SEQUENTIAL_INQUIRY, w);
	if (r < 0)
		return r;
	// One set bit among the top four is enough for an error: 0x0FFFFFFF still passes, 0x10000000
	// does not.
	return w < 0x10000000u ? 1 : (int)ZELOERR_INVALIDPARAM;
}

/*
 * Presets.
 */

int viewiidcusb::set_propertyvalue_presetfeature(zelo_property *p, double v)
{
	unsigned raw;
	switch (presetarray_of(p->get_id())) {
	case PRESET_CONTRASTGAIN:
		// In direct gain mode the value is a ratio and the register takes what the search in the
		// gain map returns for it. Without a map the number itself is written, cut to an integer.
		if (readable_is(ZELO_IDPROP_DIRECTGAINMODE, 2) && m_directgainlist != nullptr && m_directgaincount > 0)
			raw = (unsigned)search_from_valuemap(v, m_directgainlist, m_directgaincount);
		else
			raw = (unsigned)(int)v;
		break;
	case PRESET_EXPOSURETIME:
	case PRESET_TRIGGERDELAY:
		raw = float_bits(v);
		break;
	default:
		return ZELOERR_NOTSUPPORT;
	}
	// The register address comes from the preset map, so this fails with ZELOERR_INVALIDPARAM for
	// an element the map does not hold.
	const int r = iidc_setsequentialtrigger_regvalue(p, raw);
	return r < 0 ? r : 1;
}

// Fills n map entries from base on and writes v to each element's register. The address follows
// from the place in the map: with n = 4 the exposure block starts at base 4, so its element 2 is
// entry 6 at 0x5100 + 24 = 0x5118. The first element serves only to tell which array is meant.
int viewiidcusb::setup_presetfeature_map(zelo_property *first, int base, double v, int n)
{
	if (first == nullptr || presetmap == nullptr)
		return ZELOERR_UNREACH;
	const int array = presetarray_of(first->get_id());
	if (array == 0)
		return 1;
	presetentry *map = static_cast<presetentry *>(presetmap);
	for (int i = 0; i < n && base + i < presetcount; i++) {
		zelo_property *element = array_element(array, i);
		// The entry must be complete before the value is set below, because that call finds its
		// register by searching this map.
		map[base + i].p = element;
		map[base + i].address = REG_PRESET_FIRST + 4 * (uint64_t)(base + i);
		if (element != nullptr)
			set_propertyvalue_presetfeature(element, v);
	}
	return 1;
}

// Finds the register by a linear search for the property pointer. raw is assigned only after a
// successful read, so callers have to check the result before using it.
int viewiidcusb::iidc_getsequentialtrigger_regvalue(zelo_property *p, unsigned &raw)
{
	const presetentry *map = static_cast<const presetentry *>(presetmap);
	for (int i = 0; map != nullptr && i < presetcount; i++) {
		if (map[i].p == p && map[i].address != 0) {
			uint32_t w = 0;
			const int r = m_grabber->iidc_regread(map[i].address, w);
			if (r >= 0)
				raw = w;
			return r;
		}
	}
	return ZELOERR_INVALIDPARAM;
}

int viewiidcusb::iidc_setsequentialtrigger_regvalue(zelo_property *p, unsigned raw)
{
	const presetentry *map = static_cast<const presetentry *>(presetmap);
	for (int i = 0; map != nullptr && i < presetcount; i++) {
		if (map[i].p == p && map[i].address != 0)
			return m_grabber->iidc_regwrite(map[i].address, raw);
	}
	return ZELOERR_INVALIDPARAM;
}

int viewiidcusb::update_properties_presetfeature(int values, int attributes, int n)
{
	if ((!values && !attributes) || !opt_sequential_trigger || n <= 0)
		return 0;
	// An array has ids for 256 elements only; a larger number would run into the ids of the next
	// array.
	if (n > PRESET_ELEMENTS)
		n = PRESET_ELEMENTS;
	zelo_property *gain = prop(ZELO_IDPROP_CONTRASTGAIN);
	zelo_property *exposure = prop(ZELO_IDPROP_EXPOSURETIME);
	zelo_property *delay = prop(ZELO_IDPROP_TRIGGERDELAY);
	// The map is built once, while the view opens, and its size then stays at three blocks of n
	// entries: contrast gain, exposure time, trigger delay. Building it also puts the default of
	// the matching camera-wide property into the preset registers.
	if (m_opening && presetmap == nullptr) {
		presetmap = ::operator new(sizeof(presetentry) * 3 * (size_t)n, std::nothrow);
		if (presetmap == nullptr)
			return ZELOERR_NOMEMORY;
		// Zeroed entries have no address, so an array that turns out to be missing leaves a block
		// the lookups ignore.
		memset(presetmap, 0, sizeof(presetentry) * 3 * (size_t)n);
		presetcount = 3 * n;
		setup_presetfeature_map(array_element(PRESET_CONTRASTGAIN, 0), 0,
					gain != nullptr ? gain->get_valuedefault() : 0, n);
		setup_presetfeature_map(array_element(PRESET_EXPOSURETIME, 0), n,
					exposure != nullptr ? exposure->get_valuedefault() : 0, n);
		setup_presetfeature_map(array_element(PRESET_TRIGGERDELAY, 0), 2 * n,
					delay != nullptr ? delay->get_valuedefault() : 0, n);
	}
	// This one flag selects the element's value type, its kind of range and the decoding of its
	// register, so the three always agree within one refresh.
	const bool direct = readable_is(ZELO_IDPROP_DIRECTGAINMODE, 2) && m_directgainlist != nullptr &&
			    m_directgaincount > 0;
	const bool sequential = is_triggermode_sequential() != 0;
	for (int i = 0; i < n; i++) {
		zelo_property *elements[3] = { array_element(PRESET_CONTRASTGAIN, i),
					      array_element(PRESET_EXPOSURETIME, i),
					      array_element(PRESET_TRIGGERDELAY, i) };
		zelo_property *models[3] = { gain, exposure, delay };
		if (attributes) {
			for (int k = 0; k < 3; k++) {
				// Each element mirrors the range, step and default of its camera-wide model
				// property; a pair with either side missing is skipped.
				zelo_property *e = elements[k], *m = models[k];
				if (e == nullptr || m == nullptr)
					continue;
				if (k == 0)
					e->change_valuetype(direct ? ZPROP_TYPE_REAL : ZPROP_TYPE_LONG);
				e->set_attribute((int)(m->get_attribute() & 0xFFFF0000u));
				if (k == 0 && !direct)
					e->support_longrange((int)m->get_valuemin(), (int)m->get_valuemax(),
							     (int)m->get_valuestep());
				else
					e->support_range(m->get_valuemin(), m->get_valuemax(), m->get_valuestep());
				e->set_valuedefault(m->get_valuedefault());
				e->set_effective(sequential);
				if (n > 1)
					e->set_attribute2(i == 0 ? 0x8000000 : 0x4000000, 0);
			}
		}
		if (values) {
			for (int k = 0; k < 3; k++) {
				unsigned raw = 0;
				// An element whose register cannot be read keeps the value it had.
				if (elements[k] == nullptr || iidc_getsequentialtrigger_regvalue(elements[k], raw) < 0)
					continue;
				double v;
				if (k == 0)
					v = direct ? m_directgainlist[raw < (unsigned)m_directgaincount ? raw : m_directgaincount - 1]
						   : raw;
				else
					v = float_of(raw);
				elements[k]->set_value(v, 0, 1);
			}
		}
	}
	return 1;
}

// Refreshes the number of presets first, then the start index whose range follows from it, and the
// preset elements last.
int viewiidcusb::update_properties_sequentialtrigger(int values, int attributes)
{
	if ((!values && !attributes) || !opt_sequential_trigger)
		return values | attributes;
	zelo_property *count = prop(ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET);
	zelo_property *start = prop(ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX);
	if (count == nullptr || start == nullptr)
		return 1;
	if (m_opening) {
		if (attributes) {
			double min = 0, max = 0, step = 0, def = 0;
			if (iidc_getsupportsequentialtrigger_numberofpreset(min, max, step, def) >= 0) {
				// The camera is set to the default before its number of presets is read further
				// down, so the property starts from the value just written.
				iidc_setsequentialtrigger_numberofpreset(def);
				count->set_attribute(max > min ? 0x30000 : 0x10000);
				count->support_longrange((int)min, (int)max, (int)step);
				count->set_valuedefault(def);
			}
		}
		double n = 0;
		if (values && iidc_getsequentialtrigger_numberofpreset(n) >= 0)
			count->set_value(n, 0, 1);
	}
	const bool sequential = is_triggermode_sequential() != 0;
	if (attributes && readable(count)) {
		count->set_effective(sequential);
		// In sequential mode the start index is limited by the number of presets in use, otherwise
		// by the largest possible one. With k = 4 it runs from 0 to 3 in steps of 1; with k = 1
		// only 0 is left and the step is 0.
		const int k = (int)(sequential ? count->get_value(0) : count->get_valuemax());
		start->set_attribute(k > 1 ? 0x30000 : 0x10000);
		start->support_longrange(0, k > 0 ? k - 1 : 0, k == 1 ? 0 : 1);
		start->set_effective(sequential);
		if (m_opening) {
			iidc_setsequentialtrigger_startindex(0);
			start->set_valuedefault(0);
		}
	}
	if (values && readable(start)) {
		if (sequential) {
			double camera = 0;
			iidc_getsequentialtrigger_startindex(camera);
			// The user's last choice is kept across a shrinking range and cut to the new maximum,
			// so 5 becomes 3 when four presets remain. The camera is written only if it differs,
			// and a refused write makes the property show 0.
			double want = start->get_userset_lastvalue();
			if (want > start->get_valuemax())
				want = start->get_valuemax();
			if (want != camera && iidc_setsequentialtrigger_startindex(want) < 0)
				want = 0;
			start->set_value(want, 0, 1);
		} else {
			// Outside sequential mode the choice is only shown, and the camera is not touched.
			start->set_value(start->get_userset_lastvalue(), 0, 1);
		}
	}
	// The largest number of presets is passed, not the current one, so the elements beyond those
	// in use are refreshed too.
	if (readable(count))
		update_properties_presetfeature(values, attributes, (int)count->get_valuemax());
	return 1;
}

int viewiidcusb::set_propertyvalue_sequentialtrigger(zelo_property *p, double v)
{
	if (!writable(p))
		return ZELOERR_NOTWRITABLE;
	if (!p->is_support(v))
		return ZELOERR_INVALIDPARAM;
	int r;
	switch (p->get_id()) {
	case ZELO_IDPROP_SEQUENTIALTRIGGERNUMBEROFPRESET:
		r = iidc_setsequentialtrigger_numberofpreset(v);
		if (r < 0)
			return r;
		// The range of the start index depends on this number, so the group is raised to have the
		// dependent properties refreshed.
		raise_groups(IIDCGROUP_SEQUENTIALTRIGGER, IIDCGROUP_SEQUENTIALTRIGGER);
		p->set_value(v, 0, 1);
		return 1;
	case ZELO_IDPROP_SEQUENTIALTRIGGERSTARTINDEX:
		// Outside sequential mode the index waits for the next refresh.
		if (is_triggermode_sequential()) {
			r = iidc_setsequentialtrigger_startindex(v);
			if (r < 0)
				return r;
		}
		p->set_value(v, 0, 1);
		return 1;
	default:
		break;
	}
	// The preset elements have too many ids for case labels and are recognised by range here.
	const int array = presetarray_of(p->get_id());
	if (array == 0)
		return ZELOERR_NOTIMPLEMENT;
	r = set_propertyvalue_presetfeature(p, v);
	if (r < 0)
		return r;
	unsigned raw = 0;
	// The register is read back so that the property shows what the camera holds: 0.1 comes back
	// as about 0.1000000015, the nearest float.
	r = iidc_getsequentialtrigger_regvalue(p, raw);
	if (r < 0)
		return r;
	if (array == PRESET_CONTRASTGAIN) {
		if (readable_is(ZELO_IDPROP_DIRECTGAINMODE, 2) && m_directgainlist != nullptr && m_directgaincount > 0)
			v = m_directgainlist[raw < (unsigned)m_directgaincount ? raw : m_directgaincount - 1];
		else
			v = raw;
	} else {
		v = float_of(raw);
	}
	p->set_value(v, 0, 1);
	return 1;
}

/*
 * Footers.
 */

int viewiidcusb::get_stamptype()
{
	// A kind of 0 means no footer array was set up, and the base class decides.
	return stampkind != 0 ? stampkind : viewiidc::get_stamptype();
}

int viewiidcusb::attach_footerarray(int count)
{
	if (count < 0)
		return ZELOERR_INVALIDVALUE;
	int bytes = 0;
	const int r = m_grabber->iidc_getfooterbytes(bytes);
	// Without a footer (or any frame to hold one) nothing is attached and
	// the stamps stay as they were: no slot to take them from.
	if (r < 0 || bytes <= 0 || count == 0)
		return r;
	// The old array goes only after the query succeeded, so a failed query leaves the present
	// footers in use.
	release_footerarray();
	// One zeroed block holds all slots and footerarray points into it: with 64 bytes a footer,
	// slot 2 starts at byte 128. A slot not filled yet reads as zeros.
	footerblock = new (std::nothrow) uint8_t[(size_t)count * (size_t)bytes]();
	footerarray = new (std::nothrow) uint8_t *[(size_t)count];
	if (footerblock == nullptr || footerarray == nullptr) {
		release_footerarray();
		return ZELOERR_NOMEMORY;
	}
	for (int i = 0; i < count; i++)
		footerarray[i] = footerblock + (size_t)i * (size_t)bytes;
	footercount = count;
	footerbytes = bytes;
	stampkind = 3;
	// The grabber is handed these pointers while the view keeps ownership, so the memory has to
	// live until release_footerbuffer.
	return m_grabber->attach_footerbuffer(reinterpret_cast<void **>(footerarray), count, 1, bytes);
}

// The grabber must let go of the buffers before they are deleted. A second call does nothing
// harmful, since the pointers are null by then and deleting null has no effect.
int viewiidcusb::release_footerarray()
{
	if (footerarray != nullptr)
		m_grabber->release_footerbuffer();
	delete[] footerarray;
	footerarray = nullptr;
	delete[] footerblock;
	footerblock = nullptr;
	footercount = 0;
	footerbytes = 0;
	return 1;
}

int viewiidcusb::is_footertype_array()
{
	return 1;
}

void *viewiidcusb::get_footer_pointer(int index)
{
	if (footerarray == nullptr || footercount <= 0 || index < 0)
		return nullptr;
	// Indexes wrap around the slots, so 6 in an array of 4 means slot 2.
	return footerarray[index % footercount];
}

int viewiidcusb::get_iidcusb3_stampinfo(STAMPINFO &s, int slot)
{
	// The record is cleared before any check, so a caller that ignores the result still copies
	// zeros.
	memset(&s, 0, sizeof s);
	const uint8_t *f = static_cast<const uint8_t *>(get_footer_pointer(slot));
	// A footer too short for the stamps gives none.
	if (f == nullptr || footerbytes < STAMP_FOOTER_BYTES)
		return ZELOERR_NOTSUPPORT;
	// In format 3 the words are little-endian with the low half of the counter first: 0x40 0x42
	// 0x0F 0x00 from byte 12 gives 0x000F4240, or 1000000 microseconds. Its last stamp ends at
	// byte 19, which sets the 20-byte minimum.
	if (readable_is(ZELO_IDPROP_IMAGEFOOTERFORMAT, 3)) {
		s.counter = (uint32_t)le16(f + 12) | (uint32_t)le16(f + 14) << 16;
		s.stamp1 = le16(f + 16);
		s.stamp2 = le16(f + 18);
	} else {
		// Otherwise the words are big-endian, high half first, and start at byte 8; the same
		// counter then reads 0x00 0x0F 0x42 0x40.
		s.counter = (uint32_t)be16(f + 8) << 16 | be16(f + 10);
		s.stamp1 = be16(f + 12);
		s.stamp2 = be16(f + 14);
	}
	return 1;
}

/* Frames per bundle as the grabber runs it: 1 outside the bundle mode,
 * else FRAMEBUNDLE NUMBER (at least 1). */
int viewiidcusb::bundled_frames()
{
	int mode = 0;
	if (m_grabber->iidc_getframebundlemode(mode) < 0 || mode == 1)
		return 1;
	double n = 0;
	// Written as !(n >= 1), the test also catches a NaN, which n < 1 would let through to the
	// integer conversion.
	if (m_grabber->get_zeloprop_value(ZELO_IDPROP_FRAMEBUNDLENUMBER, n) < 0 || !(n >= 1) || n > BUNDLE_FRAMES_MAX)
		return 1;
	return (int)n;
}

// Takes one slot for each frame of the bundle, since take_footerstamps moves footerindex on. With
// 8 slots, footerindex 7 and a bundle of 3 the slots are 7, 0 and 1.
int viewiidcusb::update_footerinfo()
{
	if (get_stamptype() != 3)
		return ZELOERR_NOTSUPPORT;
	if (footercount <= 0)
		return 1;
	const int frames = bundled_frames();
	for (int i = 0; i < frames; i++)
		take_footerstamps(footerindex % footercount);
	return 1;
}

// footerindex advances even when the footer gives no stamp, as the slots would otherwise fall out
// of step with the frames.
void viewiidcusb::take_footerstamps(int slot)
{
	STAMPINFO s = {};
	// With the module as the time stamp producer the ring keeps host
	// times and takes none from the footer: the words then stay the base's.
	if (get_iidcusb3_stampinfo(s, slot) >= 0 && m_timestamp != nullptr &&
	    m_timestamp->set_stamp_from_usec_counter(s.counter) && m_timestamp->get_stamptype() == timestamp::TYPE_USEC &&
	    m_ring_count > 0) {
		// The ring counts the grabber's frames as their stamps arrive:
		// the stamp words go beside the time of the frame just stamped,
		// where the base looks for them when it records the frame. A
		// recorded frame then takes its own buffer's footer once more
		// (get_camerastamps), which is the same footer unless the
		// grabber has moved on.
		std::lock_guard<std::mutex> hold(m_stamplock);
		const int last = m_timestamp->get_last_frame();
		// The ring slot is the frame number modulo the ring size, so frame 10 in a ring of 8 goes
		// to slot 2; a negative number has no slot.
		if (last >= 0) {
			m_ring_framestamp[last % m_ring_count] = s.stamp1;
			m_ring_word2[last % m_ring_count] = s.stamp2;
		}
	}
	footerindex++;
}

// Returns 0 and leaves out untouched when there is no footer to read, and 1 once all fields are
// filled.
int viewiidcusb::get_camerastamps(long long frame, int bufferindex, VIEWGRAB_CAMERASTAMPS &out)
{
	if (get_stamptype() != 3 || footercount <= 0 || frame < 0)
		return 0;
	// The grabber copies a frame's footer into the slot of the capture
	// buffer that holds it (a bundle's frames from that slot on).
	const int perbuffer = get_framesperbuffer() > 0 ? get_framesperbuffer() : 1;
	// With 4 frames a buffer, frame 9 in buffer 0 uses slot 0 + 1 = 1. Without a buffer index its
	// bundle starts at 8 and the slot is 9, before wrapping to the array.
	const long long first = bufferindex >= 0 ? (long long)bufferindex * perbuffer : frame - frame % perbuffer;
	STAMPINFO s = {};
	if (get_iidcusb3_stampinfo(s, (int)((first + frame % perbuffer) % footercount)) < 0)
		return 0;
	// A counter of 2500000 becomes 2 s and 500000 microseconds. The counter has 32 bits, so the
	// time starts again after about 4295 s.
	out.time.sec = s.counter / 1000000u;
	out.time.microsec = (int32_t)(s.counter % 1000000u);
	out.framestamp = s.stamp1;
	out.camerastamp = s.stamp2;
	out.fields = VIEWGRAB_STAMP_TIME | VIEWGRAB_STAMP_FRAME | VIEWGRAB_STAMP_CAMERA;
	return 1;
}

int viewiidcusb::get_multilock_optionsize(int &bytes)
{
	if (readable_is(ZELO_IDPROP_FRAMEBUNDLEMODE, 2))
		bytes = (int)sizeof(STAMPINFO) * (int)value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
	else
		bytes = (int)sizeof(STAMPINFO);
	return 1;
}

int viewiidcusb::get_multilock_optiondata(int index, void *block, int bytes)
{
	if (get_stamptype() != 3)
		return ZELOERR_NOTSUPPORT;
	if (block == nullptr || footercount <= 0 || index < 0)
		return ZELOERR_INVALIDPARAM;
	const int frames = bundled_frames();
	uint8_t *out = static_cast<uint8_t *>(block);
	// Only as many records as the caller's block holds.
	for (int j = 0; j < frames && (int64_t)(j + 1) * (int64_t)sizeof(STAMPINFO) <= bytes; j++) {
		// A footer that cannot be read still yields a zeroed record, which keeps record j at its
		// place. The 64-bit sum in the slot index cannot overflow for a large index.
		STAMPINFO s = {};
		get_iidcusb3_stampinfo(s, (int)(((int64_t)index + j) % footercount));
		memcpy(out + (size_t)j * sizeof s, &s, sizeof s);
	}
	return 1;
}

int viewiidcusb::interpret_optiondata(const void *block, void *info)
{
	if (get_stamptype() != 3)
		return ZELOERR_NOTSUPPORT;
	if (block == nullptr || info == nullptr)
		return ZELOERR_INVALIDPARAM;
	const uint8_t *b = static_cast<const uint8_t *>(block);
	uint16_t stamp;
	// Takes the 16-bit word at byte 4 of the first record, by memcpy because the block may be
	// unaligned. info has to point to an int.
	memcpy(&stamp, b + 4, sizeof stamp);
	*static_cast<int *>(info) = stamp;
	return 1;
}

int viewiidcusb::get_append_footerinfo(int &footer, int &offset)
{
	if (footer_kind != 3)
		return 0;
	// While busy the answer comes from the attached array and the offset worked out on the last
	// idle call, without asking the camera.
	if (is_busy()) {
		footer = footerbytes;
		offset = appendfooter_offset;
		return 1;
	}
	int bytes = 0;
	if (m_grabber->iidc_getfooterbytes(bytes) < 0) {
		footer = offset = 0;
		return 0;
	}
	GRABAREAUNIT unit = {};
	GRABAREA raw = {}, user = {};
	int width = 0, height = 0;
	if (get_grabareaunit(unit, 0, 0) >= 0 && get_grabarea(unit, raw, user) > 0) {
		width = raw.width;
		height = raw.height;
	}
	if (readable_is(ZELO_IDPROP_FRAMEBUNDLEMODE, 2)) {
		// The area covers the whole bundle while the footer follows a single frame: 800 rows with
		// 4 frames leave 200.
		const double n = value_of(ZELO_IDPROP_FRAMEBUNDLENUMBER, 1);
		if (n >= 1)
			height = (int)(height / n);
	}
	streamtype st = {};
	get_cameraoutput_type(st, -1);
	footer = bytes;
	// The footer starts right after the image rows, so 200 rows of 4096 bytes put it at 819200.
	// The offset is kept for calls made while busy.
	offset = appendfooter_offset = rowbytes_of(st, width) * height;
	return 1;
}
