/*
 * Old-interface feature and sub-array blocks: numbered features with value
 * and mode flags, and the readout window in binned units, translated into
 * property reads and writes on the device itself.
 */
#include "zelobase.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "deverr.h"
#include "featuretable.h"
#include "recordfield.h"

namespace {

using recordfield::rd32;
using recordfield::wr32;

enum {
	PROP_EXPOSURECONTROL = 0x001F0130,
	PROP_SENSITIVITYMODE = 0x00200210,
	PROP_SENSORCOOLER = 0x00200320,
	PROP_SENSORCOOLER_2 = 0x00200350,
	PROP_TEMPERATURETARGET = 0x00200330,
	PROP_SHUTTER = 0x00200410,
	PROP_WHITEBALANCEMODE = 0x00300210,
	PROP_NUMBEROFVIEW = 0x004201C0,
	PROP_BINNING = 0x00401110,
	PROP_BINNINGINDEPENDENT = 0x00401120,
	PROP_BINNINGHORZ = 0x00401130,
	PROP_BINNINGVERT = 0x00401140,
	PROP_SUBARRAYHPOS = 0x00402110,
	PROP_SUBARRAYHSIZE = 0x00402120,
	PROP_SUBARRAYVPOS = 0x00402130,
	PROP_SUBARRAYVSIZE = 0x00402140,
	PROP_SUBARRAYMODE = 0x00402150,
};

// The enumerators are fixed to int32_t, and 0x80000000 does not fit a positive int32_t, so it
// needs the cast; without it the initializer would be a narrowing error.
enum : int32_t {
	ATTR_READABLE = 0x00010000,
	ATTR_WRITABLE = 0x00020000,
	ATTR_HASRANGE = (int32_t)0x80000000,
	ATTR_HASSTEP = 0x40000000,
	ATTR_HASDEFAULT = 0x20000000,
};

// Narrows to float and copies the bytes, so the offset needs no float alignment and no pointer
// cast breaks the aliasing rules.
void wrfloat(void *p, int offset, double v)
{
	float f = (float)v;
	memcpy((char *)p + offset, &f, sizeof(f));
}

/* The float as printed with "%g", so that 0.1f becomes exactly 0.1. */
double float_as_printed(float f)
{
	// "%g" keeps six significant digits, which is what drops the binary noise of the float; digits
	// beyond the sixth are rounded away.
	char text[64];
	snprintf(text, sizeof(text), "%g", (double)f);
	return strtod(text, nullptr);
}

} // namespace

/* Reads a property's attribute record; answers whether that worked. */
static bool read_attr(zelobase *dev, int id, ZELOPROP_ATTR &attr)
{
	// The record is cleared and its size and property id are filled in before the call. Id 0
	// stands for "no property": it fails here without asking the device, so callers may pass an id
	// that was not found.
	memset(&attr, 0, sizeof(attr));
	attr.size = sizeof(attr);
	attr.iProp = id;
	return id != 0 && dev->propertyattr(1, &attr, sizeof(attr)) >= 0;
}

// Walks the table up to its closing entry with feature 0, so feature 0 itself can never match. On
// failure idprop is left as it was, which is why callers set it to 0 first.
int zelobase::idfeaturevalue_to_idprop(int feature, int &idprop)
{
	for (const featureprop *f = g_featureprops; f->feature != 0; f++) {
		if (f->feature == feature) {
			idprop = f->valueprop;
			return 1;
		}
	}
	return deverr::NOTSUPPORT;
}

// Always returns 1; a feature without a mode property is told by idprop being 0. Table entries of
// -1 and -2 are not ids but stand for two ids kept in the object, so the mode property for those
// features can differ from one object to another.
int zelobase::idfeaturemode_to_idprop(int feature, int &idprop)
{
	idprop = 0;
	for (const featureprop *f = g_featureprops; f->feature != 0; f++) {
		if (f->feature != feature)
			continue;
		if (f->modeprop == -1)
			idprop = m_idprop_featuremode_exposuretime;
		else if (f->modeprop == -2)
			idprop = m_idprop_featuremode_temperature;
		else
			idprop = f->modeprop;
	}
	return 1;
}

// Handles the set half first and then the get half, so mode 3 reads back what it has just written.
// Both halves gather served parts in out: bit 2 for the flags word at offset 20, bit 4 for the
// float at offset 24. The result 28 is the end of that float.
int zelobase::setgetparam_feature(_ZELO_HDR_PARAM *block, int, int mode)
{
	int feature = rd32(block, 16);
	int32_t flags = rd32(block, 20);
	float fvalue;
	memcpy(&fvalue, (char *)block + 24, sizeof(fvalue));
	int input = block->inputflag;

	int setsel = 0, getsel = 0;
	if (mode & 1) {
		// Without an input flag a write covers bits 1 and 4. Bit 2 is then decided by the flags
		// word alone, whatever the caller selected: 0x02000000 turns it on, while 0 or a bare
		// 0x04000000 turns it off.
		setsel = input ? input : 5;
		if (flags & ~0x04000000)
			setsel |= 2;
		else
			setsel &= ~2;
	}
	if (mode & 2)
		getsel = (input ? input : 7) | 2;

	int v = 0, m = 0;
	int rv = idfeaturevalue_to_idprop(feature, v);
	idfeaturemode_to_idprop(feature, m);
	if (rv < 0) {
		// A feature may have a mode property and no value property. Only when both are missing is
		// the lookup error returned; otherwise v stays 0 and read_attr reports failure for it.
		if (m == 0)
			return rv;
		v = 0;
	}
	ZELOPROP_ATTR vattr;
	bool vattr_ok = read_attr(this, v, vattr);
	if (feature == 18 && !(vattr_ok && (vattr.attribute & 0x200)))
		return deverr::NOTSUPPORT;

	int out = 0;
	if (mode & 1) {
		double value = float_as_printed(fvalue);
		// These two features count from 0 in the block but from 1 in the property: a block value
		// of 0 is written as 1, and the read half and the inquiry subtract the 1 again.
		if (feature == 6 || feature == 17)
			value += 1;
		if ((setsel & 2) && m != 0) {
			// Keeps just the bits that the exposure and sensitivity cases compare, so other bits
			// in the caller's word cannot make a valid combination fail.
			int f3 = flags & 0x03400003;
			bool write = false, served = false;
			double mv = 0;
			switch (m) {
			case PROP_EXPOSURECONTROL:
				if ((flags & 0x02000000) && !(flags & 0x01000000)) {
					mv = 1.0;
					write = true;
				} else if ((flags & 0x03000000) == 0x03000000) {
					return deverr::INVALIDPARAM;
				} else if (f3 == 0x2 || f3 == 0x400000) {
					served = true;
				} else if (f3 == 0x01000000 || f3 == 0x01000002) {
					mv = 2.0;
					write = true;
				} else {
					return deverr::INVALIDPARAM;
				}
				break;
			case PROP_SENSITIVITYMODE:
				if (f3 == 0x2 || f3 == 0x01000002) {
					mv = 2.0;
					write = true;
				} else if (f3 == 0x02000000) {
					mv = 1.0;
					write = true;
				} else if (f3 != 0x400000) {
					return deverr::INVALIDPARAM;
				}
				break;
			case PROP_SENSORCOOLER:
			case PROP_SENSORCOOLER_2:
				// Bits 24 and 25 must name exactly one side: 0x01000000 gives 1 and writes 2.0,
				// 0x02000000 gives 2 and writes 1.0. Neither bit or both bits are refused.
				switch ((flags >> 24) & 3) {
				case 1: mv = 2.0; break;
				case 2: mv = 1.0; break;
				default: return deverr::INVALIDPARAM;
				}
				write = true;
				break;
			case PROP_SHUTTER:
				if (flags & 0x02000000)
					mv = 3.0;
				else if (flags & 0x01000000)
					mv = ((flags & 2) && !(flags & 1)) ? 2.0 : 1.0;
				else
					return deverr::INVALIDPARAM;
				write = true;
				break;
			case PROP_WHITEBALANCEMODE:
				mv = (flags & 2) ? 3.0 : 1.0;
				write = true;
				break;
			default:
				// Mode properties without a case above are not written here; the flags are merely
				// acknowledged when they hold one of these bits.
				served = (flags & 0x01400002) != 0;
				break;
			}
			if (write) {
				int r = set_propertyvalue(1, m, mv, 0);
				// A refused exposure control write still counts as served, so the value below is
				// set all the same. For other mode properties the refusal ends the call before the
				// value is touched.
				if (r >= 0 || m == PROP_EXPOSURECONTROL)
					served = true;
				else
					return r;
			}
			if (served)
				out |= 2;
		}
		if (setsel & 4) {
			if (feature != 15 && feature != 16) {
				if (vattr_ok && (vattr.attribute & 0xF) == 2 && !(vattr.attribute & 0x400000) &&
				    vattr.valuestep >= 1) {
					// Rounds the value down to a whole multiple of the step before writing: with a
					// step of 4, 1037 becomes 259 * 4 = 1036. The test for a step of at least 1
					// also keeps the integer division away from zero.
					long long step = (long long)vattr.valuestep;
					value = (double)(((long long)value / step) * step);
				}
				int r = set_propertyvalue(1, v, value, (int)0x81000000);
				if (r < 0)
					return r;
			}
			out |= 4;
		}
	}
	if (mode & 2) {
		if (getsel & 4) {
			// Feature 16 has no value to read, so 0 is stored and reported as served, just as the
			// set half acknowledges its value without writing it.
			if (feature == 16) {
				wrfloat(block, 24, 0);
				out |= 4;
			} else {
				double value = 0;
				int r = get_propertyvalue(1, v, value, 0);
				if (r >= 0) {
					if (feature == 6 || feature == 17)
						value -= 1;
					wrfloat(block, 24, value);
					// A failed value read is an error only if there is no separate mode property.
					// Otherwise the value bit stays out of the output flag and the flags word can
					// still be answered.
					out |= 4;
				} else if (v == m || m == 0) {
					return deverr::NOTSUPPORT;
				}
			}
		}
		if (getsel & 2) {
			// This default is the answer for features without a mode property and for mode
			// properties that have no case below.
			int32_t fl = 0x01000002;
			if (m != 0) {
				double mv = 0;
				// The temperature target may fail to read, because its case answers from the
				// attribute record and not from the value.
				if (get_propertyvalue(1, m, mv, 0) < 0 && m != PROP_TEMPERATURETARGET)
					return deverr::NOTSUPPORT;
				int k = (int)mv;
				ZELOPROP_ATTR a;
				switch (m) {
				case PROP_EXPOSURECONTROL:
					if (k == 1) fl = 0x02000000;
					else if (k == 2) fl = 0x01000002;
					else return deverr::INVALIDPARAM;
					break;
				case PROP_SENSITIVITYMODE:
					fl = k == 1 ? 0x02000000 : k == 2 ? 0x01000002 : 0;
					break;
				case PROP_SENSORCOOLER:
				case PROP_SENSORCOOLER_2:
					if (k == 1)
						fl = 0x02000000;
					else if (k == 2)
						fl = 0x01000001 + ((read_attr(this, PROP_TEMPERATURETARGET, a) &&
								    (a.attribute & ATTR_WRITABLE)) ? 1 : 0);
					else if (k == 4)
						fl = 0x01000001;
					else
						fl = 0;
					break;
				case PROP_TEMPERATURETARGET:
					if (read_attr(this, m, a) && (a.attribute & ATTR_READABLE))
						fl = 0x01000001 + ((a.attribute & ATTR_WRITABLE) ? 1 : 0);
					else
						fl = 0;
					break;
				case PROP_SHUTTER:
					if (k == 1) fl = 0x01000001;
					else if (k == 2) fl = 0x01000002;
					else if (k == 3) fl = 0x02000000;
					else return deverr::INVALIDPARAM;
					break;
				case PROP_WHITEBALANCEMODE:
					if (k == 1) fl = 0x02000000;
					else if (k == 3) fl = 0x01000002;
					else return deverr::INVALIDPARAM;
					break;
				default:
					break;
				}
			}
			wr32(block, 20, fl);
			out |= 2;
		}
	}
	if (out == 0)
		return deverr::NOTSUPPORT;
	block->outputflag = out;
	return 28;
}

// Builds the inquiry from two attribute records, one for the value property and one for the mode
// property, and probes which mode values the device accepts. A member that was asked for but has
// no data is written as 0 with its bit left out of the output flag, so callers must go by that
// flag. The result 56 is the end of the 16-byte unit text at offset 40.
int zelobase::getparam_featureinq(_ZELO_HDR_PARAM *block, int)
{
	int feature = rd32(block, 16);
	if (feature == 0)
		return deverr::NOTSUPPORT;
	int v = 0, m = 0;
	if (idfeaturevalue_to_idprop(feature, v) < 0)
		v = 0;
	idfeaturemode_to_idprop(feature, m);
	if (v == 0 && m == 0)
		return deverr::NOTSUPPORT;

	ZELOPROP_ATTR va, ma;
	bool vok = read_attr(this, v, va);
	bool mok = false;
	// When both ids are the same the record is copied instead of being read a second time.
	if (m != 0 && m != v)
		mok = read_attr(this, m, ma);
	else if (m != 0)
		mok = vok, ma = va;
	// A mode property with a single possible value leaves nothing to choose, so it does not count
	// as support for this feature.
	if (feature == 15 && mok && ma.valuemin == ma.valuemax)
		mok = false;
	if (!vok && !mok)
		return deverr::NOTSUPPORT;
	if ((feature == 1 || feature == 18) && !(vok && (va.attribute & 0x200)))
		return deverr::NOTSUPPORT;
	// With the record cleared, the tests below find no range, step, default or unit, and only the
	// mode property contributes.
	if (!vok)
		memset(&va, 0, sizeof(va));

	int sel = block->inputflag ? block->inputflag : 127;
	int out = 0;
	// Asks whether the mode property would take a value, without setting it. Without a mode
	// property the answer is false for every value.
	auto accepts = [this, m](double k) {
		return m != 0 && query_propertyvalue(1, m, k, 0) >= 0;
	};

	if (sel & 2) {
		// Starts from two attribute bits of the value property, 0x400000 moved to 0x40000 and
		// 0x10000 kept in place. The cases then add 0x20000 when the mode can be switched between
		// both sides, and the low bits 1 and 2.
		int32_t cap = ((va.attribute & 0x400000) ? 0x40000 : 0) | (va.attribute & 0x10000);
		switch (feature) {
		case 7:
			if (accepts(1) && (accepts(3) || accepts(4)))
				cap |= 0x20000;
			if (accepts(3) || accepts(4))
				cap |= 2;
			break;
		case 14:
			if (m != 0) {
				if (accepts(1) && accepts(2))
					cap |= 0x20000;
				if (accepts(2))
					cap |= 2;
			} else if (va.attribute & ATTR_WRITABLE) {
				cap |= 2;
			}
			break;
		case 15: {
			if (accepts(1) && (accepts(2) || accepts(4)))
				cap |= 0x20000;
			if (!accepts(2)) {
				if (accepts(4))
					cap |= 1;
			} else {
				ZELOPROP_ATTR t;
				bool tok = read_attr(this, PROP_TEMPERATURETARGET, t) && (t.attribute & ATTR_READABLE);
				if (!tok)
					cap |= 1;
				else if (t.attribute & ATTR_WRITABLE)
					cap |= 2;
				else
					cap |= 3;
			}
			break;
		}
		case 16:
			if (accepts(2) && (accepts(1) || accepts(3)))
				cap |= 0x20000;
			if (accepts(3))
				cap |= 2;
			if (accepts(1))
				cap |= 1;
			break;
		case 22:
			if (mok && (ma.attribute & ATTR_READABLE)) {
				if (accepts(2) && accepts(1))
					cap |= 0x20000;
				if (accepts(2))
					cap |= 2;
			}
			break;
		default:
			if (va.attribute & ATTR_WRITABLE)
				cap |= 2;
			break;
		}
		wr32(block, 20, cap);
		out |= 2;
	}

	double min = 0, max = 0, step = 0, def = 0;
	if (feature == 16) {
		out |= sel & (4 | 8 | 0x20);
	} else {
		if (va.attribute & ATTR_HASRANGE) {
			min = va.valuemin;
			max = va.valuemax;
			out |= sel & (4 | 8);
		}
		if (va.attribute & ATTR_HASSTEP) {
			step = va.valuestep;
			out |= sel & 0x10;
		}
		if (va.attribute & ATTR_HASDEFAULT) {
			def = va.valuedefault;
			// The default of this feature is mirrored within its range: with a range of 10 to 100
			// a default of 20 is reported as 100 - (20 - 10) = 90.
			if (feature == 1)
				def = max - (def - min);
			out |= sel & 0x20;
		}
	}
	// Shifts the one-based property to the zero-based block value, the reverse of what a write
	// does: a range of 1 to 3 is reported as 0 to 2 with step 1. A range of a single value reports
	// no step.
	if (feature == 6 || feature == 17) {
		if (out & 4)
			min -= 1;
		if (out & 8)
			max -= 1;
		if (min < max) {
			step = 1.0;
			out |= sel & 0x10;
		} else {
			step = 0;
			out &= ~0x10;
		}
		if (out & 0x20)
			def -= 1;
	}
	if (sel & 4)
		wrfloat(block, 24, min);
	if (sel & 8)
		wrfloat(block, 28, max);
	if (sel & 0x10)
		wrfloat(block, 32, step);
	if (sel & 0x20)
		wrfloat(block, 36, def);

	if (sel & 0x40) {
		char *unit = (char *)block + 40;
		memset(unit, 0, 16);
		switch (va.iUnit) {
		case 1: memcpy(unit, "sec", 3); break;
		// 0xB0 is the degree sign in Latin-1, given as a byte so that it does not depend on the
		// encoding of the source. The cleared field leaves the text terminated.
		case 2: unit[0] = (char)0xB0; unit[1] = 'C'; break;
		case 3: unit[0] = (char)0xB0; unit[1] = 'K'; break;
		default: break;
		}
		out |= 0x40;
	}
	block->outputflag = out;
	return 56;
}

/* Horizontal and vertical binning units of the old sub-array. */
static void subarray_units(zelobase *dev, int &h, int &v)
{
	double b = 0;
	if (dev->get_propertyvalue(0, PROP_BINNING, b, 0) < 0) {
		h = v = 1;
		return;
	}
	double independent = 0;
	bool split = b > 100 ||
		     (dev->get_propertyvalue(1, PROP_BINNINGINDEPENDENT, independent, 0) >= 0 && independent == 2.0);
	h = v = (int)b;
	if (split) {
		double x;
		if (dev->get_propertyvalue(1, PROP_BINNINGHORZ, x, 0) >= 0)
			h = (int)x;
		if (dev->get_propertyvalue(1, PROP_BINNINGVERT, x, 0) >= 0)
			v = (int)x;
	}
	if (h < 1)
		h = 1;
	if (v < 1)
		v = 1;
}

static bool multiview(zelobase *dev)
{
	double views = 0;
	return dev->get_propertyvalue(1, PROP_NUMBEROFVIEW, views, 0) >= 0 && views > 1;
}

// Converts between binned units in the block and sensor pixels in the properties. The set half
// checks both axes against the sensor size before it writes either one. The result 32 is the end
// of the last size word.
int zelobase::setgetparam_subarray(_ZELO_HDR_PARAM *block, int, int mode)
{
	if (multiview(this))
		return deverr::NEWAPIREQUIRED;
	int units[2];
	subarray_units(this, units[0], units[1]);
	int sel = block->inputflag ? block->inputflag : 15;
	int out = 0;
	static const int posid[2] = { PROP_SUBARRAYHPOS, PROP_SUBARRAYVPOS };
	static const int sizeid[2] = { PROP_SUBARRAYHSIZE, PROP_SUBARRAYVSIZE };

	if (mode & 1) {
		bool written = false;
		double limit[2];
		for (int d = 0; d < 2; d++) {
			ZELOPROP_ATTR a;
			if (!read_attr(this, sizeid[d], a))
				return deverr::INVALIDPARAM;
			limit[d] = a.valuemax;
			int unit = units[d];
			// Counts the whole binned cells on the axis: 2047 pixels at unit 2 are 1023 cells, or
			// 1024 when rounding up is on. The position and size words are both checked, whatever
			// the selection says, so callers must fill them in.
			long long cells = (long long)limit[d] / unit;
			if (m_roundup_subarray && (long long)limit[d] % unit != 0)
				cells++;
			long long pos = rd32(block, 16 + d * 4), size = rd32(block, 24 + d * 4);
			if (cells < pos + size)
				return deverr::WRONGPROPERTYVALUE;
		}
		for (int d = 0; d < 2; d++) {
			int unit = units[d];
			int posbit = d ? 2 : 1, sizebit = d ? 8 : 4;
			double curpos = 0, cursize = 0;
			get_propertyvalue(0, posid[d], curpos, 0);
			get_propertyvalue(0, sizeid[d], cursize, 0);
			double newpos = curpos, newsize = cursize;
			if (sel & posbit) {
				newpos = (double)rd32(block, 16 + d * 4) * unit;
				if (query_propertyvalue(0, posid[d], newpos, 0) < 0)
					return deverr::INVALIDPARAM;
			}
			if (sel & sizebit) {
				newsize = (double)rd32(block, 24 + d * 4) * unit;
				// A cell count that was rounded up can overshoot the sensor: 1024 cells of 2 are
				// 2048 pixels, cut back here to 2047.
				if (newsize > limit[d])
					newsize = limit[d];
				if (query_propertyvalue(0, sizeid[d], newsize, 0) < 0)
					return deverr::INVALIDPARAM;
			}
			if (newpos + newsize > limit[d])
				return deverr::INVALIDPARAM;
			/* A vertical position whose attribute says read-only is left alone. */
			bool poswritable = true;
			if (d == 1) {
				ZELOPROP_ATTR pa;
				if (read_attr(this, posid[d], pa))
					poswritable = (pa.attribute & ATTR_WRITABLE) != 0;
			}
			// The order keeps the window inside the sensor at each step: a shrinking window is
			// made smaller before it moves, a growing one moves before it is enlarged. Going from
			// position 0, size 2048 to 1000, 500 on a 2048 sensor, moving first would reach to
			// 3048.
			bool shrink = newsize < cursize;
			auto write = [&](int id, double value) {
				int r = set_propertyvalue(0, id, value, 0);
				written = true;
				return r < 0 ? deverr::INVALIDPARAM : 1;
			};
			if (shrink) {
				if ((sel & sizebit) && write(sizeid[d], newsize) < 0)
					return deverr::INVALIDPARAM;
				if ((sel & posbit) && (d == 0 || poswritable) && write(posid[d], newpos) < 0)
					return deverr::INVALIDPARAM;
			} else {
				// A read-only vertical position is skipped only when a size comes with it. Asked
				// for alone, the write still goes out, so that a refusal reaches the caller.
				bool posok = d == 0 || !(sel & sizebit) || poswritable;
				if ((sel & posbit) && posok && write(posid[d], newpos) < 0)
					return deverr::INVALIDPARAM;
				if ((sel & sizebit) && write(sizeid[d], newsize) < 0)
					return deverr::INVALIDPARAM;
			}
		}
		// The sub-array mode is switched on after the window is in place, and it is left untouched
		// if nothing was written.
		if (written)
			set_propertyvalue(0, PROP_SUBARRAYMODE, 2.0, 0);
		out = sel & 15;
	}
	if (mode & 2) {
		out = 0;
		double submode = 0;
		bool on = get_propertyvalue(0, PROP_SUBARRAYMODE, submode, 0) >= 0 && submode == 2.0;
		auto binned = [this](double value, int unit) {
			long long cells = (long long)value / unit;
			if (m_roundup_subarray && (long long)value % unit != 0)
				cells++;
			return (int32_t)cells;
		};
		for (int d = 0; d < 2; d++) {
			int posbit = d ? 2 : 1, sizebit = d ? 8 : 4;
			// With the sub-array off, the stored window does not apply. The full frame at position
			// 0 is reported instead, with both bits set even if just one was selected.
			if (!on) {
				ZELOPROP_ATTR a;
				double full = 0;
				if (read_attr(this, sizeid[d], a))
					full = m_overclock ? a.valuedefault : a.valuemax;
				wr32(block, 16 + d * 4, 0);
				wr32(block, 24 + d * 4, binned(full, units[d]));
				out |= posbit | sizebit;
				continue;
			}
			double value;
			if ((sel & posbit) && get_propertyvalue(0, posid[d], value, 0) >= 0) {
				wr32(block, 16 + d * 4, binned(value, units[d]));
				out |= posbit;
			}
			if ((sel & sizebit) && get_propertyvalue(0, sizeid[d], value, 0) >= 0) {
				wr32(block, 24 + d * 4, binned(value, units[d]));
				out |= sizebit;
			}
		}
	}
	if (out == 0)
		return deverr::NOTSUPPORT;
	block->outputflag = out;
	return 32;
}

// Answers the sub-array limits for one binning, which the caller puts at offset 16. The result 44
// is the end of the last member at offset 40.
int zelobase::getparam_subarrayinq(_ZELO_HDR_PARAM *block, int)
{
	if (multiview(this))
		return deverr::NEWAPIREQUIRED;
	int binning = rd32(block, 16);
	int functions = getvalue_capability_functions();
	bool supported;
	switch (binning) {
	case 1: supported = true; break;
	// For these binnings the capability bit has the same value as the binning itself, so binning 4
	// tests bit 4; 6 and 12 are no powers of two and have bits of their own.
	case 2: case 4: case 8: case 16: case 32: supported = (functions & binning) != 0; break;
	case 6: supported = (functions & 0x01000000) != 0; break;
	case 12: supported = (functions & 0x02000000) != 0; break;
	default: supported = false; break;
	}
	int input = block->inputflag;
	if (input == 0)
		input = 126;
	// Bit 1 means that the caller insists on this binning, so an unsupported one is an error.
	// Without the bit it is replaced by 0 and the inquiry goes on.
	if (input & 1) {
		if (!supported)
			return deverr::INVALIDPARAM;
	} else if (supported) {
		input |= 1;
	} else {
		binning = 0;
	}
	int r1 = 0, r2 = 0, r3 = 0, r4 = 0, r5 = 0, r6 = 0;
	int r = get_subarrayinq(binning, binning, r1, r2, r3, r4, r5, r6);
	if (r < 0)
		return r;
	const struct {
		int bit;
		int offset;
		int value;
	} members[] = { { 0x2, 20, r5 }, { 0x4, 24, r6 }, { 0x8, 28, r1 },
			{ 0x10, 32, r2 }, { 0x20, 36, r3 }, { 0x40, 40, r4 } };
	int out = 0;
	for (const auto &mb : members) {
		if (input & mb.bit) {
			wr32(block, mb.offset, mb.value);
			out |= mb.bit;
		}
	}
	block->outputflag = out;
	return 44;
}
